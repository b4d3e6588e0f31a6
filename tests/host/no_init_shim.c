/*
 * A library that is not a file handler but reaches one: it has no _IO_Init
 * of its own, and it needs librtqrfnat.so for the one it refers to. Loading
 * it as a handler must fail, whatever its dependencies export.
 */
extern void _IO_Init(void *fcb, void *unused);

void *rtqShimTarget(void)
{
    return (void *)&_IO_Init;
}
