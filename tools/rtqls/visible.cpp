/*
 * Spelling out bytes: the escapes used for records and file dumps, and the
 * dump itself, which decides the width of its hex column while it reads.
 */
#include "visible.h"

#include <algorithm>
#include <vector>

namespace rtqls {

namespace {

const char hexDigits[] = "0123456789ABCDEF";

/* How each byte is shown, worked out once. */
struct Spelling {
    char text[6];
    unsigned char length;
};

struct Spellings {
    Spelling of[256];
    Spellings()
    {
        for (int byte = 0; byte < 256; ++byte) {
            std::string out;
            switch (byte) {
            case 0x0D: out = "<CR>"; break;
            case 0x0A: out = "<LF>"; break;
            case 0x0C: out = "<FF>"; break;
            case 0x1A: out = "<SUB>"; break;
            case 0x00: out = "<NUL>"; break;
            default:
                if (byte >= 0x20 && byte < 0x7F && byte != '<') {
                    out = char(byte);
                } else {
                    out = "<x";
                    out += hexDigits[byte >> 4];
                    out += hexDigits[byte & 0x0F];
                    out += '>';
                }
            }
            out.copy(of[byte].text, out.size());
            of[byte].length = static_cast<unsigned char>(out.size());
        }
    }
};

const Spellings spellings;

void appendEscaped(std::string &out, unsigned char byte)
{
    out.append(spellings.of[byte].text, spellings.of[byte].length);
}

void appendVisible(std::string &out, std::string_view bytes)
{
    for (unsigned char byte : bytes)
        appendEscaped(out, byte);
}

// Hex columns line up for lines of up to 16 bytes; longer ones just run on.
constexpr size_t alignedBytes = 16;
constexpr size_t widestColumn = alignedBytes * 3 - 1;
// With hex, a line is held whole before it is shown; a longer one is shown
// in pieces of this size.
constexpr size_t longestPiece = 65536;
// Lines held back while the width of the hex column is not yet known.
constexpr size_t heldBackBytes = 1 << 20;

size_t columnOf(size_t lineBytes)
{
    return std::min(lineBytes, alignedBytes) * 3 - 1;
}

/* The dump of one input, fed as it is read. Without hex every byte is shown
 * at once; with hex the column width is the widest line's, known once a line
 * fills the column, at the end of the input, or by reading ahead in a
 * regular file (any other input then takes the full width). */
class Shower {
public:
    Shower(Input &in, Output &out, bool hex, std::string_view indent, uint64_t limit)
        : in_(in), out_(out), hex_(hex), indent_(indent), limit_(limit), decided_(!hex)
    {
    }

    void feed(std::string_view bytes)
    {
        while (!bytes.empty()) {
            size_t lf = bytes.find('\n');
            size_t length = lf == std::string_view::npos ? bytes.size() : lf + 1;
            if (hex_)
                length = std::min(length, longestPiece - line_.size());
            std::string_view part = bytes.substr(0, length);
            bytes.remove_prefix(length);
            bool ends = part.back() == '\n';
            if (!hex_) {
                text_.clear();
                if (atLineStart_)
                    text_ = indent_;
                appendVisible(text_, part);
                if (ends)
                    text_ += '\n';
                atLineStart_ = ends;
                out_.put(text_);
                continue;
            }
            line_.append(part);
            if (ends || line_.size() == longestPiece) {
                rest_ = bytes;
                piece(line_);
                line_.clear();
            }
        }
    }

    void finish()
    {
        if (!hex_) {
            if (!atLineStart_)
                out_.put("\n");
            return;
        }
        if (!line_.empty())
            piece(line_);
        line_.clear();
        if (!decided_)
            decide(width_);
    }

private:
    void piece(std::string_view bytes)
    {
        if (decided_) {
            show(bytes);
            return;
        }
        held_.append(bytes);
        heldEnds_.push_back(held_.size());
        width_ = std::max(width_, columnOf(bytes.size()));
        if (width_ == widestColumn)
            decide(widestColumn);
        else if (held_.size() > heldBackBytes)
            decide(widthAhead());
    }

    /* The width the lines not yet read would give, read ahead and set back. */
    size_t widthAhead()
    {
        if (!in_.isRegular())
            return widestColumn;
        size_t width = width_;
        size_t lineBytes = 0;
        auto count = [&](char byte) {
            ++lineBytes;
            width = std::max(width, columnOf(lineBytes));
            if (byte == '\n')
                lineBytes = 0;
        };
        for (char byte : rest_)
            count(byte);
        uint64_t offset = in_.position();
        uint64_t end = limit_;
        char buffer[65536];
        while (offset < end && width < widestColumn) {
            ssize_t got = in_.readAt(buffer, size_t(std::min<uint64_t>(sizeof buffer, end - offset)), offset);
            if (got <= 0)
                break;
            offset += uint64_t(got);
            for (ssize_t i = 0; i < got; ++i)
                count(buffer[i]);
        }
        return width;
    }

    void decide(size_t width)
    {
        width_ = width;
        decided_ = true;
        size_t start = 0;
        for (size_t end : heldEnds_) {
            show(std::string_view(held_).substr(start, end - start));
            start = end;
        }
        held_.clear();
        held_.shrink_to_fit();
        heldEnds_.clear();
        heldEnds_.shrink_to_fit();
    }

    void show(std::string_view bytes)
    {
        std::string &text = text_;
        text = indent_;
        size_t start = text.size();
        for (unsigned char byte : bytes) {
            if (text.size() > start)
                text += ' ';
            text += hexDigits[byte >> 4];
            text += hexDigits[byte & 0x0F];
        }
        if (text.size() - start < width_)
            text.resize(start + width_, ' ');
        text += "  ";
        appendVisible(text, bytes);
        text += '\n';
        out_.put(text);
    }

    Input &in_;
    Output &out_;
    bool hex_;
    std::string indent_;
    uint64_t limit_;
    bool decided_;
    bool atLineStart_ = true;
    size_t width_ = 0;
    std::string line_;
    std::string text_;  // the output being made, kept to spare allocations
    std::string_view rest_;  // of the piece being fed, not yet looked at
    std::string held_;
    std::vector<size_t> heldEnds_;
};

}  // namespace

std::string visible(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    appendVisible(out, bytes);
    return out;
}

std::string quotedRecord(std::string_view bytes)
{
    std::string out = "\"";
    for (unsigned char byte : bytes) {
        if (byte == '"')
            out += "\"\"";
        else
            appendEscaped(out, byte);
    }
    out += '"';
    return out;
}

Shown showFile(Input &in, Output &out, bool hex, std::string_view indent, uint64_t limit)
{
    Shown shown;
    Shower shower(in, out, hex, indent, limit);
    char buffer[65536];
    while (shown.bytes < limit && !out.failed()) {
        ssize_t got = in.read(buffer, size_t(std::min<uint64_t>(sizeof buffer, limit - shown.bytes)));
        if (got < 0) {
            shown.readFailed = true;
            break;
        }
        if (got == 0)
            break;
        shown.bytes += uint64_t(got);
        shower.feed(std::string_view(buffer, size_t(got)));
    }
    shower.finish();
    return shown;
}

}  // namespace rtqls
