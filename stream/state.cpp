/*
 * The questions a caller may ask of a stream: its indicators and its kind.
 */
#include "stream/ls_impl.h"

int lsError(const LsStream *s)
{
    return (s->fast.flags & LS_F_ERR) != 0;
}

int lsEof(const LsStream *s)
{
    return (s->fast.flags & LS_F_EOF) != 0;
}

int lsKind(const LsStream *s)
{
    return s->fast.kind;
}

int lsIsInteractive(const LsStream *s)
{
    return s->fast.kind == LS_KIND_CHAR;
}
