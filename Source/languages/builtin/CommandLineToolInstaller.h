#pragma once
// InstallCommandLineTools: makes the program's own command-line tools (qldiff
// and qlfind, in its Helpers folder) runnable from a terminal, as symbolic
// links in the user's bin folder (~/.local/bin) and their manual pages, when
// the resources carry them, in ~/.local/share/man/man1. Nothing outside the
// two folders is touched. A link in a folder the user may not write (other
// places may name system folders) is made by the privileged file helper,
// which asks the user's authentication agent first; its refusal stops the
// rows not yet tried, as a cancel does.
//
// Versions: a tool's version is what it prints for "--short-version" (run
// from "/" as an argument vector, never through a shell, for a few seconds at
// most); 0 when it cannot tell. Only links to our own tools are run: an entry
// of the same name that is not ours is never run, and counts as not installed.
//
// Flags (32 bits): bit 0 asks before installing; bit 1 reports what was
// installed; bit 2 reports when everything is current already; bit 3
// installs even then. The tools command ('CmdT') uses 7.
//
// Safety: a tool must be a regular executable file in the Helpers folder,
// or nothing is installed and the run fails, naming what is missing. An entry
// in the way that is not a link to our tool is replaced only when the user
// says so; a folder in the way is never replaced. A link is made under a
// temporary name and renamed over the old entry, so the old one stays until
// the new one is complete. A question that cannot be asked counts as "no".
//
// Failure: the answer is false when no tool could be installed; the reason is
// then in the outcome (and the failure text). Cancelling the question is not
// a failure: true, with cancelled set. Main thread only (it asks questions).

#include "CoreFoundation/CFString.h"

#include <string>

enum : UInt32 {
    kCommandLineToolsAskFirst = 1 << 0,
    kCommandLineToolsReportInstalled = 1 << 1,
    kCommandLineToolsReportCurrent = 1 << 2,
    kCommandLineToolsInstallAlways = 1 << 3,
    kCommandLineToolsMenuCommandFlags = 7,
};

// Where the tools come from and where they go.
struct CommandLineToolPlaces {
    std::string helpersFolder;    // the program's tools
    std::string resourcesFolder;  // their manual pages ("qldiff.1" ...)
    std::string binFolder;        // the links to the tools
    std::string manFolder;        // the links to the manual pages
};

// The program's Helpers and Resources folders, ~/.local/bin and
// ~/.local/share/man/man1 of the user's home folder.
CommandLineToolPlaces DefaultCommandLineToolPlaces();

struct CommandLineToolsOutcome {
    bool succeeded = false;  // what InstallCommandLineTools answers
    bool cancelled = false;  // the user said no to installing
    int installedCount = 0;  // tools linked in this run
    std::string failure;     // why nothing was installed (empty on success)
};

CommandLineToolsOutcome InstallCommandLineToolsAt(const CommandLineToolPlaces& places, UInt32 flags);

// The same at the default places; cancelled and failureText (+1, null on
// success) are set when given.
bool InstallCommandLineTools(UInt32 flags, bool* cancelled, CFStringRef* failureText = nullptr);

// The tool's "--short-version" answer; 0 when it does not start, fails,
// or prints no number (negative numbers count as 0).
int ToolShortVersion(const std::string& toolPath);

// One line of the questions and reports (+1): not installed, an update from
// the installed version, or current.
CFStringRef ToolVersionLine(int applicationVersion, int installedVersion, CFStringRef toolName);
