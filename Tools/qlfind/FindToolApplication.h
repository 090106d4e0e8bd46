#pragma once
// The application the find tool talks to, and its running process.
//
// Two applications answer the find request: Quillet and its sibling Zendrel;
// the tool's own name chooses. A running application is found by the
// creator signature it announces with its Apple-event socket. One that does
// not run is started from the program file beside the tool: the build
// folder's `quillet` for a tool in its tools/ folder, <prefix>/bin/quillet
// for one installed in <prefix>/lib/quillet/helpers. It is started in a
// session of its own (so that it outlives the terminal), with its standard
// streams on /dev/null, and the tool waits until it serves its socket.

#include "CoreFoundation/CFBase.h"

#include <string>
#include <sys/types.h>

struct FindToolApplication {
    const char* bundleIdentifier;
    OSType signature;
    const char* name;
    const char* editorCommand;   // the prefix of an editor-command line
    const char* executableName;  // its program file
};

extern const FindToolApplication kQuilletApplication;
extern const FindToolApplication kZendrelApplication;

// By the program path: "xqfind" in it, Zendrel; else "qlfind", Quillet;
// else Zendrel, and *guessed is set.
const FindToolApplication& ApplicationForProgramPath(const std::string& programPath, bool* guessed);
// For the version block: Quillet when the path's last component is exactly "qlfind".
const FindToolApplication& ApplicationForVersion(const std::string& programPath);

// The pid of the first process serving Apple events with the application's
// signature; 0 when none runs.
pid_t FindApplicationProcess(const FindToolApplication& application);

// The pid of the running application, started first when none runs. Fails
// with kLSApplicationNotFoundErr when there is no program file to start,
// errno + 100000 when it cannot be started, procNotFound when it does not
// serve its socket in time.
OSStatus FindOrLaunchApplication(const FindToolApplication& application, pid_t* pid);

// "%@ (%@)" of the Info.plist's marketing version and build number of the
// running application, else of the one the tool would start; "(unknown)"
// when there is neither.
std::string ApplicationVersionString(const FindToolApplication& application);
