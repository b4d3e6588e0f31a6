/*
 * The handler DLL on Windows, driven through rtqrlib.dll the way a program's
 * statements drive it: the line format on real files (CR LF, Ctrl-Z, the
 * mode switch of a multi-line advance), the name rule, sharing against a
 * second real Windows process, the kinds of device, failures injected
 * through the platform table of the test build of the DLL, and the code set
 * name an abnormal end reports.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rtqrlib/rtq_host.h"
#include "stream/ls_platform.h"
#include "temp_dir_test.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using testfiles::readFile;
using testfiles::writeFile;

class Win32 : public TempDirTest {
protected:
    Win32() : TempDirTest("rtqwin") {}

    rtq::FileSpec spec(const std::string &name, uint32_t max = 8)
    {
        rtq::FileSpec s;
        s.name = path(name);
        s.maxRecordLength = max;
        return s;
    }
};

/* READ until AT END gives exactly these records, and CLOSE succeeds. */
void expectRecords(rtq::File &file, const std::vector<std::string> &records)
{
    for (const std::string &record : records) {
        ASSERT_EQ(file.read(), 0);
        EXPECT_EQ(file.record(), record);
    }
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(file.close(), 0);
}

// ---------------------------------------------------------------- the format

TEST_F(Win32, RecordsReachTheDiskAsLinesAndComeBack)
{
    struct Case {
        const char *what;
        int advance;  // 0: no phrase; n: AFTER n LINES; -1: AFTER PAGE
        std::string disk;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain", 0, "AB\r\nCD\r\n", {"AB", "CD"}},
        {"three lines, bare LFs through the mode switch", 3, "AB\r\n\n\nCD\r\n", {"AB", "", "", "CD"}},
        {"page", -1, "AB\r\x0c" "CD\r\n", {"AB\r\x0c" "CD"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rtq::File file(spec("f.txt", 16));
        ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
        ASSERT_EQ(file.write("AB"), 0);
        const int st = c.advance > 0    ? file.writeAfterLines("CD", c.advance)
                       : c.advance < 0 ? file.writeAfterPage("CD")
                                       : file.write("CD");
        ASSERT_EQ(st, 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_EQ(readFile(path("f.txt")), c.disk);

        ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
        expectRecords(file, c.lines);
    }
}

TEST_F(Win32, TextRulesOfReading)
{
    struct Case {
        const char *what;
        std::string disk;
        std::vector<std::string> lines;
    };
    std::string split(4095, 'x');
    split += "\r\nyz";
    const Case cases[] = {
        {"no final line end", "AB\r\nCD", {"AB", "CD"}},
        {"a final Ctrl-Z is the end", "AB\r\n\x1a", {"AB"}},
        {"an inner Ctrl-Z is data", "A\x1a" "B\r\n", {"A\x1a" "B"}},
        {"LF alone ends a line", "AB\n", {"AB"}},
        {"a lone CR is data", "A\rB\r\n", {"A\rB"}},
        {"a CR LF split between two refills", split, {std::string(4095, 'x'), "yz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("r.txt"), c.disk);
        rtq::File file(spec("r.txt", 4100));
        ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
        expectRecords(file, c.lines);
    }
}

TEST_F(Win32, WhatAnOpenForWritingMakesOfTheFile)
{
    struct Case {
        const char *what;
        const char *suffix;  // after the name the program gives
        const char *before;  // null: no file
        rtq::OpenMode mode;
        std::string after;
    };
    const Case cases[] = {
        {"EXTEND cuts a final Ctrl-Z", "", "AB\r\n\x1a", rtq::OpenMode::Extend, "AB\r\nCD\r\n"},
        {"trailing white space of the name is ours to drop", " \t ", nullptr, rtq::OpenMode::Output, "CD\r\n"},
        {"OUTPUT empties the file", "", "AB\r\n", rtq::OpenMode::Output, "CD\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path("f.txt").c_str());
        if (c.before != nullptr)
            writeFile(path("f.txt"), c.before);
        rtq::FileSpec s = spec("f.txt");
        s.name += c.suffix;
        rtq::File file(s);
        ASSERT_EQ(file.open(c.mode), 0);
        ASSERT_EQ(file.write("CD"), 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_EQ(readFile(path("f.txt")), c.after);
    }
}

TEST_F(Win32, OpenOutcomesOfNamesTheSystemRefuses)
{
    fs::create_directory(path("sub"));
    struct Case {
        const char *name;
        rtq::OpenMode mode;
        int status;
    };
    const Case cases[] = {
        {"sub", rtq::OpenMode::Input, 30},  // a directory exists, but is no file
        {"sub", rtq::OpenMode::Output, 30},
        {"missing.txt", rtq::OpenMode::Input, 35},
        {"nodir\\x.txt", rtq::OpenMode::Output, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rtq::File file(spec(c.name));
        EXPECT_EQ(file.open(c.mode), c.status);
        if (file.isOpen())
            file.close();
    }
}

TEST_F(Win32, AReadOnlyFileIsNotOpenedForOutput)
{
    const std::string ro = path("ro.txt");
    writeFile(ro, "AB\r\n");
    ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileA(ro.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        // Wine run by root: the attribute is a Unix mode root is not held to.
        CloseHandle(probe);
        SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets a read-only file be written";
    }
    rtq::File file(spec("ro.txt"));
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 30);
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.close(), 0);
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(ro), "AB\r\n");
}

// ---------------------------------------------------------------- sharing

// The test build of the DLL, whose platform table entries can be replaced.
struct Hooks {
    rtq::Handler &handler = rtq::Handler::load("rtqrfnat_testhooks.dll");
    LsPlatform *table = reinterpret_cast<LsPlatform *(*)()>(handler.symbol("rtqTestPlatform"))();
    const LsPlatform *original = reinterpret_cast<const LsPlatform *(*)()>(handler.symbol("rtqTestPlatformDefault"))();
    ~Hooks() { *table = *original; }
};

// A second Windows process that opens the file its own way and keeps it
// open until told to stop.
class Holder {
public:
    Holder(const fs::path &path, const std::string &access, const std::string &share, const std::string &text = "")
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE outRead, outWrite, inRead, inWrite;
        CreatePipe(&outRead, &outWrite, &inherit, 0);
        CreatePipe(&inRead, &inWrite, &inherit, 0);
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string command = "\"" + (programDirectory() / "win32_holder.exe").string() + "\" \"" +
                              path.string() + "\" " + access + " " + share;
        if (!text.empty())
            command += " " + text;
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_);
        CloseHandle(outWrite);
        CloseHandle(inRead);
        toChild_ = inWrite;
        fromChild_ = outRead;
        // Its first line says whether it got the file.
        char c;
        DWORD got;
        while (started_ && ReadFile(fromChild_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            if (c != '\r')
                answer_ += c;
        }
    }
    ~Holder()
    {
        CloseHandle(toChild_);
        if (started_) {
            WaitForSingleObject(pi_.hProcess, 30000);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
        CloseHandle(fromChild_);
    }
    const std::string &answer() const { return answer_; }

    static fs::path programDirectory()
    {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        return fs::path(self).parent_path();
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION pi_{};
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    std::string answer_;
};

TEST_F(Win32, AFileAnotherProcessHoldsIsInUseAndLeftAsItWas)
{
    struct Case {
        const char *access;
        const char *share;
        rtq::OpenMode mode;
    };
    Hooks hooks;
    const Case cases[] = {
        {"write", "rw", rtq::OpenMode::Input},    // a writer keeps readers who refuse writers out
        {"write", "rw", rtq::OpenMode::Output},
        {"write", "rw", rtq::OpenMode::Extend},
        {"read", "r", rtq::OpenMode::Output},     // a reader who shares no writing
        {"read", "r", rtq::OpenMode::Extend},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.access) + "/" + c.share + " mode " + std::to_string(int(c.mode)));
        writeFile(path("held.txt"), "AB\r\n\x1a");
        {
            Holder holder(path("held.txt"), c.access, c.share);
            ASSERT_EQ(holder.answer(), "held");
            rtq::File file(spec("held.txt"));
            EXPECT_EQ(file.open(c.mode), 41);
            EXPECT_FALSE(file.isOpen());
            // The back end's open alone gives the answer: its share mode.
            const intptr_t h = hooks.original->open(path("held.txt").c_str(),
                                                    c.mode == rtq::OpenMode::Input ? LS_OPEN_READ : LS_OPEN_WRITE_CREATE);
            EXPECT_EQ(h, -LS_PE_INUSE);
        }
        EXPECT_EQ(readFile(path("held.txt")), "AB\r\n\x1a");
    }
}

// A holder whose access and sharing leave room for ours does not keep us
// out: we read, or only write (reading a file opened for writing is ours
// alone, for the Ctrl-Z of text append), and once in, we still keep every
// other writer out.
TEST_F(Win32, AHolderThatLeavesRoomForUsLetsUsIn)
{
    struct Case {
        const char *access;
        const char *share;
        rtq::OpenMode mode;
        std::string after;
    };
    const Case cases[] = {
        {"read", "r", rtq::OpenMode::Input, "AB\r\n\x1a"},
        {"read", "rw", rtq::OpenMode::Output, "CD\r\n"},
        {"read", "rw", rtq::OpenMode::Extend, "AB\r\nCD\r\n"},
        // A reader who lets others write but not read: our writing needs no
        // reading, and the final Ctrl-Z we may not read is left where it is.
        {"read", "w", rtq::OpenMode::Output, "CD\r\n"},
        {"read", "w", rtq::OpenMode::Extend, "AB\r\n\x1a" "CD\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.access) + "/" + c.share + " mode " + std::to_string(int(c.mode)));
        writeFile(path("held.txt"), "AB\r\n\x1a");
        {
            Holder holder(path("held.txt"), c.access, c.share);
            ASSERT_EQ(holder.answer(), "held");
            rtq::File file(spec("held.txt"));
            ASSERT_EQ(file.open(c.mode), 0);
            {
                Holder writer(path("held.txt"), "write", "rw", "XX");
                EXPECT_EQ(writer.answer(), "refused 32");  // ERROR_SHARING_VIOLATION
            }
            if (c.mode == rtq::OpenMode::Input) {
                ASSERT_EQ(file.read(), 0);
                EXPECT_EQ(file.record(), "AB");
            } else {
                ASSERT_EQ(file.write("CD"), 0);
            }
            EXPECT_EQ(file.close(), 0);
        }
        EXPECT_EQ(readFile(path("held.txt")), c.after);
    }
}

TEST_F(Win32, WhileWeWriteOthersMayReadButNotWrite)
{
    rtq::File file(spec("w.txt"));
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    ASSERT_EQ(file.write("AB"), 0);
    {
        Holder reader(path("w.txt"), "read", "rw");
        EXPECT_EQ(reader.answer(), "held");
    }
    {
        Holder writer(path("w.txt"), "write", "rw", "XX");
        EXPECT_EQ(writer.answer(), "refused 32");  // ERROR_SHARING_VIOLATION
    }
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(readFile(path("w.txt")), "AB\r\n");

    // And while we read, nobody writes.
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    {
        Holder writer(path("w.txt"), "write", "rw", "XX");
        EXPECT_EQ(writer.answer(), "refused 32");
    }
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.record(), "AB");
    EXPECT_EQ(file.close(), 0);
}

// ---------------------------------------------------------------- devices

// A character device is interactive: no mode switch, every line end as CR LF.
class Device : public ::testing::TestWithParam<const char *> {};

TEST_P(Device, IsInteractiveAndTakesTheLines)
{
    const char *name = GetParam();
    HANDLE probe = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no " << name << " here (no console in CI)";
    // A console Wine made without a display takes no output.
    DWORD put = 0;
    const bool writable = WriteFile(probe, "\r\n", 2, &put, nullptr);
    CloseHandle(probe);
    if (!writable)
        GTEST_SKIP() << name << " takes no output here";
    rtq::FileSpec s;
    s.name = name;
    rtq::File file(s);
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_NE(file.fcb().stateFlags & RTQ_STATE_INTERACTIVE, 0u);
    EXPECT_EQ(file.writeAfterLines("AB", 3), 0);
    EXPECT_EQ(file.close(), 0);
}

// "CON" is the console's output when written to.
INSTANTIATE_TEST_SUITE_P(Win32, Device, ::testing::Values("NUL", "CONOUT$", "CON"), [](const auto &info) {
    const std::string name = info.param;
    return name == "NUL" ? std::string("Null") : name == "CON" ? std::string("Con") : std::string("Console");
});

// The console by each of its names, for the modes that write: opened, and
// interactive. A test program run with no console gets one of its own,
// which Wine makes without a display (nothing written to it is shown, so
// nothing is written here); its output goes on through the handles it was
// given.
// Gives the program a console for the rest of its life, when it had none.
class OwnConsole {
public:
    OwnConsole()
    {
        HANDLE probe = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            have_ = true;
            return;
        }
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        FreeConsole();
        have_ = AllocConsole();
        SetStdHandle(STD_INPUT_HANDLE, in);
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
    }
    bool have() const { return have_; }

private:
    bool have_ = false;
};

TEST(Win32Console, OpensByEveryNameAsAnInteractiveDevice)
{
    OwnConsole console;
    if (!console.have())
        GTEST_SKIP() << "no console to be had here";
    for (const char *name : {"CONOUT$", "CON", "con", "CON  "}) {
        for (rtq::OpenMode mode : {rtq::OpenMode::Output, rtq::OpenMode::Extend}) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(int(mode)));
            rtq::FileSpec s;
            s.name = name;
            rtq::File file(s);
            ASSERT_EQ(file.open(mode), 0);
            EXPECT_NE(file.fcb().stateFlags & RTQ_STATE_INTERACTIVE, 0u);
            EXPECT_EQ(file.close(), 0);
        }
    }
}

TEST_F(Win32, APipeIsNotInteractiveAndGetsTheLines)
{
    const std::string name = "\\\\.\\pipe\\rtq-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536,
                                     0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string received;
    std::thread reader([&] {
        ConnectNamedPipe(server, nullptr);
        char chunk[256];
        DWORD got;
        while (ReadFile(server, chunk, sizeof chunk, &got, nullptr) && got > 0)
            received.append(chunk, got);
    });
    {
        rtq::FileSpec s;
        s.name = name;
        rtq::File file(s);
        EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
        EXPECT_EQ(file.fcb().stateFlags & RTQ_STATE_INTERACTIVE, 0u);
        EXPECT_EQ(file.write("AB"), 0);
        EXPECT_EQ(file.write("CD"), 0);
        EXPECT_EQ(file.close(), 0);
    }
    reader.join();
    CloseHandle(server);
    EXPECT_EQ(received, "AB\r\nCD\r\n");
}

/* A named pipe with one outbound instance; a thread gives the first client
 * to connect the bytes, then closes (or, once the client has read them all,
 * disconnects it first). Destroy it after every File that reads it: a
 * client that never came is stood in for, so the thread always ends. */
class PipeServer {
public:
    PipeServer(const std::string &name, const std::string &bytes, bool disconnect = false) : name_(name)
    {
        pipe_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 0, 0,
                                 nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE)
            return;
        thread_ = std::thread([this, bytes, disconnect] {
            ConnectNamedPipe(pipe_, nullptr);
            DWORD put = 0;
            WriteFile(pipe_, bytes.data(), DWORD(bytes.size()), &put, nullptr);
            FlushFileBuffers(pipe_);
            if (disconnect)
                DisconnectNamedPipe(pipe_);
            CloseHandle(pipe_);
        });
    }
    ~PipeServer()
    {
        if (!thread_.joinable())
            return;
        HANDLE standIn = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (standIn != INVALID_HANDLE_VALUE)
            CloseHandle(standIn);
        thread_.join();
    }
    bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }

