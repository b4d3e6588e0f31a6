/*
 * The name of the character set of the handler's locale, as the abnormal
 * end of a guarded call reports it to the host. Chosen by name at build time
 * (code_set_posix.cpp, code_set_win32.cpp), as the stream back end is.
 */
#ifndef RTQ_CODE_SET_H
#define RTQ_CODE_SET_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { RTQ_CODE_SET_NAME_SIZE = 16 };

/*
 * The code set name, NUL-terminated: either a string of the C library's, or
 * `buffer` (RTQ_CODE_SET_NAME_SIZE bytes) filled in. Keeps no state, so any
 * thread may ask at any time.
 */
const char *rtqCodeSetName(char *buffer);

#ifdef __cplusplus
}
#endif

#endif
