/*
 * A script of file statements as the parser hands it to the runner: one
 * Statement per source line that holds one, with what it asks and the status
 * it expects, or the list of what was wrong with the script.
 */
#ifndef RTQLS_SCRIPT_H
#define RTQLS_SCRIPT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtqrlib/rtq_host.h"

namespace rtqls {

enum class Verb { Select, Open, Write, Read, Close, Dump, Display };
enum class Advance { None, Lines, Page };
enum class CloseKind { Normal, Reel, Unit };

/* The longest record a file may declare, and the most lines one ADVANCING
 * phrase may ask (what the host's 32-bit field holds). */
constexpr uint32_t maxRecordLength = 64u * 1024 * 1024;
constexpr uint32_t maxAdvanceLines = UINT32_MAX;

/* "*> expect NN" after a statement, optionally with the record a READ must
 * deliver: "*> expect 00 "AB"". */
struct Expectation {
    int status = -1;  // -1: nothing expected
    std::optional<std::string> record;
};

struct Statement {
    int line = 0;
    std::string text;  // as written, without its comment
    Verb verb = Verb::Display;
    std::string file;  // the file's name, upper case (every verb but DISPLAY and DUMP of a literal)
    rtq::FileSpec spec;  // SELECT
    rtq::OpenMode mode = rtq::OpenMode::Input;  // OPEN
    std::string data;  // WRITE's record, DUMP's external name, DISPLAY's text
    Advance advance = Advance::None;  // WRITE
    uint32_t lines = 1;  // WRITE ... AFTER ADVANCING n LINES
    CloseKind closeKind = CloseKind::Normal;  // CLOSE
    Expectation expect;
};

struct Script {
    std::vector<Statement> statements;
    std::vector<std::string> errors;  // "ORIGIN:LINE: message", in line order
};

/* Parse a whole script; origin names it in the error messages. */
Script parseScript(std::string_view source, std::string_view origin);

}  // namespace rtqls

#endif
