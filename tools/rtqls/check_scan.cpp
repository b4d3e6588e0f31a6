/*
 * The matching of READ's records with the bytes on disk. READ gives the
 * record (its first readLength bytes, the bytes of the line as they stand
 * on disk, NUL and lone CR included) and readLength; a readLength of N + 1
 * says the line goes on in the next record. What READ leaves unsaid, the
 * line end after a record, is read from the bytes. Each record is matched
 * against the bytes it came from, so the two readings cannot drift apart
 * unnoticed: a file changed while it is checked, or a READ that skipped
 * bytes, stops the check with the offset where they part.
 */
#include "check_scan.h"

#include <cstring>
#include <string_view>

#include "byte_cursor.h"
#include "io.h"
#include "rtqrlib/rtq_host.h"
#include "status.h"

namespace rtqls {
namespace {

bool whiteSpace(int b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
}

class Aligner {
public:
    Aligner(ByteCursor &bytes, Findings &f) : bytes_(bytes), f_(f), n_(f.recordLength) {}

    /* One READ's outcome; false once the file is done or the readings
     * disagree. */
    bool take(int status, std::string_view record)
    {
        if (status < statusAtEnd)
            return record_(record);
        if (status == statusAtEnd || status == statusReadAfterEnd)
            return atEnd();
        f_.failure = "READ gave " + described(status) + " at byte " + std::to_string(bytes_.offset());
        return false;
    }

private:
    bool record_(std::string_view record)
    {
        startLine();
        ++lineRecords_;
        ++f_.records;
        for (size_t matched = 0; matched < record.size();) {
            std::string_view bytes = bytes_.window(record.size() - matched);
            if (bytes.empty() || bytes != record.substr(matched, bytes.size()))
                return disagree();
            data(bytes);
            bytes_.skip(bytes.size());
            matched += bytes.size();
        }
        if (bytes_.passedFinalCtrlZ())  // READ never gives it
            return disagree();
        if (record.size() > n_)  // the line goes on in the next record
            return true;
        if (LineEnd end = bytes_.takeLineEnd(); end != LineEnd::None) {
            endLine(end);
            return true;
        }
        if (bytes_.atTextEnd())
            return true;
        return disagree();
    }

    bool atEnd()
    {
        if (bytes_.atTextEnd()) {
            if (inLine_)
                endLine(LineEnd::None);
            f_.ctrlZAtEnd = bytes_.peek() == 0x1A;
            if (bytes_.failed())
                f_.failure = "reading the bytes failed at byte " + std::to_string(bytes_.offset());
            return false;
        }
        return disagree();
    }

    void startLine()
    {
        if (inLine_)
            return;
        inLine_ = true;
        line_ = ++f_.lines;
        length_ = lineRecords_ = 0;
        last_ = -1;
        loneCr_ = ctrlZ_ = nul_ = formFeed_ = tab_ = false;
    }

    void data(std::string_view bytes)
    {
        auto holds = [&](char c) { return std::memchr(bytes.data(), c, bytes.size()) != nullptr; };
        length_ += bytes.size();
        last_ = static_cast<unsigned char>(bytes.back());
        loneCr_ = loneCr_ || holds('\r');
        ctrlZ_ = ctrlZ_ || holds(0x1A);
        nul_ = nul_ || holds('\0');
        formFeed_ = formFeed_ || holds('\f');
        tab_ = tab_ || holds('\t');
    }

    void endLine(LineEnd end)
    {
        inLine_ = false;
        if (end == LineEnd::CrLf)
            f_.crLf.add(line_);
        else if (end == LineEnd::Lf)
            f_.lf.add(line_);
        else
            f_.noLineEnd = line_;
        for (auto [seen, list] : {std::pair{loneCr_, &f_.loneCr}, std::pair{ctrlZ_, &f_.ctrlZInside},
                                  std::pair{nul_, &f_.nul}, std::pair{formFeed_, &f_.formFeed},
                                  std::pair{tab_, &f_.tab}, std::pair{whiteSpace(last_), &f_.trailingWhiteSpace}})
            if (seen)
                list->add(line_);
        if (length_ > f_.longestLength) {
            f_.longestLength = length_;
            f_.longestLine = line_;
        }
        if (length_ > n_) {
            if (f_.longCount < LineList::shownMost)
                f_.longShown[f_.longCount] = LongLine{line_, length_, lineRecords_};
            ++f_.longCount;
        }
    }

    bool disagree()
    {
        f_.failure = bytes_.failed() ? "reading the bytes failed at byte " + std::to_string(bytes_.offset())
                                     : "READ and the bytes on disk disagree at byte " +
                                           std::to_string(bytes_.offset()) + " (did the file change?)";
        return false;
    }

    ByteCursor &bytes_;
    Findings &f_;
    const uint32_t n_;
    bool inLine_ = false;
    uint64_t line_ = 0, length_ = 0, lineRecords_ = 0;
    int last_ = -1;
    bool loneCr_ = false, ctrlZ_ = false, nul_ = false, formFeed_ = false, tab_ = false;
};

/* READ until the aligner is done; the file is open. */
void readThrough(rtq::File &file, ByteCursor &bytes, Findings &f)
{
    Aligner aligner(bytes, f);
    for (;;) {
        int status = file.read();
        std::string_view record = status < statusAtEnd ? file.record() : std::string_view();
        if (!aligner.take(status, record))
            return;
    }
}

}  // namespace

Findings checkFile(const std::string &name, uint32_t recordLength)
{
    Findings f;
    f.name = name;
    f.recordLength = recordLength;
    if (handlerRefuses(name)) {
        f.failure = refusedName;
        return f;
    }
    Input in(handlerName(name));
    if (!in.isRegular()) {
        f.failure = in.ok() || waitsForAPeer(in.kind())
                        ? std::string("it is ") + kindWords(in.kind()) + "; check reads regular files only"
                        : std::strerror(in.error());
        return f;
    }
    f.bytes = in.size();
    rtq::FileSpec spec;
    // The handler opens the file judged above, whatever the name holds now.
    spec.name = in.nameForHandler(name);
    spec.maxRecordLength = recordLength;
    rtq::File file(spec);
    int status = file.open(rtq::OpenMode::Input);
    if (unsuccessful(status)) {
        f.failure = "OPEN INPUT gave " + described(status);
        return f;
    }
    ByteCursor bytes(in, f.bytes);
    f.started = true;
    readThrough(file, bytes, f);
    status = file.close();
    if (unsuccessful(status) && f.failure.empty())
        f.failure = "CLOSE gave " + described(status);
    return f;
}

}  // namespace rtqls
