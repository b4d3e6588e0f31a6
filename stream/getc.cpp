/*
 * Reading one delivered byte; a CR LF pair is one LF.
 */
#include "stream/ls_impl.h"

int lsGetc(LsStream *s)
{
    if (!lsStartRead(s))
        return -1;
    if (s->fast.rpos == s->fast.rend && lsRefill(s) == 0)
        return -1;
    const unsigned char c = s->fast.buf[s->fast.rpos++];
    if (c == LS_CR && s->fast.rpos < s->fast.rend && s->fast.buf[s->fast.rpos] == LS_LF) {
        ++s->fast.rpos;
        return LS_LF;
    }
    return c;
}
