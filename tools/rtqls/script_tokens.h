/*
 * The tokens of a script line, as the lexer (script_lexer.cpp) makes them
 * and the grammar (script_parser.cpp) walks them: words, numbers, "text"
 * and X"hex" literals, &, the closing period; and the error that names
 * what is wrong on a line.
 */
#ifndef RTQLS_SCRIPT_TOKENS_H
#define RTQLS_SCRIPT_TOKENS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

namespace rtqls::script {

enum class Kind { Word, Literal, Amp, Period };

struct Token {
    Kind kind;
    std::string text;  // Word: upper case; Literal: its bytes
    std::string shown;  // as written, for messages
};

struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool isWordChar(char c);
bool isNumber(const Token &token);

/* Splits a line into tokens; the text after "*>" goes to comment, and
 * codeEnd is where it begins. Throws SyntaxError. */
std::vector<Token> lex(std::string_view line, std::string &comment, size_t &codeEnd);

/* Walks the tokens of one statement. */
class Cursor {
public:
    explicit Cursor(const std::vector<Token> &tokens) : tokens_(tokens) {}

    bool atEnd() const { return pos_ >= tokens_.size(); }
    const Token *peek() const { return atEnd() ? nullptr : &tokens_[pos_]; }

    bool accept(std::string_view word)
    {
        const Token *token = peek();
        if (token == nullptr || token->kind != Kind::Word || token->text != word)
            return false;
        ++pos_;
        return true;
    }

    void expect(std::string_view word, std::string_view after)
    {
        if (!accept(word))
            throw SyntaxError("expected " + std::string(word) + " after " + std::string(after) + ", found " +
                              found());
    }

    uint32_t number(std::string_view what, uint32_t limit)
    {
        const Token *token = peek();
        if (token == nullptr || !isNumber(*token))
            throw SyntaxError("expected " + std::string(what) + " (a number), found " + found());
        // Leading zeros add nothing to the value.
        std::string digits = token->text;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (digits.size() > 10 || std::stoull(digits) > limit)
            throw SyntaxError(std::string(what) + " " + token->shown + " is larger than " +
                              std::to_string(limit));
        ++pos_;
        return static_cast<uint32_t>(std::stoull(digits));
    }

    bool peekNumber() const { return peek() != nullptr && isNumber(*peek()); }
    bool peekLiteral() const { return peek() != nullptr && peek()->kind == Kind::Literal; }

    /* A name: a word that is not a number. */
    std::string name(std::string_view what)
    {
        const Token *token = peek();
        if (token == nullptr || token->kind != Kind::Word || isNumber(*token))
            throw SyntaxError("expected " + std::string(what) + ", found " + found());
        ++pos_;
        return token->text;
    }

    /* One literal, or several joined by & (or simply written one after the
     * other). */
    std::string literal(std::string_view what)
    {
        if (!peekLiteral())
            throw SyntaxError("expected " + std::string(what) + " (\"text\" or X\"hex\"), found " + found());
        std::string bytes;
        for (;;) {
            bytes += tokens_[pos_++].text;
            if (peek() != nullptr && peek()->kind == Kind::Amp) {
                ++pos_;
                if (!peekLiteral())
                    throw SyntaxError("expected a literal after &, found " + found());
            } else if (!peekLiteral()) {
                return bytes;
            }
        }
    }

    /* The statement ends here, with or without its period. */
    void finish()
    {
        if (peek() != nullptr && peek()->kind == Kind::Period)
            ++pos_;
        if (!atEnd())
            throw SyntaxError("unexpected " + found() + (tokens_[pos_ - 1].kind == Kind::Period
                                                             ? " after the period (one statement a line)"
                                                             : ""));
    }

    std::string found() const
    {
        const Token *token = peek();
        if (token == nullptr)
            return "the end of the line";
        if (token->kind == Kind::Period)
            return "the period";
        return "'" + token->shown + "'";
    }

private:
    const std::vector<Token> &tokens_;
    size_t pos_ = 0;
};

}  // namespace rtqls::script

#endif
