/*
 * Spelling out bytes: the escapes used for records and file dumps.
 */
#include "visible.h"

#include <algorithm>
#include <vector>

namespace rtqls {

namespace {

void appendEscaped(std::string &out, unsigned char byte)
{
    switch (byte) {
    case 0x0D: out += "<CR>"; return;
    case 0x0A: out += "<LF>"; return;
    case 0x0C: out += "<FF>"; return;
    case 0x1A: out += "<SUB>"; return;
    case 0x00: out += "<NUL>"; return;
    default: break;
    }
    if (byte >= 0x20 && byte < 0x7F && byte != '<') {
        out += char(byte);
        return;
    }
    static const char digits[] = "0123456789ABCDEF";
    out += "<x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
    out += '>';
}

std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char byte : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

}  // namespace

std::string visible(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char byte : bytes)
        appendEscaped(out, byte);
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

void showLines(std::FILE *out, std::string_view bytes, bool hex, std::string_view indent)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    // Hex columns line up for lines of up to 16 bytes; longer ones just run on.
    size_t hexWidth = 0;
    if (hex) {
        for (std::string_view line : lines)
            hexWidth = std::max(hexWidth, std::min<size_t>(line.size(), 16) * 3 - 1);
    }
    for (std::string_view line : lines) {
        std::string text(indent);
        if (hex) {
            std::string digits = hexOf(line);
            digits.resize(std::max(digits.size(), hexWidth), ' ');
            text += digits;
            text += "  ";
        }
        text += visible(line);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), out);
    }
}

}  // namespace rtqls
