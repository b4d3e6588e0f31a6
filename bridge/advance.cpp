/*
 * The ADVANCING plan (see advance.h): a pure function, so docs/bridge.md's
 * table of phrases is its test table.
 */
#include "bridge/advance.h"

#include "host/rtq_records.h"

namespace rtqbridge {

namespace {

constexpr uint8_t kLines = RTQ_ADVANCE_PHRASE;
constexpr uint8_t kPage = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;

void add(AdvancePlan &plan, bool empty, uint8_t flags, uint32_t count)
{
    plan.writes[plan.count++] = HandlerWrite{empty, flags, count};
}

AdvancePlan planAfter(const Owed &owed, bool recordBefore, const Phrase &phrase)
{
    AdvancePlan plan;
    if (phrase.page) {
        // After a page still owed, an empty page, as on paper.
        if (owed.kind == Owed::Page)
            add(plan, true, kPage, 1);
        add(plan, false, kPage, 1);
    } else if (owed.kind == Owed::Page) {
        if (phrase.lines > 0)
            add(plan, true, kPage, 1);
        add(plan, false, phrase.lines > 0 ? kLines : kPage, phrase.lines > 0 ? phrase.lines : 1);
    } else if (owed.kind == Owed::Lines) {
        add(plan, false, kLines, owed.lines + phrase.lines);
    } else {
        // Nothing owed: with no line to end, k >= 2 gives k - 1 empty lines.
        const bool first = !recordBefore && phrase.lines >= 2;
        add(plan, false, kLines, first ? phrase.lines + 1 : phrase.lines);
    }
    plan.owedAfter = Owed{};
    return plan;
}

}  // namespace

AdvancePlan planWrite(const Owed &owed, bool recordBefore, const Phrase &phrase)
{
    if (phrase.after)
        return planAfter(owed, recordBefore, phrase);
    AdvancePlan plan;
    if (owed.kind == Owed::Page)
        add(plan, false, kPage, 1);
    else if (owed.kind == Owed::Lines && owed.lines != 1)
        add(plan, false, kLines, owed.lines);
    else
        add(plan, false, 0, 1);
    plan.owedAfter = phrase.page ? Owed{Owed::Page, 0} : Owed{Owed::Lines, phrase.lines};
    return plan;
}

AdvancePlan planClose(const Owed &owed)
{
    AdvancePlan plan;
    if (owed.kind == Owed::Page)
        add(plan, true, kPage, 1);
    else if (owed.kind == Owed::Lines && owed.lines >= 2)
        add(plan, true, kLines, owed.lines - 1);
    return plan;
}

}  // namespace rtqbridge
