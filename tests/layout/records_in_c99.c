/*
 * The host records header compiled as C99, the oldest C a host may be
 * built with: the layout checks still stop a wrong layout there, with no
 * C11 static assertion to lean on. The offsets seen from C99 go to the C++
 * test like those of the C11 compile.
 */
#include "host/rtq_records.h"

size_t rtqLayoutFromC99(int which)
{
    switch (which) {
    case 0: return offsetof(FileControlBlock, openRoutine);
    case 1: return offsetof(FileControlBlock, lineState);
    case 2: return offsetof(FileDescription, statusBase);
    case 3: return offsetof(ProgramContext, programInfo);
    default: return sizeof(FileControlBlock);
    }
}
