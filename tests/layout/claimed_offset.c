/*
 * A host's own claim about the layout, checked with the header's own
 * assertion: compiled once with the true offset (it must build) and once
 * off by one (it must not), in C99 and in C11.
 */
#include "host/rtq_records.h"

RTQ_STATIC_ASSERT(offsetof(FileControlBlock, lineState) == (RTQ_WIDE_POINTERS ? 0xB5 : 0x8D) + RTQ_OFF_BY,
                  "lineState is not where the host claims");
