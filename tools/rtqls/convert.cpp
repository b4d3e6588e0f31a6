/*
 * The conversion of rtqls convert: IN's lines of text (its line ends, LF or
 * CR LF, taken off; a last byte 0x1A is not text) written one WRITE each
 * through the handler into a temporary file beside OUT, made LF-only when
 * asked, and renamed to OUT once whole; every temporary file is removed on
 * the way out unless it became OUT.
 */
#include "convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "byte_cursor.h"
#include "io.h"
#include "replace.h"
#include "rtqrlib/rtq_host.h"
#include "script.h"
#include "status.h"

namespace rtqls {
namespace {

/* The next line of text: its first `keep` bytes into line, its whole
 * length into length. False at the end of the text. */
bool nextLine(ByteCursor &bytes, std::string &line, size_t keep, uint64_t &length)
{
    if (bytes.atTextEnd())
        return false;
    line.clear();
    length = 0;
    while (!bytes.atTextEnd() && bytes.takeLineEnd() == LineEnd::None) {
        int b = bytes.get();
        if (line.size() < keep)
            line.push_back(char(b));
        ++length;
    }
    return true;
}

Input openInput(const std::string &name)
{
    if (handlerRefuses(name))
        throw ConvertFailure("cannot read '" + name + "': " + refusedName);
    Input in(handlerName(name));
    if (!in.isRegular())
        throw ConvertFailure("cannot read '" + name + "': " +
                             (in.ok() || waitsForAPeer(in.kind())
                                  ? std::string("it is ") + kindWords(in.kind()) + ", not a regular file"
                                  : std::strerror(in.error())));
    return in;
}

void readFailed(const std::string &name, const Input &in)
{
    throw ConvertFailure("reading '" + name + "' failed: " + std::strerror(in.error()));
}

}  // namespace

uint32_t longestLine(const std::string &name)
{
    Input in = openInput(name);
    ByteCursor bytes(in, in.size());
    std::string none;
    uint64_t length = 0, longest = 1, line = 0;
    while (nextLine(bytes, none, 0, length)) {
        ++line;
        if (length > maxRecordLength)
            throw ConvertFailure("line " + std::to_string(line) + " of '" + name + "' has " + std::to_string(length) +
                          " bytes, more than the longest record (" + std::to_string(maxRecordLength) + ")");
        longest = length > longest ? length : longest;
    }
    if (bytes.failed())
        readFailed(name, in);
    return uint32_t(longest);
}

namespace {

/* IN's lines, one WRITE each, into the file `into`. */
void writeLines(const std::string &inName, const std::string &into, uint32_t recordLength)
{
    Input in = openInput(inName);
    ByteCursor bytes(in, in.size());
    rtq::FileSpec spec;
    spec.name = into;
    spec.maxRecordLength = recordLength;
    rtq::File file(spec);
    int status = file.open(rtq::OpenMode::Output);
    if (unsuccessful(status))
        throw ConvertFailure("OPEN OUTPUT of '" + into + "' gave " + described(status));
    std::string line;
    uint64_t length = 0;
    for (uint64_t number = 1; nextLine(bytes, line, size_t(recordLength) + 1, length); ++number) {
        status = file.write(line);
        if (unsuccessful(status)) {
            std::string why = "line " + std::to_string(number) + ": WRITE gave " + described(status);
            if (length > recordLength)
                why += ": the line has " + std::to_string(length) + " bytes, the record length is " +
                       std::to_string(recordLength);
            throw ConvertFailure(why);
        }
    }
    if (bytes.failed())
        readFailed(inName, in);
    status = file.close();
    if (unsuccessful(status))
        throw ConvertFailure("CLOSE of '" + into + "' gave " + described(status));
}

/* from's bytes into to, each CR LF made LF. */
void copyToLf(const std::string &from, const std::string &to)
{
    Input in = openInput(from);
    ByteCursor bytes(in, in.size());
    std::FILE *out = std::fopen(to.c_str(), "wb");
    if (out == nullptr)
        throw ConvertFailure("cannot write '" + to + "': " + std::strerror(errno));
    bool written = true;
    while (written && bytes.peek() >= 0) {
        int b = bytes.takeLineEnd() != LineEnd::None ? '\n' : bytes.get();
        written = std::putc(b, out) != EOF;
    }
    int error = errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (bytes.failed())
        readFailed(from, in);
    if (!written)
        throw ConvertFailure("cannot write '" + to + "': " + std::strerror(error));
}

/* Temporary files beside OUT, removed unless committed. */
struct Temporaries {
    std::string names[2];
    ~Temporaries()
    {
        for (const std::string &name : names)
            if (!name.empty())
                std::remove(name.c_str());
    }
};

}  // namespace

namespace {

/* Why the target is not replaced, in words. */
std::string refusal(const std::string &outName, const replace::Refused &refused)
{
    if (refused.danglingLink)
        return "'" + outName + "' is a symbolic link to no file; convert replaces only a regular file";
    return "'" + outName + "' is " + kindWords(refused.kind) + "; convert replaces only a regular file";
}

}  // namespace

void convertFile(const std::string &inName, const std::string &outName, uint32_t recordLength, bool toLf)
{
    const std::string target = handlerName(outName);
    if (handlerRefuses(outName) || target.empty())
        throw ConvertFailure("cannot write '" + outName + "': " + refusedName);
    std::optional<replace::Replacement> out;
    try {
        out.emplace(target);
    } catch (const replace::Refused &refused) {
        throw ConvertFailure(refusal(outName, refused));
    }
    Temporaries temporaries;
    temporaries.names[0] = out->createBeside();
    writeLines(inName, temporaries.names[0], recordLength);
    int last = 0;
    if (toLf) {
        temporaries.names[1] = out->createBeside();
        copyToLf(temporaries.names[0], temporaries.names[1]);
        last = 1;
    }
    int error = 0;
    if (!out->commit(temporaries.names[last], error))
        throw ConvertFailure("cannot put the new file in the place of '" + out->path() + "': " +
                             (error == EEXIST ? "another file took that place meanwhile" : std::strerror(error)));
    temporaries.names[last].clear();
}

}  // namespace rtqls
