/*
 * The shortest whole host of the handler, in C: it loads the handler, writes
 * two records to FILE and reads them back, printing each file status.
 *   first-host LIBDIR FILE   (LIBDIR holds rtqrlib and rtqrfnat: bin\ on Windows, lib/ on Linux)
 * docs/host-guide.md explains each step.
 */
#include <stdio.h>
#include <string.h>

#include "host/rtq_records.h"

#ifdef _WIN32
#include <windows.h>
#define LIBRARY(name) "%s\\" name ".dll"
static void *load(const char *path) { return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH); }
static void *symbol(void *lib, const char *name) { FARPROC f = GetProcAddress(lib, name); void *p; memcpy(&p, &f, sizeof p); return p; }
#else
#include <dlfcn.h>
#define LIBRARY(name) "%s/lib" name ".so"
static void *load(const char *path) { return dlopen(path, RTLD_NOW | RTLD_GLOBAL); }
static void *symbol(void *lib, const char *name) { return dlsym(lib, name); }
#endif

static FileControlBlock fcb;
static FileDescription fd;
static ProgramInfo info;
static ProgramContext ctx;
static char statusItem[2], *statusBase = statusItem, record[80 + 2];

static int verb(HandlerRoutine routine, const char *name)
{
    routine(&fcb, &ctx);  /* READ, WRITE and CLOSE put the status in the item */
    int shown = name[0] == 'R' && statusItem[0] == '0' ? (int)fcb.readLength : 0;
    printf("%-6s %.2s%s%.*s\n", name, statusItem, shown ? " " : "", shown > 80 ? 80 : shown, record);
    return (statusItem[0] - '0') * 10 + (statusItem[1] - '0');
}

static int openFile(uint16_t mode)
{
    fcb.requestMode = mode;
    fcb.openRoutine(&fcb, &ctx);  /* OPEN answers in statusCode alone */
    printf("OPEN   %02u\n", (unsigned)fcb.statusCode);
    if (fcb.statusCode < 10)
        fcb.openMode = mode;  /* the host keeps the mode of a file that opened */
    return fcb.statusCode;
}

int main(int argc, char **argv)
{
    char path[2][1024];
    if (argc != 3)
        return fprintf(stderr, "usage: first-host LIBDIR FILE\n"), 2;
    snprintf(path[0], sizeof path[0], LIBRARY("rtqrlib"), argv[1]);
    snprintf(path[1], sizeof path[1], LIBRARY("rtqrfnat"), argv[1]);
    void *handler = load(path[0]) ? load(path[1]) : NULL;
    void *found = handler ? symbol(handler, "_IO_Init") : NULL;
    if (found == NULL)
        return fprintf(stderr, "first-host: no handler in %s\n", argv[1]), 1;
    IoInitRoutine ioInit;
    memcpy(&ioInit, &found, sizeof ioInit);

    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = 80;
    fd.statusBase = &statusBase;  /* the item is at statusOffset 0 from *statusBase */
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = argv[2];
    fcb.recordArea = record;
    ioInit(&fcb, NULL);  /* plants openRoutine */

    const char *lines[] = {"hello", "from a host in C"};
    if (openFile(RTQ_MODE_OUTPUT) != 0)
        return 1;
    int failed = 0;
    for (int i = 0; i < 2; ++i) {
        fcb.writeLength = (uint32_t)strlen(lines[i]);
        memcpy(record, lines[i], fcb.writeLength);
        fcb.advanceFlags = 0;  /* no ADVANCING phrase: the record on a line of its own */
        fcb.advanceCount = 1;
        failed |= verb(fcb.writeRoutine, "WRITE") != 0;
    }
    failed |= verb(fcb.closeRoutine, "CLOSE") != 0;
    if (openFile(RTQ_MODE_INPUT) != 0)
        return 1;
    int status;
    while ((status = verb(fcb.readRoutine, "READ")) == 0)
        ;
    failed |= status != 10;  /* 10: at end */
    failed |= verb(fcb.closeRoutine, "CLOSE") != 0;
    return failed;
}
