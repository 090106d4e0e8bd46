#pragma once
// The program entry: the platform runtime, the process-wide set-up, the
// application object, the launch event it sends itself ('aevt'/'odoc' with
// the files named on the command line, else 'aevt'/'oapp'), the run, and the
// release of the application when the run ends.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ModalAnswers.h"

#include <string>
#include <vector>

struct ApplicationMainOptions {
    // Served on the Apple-event socket instead of the main bundle's identifier.
    CFStringRef serverIdentifier = nullptr;
    // Installed once the runtime exists; empty leaves the questions to the user.
    ModalResponder responder;
    // Called once the application has started and sent its launch event.
    void (*started)() = nullptr;
};

// The files named on the command line: every argument after argv[0] (a
// first "--" is skipped, so that a file name may start with "-").
std::vector<std::string> PathsFromCommandLine(int argc, char** argv);

// Sends the application itself 'GURL'/'GURL' with the URLs when there are
// any, then 'aevt'/'odoc' with the files as a list of file URLs (relative
// paths against the working folder), or 'aevt'/'oapp' without either,
// waiting for each reply. The events ask always to interact: each file or URL
// that cannot be opened is told in an alert by its handler and the others
// open. The status of the first build, send or handler that fails otherwise,
// with the handler's words for it into *failure when given and the reply has them.
OSErr SendLaunchEventToSelf(const std::vector<std::string>& paths, const std::vector<std::string>& urls = {},
                            std::string* failure = nullptr);
// Tells of a failure of SendLaunchEventToSelf: in an alert, in the handler's
// words when there are any, and on standard error; nothing for noErr or a
// cancellation.
void ReportOpenFailure(OSErr err, const std::string& failure);

// Runs the program with the files that argv names once the toolkit has taken
// its own options; answers the exit status (1 when the start-up failed,
// 128 + the signal's number when SIGINT, SIGTERM or SIGHUP ended the run).
int ApplicationMain(int& argc, char** argv, const ApplicationMainOptions& options = {});
