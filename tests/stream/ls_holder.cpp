/*
 * A loadable library with a stream layer of its own, for the test that
 * unloads it while its stream still holds buffered bytes.
 */
#include <string.h>

#include "stream/ls_stream.h"

extern "C" __attribute__((visibility("default"))) int lsHolderWrite(const char *path, const char *text)
{
    LsStream *s = lsOpen(path, "w");
    if (s == nullptr)
        return -1;
    const size_t n = strlen(text);
    return lsWrite(text, 1, n, s) == n ? 0 : -1;
}
