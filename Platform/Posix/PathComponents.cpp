/*
 * Cuts a path at its last slash by text alone: "a/b/" gives folder "a/b" and an empty last
 * component.
 */
#include "Posix/PathComponents.h"

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPathComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
