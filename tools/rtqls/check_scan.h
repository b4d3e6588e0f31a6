/*
 * rtqls check's reading of a file: the records come from the handler's own
 * READ (rtq::File, a record length of N), and the bytes on disk, read beside
 * them, tell what READ does not: where each line ends and how. Memory is fixed:
 * one record area, one buffer of bytes, and the first few line numbers of
 * each finding.
 */
#ifndef RTQLS_CHECK_SCAN_H
#define RTQLS_CHECK_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtqls {

/* Lines with one finding: how many, and the first few of them. */
struct LineList {
    static constexpr size_t shownMost = 10;
    uint64_t count = 0;
    uint64_t shown[shownMost] = {};
    void add(uint64_t line)
    {
        if (count < shownMost)
            shown[count] = line;
        ++count;
    }
    size_t shownCount() const { return count < shownMost ? size_t(count) : shownMost; }
};

struct LongLine {
    uint64_t line = 0, length = 0, records = 0;
};

struct Findings {
    std::string name;
    uint32_t recordLength = 0;
    uint64_t bytes = 0, lines = 0, records = 0;
    uint64_t longestLine = 0, longestLength = 0;
    uint64_t longCount = 0;
    LongLine longShown[LineList::shownMost];
    LineList crLf, lf;           // line ends
    uint64_t noLineEnd = 0;      // the last line, when it has no line end
    LineList loneCr, ctrlZInside, nul, formFeed, tab, trailingWhiteSpace;
    bool ctrlZAtEnd = false;
    /* Set when the check could not finish: the reason; with started false,
     * it could not begin (the file cannot be opened). */
    std::string failure;
    bool started = false;

    /* The file reads back one record per line with nothing lost. */
    bool clean() const
    {
        return failure.empty() && longCount == 0 && trailingWhiteSpace.count == 0;
    }
};

/*
 * Checks the file of that name (named as the handler names it) with records
 * of recordLength bytes. A file that cannot be opened, read or checked
 * leaves its reason in failure.
 */
Findings checkFile(const std::string &name, uint32_t recordLength);

}  // namespace rtqls

#endif
