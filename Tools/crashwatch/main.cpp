// crashwatch -targetPID <pid> -targetBundlePath <path> -showEmailAddressField 0|1
// (see CrashWatcher.h). Exit status 0 in every case; what went wrong is
// written to standard error and the system log.

#include "CrashWatcher.h"

#include <cstdio>
#include <filesystem>
#include <syslog.h>

namespace {

void Log(const std::string& text) {
    std::fprintf(stderr, "crashwatch: %s\n", text.c_str());
    ::syslog(LOG_NOTICE, "%s", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const CrashWatchRequest arguments = ParseCrashWatchRequest(argc, argv);
    if (arguments.targetPID == 0)
        return 0;
    ::openlog("crashwatch", LOG_PID, LOG_USER);
    std::error_code error;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/" + std::to_string(arguments.targetPID) + "/exe", error);
    const std::string programName = error ? std::string("quillet") : program.filename().string();
    if (WatchTarget(arguments.targetPID) != TargetEnding::kCrashed)
        return 0;
    const std::string log = WaitForCrashLog(programName);
    if (log.empty())
        Log("Timed out waiting for crash log.");
    else
        Log("crash log of " + programName + " (" + std::to_string(arguments.targetPID) + "): " + log);
    return 0;
}
