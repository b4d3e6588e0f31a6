/*
 * The C++ host API of librtqrlib: load a file handler library, declare files
 * (which lays out the host records of each), and run OPEN, READ, WRITE and
 * CLOSE on them the way a COBOL run-time does, getting back the two-digit
 * status the program would see.
 *
 * Threads. Any number of threads may use the API at once, each on its own
 * File objects; one File must not be used by two threads at the same time.
 * Loading a handler takes a lock once; the verbs take none and allocate
 * nothing.
 *
 * Declaratives and abnormal ends. A File may carry an error declarative,
 * run whenever the program would run its USE procedure for the file. From
 * inside it, endDeclarativeAbnormally(v) resumes the thread's innermost
 * recovery point with longjmp. longjmp runs no C++ destructor, so every frame
 * between that recovery point and the call must hold no live object with a
 * non-trivial destructor at the moment of the call: the declarative itself
 * (no std::string, no lock guard, no vector alive there) and the library's
 * own plumbing (which is written that way). The recovery point is usually the
 * one a handler routine installed; for the declaratives the host runs itself
 * (after OPEN, after a refusal, for an absent OPTIONAL file) it is the one
 * the program installed with recoverable(), and with none at all the process
 * is aborted.
 *
 * The host keeps its link from a control block to its File in the block's
 * host-owned tail (reservedTail[0] a tag, reservedTail[1] the File); the
 * handler never touches that space.
 */
#ifndef RTQ_HOST_H
#define RTQ_HOST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/rtq_records.h"

#ifdef _WIN32
// rtqrlib.dll exports all its functions (a .def-free --export-all-symbols).
#define RTQ_API
#else
#define RTQ_API __attribute__((visibility("default")))
#endif

namespace rtq {

/* A loaded handler library. Loaded once per path per process, never unloaded. */
class RTQ_API Handler {
public:
    /* librtqrfnat.so from the directory librtqrlib.so was loaded from. */
    static Handler &standard();
    /* The handler at this path (dlopen RTLD_NOW|RTLD_LOCAL). Throws
     * std::runtime_error with the loader's message when it cannot be loaded
     * or has no _IO_Init. */
    static Handler &load(const std::string &path);
    static std::string defaultPath();
    /* standard(), or null with the loader's message in *why. For callers
     * that cannot catch what this library throws: on Windows every module
     * linked -static unwinds on its own, so an exception cannot leave
     * rtqrlib.dll (the process ends instead). */
    static Handler *tryStandard(std::string *why) noexcept;

    const std::string &path() const { return path_; }
    void *handle() const { return handle_; }
    /* dlsym in this library only; null when absent. */
    void *symbol(const char *name) const;
    IoInitRoutine ioInit() const { return ioInit_; }

    Handler(const Handler &) = delete;
    Handler &operator=(const Handler &) = delete;

private:
    Handler(std::string path, void *handle, IoInitRoutine ioInit);
    std::string path_;
    void *handle_;
    IoInitRoutine ioInit_;
};

enum class OpenMode : uint16_t {
    Input = RTQ_MODE_INPUT,
    Output = RTQ_MODE_OUTPUT,
    InputOutput = RTQ_MODE_IO,
    Extend = RTQ_MODE_EXTEND
};

enum class StatusEncoding { Ascii, Ebcdic, National, NoItem };

struct FileSpec {
    std::string name;                 // external name, passed to the handler unchanged
    uint32_t minRecordLength = 0;
    uint32_t maxRecordLength = 80;
    bool optional = false;
    uint8_t attributes = RTQ_ATTR_ACCEPTED;
    StatusEncoding statusEncoding = StatusEncoding::Ascii;
    bool ebcdicData = false;
    uint8_t flushFlags = 0;
    uint32_t flushLength = 0;
    // Let the handler find the description through ProgramInfo.fileTable
    // entry fileIndex - 1 instead of fileDesc (which is then left null).
    bool descriptionByIndex = false;
    uint32_t fileIndex = 1;
};

class File;

/* The error declarative: the file, and the second argument of the host's
 * use-procedure call (the handler passes 0). */
using Declarative = std::function<void(File &file, int useArgument)>;

/* Host-side statuses, answered before any handler routine is called. */
enum : int {
    RTQ_HOST_ALREADY_OPEN = 41,
    RTQ_HOST_NOT_OPEN = 42,
    RTQ_HOST_READ_NOT_ALLOWED = 47,
    RTQ_HOST_WRITE_NOT_ALLOWED = 48,
    RTQ_HOST_NO_STREAM = 37
};

/*
 * One file connector of a program: its FileControlBlock, FileDescription,
 * ProgramContext, ProgramInfo (with a one-file fileTable), record area of
 * maxRecordLength + 2 bytes and FILE STATUS item, all owned here and at fixed
 * addresses for the File's lifetime. Every verb returns the status the program
 * sees: the FILE STATUS item decoded, or statusCode when it has no item.
 */
class RTQ_API File {
public:
    /* With a handler: _IO_Init is called for the control block here, before
     * its first OPEN. With null: records only; the slots are the caller's.
     * Throws std::invalid_argument for a fileIndex of 0 (by index), and
     * std::length_error when maxRecordLength + 2 bytes cannot be addressed. */
    explicit File(const FileSpec &spec, Handler *handler);
    explicit File(const FileSpec &spec) : File(spec, &Handler::standard()) {}
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    int open(OpenMode mode);
    int read();
    /* READ, then copy the record (its first readLength bytes, at most
     * out.size()) into out; length receives the bytes copied. */
    int read(std::span<char> out, size_t &length);
    int write(std::string_view record);
    int writeAfterLines(std::string_view record, uint32_t lines);
    int writeAfterPage(std::string_view record);
    /* WRITE of the first length bytes already in the record area (no copy). */
    int writeFromArea(uint32_t length, uint8_t advanceFlags = 0, uint32_t advanceCount = 1);
    int close();
    int closeReel();
    int closeUnit();

