/*
 * Installs the program's helper tools as symbolic links in a per-user bin folder, with links to
 * their manual pages beside them. A survey first resolves each tool's source and link path,
 * classifies what stands at the link and runs the tools for their version numbers; nothing on disk
 * changes until every helper has been found and, if the flags ask for it, the user has agreed.
 * Each link is then put in place by a rename, and the privileged helper is turned to only when the
 * folder refuses the write. Failure texts travel up through string pointers and are joined into
 * one outcome, which the last function turns into a plain result for callers.
 */
#include "languages/builtin/CommandLineToolInstaller.h"

#include "AppKit/NSAlert.h"
#include "CoreFoundation/CFBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Posix/ChildProcess.h"
#include "files/XQAuthHelper.h"
#include "foundation/AppIdentity.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// Both limits hold for each run of a tool, so one that hangs or prints without end cannot stall
// the survey for long.
constexpr std::chrono::milliseconds kVersionTimeLimit{5000};
constexpr size_t kVersionOutputLimit = 4096;

// The program's tools: the file in the Helpers folder, the name it is
// installed under, its manual page among the resources.
struct ToolRow {
    const char* helper;
    const char* installedName;
    const char* manualPage;
};
// The order here is the order of installation and of the questions asked. A row whose helper is
// not an executable file stops the whole installation, not just its own tool.
const ToolRow kTools[] = {
    {"qldiff", "qldiff", "qldiff.1"},
    {"qlfind", "qlfind", "qlfind.1"},
};

// kOurs means a symbolic link that resolves to the very source file; a copy of the tool or a
// dangling link is kForeign. kFolder also covers a link to a folder.
enum class Entry { kNone, kOurs, kForeign, kFolder };

// What one tool is now, and what becomes of it.
struct ToolState {
    // SurveyTools fills the first three fields by position, so their order matters. The pointer
    // stays valid because it points into the static table.
    const ToolRow* row;
    std::string source;
    std::string link;
    Entry entry = Entry::kNone;
    int applicationVersion = 0;
    int installedVersion = 0;
    // A foreign entry or none at all counts as outdated whatever its version, since
    // installedVersion is read only through our own link.
    bool Outdated() const { return entry != Entry::kOurs || installedVersion < applicationVersion; }
};

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }
NSString* Text(const std::string& utf8) { return NSString::stringWithUTF8String(utf8.c_str()); }

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    // The check for a regular file is needed because access with X_OK also succeeds for a folder
    // that may be searched.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What stands at the link path: nothing, a link to the source, a folder, or something else.
