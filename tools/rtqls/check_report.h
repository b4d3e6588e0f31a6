/*
 * The two forms of rtqls check's report: text, and one JSON object.
 */
#ifndef RTQLS_CHECK_REPORT_H
#define RTQLS_CHECK_REPORT_H

#include "check_scan.h"
#include "io.h"

namespace rtqls {

void reportText(const Findings &f, Output &out);
void reportJson(const Findings &f, Output &out);

}  // namespace rtqls

#endif
