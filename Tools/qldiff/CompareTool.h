#pragma once
// The compare tool from its command line to its exit status: parse the
// arguments, find or start the application, send it the compare request
// ('Q*lt'/'FDif') and turn the reply into an exit status as diff does.
//
// Exit status: 1 differences found (shown in the application), 0 identical
// (or usage, version, a "/dev/null" side), 253 the two name the same file,
// 254 a failure (its status printed), 255 a relative path without a current
// folder.

#include <string>
#include <vector>

int RunCompareTool(const std::vector<std::string>& arguments);
