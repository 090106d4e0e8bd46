#pragma once
// Running a preview filter program: the program at a path, started with no
// shell and no arguments, gets the input bytes on its standard input; what
// it writes to its standard output is the result. The run is bounded in
// time and in the size of the output.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFBase.h"

#include <string>

struct PreviewFilterLimits {
    int timeoutMilliseconds = 30000;
    size_t mostOutputBytes = 64u << 20;
};

// 0 with the output once the program has exited; fnfErr when there is no
// program at the path, the spawn's errno status when it cannot be started,
// errAETimeout when it runs too long, memFullErr when its output
// exceeds the limit, ioErr when it dies of a signal. A program that ran too
// long or wrote too much is killed.
OSStatus RunPreviewFilter(const std::string& path, const std::string& input, std::string* output,
                          const PreviewFilterLimits& limits = PreviewFilterLimits());
