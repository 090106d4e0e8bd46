#pragma once
// Splitting a POSIX path at its last slash.

#include <string>

// The folder holding path: "." for a bare name, "/" for an item at the root.
std::string FolderOfPath(const std::string& path);
// What follows the last slash (the whole path when there is none).
std::string LastPathComponent(const std::string& path);
