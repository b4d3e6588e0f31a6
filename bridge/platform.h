/*
 * What the bridge asks of the system beyond files: the standard descriptors
 * held while closed, and the host run-time's symbols shared with the
 * handler it loads.
 */
#ifndef RTQ_BRIDGE_PLATFORM_H
#define RTQ_BRIDGE_PLATFORM_H

namespace rtqbridge {

/* At the first call, standard input, output and error, where closed, are
 * held by /dev/null, so no file of the program takes their numbers. */
void holdClosedStandardDescriptors();

/* The handler finds the host's services (its generic close and the rest)
 * among the symbols every library sees. A host that loaded the bridge with
 * dlopen(RTLD_LOCAL) kept the host run-time, loaded with the bridge, out of
 * them; this puts it there before the first file is opened. */
void shareHostRuntime();

}  // namespace rtqbridge

#endif
