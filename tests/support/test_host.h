/*
 * A host of the tests' own for driving the loaded handler library directly:
 * it defines the four host services (exported from the test program, so the
 * handler resolves them when loaded), records every call to them, and lays
 * out the host records of one file with guard bytes around the FILE STATUS
 * item. Test programs that use it must not also link librtqrlib.
 */
#ifndef RTQ_TEST_HOST_H
#define RTQ_TEST_HOST_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/rtq_records.h"
#include "stream/ls_platform.h"
#include "test_files.h"

namespace testhost {

/* What one call of _rtqCallUseProc saw. */
struct UseProcCall {
    FileControlBlock *fcb;
    int second;
    ProgramContext *ctx;
    std::string statusItem;   // the item's bytes at the time of the call
    uint16_t statusCode;
    uint8_t lastOperation;
    uint32_t advanceCount;
    uint8_t lineState;
};

struct GenericCloseCall {
    FileControlBlock *fcb;
    ProgramContext *ctx;
    int third;
    uint16_t statusCode;
};

struct DebugMsgCall {
    int a, b, c;
    std::string codeSet;
    void *word1;
    void *word0AtCall;
};

/* Everything the services saw since the last reset(). Per process. */
struct Journal {
    std::vector<UseProcCall> useProc;
    std::vector<GenericCloseCall> genericClose;
    std::vector<DebugMsgCall> debugMsg;
    // Run inside _rtqCallUseProc after recording, when set.
    std::function<void(FileControlBlock *, ProgramContext *)> declarative;
    void reset();
};
Journal &journal();

/* The calling thread's storage block (word 0, word 1). */
void **threadBlock();

/* The handler library, loaded once per path. */
struct Handler {
    void *dl = nullptr;
    IoInitRoutine ioInit = nullptr;
    LsPlatform *platform = nullptr;           // fault-injection build only
    const LsPlatform *platformDefault = nullptr;
    int (*errnoOf)() = nullptr;
    static Handler &plain();                  // librtqrfnat.so
    static Handler &withHooks();              // librtqrfnat_testhooks.so
    void restorePlatform() const;
};

enum class Encoding { Ascii, Ebcdic, National };

/* The records of one file, laid out as the host would. */
class FileRecords {
public:
    FileRecords(const std::string &name, uint32_t maxLength, uint32_t minLength = 0);
    FileRecords(const FileRecords &) = delete;
    FileRecords &operator=(const FileRecords &) = delete;

    FileControlBlock fcb{};
    FileDescription fd{};
    ProgramInfo info{};
    ProgramContext ctx{};
    FileDescription *table[2]{};
    std::string name;
    std::vector<char> recordArea;     // exactly max + 2 bytes
    unsigned char item[16]{};         // guard bytes around the 2 or 4 item bytes
    char *itemBase = nullptr;         // the cell statusBase points at

    static constexpr size_t kItemOffset = 4;

    void setEncoding(Encoding e);
    void setNoStatusItem();
    void setOptional(bool on);
    void setEbcdicData(bool on);

    /* Calls _IO_Init, then the slots, as a host would. */
    void init(Handler &h = Handler::plain());
    void open(uint16_t mode);
    void write(const std::string &record);
    void writeLines(const std::string &record, uint32_t lines);
    void writePage(const std::string &record);
    void read();
    void close();
    void closeReelUnit();

    /* The item's bytes as the program sees them (2 or 4 bytes). */
    std::string statusItem() const;
    /* The first readLength bytes, and the whole record area. */
    std::string record() const;
};

/* The file helpers are the tests' common ones. */
using testfiles::TempDir;
using testfiles::readFile;
using testfiles::writeFile;
using testfiles::fileExists;
using testfiles::hex;

} // namespace testhost

#endif
