/*
 * rtqlinit: the library's one export, _IO_Init, which plants the OPEN entry
 * routine in a control block and touches nothing else.
 */
#include "handler/handler.h"

extern "C" __attribute__((visibility("default"))) void RTQ_CDECL _IO_Init(FileControlBlock *fcb, void *)
{
    if (fcb != nullptr)  // nowhere to say anything otherwise
        fcb->openRoutine = _rtqLineSeqOpen;
}
