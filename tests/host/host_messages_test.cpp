/*
 * The run-time's own messages go to the standard error the program had
 * when the library was loaded, never to a file that took descriptor 2
 * after the program closed it: a forked child closes it, opens its data
 * file (which takes the number) and has a declarative end abnormally
 * inside a handler routine, whose message is the run-time's to write.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "rtqrlib/rtq_host.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

class Messages : public TempDirTest {};

TEST_F(Messages, AnAbnormalEndIsNotWrittenIntoTheFileThatTookDescriptorTwo)
{
    const std::string name = path("data.txt");
    const std::string report = testprocess::inChild([&]() -> std::string {
        close(STDERR_FILENO);
        rtq::FileSpec spec;
        spec.name = name;
        spec.maxRecordLength = 5;
        rtq::File file(spec);
        if (file.open(rtq::OpenMode::Output) != 0 || file.write("AB") != 0)
            return "the file could not be written";
        if (fcntl(STDERR_FILENO, F_GETFD) < 0)
            return "the data file did not take descriptor 2";
        file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(4); });
        if (file.write("TOO LONG") != 44)
            return "the long record was not refused";
        file.setDeclarative(nullptr);
        return file.close() == 0 ? "" : "the close failed";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(testfiles::readFile(name), "AB\r\n");
}

}  // namespace