    /* The record just read: its first readLength bytes (the line as the
     * handler stored it, up to maxRecordLength + 1), or the whole record
     * padded to maxRecordLength. Views into the record area, valid until the
     * next verb. */
    std::string_view record() const;
    std::string_view paddedRecord() const;

    void setDeclarative(Declarative declarative) { declarative_ = std::move(declarative); }
    bool isOpen() const { return open_; }
    /* The status the program sees now (see above). */
    int status() const;

    FileControlBlock &fcb() { return fcb_; }
    FileDescription &description() { return fd_; }
    ProgramContext &context() { return ctx_; }
    ProgramInfo &programInfo() { return info_; }
    /* The cell whose value is the FILE STATUS item's base address. */
    char *&statusCell() { return statusCell_; }
    /* statusItemAddress() of the description in use; null when no item. */
    unsigned char *statusItem();
    char *recordArea() { return area_.get(); }
    size_t recordAreaSize() const { return areaSize_; }
    const std::string &name() const { return name_; }

    /* The File whose control block this is; null for a block not laid out
     * by a File. */
    static File *of(const FileControlBlock *fcb);

    // The host services reach these.
    void runDeclarative(int useArgument);
    void genericClose();

private:
    int outcome() const;
    int refuse(int status);
    int writeData(const char *data, size_t length, uint8_t flags, uint32_t count);
    int callWrite(uint32_t length, uint8_t flags, uint32_t count);
    int closeWith(uint16_t options);
    int callSlot(HandlerRoutine routine);

    FileControlBlock fcb_{};
    FileDescription fd_{};
    ProgramContext ctx_{};
    ProgramInfo info_{};
    std::unique_ptr<FileDescription *[]> table_;
    char *statusCell_ = nullptr;
    unsigned char statusArea_[16] = {};
    std::unique_ptr<char[]> area_;
    size_t areaSize_ = 0;
    std::string name_;
    Declarative declarative_;
    Handler *handler_ = nullptr;
    bool open_ = false;
    bool absentOptionalInput_ = false;
    bool openFailed_ = false;
};

/* Decode a FILE STATUS item of the given encoding bits to 0..99. */
RTQ_API int decodeStatusItem(const unsigned char *item, uint8_t statusEncoding);
/* Two ASCII digits of a status, for messages. */
RTQ_API std::string statusText(int status);

/* The calling thread's storage block: word 0 the innermost recovery point,
 * word 1 a per-thread number (it is what threadStorage() returns). */
RTQ_API void **threadBlock();

/* Resume the thread's innermost recovery point with value (made non-zero).
 * Call it only from a declarative; see the note at the top. */
[[noreturn]] RTQ_API void endDeclarativeAbnormally(int value);

/* Run body(arg) under a recovery point of the calling thread, installed and
 * removed the way a handler routine does: 0 after a normal return, the
 * resumption value after an abnormal end. */
RTQ_API int runRecoverable(void (*body)(void *), void *arg);
template <class F> int recoverable(F &&body)
{
    return runRecoverable([](void *p) { (*static_cast<std::remove_reference_t<F> *>(p))(); },
                          const_cast<void *>(static_cast<const void *>(&body)));
}

/* True when RTQ_TRACE asked for the verb trace as the library was loaded;
 * the same answer for the life of the process. A caller that reaches a
 * handler routine without a File's verb must take the verb instead while
 * this holds, or its statements go untraced. */
RTQ_API bool traceEnabled() noexcept;

/* Observer of rtqDebugStartMsg (process-wide; null to remove). The line to
 * standard error is written in any case. */
using DebugStartMsgHook = void (*)(int a, int b, int c, const char *codeSet, void *word1);
RTQ_API void setDebugStartMsgHook(DebugStartMsgHook hook);

}  // namespace rtq

#endif
