/*
 * A host that hands the handler's public entries null records: _IO_Init of
 * no control block, routines called with no control block or no program
 * context, and an OPEN with a context that has no program or a control
 * block whose file description cannot be found (what OPEN proves once for
 * the verbs after it). Each entry answers 30 where there is a
 * control block to say it in, does nothing where there is none, and never
 * reads or writes through the null pointer; an OPEN so refused leaves no
 * file behind, and the file a refused verb was asked of is as it was.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "rtqrlib/rtq_host.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class HostileRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A directory of this test's own, made by no one else (made where
        // the suite's other processes cannot pick the same name).
        dir = temp.dir();
    }
    void TearDown() override { (void)temp.remove(); }

    std::string contents(const std::string &name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testfiles::TempDir temp{"rtqhostile"};
    fs::path dir;
};

TEST_F(HostileRecords, IoInitOfNoControlBlockDoesNothing)
{
    rtq::Handler &handler = rtq::Handler::standard();
    handler.ioInit()(nullptr, nullptr);
    // And the library still serves a real block.
    rtq::FileSpec spec;
    spec.name = (dir / "after.txt").string();
    spec.maxRecordLength = 5;
    rtq::File file(spec, &handler);
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
    EXPECT_EQ(file.write("AB"), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents("after.txt"), "AB\r\n");
}

struct OpenCase {
    const char *name;
    bool byIndex;
    // Spoils the records; returns the context to hand over.
    std::function<ProgramContext *(rtq::File &)> spoil;
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedOpen : public HostileRecords, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(RefusedOpen, AnswersThirtyAndMakesNoFile)
{
    rtq::FileSpec spec;
    spec.name = (dir / "never.txt").string();
    spec.maxRecordLength = 5;
    spec.descriptionByIndex = GetParam().byIndex;
    spec.fileIndex = 1;
    rtq::File file(spec);
    FileControlBlock &fcb = file.fcb();
    ProgramContext *ctx = GetParam().spoil(file);
    fcb.requestMode = RTQ_MODE_OUTPUT;
    fcb.statusCode = 0;
    fcb.openRoutine(&fcb, ctx);
    EXPECT_EQ(fcb.statusCode, 30);
    EXPECT_EQ(fcb.stream, nullptr);
    EXPECT_EQ(fcb.writeRoutine, nullptr) << "a refused OPEN plants nothing";
    EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Records, RefusedOpen,
    ::testing::Values(
        OpenCase{"NoContext", false, [](rtq::File &) -> ProgramContext * { return nullptr; }},
        OpenCase{"NoProgram", false,
                 [](rtq::File &f) {
                     f.context().programInfo = nullptr;
                     return &f.context();
                 }},
        OpenCase{"NoDescription", false,
                 [](rtq::File &f) {
                     f.fcb().fileDesc = nullptr;
                     return &f.context();
                 }},
        OpenCase{"NoFileTable", true,
                 [](rtq::File &f) {
                     f.context().programInfo->fileTable = nullptr;
                     return &f.context();
                 }},
        OpenCase{"IndexZero", true,
                 [](rtq::File &f) {
                     f.fcb().fileIndex = 0;
                     return &f.context();
                 }},
        OpenCase{"NoDescriptionAtTheIndex", true,
                 [](rtq::File &f) {
                     f.context().programInfo->fileTable[0] = nullptr;
                     return &f.context();
                 }},
        OpenCase{"NoStatusItemCell", false,
                 [](rtq::File &f) {
                     f.description().statusBase = nullptr;
                     return &f.context();
                 }}),
    [](const ::testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.name); });

// Routines planted by a real OPEN, then called without a context or
// without a control block.
struct VerbCase {
    const char *name;
    rtq::OpenMode mode;
    HandlerRoutine FileControlBlock::*slot;
};

void PrintTo(const VerbCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedVerb : public HostileRecords, public ::testing::WithParamInterface<VerbCase> {};

TEST_P(RefusedVerb, AnswersThirtyAndLeavesTheFileAsItWas)
{
    const VerbCase c = GetParam();
    std::ofstream(dir / "f.txt", std::ios::binary) << "OLD\r\n";
    rtq::FileSpec spec;
    spec.name = (dir / "f.txt").string();
    spec.maxRecordLength = 5;
    rtq::File file(spec);
    ASSERT_EQ(file.open(c.mode), 0);
    if (c.mode == rtq::OpenMode::Output) {
        ASSERT_EQ(file.write("AB"), 0);
    }
    FileControlBlock &fcb = file.fcb();
    HandlerRoutine routine = fcb.*c.slot;
    ASSERT_NE(routine, nullptr);

    routine(nullptr, &file.context());
    routine(nullptr, nullptr);
    fcb.statusCode = 0;
    routine(&fcb, nullptr);
    EXPECT_EQ(fcb.statusCode, 30);

    // The file goes on as if the refused calls had not been made.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(contents("f.txt"), c.mode == rtq::OpenMode::Output ? "AB\r\n" : "OLD\r\n");
}

INSTANTIATE_TEST_SUITE_P(Verbs, RefusedVerb,
                         ::testing::Values(VerbCase{"Write", rtq::OpenMode::Output, &FileControlBlock::writeRoutine},
                                           VerbCase{"Read", rtq::OpenMode::Input, &FileControlBlock::readRoutine},
                                           VerbCase{"Close", rtq::OpenMode::Output,
                                                    &FileControlBlock::closeRoutine},
                                           VerbCase{"Open", rtq::OpenMode::Output,
                                                    &FileControlBlock::openRoutine}),
                         [](const ::testing::TestParamInfo<VerbCase> &info) { return std::string(info.param.name); });

}  // namespace
