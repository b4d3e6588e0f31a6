/*
 * The external name of a file as a GnuCOBOL program expects it: the ASSIGN
 * value mapped through DD_name, dd_name and name environment variables and
 * COB_FILE_PATH, the way libcob maps it when it opens a file itself, plus
 * the device names libcob gives ASSIGN KEYBOARD and DISPLAY.
 */
#ifndef RTQ_BRIDGE_NAMES_H
#define RTQ_BRIDGE_NAMES_H

#include <cstddef>
#include <string>

namespace rtqbridge {

enum class NameKind { Disk, StandardInput, StandardOutput, Unmappable };

/* Maps the assigned name (length bytes, not NUL-terminated, trailing spaces
 * ignored) to the name to open. Unmappable: empty, or longer than a path. */
NameKind mapAssignedName(const char *assigned, std::size_t length, std::string &mapped);

}  // namespace rtqbridge

#endif
