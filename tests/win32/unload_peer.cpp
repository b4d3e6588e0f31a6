/*
 * A second Windows process for the unload test: opens PATH for OUTPUT
 * through rtqrlib.dll and the handler DLL, writes RECORD, and ends without
 * a CLOSE, either by returning from main (the process ends: the DLL is told
 * so while every other thread is already gone) or by ExitThread of the main
 * thread while a second thread of its own is still running. With
 * "freelibrary" it loads the handler DLL itself, drives it through a block
 * of its own, and unloads it while the process goes on: then the DLL must
 * really be gone, and the file free for a writer.
 *
 *   win32_unload_peer PATH RECORD exit|lastthread|freelibrary
 */
#include <windows.h>

#include <string.h>

#include "rtqrlib/rtq_host.h"

namespace {
DWORD WINAPI endProcessLater(void *)
{
    Sleep(200);
    return 0;  // the last thread: the process ends here
}

int writeAndUnload(const char *path, const char *text)
{
    HMODULE dll = LoadLibraryA("rtqrfnat.dll");
    if (dll == nullptr)
        return 1;
    auto ioInit = reinterpret_cast<IoInitRoutine>(reinterpret_cast<void *>(GetProcAddress(dll, "_IO_Init")));
    if (ioInit == nullptr)
        return 1;
    static FileControlBlock fcb;
    static FileDescription fd;
    static ProgramInfo info;
    static ProgramContext ctx;
    static char *noItem = nullptr;
    static char record[64];
    const size_t length = strlen(text);
    if (length >= sizeof record - 2)
        return 2;
    memcpy(record, text, length);
    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = sizeof record - 2;
    fd.statusBase = &noItem;
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = path;
    fcb.recordArea = record;
    fcb.requestMode = RTQ_MODE_OUTPUT;
    fcb.advanceCount = 1;
    ioInit(&fcb, nullptr);
    fcb.openRoutine(&fcb, &ctx);
    if (fcb.statusCode != 0 || fcb.writeRoutine == nullptr)
        return 1;
    fcb.writeLength = static_cast<uint32_t>(length);
    fcb.writeRoutine(&fcb, &ctx);
    if (fcb.statusCode != 0)
        return 1;
    if (!FreeLibrary(dll) || GetModuleHandleA("rtqrfnat.dll") != nullptr)
        return 3;  // still loaded: nothing was unloaded
    HANDLE writer = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE)
        return 4;  // the stream's handle outlived the DLL
    CloseHandle(writer);
    return 0;
}
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    if (strcmp(argv[3], "freelibrary") == 0)
        return writeAndUnload(argv[1], argv[2]);
    rtq::FileSpec spec;
    spec.name = argv[1];
    auto *file = new rtq::File(spec);  // never destroyed: nothing closes it
    if (file->open(rtq::OpenMode::Output) != 0 || file->write(argv[2]) != 0)
        return 1;
    if (strcmp(argv[3], "lastthread") == 0) {
        HANDLE other = CreateThread(nullptr, 0, endProcessLater, nullptr, 0, nullptr);
        if (other == nullptr)
            return 1;
        ExitThread(0);
    }
    return 0;
}
