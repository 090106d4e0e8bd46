/*
 * Starts a helper tool that is given this process's ID and the bundle's path. RelaunchThroughTool
 * finds the two paths and StartRelaunchTool checks them and launches, each returning at the first
 * failure.
 */
#include "app/Relaunch.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "foundation/AppIdentity.h"
#include "foundation/ObjectRef.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Keeps launch errors apart from the negative Mac codes: a launch result of 2 is returned as
// 100002.
constexpr OSStatus kForkErrorBase = 100000;

}  // namespace

OSStatus StartRelaunchTool(const std::string& toolPath, const std::string& bundlePath) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    if (toolPath.empty() || !std::filesystem::is_regular_file(toolPath, error))
        return fnfErr;
    if (bundlePath.empty())
        return coreFoundationUnknownErr;
    const int started =
        ChildProcess({toolPath, "-pid", std::to_string(getpid()), "-appPath", bundlePath}).SetSearchesPath(true).Launch();
    return started == 0 ? OSStatus(noErr) : OSStatus(kForkErrorBase + started);
}

OSStatus RelaunchThroughTool() {
    char tool[1024] = {};
    if (OSStatus status = GetHelperPath(CFSTR("bouncer"), tool, sizeof tool))
        return status;
    auto bundle = Adopt(CFBundleCopyBundleURL(CFBundleGetMainBundle()));
    char path[4096] = {};
    // A path too long for the buffer makes this call fail, so it is never passed on cut short.
    if (!bundle || !CFURLGetFileSystemRepresentation(bundle, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return coreFoundationUnknownErr;
    return StartRelaunchTool(tool, path);
}
