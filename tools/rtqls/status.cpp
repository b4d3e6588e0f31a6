/*
 * The words for each status the tool shows.
 */
#include "status.h"

#include "rtqrlib/rtq_host.h"

namespace rtqls {

// Returns an empty view for 00 and for any number not listed, which tells described() to leave off
// the parentheses.
std::string_view statusMeaning(int status)
{
    switch (status) {
    case statusOptionalAbsent: return "optional file absent";
    case statusNoReel: return "no reel or unit";
    case statusAtEnd: return "at end";
    case statusPermanentError: return "permanent error";
    case statusNotFound: return "file not found";
    case statusModeNotPossible: return "open mode not possible";
    case statusAttributesConflict: return "attributes conflict";
    case statusAlreadyOpen: return "already open or in use";
    case statusNotOpen: return "not open";
    case statusLengthOutOfRange: return "record length out of range";
    case statusReadAfterEnd: return "read after end";
    case statusNotOpenForInput: return "not open for input";
    case statusNotOpenForOutput: return "not open for output";
    default: return "";
    }
}

// The number comes from rtq::statusText; for 35 the result is "status ", that text and " (file not
// found)", while 00 gets no words in parentheses.
std::string described(int status)
{
    std::string text = "status " + rtq::statusText(status);
    std::string_view meaning = statusMeaning(status);
    if (!meaning.empty())
        text += " (" + std::string(meaning) + ")";
    return text;
}

}  // namespace rtqls
