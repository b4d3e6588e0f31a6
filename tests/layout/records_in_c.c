/*
 * The host records header compiled as C: a host written in C includes the
 * same header, with the same compile-time layout checks. The offsets seen
 * from C are handed to the C++ test to compare with its own. Built twice:
 * as C11, and as C99, the oldest C a host may use, where the checks have no
 * C11 static assertion to lean on (RTQ_LAYOUT_FROM names each build's copy).
 */
#include "host/rtq_records.h"

#ifndef RTQ_LAYOUT_FROM
#define RTQ_LAYOUT_FROM rtqLayoutFromC
#endif

size_t RTQ_LAYOUT_FROM(int which)
{
    switch (which) {
    case 0: return offsetof(FileControlBlock, openRoutine);
    case 1: return offsetof(FileControlBlock, lineState);
    case 2: return offsetof(FileDescription, statusBase);
    case 3: return offsetof(ProgramContext, programInfo);
    default: return sizeof(FileControlBlock);
    }
}