private:
    std::string name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread thread_;
};

// A pipe name is asked whether it exists without connecting to it, so OPEN
// INPUT tells a served pipe (read to its end) from none of that name.
TEST_F(Win32, OpenInputOfANamedPipeFindsItOrSaysItIsAbsent)
{
    struct Case {
        const char *what;
        const char *prefix;  // how the program spells the namespace
        bool served;
        bool disconnect;  // the server disconnects the reader at the end
        bool optional;
        int open;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"served", "\\\\.\\pipe\\", true, false, false, 0, {"AB", "CD", "a third line"}},
        {"served, then disconnected", "\\\\.\\pipe\\", true, true, false, 0, {"AB", "CD", "a third line"}},
        {"served, forward slashes and capitals", "//./PIPE/", true, false, false, 0, {"AB", "CD", "a third line"}},
        {"absent", "\\\\.\\pipe\\", false, false, false, 35, {}},
        {"absent and OPTIONAL", "\\\\.\\pipe\\", false, false, true, 5, {}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "rtq-in-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++round);
        std::optional<PipeServer> server;
        if (c.served) {
            server.emplace("\\\\.\\pipe\\" + stem, "AB\r\nCD\r\na third line\r\n", c.disconnect);
            ASSERT_TRUE(server->ok());
        }
        rtq::FileSpec s;
        s.name = c.prefix + stem;
        s.maxRecordLength = 64;
        s.optional = c.optional;
        rtq::File file(s);
        ASSERT_EQ(file.open(rtq::OpenMode::Input), c.open);
        if (c.open == 0 || c.open == 5)
            expectRecords(file, c.records);
    }
}

