/*
 * The verbs on a LINE SEQUENTIAL file, each from the FCD's fields (read and
 * written in fcd.cpp) to the handler and back; each returns the status.
 */
#ifndef RTQ_BRIDGE_VERBS_H
#define RTQ_BRIDGE_VERBS_H

#include "bridge/advance.h"
#include "bridge/files.h"
#include "bridge/opcodes.h"

namespace rtqbridge {

int openFile(FCD3 *fcd, const Operation &op);
int closeFile(FCD3 *fcd, LsFile *f, const Operation &op);
int readRecord(FCD3 *fcd, LsFile *f);
int writeRecord(FCD3 *fcd, LsFile *f, const Operation &op);

}  // namespace rtqbridge

#endif
