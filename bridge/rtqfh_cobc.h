/*
 * The bridge's entry declared for the C that cobc generates, through
 * `cobc -A -include<this file>` (rtqcobc and pkg-config's cobcflags pass it):
 * cobc declares the -fcallfh entry only when a source's first program has a
 * file, so a later program's file would name an undeclared rtqfh. Forced
 * ahead of the generated C, it opens with the generated C's own prelude, so
 * that libcob's header, included once, sees what it expects (GMP first, for
 * cob_decimal).
 */
#ifndef RTQFH_COBC_H
#define RTQFH_COBC_H

#include <stdio.h>
#include <string.h>
#ifndef COB_KEYWORD_INLINE
#define COB_KEYWORD_INLINE __inline
#endif
#include <gmp.h>

#include "rtqfh.h"

#endif