Entry EntryAt(const std::string& link, const std::string& source) {
    // lstat looks at the entry itself, so a dangling link is still seen as something in the way;
    // the later stat calls follow it.
    struct stat own, target, source_info;
    if (lstat(link.c_str(), &own) != 0)
        return Entry::kNone;
    if (S_ISDIR(own.st_mode))
        return Entry::kFolder;
    // Device and inode are compared rather than the link's text, so a link that reaches the source
    // by another spelling of its path is still ours.
    const bool sameFile = S_ISLNK(own.st_mode) && stat(link.c_str(), &target) == 0 &&
                          stat(source.c_str(), &source_info) == 0 && target.st_dev == source_info.st_dev &&
                          target.st_ino == source_info.st_ino;
    if (sameFile)
        return Entry::kOurs;
    // A link to a folder is a folder in the way too.
    if (S_ISLNK(own.st_mode) && stat(link.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return Entry::kFolder;
    return Entry::kForeign;
}

// The path with the home folder written "~".
std::string Abbreviated(const std::string& path) {
    const std::string home = UTF8(NSHomeDirectory());
    // The slash keeps a sibling folder from matching: with the home /Users/x, "/Users/x/bin"
    // becomes "~/bin" but "/Users/xy/bin" stays whole. The result is for messages only, as the
    // file calls do not expand "~".
    if (!home.empty() && path.rfind(home + "/", 0) == 0)
        return "~" + path.substr(home.size());
    return path;
}

std::string VersionLine(const ToolState& tool) {
    const std::string name = tool.row->installedName;
    if (tool.entry == Entry::kForeign || tool.entry == Entry::kFolder)
        return name + ": another item of that name is at " + Abbreviated(tool.link) + " (it will be asked about)";
    return UTF8(Adopt(ToolVersionLine(tool.applicationVersion, tool.installedVersion,
                                      Adopt(CFStringCreateWithUTF8(name)).Get()))
                    .Get());
}

std::string VersionLines(const std::vector<ToolState>& tools) {
    std::string lines;
    for (const ToolState& tool : tools)
        lines += (lines.empty() ? "" : "\n") + VersionLine(tool);
    return lines;
}

// True when the default button answered; a question nobody can answer is "no".
bool Ask(const std::string& message, const std::string& details, const char* action, bool caution) {
    NSAlert* alert = NSAlert::alertWithMessageText(Text(message), Text(action), NSSTR("Cancel"), nullptr, Text(details));
    alert->setAlertStyle(caution ? NSAlertStyleWarning : NSAlertStyleInformational);
    return alert->runModal() == NSAlertDefaultReturn;
}

void Tell(const std::string& message, const std::string& details) {
    NSAlert* alert = NSAlert::alertWithMessageText(Text(message), NSSTR("OK"), nullptr, nullptr, Text(details));
    alert->setAlertStyle(NSAlertStyleInformational);
    alert->runModal();
}

// Makes each missing folder from the top down: for "/a/b/c" it tries "/a", "/a/b", then "/a/b/c".
// EEXIST is passed over because a file of that name gives it too; the final stat settles whether
// the path really is a folder.
bool MakeFolders(const std::string& folder) {
    std::string made;
    size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        made = folder.substr(0, at);
        if (!made.empty() && mkdir(made.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The link made under a temporary name beside it, then renamed over the entry.
int ReplaceWithLink(const std::string& source, const std::string& link) {
    static unsigned counter = 0;
    const size_t slash = link.rfind('/');
    // The temporary name lies in the link's own folder because rename cannot cross file systems.
    // The process id and counter keep names from clashing between processes and between calls.
    const std::string temporary = link.substr(0, slash + 1) + ".quillet-link-" + std::to_string(getpid()) + "-" +
                                  std::to_string(++counter);
    if (symlink(source.c_str(), temporary.c_str()) != 0)
        return errno;
    // The rename replaces an old link in one step, so the name is never absent in between, and it
    // replaces a link itself rather than what it points to.
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        // Saved first, because unlink may change errno and the caller chooses its next step by
        // this value.
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return 0;
}

// A link in a folder the user may not write, made by the privileged helper
// once the user has authorised it.
OSStatus LinkThroughPrivilegedHelper(const std::string& source, const std::string& link, std::string* failure) {
    const OSStatus status = AuthSymlinkFile(Adopt(CFStringCreateWithUTF8(source)), Adopt(CFStringCreateWithUTF8(link)));
    if (status != noErr) {
        auto reason = Adopt(CreateErrorDescriptionString(status));
        *failure = Abbreviated(link) + " could not be made: you may not write its folder, and the privileged file "
                   "helper did not make it (" + (reason ? UTF8(reason.Get()) : "error " + std::to_string(status)) + ")";
    }
    return status;
}

// One link: made when nothing is there or the entry is ours; a foreign entry
// after the user agrees. userCanceledErr when the user keeps the entry.
OSStatus Link(const std::string& source, const std::string& folder, const std::string& name, std::string* failure) {
    const std::string link = folder + "/" + name;
    if (!MakeFolders(folder)) {
        *failure = "the folder " + Abbreviated(folder) + " could not be made: " + std::strerror(errno);
        return ioErr;
    }
    // A folder is refused here because the rename would simply replace a link to a folder. Only a
    // foreign entry needs consent, which also covers the privileged attempt below.
    switch (EntryAt(link, source)) {
    case Entry::kFolder:
        *failure = Abbreviated(link) + " is a folder; it is left alone";
        return dupFNErr;
    case Entry::kForeign:
        if (!Ask("Replace \u201C" + Abbreviated(link) + "\u201D?",
                 "It is not a link to Quillet's " + name + ". Replacing it makes " + Abbreviated(link) +
                     " a link to " + source + ".",
                 "Replace", true)) {
            *failure = "you kept " + Abbreviated(link);
            return userCanceledErr;
        }
        break;
    case Entry::kNone:
    case Entry::kOurs:
        break;
    }
    const int error = ReplaceWithLink(source, link);
    // Only a refusal of permission goes to the privileged helper; other errors, such as a full
    // disk, are reported as they are.
    if (error == EACCES || error == EPERM)
        return LinkThroughPrivilegedHelper(source, link, failure);
    if (error) {
        *failure = Abbreviated(link) + " could not be made: " + std::strerror(error);
        return ioErr;
    }
    return noErr;
}

bool FolderIsOnPath(const std::string& folder) {
    const char* path = std::getenv("PATH");
    // Colons around the list let one search match whole entries at either end or in the middle:
    // "/a/bin" is found in ":/usr/bin:/a/bin:" but not in ":/a/bin2:". The second search allows
    // for an entry written with a trailing slash.
    const std::string list = std::string(":") + (path ? path : "") + ":";
    return list.find(":" + folder + ":") != std::string::npos || list.find(":" + folder + "/:") != std::string::npos;
}

std::vector<ToolState> SurveyTools(const CommandLineToolPlaces& places, std::string* missing) {
    std::vector<ToolState> tools;
    for (const ToolRow& row : kTools) {
        ToolState tool{&row, places.helpersFolder + "/" + row.helper, places.binFolder + "/" + row.installedName};
        // A tool that fails this test is named in the missing text and left out of the result, so
        // the result is complete only while that text is empty.
        if (!IsExecutableFile(tool.source)) {
            *missing += (missing->empty() ? "" : ", ") + tool.source;
            continue;
        }
        tool.applicationVersion = ToolShortVersion(tool.source);
        tool.entry = EntryAt(tool.link, tool.source);
        // Only our own link is run; anything else of that name is not.
        tool.installedVersion = tool.entry == Entry::kOurs ? ToolShortVersion(tool.link) : 0;
        tools.push_back(tool);
    }
    return tools;
}

}  // namespace

CommandLineToolPlaces DefaultCommandLineToolPlaces() {
    CommandLineToolPlaces places;
    OSStatus err = noErr;
    auto helpers = Adopt(CopyHelperURL(CFSTR("qldiff"), &err));
    auto helperPath = helpers ? Adopt(CFURLCopyFileSystemPath(helpers, kCFURLPOSIXPathStyle)) : ObjectRef<CFStringRef>();
    const std::string helper = UTF8(helperPath.Get());
    // Cuts the file name off: "/X/Helpers/qldiff" gives "/X/Helpers". When the helper was not
    // found the folder is empty, and the survey then looks for "/qldiff".
    places.helpersFolder = helper.substr(0, helper.rfind('/'));
    places.resourcesFolder = UTF8(NSBundle::mainBundle()->resourcePath());
    const std::string home = UTF8(NSHomeDirectory());
    places.binFolder = home + "/.local/bin";
    places.manFolder = home + "/.local/share/man/man1";
    return places;
}

int ToolShortVersion(const std::string& toolPath) {
    std::vector<std::string> environment;
    // The inherited PWD is dropped and set to "/" to agree with the working folder the tool is
    // started in.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "PWD=", 4) != 0)
            environment.emplace_back(*variable);
    environment.emplace_back("PWD=/");
    const ChildProcessResult result = ChildProcess({toolPath, "--short-version"})
                                          .SetWorkingFolder("/")
                                          .SetEnvironment(environment)
                                          .SetStandardError(ChildStream::kDiscard)
                                          .SetTimeLimit(kVersionTimeLimit)
                                          .SetOutputLimit(kVersionOutputLimit)
                                          .Run();
    if (!result.ExitedWithStatusZero())
        return 0;
    char* end = nullptr;
    const long version = std::strtol(result.standardOutput.c_str(), &end, 10);
    // Leading digits are enough: "12\n" gives 12. Output without a number, a negative number or
    // one beyond 32 bits gives 0, the same as a failed run, so 0 stands for "no version known".
    if (end == result.standardOutput.c_str() || version < 0 || version > INT32_MAX)
        return 0;
    return int(version);
}

CFStringRef ToolVersionLine(int applicationVersion, int installedVersion, CFStringRef toolName) {
    const std::string name = UTF8(toolName);
    std::string line;
    if (installedVersion == 0)
        line = name + ": not installed (version " + std::to_string(applicationVersion) + " is available)";
    else if (installedVersion < applicationVersion)
        line = name + ": version " + std::to_string(installedVersion) + " is installed, version " +
               std::to_string(applicationVersion) + " is available";
    else
        line = name + ": version " + std::to_string(installedVersion) + " is installed and current";
    return CFStringCreateWithUTF8(line);
}

CommandLineToolsOutcome InstallCommandLineToolsAt(const CommandLineToolPlaces& places, UInt32 flags) {
    CommandLineToolsOutcome outcome;
    std::string missing;
    std::vector<ToolState> tools = SurveyTools(places, &missing);
    // One missing helper ends the call before any question is asked or any link is made.
    if (!missing.empty()) {
        outcome.failure = "The command-line tools were not installed: this copy of Quillet lacks " + missing +
                          " (each must be an executable file).";
        return outcome;
    }
    bool outdated = false;
    for (const ToolState& tool : tools)
        outdated = outdated || tool.Outdated();
    // When every link is ours and current the call succeeds without asking, unless the flags force
    // an installation.
    if (!(flags & kCommandLineToolsInstallAlways) && !outdated) {
        if (flags & kCommandLineToolsReportCurrent)
            Tell("The command-line tools are up to date.", VersionLines(tools));
        outcome.succeeded = true;
        return outcome;
    }
    if ((flags & kCommandLineToolsAskFirst) &&
        !Ask("Install the command-line tools of " + UTF8(Adopt(CopyApplicationName()).Get()) + "?",
             VersionLines(tools) + "\n\nThey are installed as links in " + Abbreviated(places.binFolder) + ".",
             "Install", true)) {
        // Declining here counts as success with cancelled set, so callers get no failure text.
        // Keeping a foreign entry later is different: it is recorded as a failure.
        outcome.cancelled = true;
        outcome.succeeded = true;
        return outcome;
    }
    std::string failures;
    for (const ToolState& tool : tools) {
        std::string failure;
        OSStatus status = Link(tool.source, places.binFolder, tool.row->installedName, &failure);
        const std::string manualPage = places.resourcesFolder + "/" + tool.row->manualPage;
        // The manual page is tried only after its tool's link was made, and a page absent from the
        // resources is no failure. If linking the page fails, the tool is not counted as
        // installed.
        if (status == noErr && IsRegularFile(manualPage))
            status = Link(manualPage, places.manFolder, tool.row->manualPage, &failure);
        if (status == noErr)
            ++outcome.installedCount;
        else
            failures += (failures.empty() ? "" : "; ") + failure;
        // A refusal by the user or a denied authorisation ends the loop, so the same person is not
        // asked again for the next tool.
        if (status == userCanceledErr || status == kAuthHelperUnauthorizedErr)
            break;  // the rest are not tried
    }
    // One installed tool is enough for success; what failed beside it then appears only in the
    // report below.
    outcome.succeeded = outcome.installedCount > 0;
    if (!outcome.succeeded) {
        outcome.failure = "The command-line tools were not installed: " + failures + ".";
        return outcome;
    }
    if (flags & kCommandLineToolsReportInstalled) {
        // Surveyed again because the earlier states describe the links as they were before the
        // installation.
        std::string details = VersionLines(SurveyTools(places, &missing));
        if (!failures.empty())
            details += "\n\nNot installed: " + failures + ".";
        if (!FolderIsOnPath(places.binFolder))
            details += "\n\n" + Abbreviated(places.binFolder) + " is not on your PATH yet.";
        Tell("The command-line tools are installed.", details);
    }
    return outcome;
}

bool InstallCommandLineTools(UInt32 flags, bool* cancelled, CFStringRef* failureText) {
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(DefaultCommandLineToolPlaces(), flags);
    if (cancelled)
        *cancelled = outcome.cancelled;
    // The text is a new string the caller must release; it is null on success, which includes a
    // cancelled installation. Either pointer may be null.
    if (failureText)
        *failureText = outcome.succeeded ? nullptr : CFStringCreateWithUTF8(outcome.failure);
    return outcome.succeeded;
}