// rtqls dump reads a pipe to its end when the server disconnects it, as
// READ does: the bytes, then exit 0, not an input/output error.
TEST_F(Win32, RtqlsDumpOfAPipeWhoseServerDisconnectsEndsAtItsEnd)
{
    const fs::path rtqls = Holder::programDirectory() / "rtqls.exe";
    if (!fs::exists(rtqls))
        GTEST_SKIP() << "no rtqls in this build";
    const std::string name = "\\\\.\\pipe\\rtq-dump-" + std::to_string(GetCurrentProcessId());
    PipeServer server(name, "AB\r\nCD\r\n", true);
    ASSERT_TRUE(server.ok());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string outPath = path("dump.txt");
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    std::string command = "\"" + rtqls.string() + "\" dump " + name;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(out);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const std::string shown = readFile(outPath);
    EXPECT_EQ(code, 0u) << shown;
    EXPECT_NE(shown.find("CD"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("rror"), std::string::npos) << shown;
}

// ---------------------------------------------------------------- unloading

// The process ends, or (freelibrary) the DLL alone is unloaded while the
// process goes on; either way every stream still open is written out and
// closed.
TEST_F(Win32, AProcessEndingWithoutCloseStillWritesItsStreamsOut)
{
    for (const char *how : {"exit", "lastthread", "freelibrary"}) {
        SCOPED_TRACE(how);
        const std::string target = path(std::string(how) + ".txt");
        std::string command = "\"" + (Holder::programDirectory() / "win32_unload_peer.exe").string() + "\" \"" +
                              target + "\" AB " + how;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        EXPECT_EQ(code, 0u);
        // The record was in the stream's buffer; its line end is owed until
        // a CLOSE that never came.
        EXPECT_EQ(readFile(target), "AB");
    }
}

// ---------------------------------------------------------------- faults

std::atomic<intptr_t> openAnswer{0};
intptr_t openAnswering(const char *, int)
{
    return openAnswer.load();
}
intptr_t diskFull(intptr_t, const void *, size_t)
{
    return -LS_PE_IO;
}

TEST_F(Win32, AnOpenAnsweringMinusOneIsARefusalNeverARetry)
{
    // -1 is INVALID_HANDLE_VALUE as an integer; no error kind may read it
    // as an interruption, which would be retried for ever.
    Hooks hooks;
    struct Case {
        intptr_t answer;
        int status;
    };
    const Case cases[] = {{-1, 30}, {-LS_PE_INUSE, 41}, {-LS_PE_NOTFOUND, 30}, {-LS_PE_REFUSED, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        openAnswer = c.answer;
        hooks.table->open = openAnswering;
        rtq::File file(spec("o.txt"), &hooks.handler);
        EXPECT_EQ(file.open(rtq::OpenMode::Output), c.status);
        *hooks.table = *hooks.original;
    }
    EXPECT_FALSE(testfiles::hasEntry(path("o.txt")));
}

TEST_F(Win32, AFullDiskShowsAtTheVerbThatWritesOut)
{
    Hooks hooks;
    rtq::FileSpec s = spec("full.txt");
    s.flushFlags = RTQ_FLUSH_ON_LENGTH;
    s.flushLength = 2;
    rtq::File file(s, &hooks.handler);
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.write("AB"), 0);  // flushed: on disk
    hooks.table->write = diskFull;
    EXPECT_EQ(file.write("CDE"), 0);  // buffered
    EXPECT_EQ(file.close(), 30);
    *hooks.table = *hooks.original;
    EXPECT_EQ(readFile(path("full.txt")), "AB");
}

// ---------------------------------------------------------------- the frame

std::string codeSetSeen;
void keepCodeSet(int, int, int, const char *codeSet, void *)
{
    codeSetSeen = codeSet != nullptr ? codeSet : "(null)";
}

TEST_F(Win32, AnAbnormalEndReportsTheCodeSetOfTheOemCodePage)
{
    // ctest runs this with the Linux locale C.UTF-8, for which Wine's OEM
    // code page is 437.
    rtq::setDebugStartMsgHook(keepCodeSet);
    writeFile(path("end.txt"), "");
    rtq::File file(spec("end.txt"));
    file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(1); });
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    void *before = rtq::threadBlock()[0];
    file.read();
    EXPECT_EQ(rtq::threadBlock()[0], before);
    rtq::setDebugStartMsgHook(nullptr);
    EXPECT_EQ(codeSetSeen, "CP" + std::to_string(GetOEMCP()));
    EXPECT_EQ(codeSetSeen, "CP437");
    file.close();
}

}  // namespace
