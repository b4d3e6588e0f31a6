/*
 * The handler library as a loaded object: what its dynamic symbol table
 * exports and imports (read straight from the ELF file, 32- or 64-bit), how
 * the host finds and loads it, and what _IO_Init does to a control block.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rtqrlib/rtq_host.h"
#include "test_files.h"
#include "test_process.h"

namespace {

// Sets keep names sorted and unique, so joined() gives one stable string per set and a failed
// comparison prints both lists in order.
struct DynamicSymbols {
    std::set<std::string> exported;   // defined, global or weak, visible
    std::set<std::string> imported;   // undefined
};

// Reads every SHT_DYNSYM section of an in-memory image; the caller picks the 32- or 64-bit header,
// section and symbol types from EI_CLASS, and has already checked that the image is little-endian.
template <class Ehdr, class Shdr, class Sym>
DynamicSymbols readDynsym(const std::vector<unsigned char> &image)
{
    DynamicSymbols out;
    // The size is tested against image.size() - offset only after offset <= image.size() holds, so
    // offset + size is never computed and cannot wrap. For example, an offset equal to the image
    // size passes only with size 0.
    auto at = [&](size_t offset, size_t size) {
        if (offset > image.size() || size > image.size() - offset)
            throw std::runtime_error("ELF structure runs past the end of the file");
        return image.data() + offset;
    };
    Ehdr eh;
    std::memcpy(&eh, at(0, sizeof eh), sizeof eh);
    // The stride between section headers is e_shentsize from the file, while each copy takes
    // sizeof(Shdr) bytes; both go through at(), so a table running past the end throws.
    std::vector<Shdr> sections(eh.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        std::memcpy(&sections[i], at(eh.e_shoff + i * eh.e_shentsize, sizeof(Shdr)), sizeof(Shdr));
    for (const Shdr &sh : sections) {
        if (sh.sh_type != SHT_DYNSYM)
            continue;
        // A dynsym's sh_link names its string table; sections.at throws std::out_of_range on an
        // index past e_shnum.
        const Shdr &strtab = sections.at(sh.sh_link);
        const char *names = reinterpret_cast<const char *>(at(strtab.sh_offset, strtab.sh_size));
        size_t count = sh.sh_size / sizeof(Sym);
        // The loop starts at 1 because entry 0 of a symbol table is the null symbol.
        for (size_t i = 1; i < count; ++i) {
            Sym sym;
            std::memcpy(&sym, at(sh.sh_offset + i * sizeof(Sym), sizeof sym), sizeof sym);
            if (sym.st_name >= strtab.sh_size)
                throw std::runtime_error("symbol name outside the string table");
            std::string name = names + sym.st_name;
            // The binding is the high nibble of st_info and the visibility the low two bits of
            // st_other. For example, st_info 0x12 gives binding 1, STB_GLOBAL.
            unsigned bind = sym.st_info >> 4;
            unsigned visibility = sym.st_other & 0x3;
            // An undefined symbol counts as imported, unless it has no name. A defined one counts
            // as exported only when it is global, weak or GNU-unique and has default or protected
            // visibility; local and hidden symbols land in neither set.
            if (sym.st_shndx == SHN_UNDEF) {
                if (!name.empty())
                    out.imported.insert(name);
            } else if ((bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE) &&
                       (visibility == STV_DEFAULT || visibility == STV_PROTECTED)) {
                out.exported.insert(name);
            }
        }
    }
    return out;
}

// Reads the whole file into memory, checks the magic and the byte order, then dispatches on the
// class. Any failure is a runtime_error naming the path.
DynamicSymbols dynamicSymbolsOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        throw std::runtime_error(path + " is not an ELF file");
    if (image[EI_DATA] != ELFDATA2LSB)
        throw std::runtime_error(path + " is not little-endian");
    switch (image[EI_CLASS]) {
    case ELFCLASS32:
        return readDynsym<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(image);
    case ELFCLASS64:
        return readDynsym<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(image);
    default:
        throw std::runtime_error(path + " has an unknown ELF class");
    }
}

// Every name is followed by a space, so {"_IO_Init"} gives "_IO_Init " and an empty set gives "".
std::string joined(const std::set<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + " ";
    return text;
}

struct ExportCase {
    const char *name;
    const char *path;
    std::set<std::string> exports;
};

class HandlerExports : public ::testing::TestWithParam<ExportCase> {};

// The exported set must match the case's list exactly, so an extra export fails as much as a
// missing one. Each host service must appear undefined, not defined inside the library.
TEST_P(HandlerExports, AreExactlyTheNamedOnes)
{
    const ExportCase &c = GetParam();
    DynamicSymbols symbols = dynamicSymbolsOf(c.path);
    EXPECT_EQ(joined(symbols.exported), joined(c.exports));
    // The host services stay open, to be resolved from the loading process.
    for (const char *service : {"threadStorage", "rtqDebugStartMsg", "_rtqCallUseProc", "_rtqGenericClose"})
        EXPECT_TRUE(symbols.imported.count(service)) << service << " is not imported";
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, HandlerExports,
    ::testing::Values(ExportCase{"Shipped", RTQ_HANDLER_SO, {"_IO_Init"}},
                      ExportCase{"TestHooks",
                                 RTQ_HANDLER_TESTHOOKS_SO,
                                 {"_IO_Init", "rtqTestErrno", "rtqTestPlatform", "rtqTestPlatformDefault"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The binutils reading of the same table, where binutils are installed.
TEST(HandlerExportsByNm, AgreeWithTheElfReading)
{
    // stderr is discarded. A failing or silent nm skips the test instead of failing it.
    std::string command = std::string("nm -D --defined-only ") + RTQ_HANDLER_SO + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    int status = pclose(pipe);
    if (status != 0 || output.empty())
        GTEST_SKIP() << "nm is not usable here";
    std::set<std::string> globals;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string value, type, name;
        // Each line is "value type name"; --defined-only means every line has a value field.
        fields >> value >> type >> name;
        // Upper-case types are global; nm shows local ones in lower case.
        if (!type.empty() && std::isupper(static_cast<unsigned char>(type[0])))
            globals.insert(name);
    }
    // This must equal the Shipped case's export list, joined the same way.
    EXPECT_EQ(joined(globals), "_IO_Init ");
}

// defaultPath() must resolve to RTQ_HANDLER_SO, and standard() must return the same object each
// time. Through symbol(), _IO_Init must be the ioInit pointer, while the test hook and the entry
// routine _rtqLineSeqOpen must not be found.
TEST(HandlerLoading, TheStandardHandlerIsTheOneBesideTheRunTime)
{
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::weakly_canonical(rtq::Handler::defaultPath()), fs::weakly_canonical(RTQ_HANDLER_SO));
    rtq::Handler &standard = rtq::Handler::standard();
    EXPECT_EQ(&standard, &rtq::Handler::standard());
    EXPECT_NE(standard.ioInit(), nullptr);
    EXPECT_EQ(standard.symbol("_IO_Init"), reinterpret_cast<void *>(standard.ioInit()));
    EXPECT_EQ(standard.symbol("rtqTestPlatform"), nullptr);
    EXPECT_EQ(standard.symbol("_rtqLineSeqOpen"), nullptr) << "an entry routine is visible";
}

TEST(HandlerLoading, AnExplicitPathGivesItsOwnExports)
{
    // Loading the same path twice yields the same object.
    rtq::Handler &hooks = rtq::Handler::load(RTQ_HANDLER_TESTHOOKS_SO);
    EXPECT_EQ(&hooks, &rtq::Handler::load(RTQ_HANDLER_TESTHOOKS_SO));
    EXPECT_NE(hooks.handle(), nullptr);
    EXPECT_NE(hooks.symbol("rtqTestPlatform"), nullptr);
    EXPECT_NE(hooks.ioInit(), nullptr);
}

TEST(HandlerLoading, AMissingLibraryIsAnErrorWithTheLoadersReason)
{
    try {
        // The loader's message must contain the path that was asked for.
        rtq::Handler::load("/nonexistent/librtqrfnat.so");
        FAIL() << "loaded a library that does not exist";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/librtqrfnat.so"), std::string::npos);
    }
}

// Paths that are no file handler: each is refused with a message naming the
// path and the reason, twice alike (a refusal is not remembered as a load),
// and leaves no descriptor open.
struct Refused {
    const char *name;
    std::string (*path)(const testfiles::TempDir &dir);
    const char *reason;
};

class RefusedHandlers : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedHandlers, AreErrorsThatNameThePathAndLeaveNothingOpen)
{
    const Refused &c = GetParam();
    testfiles::TempDir dir;
    {
        std::ofstream text(dir.path("text.so"));
        text << "not a library\n";
    }
    // The path is taken only after text.so exists, so NotALibrary names a real file that is not a
    // shared object.
    const std::string path = c.path(dir);
    // Descriptors are counted once, before both rounds, so any descriptor left by either refused
    // load shows in the final comparison.
    const int descriptors = testprocess::openDescriptorCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        try {
            rtq::Handler &handler = rtq::Handler::load(path);
            ADD_FAILURE() << "loaded as a handler, _IO_Init at " << reinterpret_cast<void *>(handler.ioInit());
        } catch (const std::runtime_error &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    EXPECT_EQ(testprocess::openDescriptorCount(), descriptors);
}

// Three cases fail in the loader ("cannot load"). The fourth loads, but the library itself does
// not export _IO_Init.
INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedHandlers,
    ::testing::Values(
        Refused{"Missing", [](const testfiles::TempDir &d) { return d.path("absent.so"); }, "cannot load"},
        Refused{"Directory", [](const testfiles::TempDir &d) { return d.dir(); }, "cannot load"},
        Refused{"NotALibrary", [](const testfiles::TempDir &d) { return d.path("text.so"); }, "cannot load"},
        // Its dependency, the real handler, exports _IO_Init: that is not its own.
        Refused{"OnlyADependencyHasIoInit", [](const testfiles::TempDir &) { return std::string(RTQ_NO_INIT_SHIM_SO); },
                "has no _IO_Init"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HandlerLoading, SymbolSeesOnlyTheLibrarysOwnExports)
{
    // dlsym on a handle would also search the library's dependencies.
    rtq::Handler &standard = rtq::Handler::standard();
    // The C library is loaded into the process, yet its malloc must not be found through the
    // handler.
    EXPECT_EQ(standard.symbol("malloc"), nullptr) << "a symbol of the C library";
}

// _IO_Init on a block full of a byte pattern, with slots already filled:
// exactly the openRoutine bytes change.
void earlierRead(FileControlBlock *, ProgramContext *) {}
void earlierWrite(FileControlBlock *, ProgramContext *) {}
void earlierClose(FileControlBlock *, ProgramContext *) {}

class IoInit : public ::testing::TestWithParam<unsigned char> {};

TEST_P(IoInit, ChangesOnlyTheOpenRoutine)
{
    rtq::Handler &handler = rtq::Handler::standard();
    FileControlBlock fcb;
    // A byte the call writes outside the slot shows under at least two of the three patterns,
    // since the written value can equal at most one of 0x00, 0xA5 and 0xFF.
    std::memset(&fcb, GetParam(), sizeof fcb);
    fcb.readRoutine = earlierRead;
    fcb.writeRoutine = earlierWrite;
    fcb.closeRoutine = earlierClose;
    unsigned char before[sizeof fcb];
    std::memcpy(before, &fcb, sizeof fcb);

    handler.ioInit()(&fcb, reinterpret_cast<void *>(uintptr_t(0xDEAD)));

    const unsigned char *after = reinterpret_cast<const unsigned char *>(&fcb);
    // Every byte outside [slotStart, slotEnd) must equal its saved copy; only the openRoutine
    // bytes may differ.
    size_t slotStart = offsetof(FileControlBlock, openRoutine);
    size_t slotEnd = slotStart + sizeof(HandlerRoutine);
    for (size_t i = 0; i < sizeof fcb; ++i) {
        if (i < slotStart || i >= slotEnd) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i << " changed";
        }
    }
    // The slot must really change, so a call that leaves the slot unchanged fails here.
    EXPECT_NE(std::memcmp(after + slotStart, before + slotStart, sizeof(HandlerRoutine)), 0);
    EXPECT_NE(fcb.openRoutine, nullptr);
    EXPECT_EQ(fcb.readRoutine, earlierRead);
    EXPECT_EQ(fcb.writeRoutine, earlierWrite);
    EXPECT_EQ(fcb.closeRoutine, earlierClose);

    // A File gets the same routine planted before its first OPEN.
    rtq::FileSpec spec;
    spec.name = "unused";
    // Constructing a File must already plant the same openRoutine as the direct _IO_Init call
    // above.
    rtq::File file(spec, &handler);
    EXPECT_EQ(file.fcb().openRoutine, fcb.openRoutine);
}

// All-zero, mixed-bit and all-ones fills.
INSTANTIATE_TEST_SUITE_P(Patterns, IoInit, ::testing::Values(0x00, 0xA5, 0xFF));

}  // namespace
