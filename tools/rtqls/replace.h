/*
 * A file made whole under a temporary name beside its target, then put in
 * the target's place in one step: a reader of the target sees the old file
 * or the new one, never a part of the new one. One file of this for POSIX
 * (replace_posix.cpp), one for Windows (replace_win32.cpp).
 */
#ifndef RTQLS_REPLACE_H
#define RTQLS_REPLACE_H

#include <string>

namespace rtqls::replace {

/* A new, empty file of a name no other file has, in the directory of
 * target. Throws std::runtime_error, with the system's reason, when it
 * cannot be made. */
std::string createBeside(const std::string &target);

/* Writes temporary's bytes through to the disk and renames it to target,
 * replacing a file of that name. False, with the error number, when it
 * could not; temporary is then still there. */
bool commit(const std::string &temporary, const std::string &target, int &error);

}  // namespace rtqls::replace

#endif
