/*
 * Starts executable files from the support folder, either detached or waited for with a time
 * limit. Both entry points pass CheckRunnable first and then build the process in ProgramAt, so
 * they accept the same files.
 */
#include "app/SupportPrograms.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/ChildProcess.h"
#include "app/MenuScripts.h"

#include <filesystem>
#include <unistd.h>

namespace {

OSStatus CheckRunnable(const std::string& path) {
    // Asked first, so a compiled script gives unimpErr whether or not it is executable.
    if (FSRefIsAppleScriptFile(path))
        return unimpErr;
    std::error_code error;
    // Folders usually have the execute bit too, hence the test for a regular file.
    if (!std::filesystem::is_regular_file(path, error) || access(path.c_str(), X_OK) != 0)
        return errAEEventFailed;
    return noErr;
}

ChildProcess ProgramAt(const std::string& path) {
    ChildProcess program({path});
    program.SetWorkingFolder(std::filesystem::path(path).parent_path().string());
    return program;
}

}  // namespace

OSStatus LaunchSupportProgram(const std::string& path) {
    if (OSStatus status = CheckRunnable(path))
        return status;
    return ProgramAt(path).Launch() == 0 ? OSStatus(noErr) : OSStatus(errAEEventFailed);
}

OSStatus RunSupportProgram(const std::string& path, std::chrono::milliseconds limit) {
    if (OSStatus status = CheckRunnable(path))
        return status;
    ChildProcess program = ProgramAt(path);
    // Output is dropped, so the log line below is the only trace of a failure.
    program.SetStandardOutput(ChildStream::kDiscard).SetStandardError(ChildStream::kDiscard).SetTimeLimit(limit);
    const ChildProcessResult result = program.Run();
    if (result.ExitedWithStatusZero())
        return noErr;
    NSLog(NSSTR("%s ended with status %d (signal %d)"), path.c_str(), result.exitStatus, result.signal);
    return errAEEventFailed;
}
