#pragma once
// The relaunch of the application through its relaunch tool ("bouncer" in
// the bundle's Helpers folder), which the package installer asks for. The
// tool is started by its argument vector, never through a shell:
// {tool, "-pid", this process's ID, "-appPath", the bundle's path}. The
// application neither waits for it nor quits by itself. Main thread.

#include "CoreFoundation/CFBase.h"

#include <string>

// 0 once the tool was started; fnfErr when the tool is missing,
// coreFoundationUnknownErr (-4960) without a bundle path, errno + 100000
// when no process could be started.
OSStatus RelaunchThroughTool();
// The same with the tool and bundle paths given.
OSStatus StartRelaunchTool(const std::string& toolPath, const std::string& bundlePath);
