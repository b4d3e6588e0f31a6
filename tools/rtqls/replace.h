/*
 * A file made whole under a temporary name beside its target, then put in
 * the target's place in one step: a reader of the target sees the old file
 * or the new one, never a part of the new one. What the target is decides,
 * judged once it is opened and not by its name: a regular file (reached
 * through any symbolic links, which stay) is replaced, keeping its mode and,
 * where the user may, its owner; an absent one is made new; anything else
 * is refused and left alone. One file of this for POSIX
 * (replace_posix.cpp), one for Windows (replace_win32.cpp).
 */
#ifndef RTQLS_REPLACE_H
#define RTQLS_REPLACE_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform.h"

namespace rtqls::replace {

/* The target is something the tool does not replace: its kind says what. */
struct Refused {
    platform::Kind kind;
    bool danglingLink = false;  // a symbolic link to nothing
};

class Replacement {
public:
    /* Judges what target is now. Throws Refused, or std::runtime_error
     * with the system's reason when it cannot be told. */
    explicit Replacement(const std::string &target);

    /* A new, empty file of a name no other file has, beside the file that
     * will be replaced. Throws std::runtime_error. */
    std::string createBeside() const;

    /* Gives temporary the mode and owner to keep, writes its bytes through
     * to the disk and puts it in the file's place, as long as that place
     * still holds what was judged (or, for a new file, still nothing).
     * False, with the error number, when it could not; temporary is then
     * still there. */
    bool commit(const std::string &temporary, int &error) const;

    /* The file that is replaced: the target with its links followed. */
    const std::string &path() const { return path_; }

private:
    std::string path_;
    bool exists_ = false;
    uint64_t device_ = 0, identity_ = 0;  // of the file judged
    uint32_t mode_ = 0, owner_ = 0, group_ = 0;
};

}  // namespace rtqls::replace

#endif
