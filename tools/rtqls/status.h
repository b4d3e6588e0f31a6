/*
 * The two-digit file statuses the tool looks at by name, the line between
 * an unsuccessful outcome and a failed operation, and the few words that say
 * what a status means to a COBOL program.
 */
#ifndef RTQLS_STATUS_H
#define RTQLS_STATUS_H

#include <string>
#include <string_view>

namespace rtqls {

enum Status : int {
    statusOk = 0,
    statusOptionalAbsent = 5,
    statusNoReel = 7,
    statusAtEnd = 10,
    statusPermanentError = 30,
    statusNotFound = 35,
    statusModeNotPossible = 37,
    statusAttributesConflict = 39,
    statusAlreadyOpen = 41,
    statusNotOpen = 42,
    statusLengthOutOfRange = 44,
    statusReadAfterEnd = 46,
    statusNotOpenForInput = 47,
    statusNotOpenForOutput = 48,
};

/* 10 and above: the statement did not do what it was asked (AT END included),
 * and the error declarative ran. */
inline bool unsuccessful(int status)
{
    return status >= statusAtEnd;
}

/* 30 and above: a permanent error or a logic error, the outcomes a program
 * does not meet in its ordinary course. */
inline bool failed(int status)
{
    return status >= statusPermanentError;
}

/* A few words on what a status means; empty for 00. */
std::string_view statusMeaning(int status);

/* "status 35 (file not found)", for messages. */
std::string described(int status);

}  // namespace rtqls

#endif
