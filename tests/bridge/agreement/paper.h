/*
 * Text as lines on paper, and two such texts set side by side (paper.cpp).
 */
#ifndef RTQ_AGREEMENT_PAPER_H
#define RTQ_AGREEMENT_PAPER_H

#include <functional>
#include <string>
#include <vector>

namespace agreement {

struct Line {
    std::string text;
    char end;  // '\n', '\f' or 0 at the end of the text
};

std::vector<Line> printed(const std::string &bytes);

/* unended-last-line: GnuCOBOL's last line may lack the line end the
 * bridge's has. */
bool endsAgree(const Line &b, const Line &g);

/* Aligns the bridge's lines with GnuCOBOL's: equal lines (or lines `same`
 * accepts), or, where `mayJoin`, two or more of the bridge's that GnuCOBOL
 * ran into one (after-record-line: the print file's
 * names, where records are written with ADVANCING). Returns "" or where
 * they part. */
std::string align(const std::vector<Line> &b, const std::vector<Line> &g,
                  const std::function<bool(const Line &, const Line &)> &same, bool mayJoin);

}  // namespace agreement

#endif
