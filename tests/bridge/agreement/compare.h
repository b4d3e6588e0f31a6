/*
 * The comparer: a scenario run through both builds of the driver, and
 * everything they left set side by side. The differences GnuCOBOL's own
 * files are documented to show are applied here and nowhere else, each as
 * a named rule.
 */
#ifndef RTQ_AGREEMENT_COMPARE_H
#define RTQ_AGREEMENT_COMPARE_H

#include <string>

#include "run.h"
#include "scenario.h"

namespace agreement {

struct Builds {
    std::string bridge;    // compiled with -fcallfh=rtqfh
    std::string gnucobol;  // on GnuCOBOL's own files
};

/* The differences beyond the documented ones, one a line; empty when the
 * two runs agree. */
std::string compareRuns(const Scenario &s, const Run &bridge, const Run &gnucobol);

/* Runs both and compares; a difference comes with the seed and the scenario. */
std::string compareScenario(const Scenario &s, const Builds &builds);

}  // namespace agreement

#endif
