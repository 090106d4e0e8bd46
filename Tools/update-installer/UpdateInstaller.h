#pragma once
// update-installer: finishes an update of the installed program. Started with
//
//   update-installer -pid <pid> -quitEventClass <4 chars> -quitEventID <4 chars>
//       -srcPath <new installed folder> -dstPath <installed folder>
//       -installerPath <the installer's own files> -relaunch YES|NO
//
// it asks the running program (pid) to quit with that Apple event (a program
// without an event socket gets SIGTERM, the ordinary request to quit here),
// waits until it is gone (after a minute it asks, in the log, to quit it),
// swaps the new folder into the installed folder's place and relaunches
// <dstPath>/bin/quillet when asked. Then the installer's files go.
//
// The swap: one atomic exchange of the two folders (renameat2 with
// RENAME_EXCHANGE), so the installed folder is never missing; where the file
// system cannot exchange, the old folder is renamed aside, the new one into
// place, and the old one put back when that fails. Only once the new folder
// is in place does the old one go to the Trash.
//
// Refused: an update folder that is a link, not a folder, not owned by the
// user, or writable by its group or others; and one that was replaced
// between the checks and the swap (the swap is then undone). The installer's
// files are removed only when they are the user's, no link, and hold neither
// folder of the update nor the home folder.
//
// Every failure is reported (standard error and the system log) with the
// program's name for "${APPNAME}"; the exit status is 0 after a complete
// update, 1 after any failure.

#include <string>
#include <sys/types.h>
#include <vector>

struct UpdateInstallerArguments {
    pid_t pid = 0;
    unsigned quitEventClass = 0;
    unsigned quitEventID = 0;
    std::string srcPath, dstPath, installerPath;
    bool relaunch = false;
    std::vector<std::string> missing;  // names of the arguments not given
};

// The arguments of a command line ("-name value" pairs after the program).
UpdateInstallerArguments ParseUpdateInstallerArguments(const std::vector<std::string>& argv);

// A string of exactly four characters as a big-endian four-character code; 0 otherwise.
unsigned FourCharCodeFromArgument(const std::string& text);

// The program's name: CFBundleName of <dstPath>/share/quillet/Info.plist, else the
// folder's name without its extension, else "<UNKNOWN>".
std::string InstalledApplicationName(const std::string& dstPath);

// The whole run; the exit status.
int RunUpdateInstaller(const UpdateInstallerArguments& arguments);

// Why the folder may not be installed ("" when it may): a link, no folder,
// another owner, writable by group or others.
std::string UpdateFolderRefusal(const std::string& path);
