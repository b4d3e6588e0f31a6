/*
 * Reading one delivered byte; a CR LF pair is one LF.
 */
#include "stream/ls_impl.h"

int lsGetc(LsStream *s)
{
    if (!lsStartRead(s))
        return -1;
    if (s->rpos == s->rend && lsRefill(s) == 0)
        return -1;
    const unsigned char c = s->buf[s->rpos++];
    if (c == LS_CR && s->rpos < s->rend && s->buf[s->rpos] == LS_LF) {
        ++s->rpos;
        return LS_LF;
    }
    return c;
}
