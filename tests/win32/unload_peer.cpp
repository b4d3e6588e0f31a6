/*
 * A second Windows process for the unload test: opens PATH for OUTPUT
 * through rtqrlib.dll and the handler DLL, writes RECORD, and ends without
 * a CLOSE, either by returning from main (the process ends: the DLL is told
 * so while every other thread is already gone) or by ExitThread of the main
 * thread while a second thread of its own is still running.
 *
 *   win32_unload_peer PATH RECORD exit|lastthread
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
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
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
