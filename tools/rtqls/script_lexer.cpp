/*
 * The lexer of the script language: a line into words, numbers, "text"
 * and X"hex" literals, & and the closing period, the comment after *> set
 * apart.
 */
#include <cctype>

#include "script_tokens.h"
#include "visible.h"

namespace rtqls::script {

// Letters, digits, '-' and '_' make up words, so numbers come out as words too and hyphenated
// names such as I-O or EBCDIC-DATA stay one token; the parser also uses this to find the first
// word of a comment.
bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

namespace {

// Gives a hex digit's value in either case, and -1 for any other character; for X"4a" the digits
// give 4 and 10, so the byte is 4*16+10 = 74.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* A literal whose opening quote is at pos; returns its bytes and moves pos
 * past the closing quote. A quote written twice stands for one. */
std::string lexQuoted(std::string_view line, size_t &pos)
{
    // Only the kind of quote that opened the literal closes it, so 'say "hi"' keeps its double
    // quotes, and "A""B" gives the three bytes A"B.
    char quote = line[pos++];
    std::string bytes;
    for (;;) {
        if (pos >= line.size())
            throw SyntaxError("literal without its closing " + std::string(1, quote));
        char c = line[pos++];
        if (c == '\0')
            throw SyntaxError("a NUL byte in a literal (X\"00\" writes one)");
        if (c != quote) {
            bytes += c;
        } else if (pos < line.size() && line[pos] == quote) {
            bytes += quote;
            ++pos;
        } else {
            return bytes;
        }
    }
}

}  // namespace

std::vector<Token> lex(std::string_view line, std::string &comment, size_t &codeEnd)
{
    std::vector<Token> tokens;
    size_t pos = 0;
    codeEnd = line.size();
    while (pos < line.size()) {
        char c = line[pos];
        size_t start = pos;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (c == '*' && pos + 1 < line.size() && line[pos + 1] == '>') {
            comment = std::string(line.substr(pos + 2));
            codeEnd = pos;
            break;
        } else if (c == '"' || c == '\'') {
            std::string bytes = lexQuoted(line, pos);
            tokens.push_back({Kind::Literal, bytes, std::string(line.substr(start, pos - start))});
        } else if ((c == 'X' || c == 'x') && pos + 1 < line.size() &&
                   (line[pos + 1] == '"' || line[pos + 1] == '\'')) {
            // This branch comes before the word branch because X is itself a word character: X
            // followed by a quote opens a hex literal, while XY or a lone X stays a word.
            ++pos;
            std::string digits = lexQuoted(line, pos);
            std::string shown(line.substr(start, pos - start));
            // Digits pair up into bytes, so X"ABC" is refused rather than padded.
            if (digits.size() % 2 != 0)
                throw SyntaxError("hex literal " + shown + " has an odd number of digits");
            std::string bytes;
            for (size_t i = 0; i < digits.size(); i += 2) {
                int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
                if (high < 0 || low < 0)
                    throw SyntaxError("hex literal " + shown + " holds a character that is not a hex digit");
                bytes += char(high * 16 + low);
            }
            tokens.push_back({Kind::Literal, bytes, shown});
        } else if (c == '.') {
            ++pos;
            tokens.push_back({Kind::Period, ".", "."});
        } else if (c == '&') {
            ++pos;
            tokens.push_back({Kind::Amp, "&", "&"});
        } else if (isWordChar(c)) {
            while (pos < line.size() && isWordChar(line[pos]))
                ++pos;
            std::string word(line.substr(start, pos - start));
            // Words are compared in upper case, while shown keeps the spelling as written for
            // messages.
            std::string upper = word;
            for (char &u : upper)
                u = char(std::toupper(static_cast<unsigned char>(u)));
            tokens.push_back({Kind::Word, upper, word});
        } else {
            // The character goes through visible(), so a control byte appears as an escape rather
            // than raw in the message.
            throw SyntaxError("unexpected character '" + visible(std::string_view(&c, 1)) + "'");
        }
    }
    return tokens;
}

// A word of digits only: 007 counts, 7A and any literal do not; leading zeros are left to
// Cursor::number.
bool isNumber(const Token &token)
{
    if (token.kind != Kind::Word || token.text.empty())
        return false;
    for (char c : token.text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace rtqls::script
