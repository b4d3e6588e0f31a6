/*
 * What loading a handler library asks of the platform, one file per
 * platform (loader_posix.cpp, loader_win32.cpp, chosen by the build):
 * open, look up, close, the last failure in words, the file of rtqrlib
 * itself, and where a path's directory ends. Private to rtqrlib.
 */
#ifndef RTQ_LOADER_PLATFORM_H
#define RTQ_LOADER_PLATFORM_H

#include <string>

namespace rtq::loader {

/* The handler's file name beside rtqrlib. */
extern const char handlerFileName[];

/* The library at `path`, or null (loadFailure() says why). */
void *openLibrary(const std::string &path);
/* A symbol the library defines itself (not one of its dependencies'), or null. */
void *librarySymbol(void *handle, const char *name);
void closeLibrary(void *handle);
std::string loadFailure();
/* The file that holds rtqrlib; empty when the platform will not say. */
std::string ownFile();
/* The position of the last directory separator in a path, or npos. */
std::string::size_type lastSeparator(const std::string &path);

}  // namespace rtq::loader

#endif
