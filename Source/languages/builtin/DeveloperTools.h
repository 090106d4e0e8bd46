#pragma once
// Finding the external tools the built-in languages run (ctags, readtags,
// perldoc, pydoc, ri): a path a preference names, else the first executable
// of that name in the folders of PATH. A preference set to "/dev/null", or
// naming a file that is not an executable, means there is no tool.
//
// Any thread; nothing raises. An empty result: no such tool.

#include "CoreFoundation/CFString.h"

#include <string>

// The tool's absolute path; preference may be null (no override).
std::string FindDeveloperTool(const char* name, CFStringRef preference);
