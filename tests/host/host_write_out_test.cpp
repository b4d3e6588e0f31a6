/*
 * The disk followed after every WRITE of a long run, through the host API
 * and the real handler library on a real file: records of one byte, records
 * full of LFs, and a mix with empty, padded and longer-than-the-buffer
 * records. A model of the handed-over bytes says what the file must hold
 * after each WRITE: every whole buffer of 4096 handed-over bytes that the
 * next byte has pushed out, translated, and nothing more. A write-out point
 * that drifts, or one counted in translated bytes, shows at the first
 * buffer it moves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "rtqrlib/rtq_host.h"
#include "temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBuffer = 4096;  // handed-over bytes a buffer holds
constexpr uint32_t kMaxRecord = 9000;

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string translated(const std::string &handed, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (handed[i] == '\n')
            out += '\r';
        out += handed[i];
    }
    return out;
}

// Trailing HT, LF, VT, FF, CR and spaces never reach the stream.
std::string kept(const std::string &record)
{
    size_t n = record.size();
    while (n > 0 && std::string(" \t\n\v\f\r").find(record[n - 1]) != std::string::npos)
        --n;
    return record.substr(0, n);
}

std::vector<std::string> shortRecords()
{
    return std::vector<std::string>(3000, "A");
}

std::vector<std::string> recordsFullOfLineFeeds()
{
    return std::vector<std::string>(900, "\n\n\n\n\n\n\n\n\nX");
}

// Lengths and LF positions from a fixed generator, so a failure repeats.
std::vector<std::string> aMix()
{
    std::vector<std::string> records;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (unsigned i = 0; i < 600; ++i) {
        const uint32_t kind = next(20);
        std::string r;
        if (kind == 0) {
            r = "";
        } else if (kind == 1) {
            r = std::string(kBuffer + 904 + next(3), 'L');  // past the buffer, nothing to translate
        } else if (kind == 2) {
            r = std::string(kBuffer + 10, 'M');
            r[next(static_cast<uint32_t>(r.size() - 1))] = '\n';  // past the buffer, one LF
        } else {
            const uint32_t length = 1 + next(kind < 10 ? 20 : 300);
            for (uint32_t k = 0; k < length; ++k)
                r += next(7) == 0 ? '\n' : static_cast<char>('a' + next(26));
            r += std::string(next(30), ' ');
        }
        records.push_back(r);
    }
    return records;
}

struct Run {
    const char *name;
    std::vector<std::string> (*records)();
};

void PrintTo(const Run &run, std::ostream *os)
{
    *os << run.name;
}

class DiskAfterEveryWrite : public TempDirTest, public ::testing::WithParamInterface<Run> {};

TEST_P(DiskAfterEveryWrite, TheDiskHoldsEveryBufferTheNextByteHasPushedOutAfterEachWrite)
{
    const std::vector<std::string> records = GetParam().records();
    rtq::FileSpec spec;
    spec.name = path("run.txt");
    spec.maxRecordLength = kMaxRecord;
    rtq::File file(spec);
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);

    std::string handed;  // every byte handed to the stream so far
    size_t onDisk = 0;   // handed-over bytes the model has written out
    std::string disk;    // what the file holds, by the model
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(file.write(records[i]), 0) << "record " << i;
        if (i > 0)
            handed += '\n';
        handed += kept(records[i]);
        // The buffer goes out when it holds 4096 handed-over bytes and one
        // more arrives: so every whole buffer before the last byte is out.
        const size_t out = handed.empty() ? 0 : (handed.size() - 1) / kBuffer * kBuffer;
        if (out != onDisk) {
            disk = translated(handed, out);
            onDisk = out;
        }
        ASSERT_EQ(fs::file_size(spec.name), disk.size()) << "after WRITE " << i + 1;
        if (out != 0 && i % 64 == 0) {
            ASSERT_EQ(contents(spec.name), disk) << "after WRITE " << i + 1;
        }
    }
    ASSERT_EQ(contents(spec.name), disk);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(contents(spec.name), translated(handed + "\n", handed.size() + 1));
}

INSTANTIATE_TEST_SUITE_P(LongRuns, DiskAfterEveryWrite,
                         ::testing::Values(Run{"ShortRecords", shortRecords},
                                           Run{"RecordsFullOfLineFeeds", recordsFullOfLineFeeds},
                                           Run{"AMix", aMix}),
                         [](const ::testing::TestParamInfo<Run> &info) { return std::string(info.param.name); });

}  // namespace
