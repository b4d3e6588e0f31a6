/*
 * The host records header compiled as C: a host written in C includes the
 * same header, with the same compile-time layout checks. The offsets seen
 * from C are handed to the C++ test to compare with its own.
 */
#include "host/rtq_records.h"

size_t rtqLayoutFromC(int which)
{
    switch (which) {
    case 0: return offsetof(FileControlBlock, openRoutine);
    case 1: return offsetof(FileControlBlock, lineState);
    case 2: return offsetof(FileDescription, statusBase);
    case 3: return offsetof(ProgramContext, programInfo);
    default: return sizeof(FileControlBlock);
    }
}
