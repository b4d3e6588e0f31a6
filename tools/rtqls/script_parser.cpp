/*
 * The grammar of the script language: each statement and its clauses, and
 * the "*> expect" comment that states its outcome. Every error names its
 * line; parsing goes on after one, so a script with several mistakes shows
 * them all at once.
 */
#include <cctype>
#include <map>

#include "script.h"
#include "script_tokens.h"

namespace rtqls {

namespace {

using script::Cursor;
using script::Kind;
using script::SyntaxError;
using script::Token;
using script::isNumber;
using script::isWordChar;
using script::lex;

// Holds the state that runs across lines, the script being built and the files declared so far, so
// a statement can refer only to files SELECTed on earlier lines.
class Parser {
public:
    explicit Parser(std::string_view origin) : origin_(origin) {}

    Script run(std::string_view source)
    {
        // Editors that save UTF-8 may begin the file with a byte order mark.
        if (source.substr(0, 3) == "\xEF\xBB\xBF")
            source.remove_prefix(3);
        // Lines are counted from 1, blank and comment lines included, so every message and
        // Statement::line matches the editor's numbering.
        int lineNo = 0;
        while (!source.empty()) {
            size_t end = source.find('\n');
            std::string_view line = source.substr(0, end);
            // Without a final LF the last line takes the rest of the source; a trailing LF adds no
            // empty line, because the loop stops once the source is empty.
            source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
            ++lineNo;
            // Dropping the CR gives a CRLF script the same statement text and comments as an LF
            // one.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // A bad line is recorded with its origin and number and yields no Statement, and the
            // loop goes on, so every faulty line is reported.
            try {
                parseLine(line, lineNo);
            } catch (const SyntaxError &error) {
                script_.errors.push_back(origin_ + ":" + std::to_string(lineNo) + ": " + error.what());
            }
        }
        return std::move(script_);
    }

private:
    void parseLine(std::string_view line, int lineNo)
    {
        std::string comment;
        size_t codeEnd = 0;
        std::vector<Token> tokens = lex(line, comment, codeEnd);
        // The expectation is checked before the tokens, so a malformed expect comment is reported
        // even on a line with no statement.
        Expectation expect = parseExpectation(comment);
        if (tokens.empty()) {
            if (expect.status >= 0)
                throw SyntaxError("an expectation needs a statement on its line");
            return;
        }
        Statement st;
        st.line = lineNo;
        // text is the code before *>, trimmed at both ends: "  READ F.  *> expect 10" gives "READ
        // F.".
        std::string_view code = line.substr(0, codeEnd);
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
            code.remove_suffix(1);
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front())))
            code.remove_prefix(1);
        st.text = std::string(code);
        st.expect = std::move(expect);

