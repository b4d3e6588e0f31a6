/*
 * A host of the LINE SEQUENTIAL handler on 32-bit Windows, written in C: it
 * loads rtqrfnat.dll, has _IO_Init plant the OPEN routine in a file's
 * control block, and runs two sessions through the routines the handler
 * plants there, printing each statement's file status (and each READ's
 * record): OPEN OUTPUT, three WRITEs (the last AFTER ADVANCING 2 LINES),
 * CLOSE; then OPEN INPUT, READ until AT END, CLOSE; then the file's bytes.
 *
 * Build it against the installed package P (the records header is all it
 * needs; no import library, since the DLL is loaded at run time):
 *
 *   i686-w64-mingw32-gcc -std=c11 -I P/include/rtqrfnat -o host.exe host.c
 *
 * and run it as  host.exe [FOLDER [FILE]] : FOLDER holds rtqrfnat.dll and
 * rtqrlib.dll (default: found the usual way, e.g. beside host.exe), FILE is
 * the file to write (default host-example.txt).
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "host/rtq_records.h"

enum { RECORD_LENGTH = 20 };

/* One file as a program declares it: its control block and description,
 * its FILE STATUS item, and its record area (two bytes more than the
 * longest record: READ takes in the LF after a full record, then a NUL). */
static FileControlBlock fcb;
static FileDescription fd;
static ProgramInfo info;
static ProgramContext ctx;
static char statusItem[2];
static char *statusItemBase = statusItem;
static char record[RECORD_LENGTH + 2];

/* The status the handler left in the FILE STATUS item, as a number. */
static int status(void)
{
    return (statusItem[0] - '0') * 10 + (statusItem[1] - '0');
}

static int report(const char *statement)
{
    printf("%-28s %.2s\n", statement, statusItem);
    return status();
}

static int openFile(uint16_t mode, const char *statement)
{
    fcb.requestMode = mode;
    fcb.statusCode = 0;
    fcb.stream = NULL;
    fcb.openRoutine(&fcb, &ctx);
    /* OPEN answers in statusCode alone: the host puts it in the FILE STATUS
     * item, and records the mode of a file that opened. (READ, WRITE and
     * CLOSE fill in the item themselves.) */
    statusItem[0] = (char)('0' + fcb.statusCode / 10 % 10);
    statusItem[1] = (char)('0' + fcb.statusCode % 10);
    if (fcb.statusCode < 10)
        fcb.openMode = mode;
    return report(statement);
}

static int writeRecord(const char *text, uint32_t afterLines, const char *statement)
{
    size_t length = strlen(text);
    memcpy(record, text, length);
    fcb.writeLength = (uint32_t)length;
    fcb.advanceFlags = afterLines > 0 ? RTQ_ADVANCE_PHRASE : 0;
    fcb.advanceCount = afterLines > 0 ? afterLines : 1;
    fcb.writeRoutine(&fcb, &ctx);
    return report(statement);
}

static int readRecord(void)
{
    fcb.readRoutine(&fcb, &ctx);
    if (status() >= 10)
        return report("READ");
    /* readLength counts the bytes of the line; the rest of the area is
     * spaces. A full record may also hold the LF it took in. */
    uint32_t length = fcb.readLength > RECORD_LENGTH ? RECORD_LENGTH : fcb.readLength;
    printf("%-28s %.2s \"%.*s\"\n", "READ", statusItem, (int)length, record);
    return status();
}

static int closeFile(void)
{
    fcb.requestOptions = 0;
    fcb.closeRoutine(&fcb, &ctx);
    fcb.openMode = 0;
    return report("CLOSE");
}

static HMODULE loadHandler(const char *folder)
{
    if (folder == NULL)
        return LoadLibraryA("rtqrfnat.dll");
    /* Loaded by its full path with the altered search order, the DLL finds
     * the DLL it imports from, rtqrlib.dll, in its own folder. */
    char path[MAX_PATH];
    if (snprintf(path, sizeof path, "%s\\rtqrfnat.dll", folder) >= (int)sizeof path)
        return NULL;
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

static void showBytes(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return;
    printf("the file holds: ");
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\r')
            printf("<CR>");
        else if (c == '\n')
            printf("<LF>");
        else
            putchar(c);
    }
    printf("\n");
    fclose(file);
}

int main(int argc, char **argv)
{
    const char *name = argc > 2 ? argv[2] : "host-example.txt";
    HMODULE dll = loadHandler(argc > 1 ? argv[1] : NULL);
    if (dll == NULL) {
        printf("rtqrfnat.dll did not load: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    /* _IO_Init is exported undecorated and called with the C convention. */
    FARPROC found = GetProcAddress(dll, "_IO_Init");
    IoInitRoutine ioInit;
    memcpy(&ioInit, &found, sizeof ioInit);
    if (ioInit == NULL) {
        printf("rtqrfnat.dll exports no _IO_Init\n");
        return 1;
    }

    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = RECORD_LENGTH;
    fd.statusBase = &statusItemBase;  /* the item at offset 0 from its base */
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = name;
    fcb.recordArea = record;
    ioInit(&fcb, NULL);

    int failed = openFile(RTQ_MODE_OUTPUT, "OPEN OUTPUT") != 0;
    if (!failed) {
        failed |= writeRecord("AB", 0, "WRITE \"AB\"") != 0;
        failed |= writeRecord("CD   ", 0, "WRITE \"CD   \"") != 0;
        failed |= writeRecord("EF", 2, "WRITE \"EF\" AFTER 2 LINES") != 0;
        failed |= closeFile() != 0;
    }
    if (!failed && openFile(RTQ_MODE_INPUT, "OPEN INPUT") == 0) {
        int st;
        while ((st = readRecord()) == 0)
            ;
        failed |= st != 10;
        failed |= closeFile() != 0;
    } else {
        failed = 1;
    }
    showBytes(name);
    return failed ? 1 : 0;
}
