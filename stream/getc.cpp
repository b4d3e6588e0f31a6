/*
 * Reading one delivered byte.
 */
#include "stream/ls_impl.h"

int lsGetc(LsStream *s)
{
    if (!lsStartRead(s))
        return -1;
    if (s->rpos == s->rend && lsRefill(s) == 0)
        return -1;
    return s->buf[s->rpos++];
}
