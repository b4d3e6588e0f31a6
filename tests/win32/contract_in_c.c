/*
 * The handler DLL as a host written in C meets it: the records header
 * compiled by a C compiler for 32-bit Windows (its layout assertions hold
 * here too), the DLL loaded by name and _IO_Init found by its undecorated
 * name alone, _IO_Init changing nothing in a block but openRoutine, and a
 * whole OUTPUT session run through the planted slots on a block laid out by
 * C, with only the fields the handler owns changing at OPEN.
 * Prints each failure and ends with status 1 when there is one.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "host/rtq_records.h"

static int failures;

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);      \
            ++failures;                                                         \
        }                                                                       \
    } while (0)

/* The bytes of `before` and `after` differ exactly in the ranges given. */
struct Range {
    size_t offset;
    size_t width;
};

static void expectChangedExactly(const char *what, const void *before, const void *after, size_t size,
                                 const struct Range *ranges, size_t count)
{
    const unsigned char *b = before;
    const unsigned char *a = after;
    for (size_t i = 0; i < size; ++i) {
        int inside = 0;
        for (size_t r = 0; r < count; ++r)
            inside |= i >= ranges[r].offset && i < ranges[r].offset + ranges[r].width;
        if (!inside && a[i] != b[i]) {
            printf("%s: byte 0x%02X changed\n", what, (unsigned)i);
            ++failures;
        }
    }
    for (size_t r = 0; r < count; ++r) {
        if (memcmp(a + ranges[r].offset, b + ranges[r].offset, ranges[r].width) == 0) {
            printf("%s: field at 0x%02X left unchanged\n", what, (unsigned)ranges[r].offset);
            ++failures;
        }
    }
}

static HMODULE moduleOf(const void *address)
{
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(address, &info, sizeof info) == 0)
        return NULL;
    return (HMODULE)info.AllocationBase;
}

int main(void)
{
    HMODULE dll = LoadLibraryA("rtqrfnat.dll");
    if (dll == NULL) {
        printf("rtqrfnat.dll did not load: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    IoInitRoutine ioInit;
    FARPROC found = GetProcAddress(dll, "_IO_Init");
    memcpy(&ioInit, &found, sizeof ioInit);
    if (ioInit == NULL) {
        printf("_IO_Init not exported\n");
        return 1;
    }
    /* No decorated name, no entry routine. */
    CHECK(GetProcAddress(dll, "__IO_Init") == NULL);
    CHECK(GetProcAddress(dll, "_IO_Init@8") == NULL);
    CHECK(GetProcAddress(dll, "_rtqLineSeqOpen") == NULL);

    const struct Range openSlot = {offsetof(FileControlBlock, openRoutine), sizeof(HandlerRoutine)};
    static const unsigned char patterns[] = {0x00, 0x55, 0xAA, 0xFF};
    for (size_t p = 0; p < sizeof patterns; ++p) {
        FileControlBlock fcb, before;
        memset(&fcb, patterns[p], sizeof fcb);
        before = fcb;
        ioInit(&fcb, (void *)(uintptr_t)0xDEADBEEF);
        expectChangedExactly("_IO_Init", &before, &fcb, sizeof fcb, &openSlot, 1);
        const void *planted;
        memcpy(&planted, &fcb.openRoutine, sizeof planted);
        CHECK(moduleOf(planted) == dll);
    }

    /* OPEN OUTPUT, WRITE "AB  ", CLOSE on a block laid out here. */
    char folder[MAX_PATH];
    char name[MAX_PATH];
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "rtq", 0, name) == 0) {
        printf("no temporary file name\n");
        return 1;
    }
    static FileControlBlock fcb;
    static FileDescription fd;
    static ProgramInfo info;
    static ProgramContext ctx;
    static char item[2] = {'?', '?'};
    static char *itemBase = item;
    static char record[8 + 2];
    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = 8;
    fd.statusBase = &itemBase;
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = name;
    fcb.recordArea = record;
    fcb.requestMode = RTQ_MODE_OUTPUT;
    fcb.statusCode = 77; /* kept by a plain successful OPEN */
    fcb.advanceCount = 1;
    ioInit(&fcb, NULL);

    FileControlBlock before = fcb;
    fcb.openRoutine(&fcb, &ctx);
    const struct Range opened[] = {
        {offsetof(FileControlBlock, stream), sizeof(void *)},
        {offsetof(FileControlBlock, writeRoutine), sizeof(HandlerRoutine)},
        {offsetof(FileControlBlock, closeRoutine), sizeof(HandlerRoutine)},
    };
    expectChangedExactly("OPEN OUTPUT", &before, &fcb, sizeof fcb, opened, 3);
    CHECK(fcb.statusCode == 77);
    if (fcb.writeRoutine == NULL || fcb.closeRoutine == NULL) {
        printf("OPEN OUTPUT planted no routines\n");
        return 1;
    }

    memcpy(record, "AB  ", 4);
    fcb.writeLength = 4;
    fcb.statusCode = 0;
    fcb.writeRoutine(&fcb, &ctx);
    CHECK(fcb.statusCode == 0);
    CHECK(memcmp(item, "00", 2) == 0);
    CHECK(fcb.lastOperation == RTQ_OP_WRITE);
    CHECK(fcb.lineState == RTQ_LINE_END_OWED);

    fcb.openMode = RTQ_MODE_OUTPUT;
    fcb.closeRoutine(&fcb, &ctx);
    CHECK(fcb.statusCode == 0);

    unsigned char bytes[16];
    size_t got = 0;
    FILE *file = fopen(name, "rb");
    if (file != NULL) {
        got = fread(bytes, 1, sizeof bytes, file);
        fclose(file);
    }
    CHECK(got == 4 && memcmp(bytes, "AB\r\n", 4) == 0);
    DeleteFileA(name);

    if (failures == 0)
        printf("the contract holds from C\n");
    return failures == 0 ? 0 : 1;
}
