/*
 * Runs one child program to its end and turns the way it ended into a Mac status code. The
 * arguments and the file's presence are checked first, and the output is handed over only after
 * the child has exited by itself.
 */
#include "textengine/PreviewFilter.h"

#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <sys/stat.h>

OSStatus RunPreviewFilter(const std::string& path, const std::string& input, std::string* output,
                          const PreviewFilterLimits& limits) {
    if (path.empty() || !output)
        return paramErr;
    // Cleared before the checks below, so a run that fails leaves an empty string, not an earlier
    // result.
    output->clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fnfErr;
    ChildProcessResult run = ChildProcess({path})
                                 .SetStandardInput(input)
                                 .SetStandardError(ChildStream::kDiscard)
                                 .SetTimeLimit(std::chrono::milliseconds(limits.timeoutMilliseconds))
                                 .SetOutputLimit(limits.mostOutputBytes)
                                 .Run();
    switch (run.ending) {
    case ChildEnding::kNotStarted:
        // Answers as the failed stat does, for instance when the file vanishes between the two
        // calls.
        return run.error == ENOENT ? OSStatus(fnfErr) : OSStatusFromErrno(run.error);
    case ChildEnding::kTimedOut:
        return errAETimeout;
    case ChildEnding::kOutputTooLarge:
        return memFullErr;
    case ChildEnding::kFailed:
        return OSStatusFromErrno(run.error);
    case ChildEnding::kSignalled:
    case ChildEnding::kStopped:
        return ioErr;
    // Any exit counts; the exit code is not looked at here.
    case ChildEnding::kExited:
        break;
    }
    *output = std::move(run.standardOutput);
    return noErr;
}
