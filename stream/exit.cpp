/*
 * The end of the library: every stream still open is written out and
 * closed, one at a time as any caller would close it. The platform back end
 * decides when: at unload of the library that holds the layer and at normal
 * process exit (a destructor on POSIX, DLL_PROCESS_DETACH on Windows).
 */
#include "stream/ls_impl.h"

void lsCloseAll(void)
{
    while (LsStream *s = lsFirstOpen())
        (void)lsClose(s);
}
