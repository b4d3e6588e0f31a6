/*
 * The directory a script's relative names are taken from: the one named by
 * --dir, or a temporary one that is removed at the end of the run, also when
 * the run is ended by SIGINT, SIGTERM or SIGPIPE (on POSIX).
 */
#ifndef RTQLS_WORKDIR_H
#define RTQLS_WORKDIR_H

#include <optional>
#include <string>

namespace rtqls {

class WorkDirectory {
public:
    /* Enters dir (created when absent), or a new temporary directory made
     * under the system's place for temporary files ($TMPDIR or /tmp on
     * POSIX), told on stderr when keep. Throws
     * std::runtime_error when it cannot. */
    WorkDirectory(const std::optional<std::string> &dir, bool keep);
    ~WorkDirectory();
    WorkDirectory(const WorkDirectory &) = delete;
    WorkDirectory &operator=(const WorkDirectory &) = delete;

private:
    std::string path_;
    bool temporary_ = false;
};

}  // namespace rtqls

#endif