        Cursor cur(tokens);
        // The first token must be a word that is not a number; its upper-case form picks the
        // statement.
        std::string verb = cur.name("a statement");
        if (verb == "SELECT")
            parseSelect(cur, st);
        else if (verb == "OPEN")
            parseOpen(cur, st);
        else if (verb == "WRITE")
            parseWrite(cur, st);
        else if (verb == "READ")
            parseRead(cur, st);
        else if (verb == "CLOSE")
            parseClose(cur, st);
        else if (verb == "DUMP")
            parseDump(cur, st);
        else if (verb == "DISPLAY")
            parseDisplay(cur, st);
        else
            throw SyntaxError("unknown statement '" + tokens[0].shown +
                              "' (known: SELECT, OPEN, WRITE, READ, CLOSE, DUMP, DISPLAY)");
        // Each parse function stops at the first token it does not know; finish then allows one
        // period and nothing after it, which catches stray trailing clauses.
        cur.finish();
        // These checks come after the statement has parsed, so a line with both a grammar error
        // and a misplaced expectation reports the grammar error.
        if (st.expect.status >= 0 && (st.verb == Verb::Select || st.verb == Verb::Dump || st.verb == Verb::Display))
            throw SyntaxError(tokens[0].text + " gives no status to expect");
        if (st.expect.record && st.verb != Verb::Read)
            throw SyntaxError("only READ delivers a record to expect");
        // Only a line that passed every check adds a Statement.
        script_.statements.push_back(std::move(st));
    }

    /* A comment whose first word is EXPECT states the outcome, and must then
     * be well formed; any other comment is free text. */
    Expectation parseExpectation(const std::string &comment)
    {
        Expectation expect;
        size_t start = 0;
        while (start < comment.size() && std::isspace(static_cast<unsigned char>(comment[start])))
            ++start;
        size_t end = start;
        while (end < comment.size() && isWordChar(comment[end]))
            ++end;
        std::string first = comment.substr(start, end - start);
        for (char &c : first)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // EXPECT is matched as a whole word in any case, so "Expect 10" counts while "expected" or
        // "expectation" stay free text.
        if (first != "EXPECT")
            return expect;
        std::string nested;
        size_t codeEnd = 0;
        std::vector<Token> tokens;
        try {
            // The rest of the comment is lexed like code; because lex leaves codeEnd at the full
            // length unless it meets *>, a shorter codeEnd means a nested comment.
            tokens = lex(std::string_view(comment).substr(end), nested, codeEnd);
        } catch (const SyntaxError &error) {
            throw SyntaxError(std::string("in the expectation: ") + error.what());
        }
        if (codeEnd != comment.size() - end)
            throw SyntaxError("a comment inside the expectation");
        Cursor cur(tokens);
        const Token *token = cur.peek();
        // Exactly two digits are required: 5 and 005 are both refused, and 05 gives status 5.
        if (token == nullptr || !isNumber(*token) || token->text.size() != 2)
            throw SyntaxError("expected a two-digit status after 'expect', found " + cur.found());
        expect.status = std::stoi(token->text);
        // number() then consumes the token; with two digits its limit of 99 cannot be exceeded.
        cur.number("the status", 99);
        // An optional record follows, which may be several literals joined by &.
        if (cur.peekLiteral())
            expect.record = cur.literal("the record");
        if (!cur.atEnd())
            throw SyntaxError("unexpected " + cur.found() + " in the expectation");
        return expect;
    }

    /* A name handed to the system, which would end it at a NUL byte. */
    static std::string externalName(Cursor &cur)
    {
        // lexQuoted refuses a raw NUL, but a hex literal can still produce one, which is why this
        // check is needed.
        std::string name = cur.literal("the external file name");
        if (name.find('\0') != std::string::npos)
            throw SyntaxError("the external file name holds a NUL byte");
        return name;
    }

    std::string declaredFile(Cursor &cur)
    {
        std::string name = cur.name("a file name");
        // declared_ holds only SELECTs that parsed without error, so after a failed SELECT every
        // later use of that file is reported too.
        if (!declared_.count(name))
            throw SyntaxError("file " + name + " is not declared: SELECT it first");
        return name;
    }

    void parseSelect(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Select;
        // OPTIONAL may come before the name or among the clauses; either sets the flag, which is
        // stored in spec only after the loop.
        bool optional = cur.accept("OPTIONAL");
        st.file = cur.name("the file's name after SELECT");
        cur.expect("ASSIGN", "the file's name");
        cur.accept("TO");
        st.spec.name = externalName(cur);
        // Clauses are read while the next token is a word; a literal or the period ends the loop
        // and is left to finish().
        while (!cur.atEnd() && cur.peek()->kind == Kind::Word) {
            if (cur.accept("OPTIONAL")) {
                optional = true;
            } else if (cur.accept("RECORD")) {
                cur.accept("CONTAINS");
                cur.accept("VARYING");
                // RECORD 80 gives lengths 0 to 80, RECORD VARYING 10 TO 80 gives 10 to 80, and
                // RECORD 80 TO 10 is refused.
                uint32_t first = cur.number("the record length", maxRecordLength);
                if (cur.accept("TO")) {
                    st.spec.minRecordLength = first;
                    st.spec.maxRecordLength = cur.number("the longest record length", maxRecordLength);
                    if (st.spec.maxRecordLength < first)
                        throw SyntaxError("RECORD " + std::to_string(first) + " TO " +
                                          std::to_string(st.spec.maxRecordLength) + ": the longest is shorter");
                } else {
                    st.spec.minRecordLength = 0;
                    st.spec.maxRecordLength = first;
                }
                cur.accept("CHARACTERS");
            } else if (cur.accept("FILE") || cur.peek()->text == "STATUS") {
                cur.expect("STATUS", "FILE");
                cur.accept("IS");
                st.spec.statusEncoding = encoding(cur.name("ASCII, EBCDIC, NATIONAL or NONE"));
            } else if (cur.accept("EBCDIC-DATA")) {
                st.spec.ebcdicData = true;
            } else if (cur.accept("FLUSH")) {
                cur.accept("ON");
                st.spec.flushFlags = RTQ_FLUSH_ON_LENGTH;
                st.spec.flushLength = cur.number("the flush length", UINT32_MAX);
            } else {
                throw SyntaxError("unknown SELECT clause " + cur.found() +
                                  " (known: OPTIONAL, RECORD, STATUS, EBCDIC-DATA, FLUSH)");
            }
        }
        st.spec.optional = optional;
        // The duplicate check runs after the clauses, so a clause error on a repeated SELECT is
        // reported first; declared_ supplies the line of the first declaration.
        if (declared_.count(st.file))
            throw SyntaxError("file " + st.file + " is declared twice (first on line " +
                              std::to_string(declared_[st.file]) + ")");
        declared_[st.file] = st.line;
    }

    // Maps the upper-case word to the host's encoding; NONE becomes NoItem.
    static rtq::StatusEncoding encoding(const std::string &word)
    {
        if (word == "ASCII")
            return rtq::StatusEncoding::Ascii;
        if (word == "EBCDIC")
            return rtq::StatusEncoding::Ebcdic;
        if (word == "NATIONAL")
            return rtq::StatusEncoding::National;
        if (word == "NONE")
            return rtq::StatusEncoding::NoItem;
        throw SyntaxError("unknown FILE STATUS encoding " + word + " (known: ASCII, EBCDIC, NATIONAL, NONE)");
    }

    void parseOpen(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Open;
        // The mode comes before the file name, as in OPEN INPUT F, and the name must belong to a
        // file declared on an earlier line.
        if (cur.accept("INPUT"))
            st.mode = rtq::OpenMode::Input;
        else if (cur.accept("OUTPUT"))
            st.mode = rtq::OpenMode::Output;
        else if (cur.accept("I-O"))
            st.mode = rtq::OpenMode::InputOutput;
        else if (cur.accept("EXTEND"))
            st.mode = rtq::OpenMode::Extend;
        else
            throw SyntaxError("expected INPUT, OUTPUT, I-O or EXTEND after OPEN, found " + cur.found());
        st.file = declaredFile(cur);
    }

    void parseWrite(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Write;
        st.file = declaredFile(cur);
        cur.expect("FROM", "WRITE " + st.file);
        st.data = cur.literal("the record");
        // BEFORE is refused outright; without AFTER the record gets no advancing, and lines keeps
        // its default of 1.
        if (cur.accept("BEFORE"))
            throw SyntaxError("BEFORE ADVANCING is not supported by line sequential files; use AFTER");
        if (!cur.accept("AFTER"))
            return;
        cur.accept("ADVANCING");
        // AFTER PAGE takes no count; otherwise a number is required, so AFTER ADVANCING 2 LINES
        // gives Lines and 2, with ADVANCING, LINES or LINE optional.
        if (cur.accept("PAGE")) {
            st.advance = Advance::Page;
            return;
        }
        st.advance = Advance::Lines;
        st.lines = cur.number("the number of lines after ADVANCING", maxAdvanceLines);
        if (!cur.accept("LINES"))
            cur.accept("LINE");
    }

    void parseRead(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Read;
        st.file = declaredFile(cur);
        // NEXT and RECORD are optional words, so READ F, READ F NEXT and READ F NEXT RECORD parse
        // alike.
        cur.accept("NEXT");
        cur.accept("RECORD");
    }

    void parseClose(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Close;
        st.file = declaredFile(cur);
        // REEL or UNIT sets the kind; any other token is left for finish(), and the kind stays
        // Normal.
        if (cur.accept("REEL"))
            st.closeKind = CloseKind::Reel;
        else if (cur.accept("UNIT"))
            st.closeKind = CloseKind::Unit;
    }

    void parseDump(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Dump;
        // A literal names an external file directly and leaves file empty; a word must be a
        // declared file.
        if (cur.peekLiteral())
            st.data = externalName(cur);
        else
            st.file = declaredFile(cur);
    }

    void parseDisplay(Cursor &cur, Statement &st)
    {
        st.verb = Verb::Display;
        st.data = cur.literal("the text to display");
    }

    // Prefixes every error message, as ORIGIN:LINE: message.
    std::string origin_;
    Script script_;
    // Maps the upper-case file name to the line of its SELECT.
    std::map<std::string, int> declared_;
};

}  // namespace

// Each call builds a fresh Parser, so declarations never carry over between scripts.
Script parseScript(std::string_view source, std::string_view origin)
{
    return Parser(origin).run(source);
}

}  // namespace rtqls
