/*
 * A C host that loads the bridge as a plugin, dlopen with RTLD_LOCAL, and
 * writes one record through its entry: the statuses of OPEN, WRITE and
 * CLOSE on standard output. Usage: dlopen_host LIBRARY FILE
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

// libcob's header for the FCD's layout and field macros; nothing of libcob
// is linked here.
#include "bridge/rtqfh.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 64;
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::printf("dlopen: %s\n", dlerror());
        return 1;
    }
    auto *entry = reinterpret_cast<int (*)(unsigned char *, FCD3 *)>(dlsym(library, "rtqfh"));
    if (entry == nullptr)
        return 1;
    unsigned char record[8] = {'l', 'o', 'c', 'a', 'l', ' ', ' ', ' '};
    FCD3 fcd{};
    fcd.fcdVer = FCD_VER_64Bit;
    fcd.fileOrg = ORG_LINE_SEQ;
    fcd.openMode = OPEN_NOT_OPEN;
    fcd.fnamePtr = argv[2];
    STCOMPX2(std::strlen(argv[2]), fcd.fnameLen);
    STCOMPX4(sizeof record, fcd.maxRecLen);
    STCOMPX4(sizeof record, fcd.curRecLen);
    fcd.recPtr = record;
    for (unsigned op : {OP_OPEN_OUTPUT, OP_WRITE, OP_CLOSE}) {
        unsigned char code[2];
        STCOMPX2(op, code);
        STCOMPX4(COB_WRITE_BEFORE | COB_WRITE_LINES | 1, fcd.opt);
        entry(code, &fcd);
        std::printf("%.2s ", reinterpret_cast<const char *>(fcd.fileStatus));
    }
    std::printf("\n");
    return 0;
}
