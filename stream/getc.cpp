/*
 * Reading one delivered byte.
 */
#include "stream/ls_impl.h"

int lsGetc(LsStream *s)
{
    s->flags &= ~LS_F_LASTWRITE;
    if (!(s->flags & LS_F_READ)) {
        s->flags |= LS_F_ERR;
        lsSetErrno(LS_ENOTREAD);
        return -1;
    }
    if (s->flags & LS_F_ERR)
        return -1;
    if (s->rpos == s->rend && lsRefill(s) == 0)
        return -1;
    return s->buf[s->rpos++];
}
