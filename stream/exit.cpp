/*
 * The end of the library: every stream still open is written out and
 * closed when the library that holds the layer is unloaded, and at normal
 * process exit. Kept apart from the registry, whose streams it closes one
 * at a time as any caller would.
 */
#include "stream/ls_impl.h"

void lsCloseAll(void)
{
    while (LsStream *s = lsFirstOpen())
        (void)lsClose(s);
}

// Runs at dlclose of the library that holds the layer, and at normal exit.
__attribute__((destructor)) static void lsStop(void)
{
    lsCloseAll();
}
