/*
 * The stand-in FILE the bridge leaves in libcob's record of a file it
 * serves. libcob never reads or writes such a file itself, but when it
 * lets the record go on its own (CANCEL of the program that owns the file
 * closes it through libcob alone and frees the record) it fcloses the FILE
 * the record holds: that fclose is how the bridge learns which of its files
 * libcob has let go, the very one, whatever other SELECT shares its record
 * area or name.
 */
#ifndef RTQ_BRIDGE_STANDIN_H
#define RTQ_BRIDGE_STANDIN_H

#include <cstdint>
#include <cstdio>

namespace rtqbridge {

/* A stand-in that calls released(key) when libcob fcloses it; null when
 * none can be made (the bridge then works as without one). */
FILE *makeStandIn(uintptr_t key, void (*released)(uintptr_t key));

/* Whether the FILE is a stand-in of the bridge's (and not libcob's own). */
bool isStandIn(const FILE *file);

/* The bridge lets it go itself: closed without a call to released. */
void dropStandIn(FILE *standIn);

}  // namespace rtqbridge

#endif
