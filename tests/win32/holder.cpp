/*
 * A second Windows process for the sharing tests: opens a file with the
 * access and sharing it is told, says on its standard output whether the
 * system let it ("held", or "refused N" with the Win32 error code), and
 * keeps the file open until its standard input ends. With "write TEXT" it
 * also writes TEXT through its handle first, so a test can see whether a
 * writer got in.
 *
 *   win32_holder PATH read|write|readwrite SHARE [TEXT]
 *   SHARE: none, r, w, rw (FILE_SHARE_READ / FILE_SHARE_WRITE)
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    DWORD access = 0;
    if (strcmp(argv[2], "read") == 0)
        access = GENERIC_READ;
    else if (strcmp(argv[2], "write") == 0)
        access = GENERIC_WRITE;
    else if (strcmp(argv[2], "readwrite") == 0)
        access = GENERIC_READ | GENERIC_WRITE;
    else
        return 2;
    DWORD share = 0;
    if (strchr(argv[3], 'r') != nullptr)
        share |= FILE_SHARE_READ;
    if (strchr(argv[3], 'w') != nullptr)
        share |= FILE_SHARE_WRITE;

    HANDLE h = CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        printf("refused %lu\n", static_cast<unsigned long>(GetLastError()));
        fflush(stdout);
        return 1;
    }
    if (argc > 4) {
        DWORD put = 0;
        SetFilePointer(h, 0, nullptr, FILE_END);
        if (!WriteFile(h, argv[4], static_cast<DWORD>(strlen(argv[4])), &put, nullptr)) {
            printf("unwritten %lu\n", static_cast<unsigned long>(GetLastError()));
            fflush(stdout);
            return 1;
        }
    }
    printf("held\n");
    fflush(stdout);
    char line[64];
    while (fgets(line, sizeof line, stdin) != nullptr) {
    }
    CloseHandle(h);
    return 0;
}
