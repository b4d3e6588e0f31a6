/*
 * librtqfh: the external file handler entry for GnuCOBOL programs. A program
 * compiled with `cobc -fcallfh=rtqfh` sends every file operation here; LINE
 * SEQUENTIAL files are served by the rtqrfnat handler (CR LF lines), every
 * other organisation goes on, unchanged, to libcob's own EXTFH.
 */
#ifndef RTQFH_H
#define RTQFH_H

#include <stddef.h>

#include <libcob.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The entry named by -fcallfh: opcode is the two-byte operation code, fcd
 * the file's control description. Returns 0; the outcome is fcd->fileStatus. */
int rtqfh(unsigned char *opcode, FCD3 *fcd);

#ifdef __cplusplus
}
#endif

#endif
