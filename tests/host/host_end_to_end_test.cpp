/*
 * The host run-time driving the real handler library on real files in a
 * fresh directory per test: the road of one file, the host's own answers
 * around it, declaratives ending abnormally inside a handler routine, and
 * threads each with their own files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "rtqrlib/rtq_host.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

thread_local int debugMessages = 0;
void countDebugMessage(int, int, int, const char *, void *)
{
    ++debugMessages;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A directory of this test's own, made by no one else (made where
        // the suite's other processes cannot pick the same name).
        dir = temp.dir();
        debugMessages = 0;
        rtq::setDebugStartMsgHook(countDebugMessage);
    }
    void TearDown() override
    {
        rtq::setDebugStartMsgHook(nullptr);
        (void)temp.remove();
    }

    rtq::FileSpec spec(const std::string &name, uint32_t max = 5)
    {
        rtq::FileSpec s;
        s.name = (dir / name).string();
        s.maxRecordLength = max;
        return s;
    }

    testfiles::TempDir temp{"rtqhost"};
    fs::path dir;
};

TEST_F(EndToEnd, TheRoadOfOneFile)
{
    rtq::File file(spec("road.txt"));
    std::vector<int> declared;
    file.setDeclarative([&declared](rtq::File &f, int) { declared.push_back(f.status()); });

    EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.write("AB"), 0);
    EXPECT_EQ(file.write("CD"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "road.txt"), std::string("AB\r\nCD\r\n"));

    EXPECT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.record(), "AB");
    EXPECT_EQ(file.paddedRecord(), "AB   ");
    char out[8];
    size_t length = 0;
    EXPECT_EQ(file.read(std::span<char>(out), length), 0);
    EXPECT_EQ(std::string(out, length), "CD");
    EXPECT_EQ(file.paddedRecord(), "CD   ");
    EXPECT_TRUE(declared.empty());
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(file.read(), 46);
    EXPECT_EQ(declared, (std::vector<int>{10, 46}));
    EXPECT_EQ(file.close(), 0);

    // The block was readied: a new OUTPUT file starts without a line end.
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.write("EF"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "road.txt"), std::string("EF\r\n"));
}

TEST_F(EndToEnd, TheHostRefusesWithoutTheHandler)
{
    rtq::File file(spec("refused.txt"));
    EXPECT_EQ(file.close(), 42);
    EXPECT_EQ(file.read(), 47);
    EXPECT_EQ(file.write("AB"), 48);
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 41);
    EXPECT_EQ(file.read(), 47);
    EXPECT_EQ(file.write("AB"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.write("CD"), 48);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "refused.txt"), std::string("AB\r\n"));
}

TEST_F(EndToEnd, AnAbsentOptionalInputFileReadsAtEndAndClosesCleanly)
{
    rtq::FileSpec s = spec("absent.txt");
    s.optional = true;
    rtq::File file(s);
    int declaratives = 0;
    file.setDeclarative([&declaratives](rtq::File &, int) { ++declaratives; });
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 5);
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(file.read(), 46);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(declaratives, 2);
    EXPECT_FALSE(fs::exists(dir / "absent.txt"));

    // The same block, once the file exists, then absent again: the CLOSE
    // routine left from the earlier OPEN now meets the absent case.
    {
        std::ofstream(dir / "absent.txt", std::ios::binary) << "XY\r\n";
    }
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.record(), "XY");
    EXPECT_EQ(file.close(), 0);
    fs::remove(dir / "absent.txt");
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 5);
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.isOpen());
}

// I-O of an absent OPTIONAL file creates it through a writing stream; a READ
// is the handler's to answer (its stream refuses to read: 30), not the
// host's 47, and the refusal repeats.
TEST_F(EndToEnd, AReadOfAnAbsentOptionalFileOpenInputOutputReachesTheHandler)
{
    rtq::FileSpec s = spec("created.txt");
    s.optional = true;
    rtq::File file(s);
    std::vector<int> declared;
    file.setDeclarative([&declared](rtq::File &f, int) { declared.push_back(f.status()); });
    ASSERT_EQ(file.open(rtq::OpenMode::InputOutput), 5);
    EXPECT_TRUE(fs::exists(dir / "created.txt"));
    EXPECT_EQ(file.read(), 30);
    EXPECT_EQ(file.read(), 30);
    EXPECT_EQ(declared, (std::vector<int>{30, 30}));
    EXPECT_EQ(file.write("AB"), 48);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "created.txt"), "");
}

TEST_F(EndToEnd, OpenOutcomesReachTheItemAndTheDeclarative)
{
    rtq::File missing(spec("missing.txt"));
    int declaratives = 0;
    missing.setDeclarative([&declaratives](rtq::File &, int) { ++declaratives; });
    EXPECT_EQ(missing.open(rtq::OpenMode::Input), 35);
    EXPECT_EQ(declaratives, 1);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.close(), 42);

    // I-O of an existing file: the handler opens nothing, the host says 37.
    std::ofstream(dir / "existing.txt", std::ios::binary) << "AB\r\n";
    rtq::File existing(spec("existing.txt"));
    EXPECT_EQ(existing.open(rtq::OpenMode::InputOutput), 37);
    EXPECT_FALSE(existing.isOpen());
    EXPECT_EQ(contents(dir / "existing.txt"), "AB\r\n");
}

// A verb answers with what the program's FILE STATUS item holds. A USE
// procedure may move digits of its own into the item (here 04, in the item's
// encoding); the verb that ran it, and status() after it, then answer 04. A
// verb that ends below 10 runs no declarative and answers its own status.
TEST_F(EndToEnd, AVerbAnswersWhatTheItemHoldsAfterItsDeclarative)
{
    struct Case {
        const char *name;
        rtq::StatusEncoding encoding;
        std::vector<unsigned char> four;
    };
    const Case cases[] = {
        {"ascii", rtq::StatusEncoding::Ascii, {0x30, 0x34}},
        {"ebcdic", rtq::StatusEncoding::Ebcdic, {0xF0, 0xF4}},
        {"national", rtq::StatusEncoding::National, {0x30, 0x00, 0x34, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rtq::FileSpec s = spec(std::string("moved-") + c.name + ".txt");
        s.statusEncoding = c.encoding;
        rtq::File file(s);
        bool moveDigits = true;
        file.setDeclarative([&c, &moveDigits](rtq::File &f, int) {
            if (moveDigits)
                std::copy(c.four.begin(), c.four.end(), f.statusItem());
        });
        ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
        EXPECT_EQ(file.write("TOO LONG"), 4);
        EXPECT_EQ(file.status(), 4);
        EXPECT_EQ(file.write("AB"), 0);
        EXPECT_EQ(file.status(), 0);
        ASSERT_EQ(file.close(), 0);

        ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
        EXPECT_EQ(file.read(), 0);
        EXPECT_EQ(file.read(), 4);
        EXPECT_EQ(file.status(), 4);
        moveDigits = false;
        EXPECT_EQ(file.read(), 46);
        EXPECT_EQ(file.status(), 46);
        ASSERT_EQ(file.close(), 0);
    }
}

// A record handed over from the record area itself: as it stands, or from
// further into the area, where it overlaps the place it is copied to.
TEST_F(EndToEnd, ARecordHandedOverFromTheAreaIsWrittenAsItStands)
{
    rtq::File file(spec("from-area.txt", 8));
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    char *area = file.recordArea();
    std::memcpy(area, "ABCDEFGH", 8);
    EXPECT_EQ(file.write(std::string_view(area, 3)), 0);
    EXPECT_EQ(file.write(std::string_view(area + 2, 5)), 0);
    EXPECT_EQ(file.write(std::string_view(area, 5)), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "from-area.txt"), std::string("ABC\r\nCDEFG\r\nCDEFG\r\n"));
}

// The space byte is the calling program's, at every WRITE and READ: a file
// opened again with the other ebcdicData option, or written by a program
// with the other option while it is open, trims and pads by the option of
// the call, never by one an earlier OPEN or WRITE saw.
TEST_F(EndToEnd, TheSpaceByteIsTheCallingProgramsAtEveryRecord)
{
    rtq::File file(spec("spaces.txt", 6));
    uint8_t &options = file.programInfo().optionFlags;
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.write("AB@  "), 0);
    options = RTQ_OPTION_EBCDIC_DATA;
    EXPECT_EQ(file.write("CD@ @"), 0);
    ASSERT_EQ(file.close(), 0);
    ASSERT_EQ(file.open(rtq::OpenMode::Extend), 0);
    EXPECT_EQ(file.write("EF@@@@"), 0);
    options = 0;
    EXPECT_EQ(file.write("GH@   "), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(contents(dir / "spaces.txt"), std::string("AB@\r\nCD\r\nEF\r\nGH@\r\n"));

    options = RTQ_OPTION_EBCDIC_DATA;
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.paddedRecord(), "AB@@@@");
    options = 0;
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.paddedRecord(), "CD    ");
    ASSERT_EQ(file.close(), 0);
    options = RTQ_OPTION_EBCDIC_DATA;
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.paddedRecord(), "AB@@@@");
    ASSERT_EQ(file.close(), 0);
}

TEST_F(EndToEnd, AnAbnormalEndInsideAHandlerRoutineReturnsFromThatRoutine)
{
    rtq::File file(spec("abend.txt"));
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    ASSERT_EQ(file.close(), 0);
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(4); });
    void *before = rtq::threadBlock()[0];
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(rtq::threadBlock()[0], before);
    EXPECT_EQ(debugMessages, 1);
    file.setDeclarative(nullptr);
    EXPECT_EQ(file.close(), 0);
}

TEST_F(EndToEnd, ThreadsWorkTheirOwnFilesAtOnce)
{
    constexpr int threads = 6;
    constexpr int records = 300;
    std::vector<std::string> failures(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            rtq::File file(spec("thread" + std::to_string(t) + ".txt", 12));
            std::string &failure = failures[t];
            if (file.open(rtq::OpenMode::Output) != 0)
                failure += "open output; ";
            for (int i = 0; i < records; ++i)
                if (file.write("T" + std::to_string(t) + "R" + std::to_string(i)) != 0)
                    failure += "write; ";
            if (file.close() != 0)
                failure += "close; ";
            if (file.open(rtq::OpenMode::Input) != 0)
                failure += "open input; ";
            for (int i = 0; i < records; ++i) {
                if (file.read() != 0 || file.record() != "T" + std::to_string(t) + "R" + std::to_string(i))
                    failure += "record " + std::to_string(i) + "; ";
            }
            if (file.read() != 10)
                failure += "no end; ";
            if (file.close() != 0)
                failure += "close input; ";
        });
    }
    for (std::thread &thread : pool)
        thread.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
