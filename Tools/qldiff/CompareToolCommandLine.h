#pragma once
// The compare tool's command line: options, then FILE1 and FILE2 (made
// absolute). "-u" and "-L label" are accepted (and the labels dropped) so
// that the tool can stand in for diff in other programs.

#include "CoreFoundation/CFBase.h"

#include <string>
#include <vector>

struct CompareToolCommandLine {
    bool caseSensitive = false;
    bool flattenFolders = false;
    bool ignoreCurlyQuotes = false;
    bool ignoreLeadingSpaces = false;
    bool ignoreTrailingSpaces = false;
    bool ignoreExtraSpaces = false;
    bool resume = false;
    bool reverse = false;
    bool shortVersion = false;
    bool showIdenticalFiles = false;
    bool skipShieldedFolders = false;
    bool textFilesOnly = false;
    bool version = false;
    bool wait = false;
    bool help = false;
    std::vector<std::string> files;  // absolute paths, at most two
    OSStatus fileStatus = noErr;     // the first file argument that gave no path
    std::string unresolvedArgument;  // a relative path without a current folder
};

// Parses the arguments (the program name first).
CompareToolCommandLine ParseCompareToolCommandLine(const std::vector<std::string>& arguments);

std::string CompareToolUsageText();
