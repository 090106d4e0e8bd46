#pragma once
// Other running programs: finding a running application by its creator code
// or bundle identifier, handing files to this application through an
// open-documents event, revealing files in the file browser, opening a folder
// in a terminal, and asking the user for a password on a child's behalf.
//
// Here the running applications are the ones this process knows of: itself
// (creator '!Qlt', the main bundle's identifier) and the user's other
// Apple-event servers, by the signature and pid each announces
// (AEListEventServers). The list comes from a lister that tests replace. Programs are started by a spawner (argv and a
// working directory, never a shell) that tests replace as well.

#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "CoreServices/LaunchServices.h"
#include "Multiprocessing/Multiprocessing.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// This application's creator code.
constexpr OSType kQuilletCreatorCode = FourCharCodeFromText("!Qlt");

struct RunningApplication {
    pid_t pid = 0;
    OSType signature = 0;           // 0 when the application has none
    std::string bundleIdentifier;   // empty when it has none
};

using RunningApplicationLister = std::function<std::vector<RunningApplication>()>;
// Whether a process still runs.
using RunningProcessCheck = std::function<bool(pid_t pid)>;

// Answers which running application has a creator code, caching the answers
// until the running applications change or (with a check) the cached
// process is gone.
class XQAppIsRunningHelper {
public:
    explicit XQAppIsRunningHelper(RunningApplicationLister lister, RunningProcessCheck isRunning = nullptr);

    // The shared instance (made on first use; it lists ListRunningApplications
    // and drops cached processes that are gone).
    static XQAppIsRunningHelper& sharedHelper();

    // 0 when no running application has that signature.
    pid_t PIDForRunningApplicationWithCreatorCode(OSType creator);
    // The first running application with that identifier; 0 when none.
    pid_t PIDForRunningApplicationWithBundleIdentifier(const std::string& bundleID) const;

    // The running applications changed: the cache is emptied.
    void RunningApplicationsChanged();
    // Replaces the lister (and empties the cache); answers the previous one.
    RunningApplicationLister SetLister(RunningApplicationLister lister);

private:
    std::vector<RunningApplication> CurrentApplications() const;

    mutable std::mutex fMutex;  // guards fLister and fCache
    RunningApplicationLister fLister;
    RunningProcessCheck fIsRunning;
    std::map<std::string, pid_t> fCache;  // creator code as four characters -> pid
};

// The running applications of this platform: this process, then the other
// processes that serve Apple events.
std::vector<RunningApplication> ListRunningApplications();

// 0 for a zero code; else the shared helper's answer.
pid_t GetPIDForCreatorCode(OSType creator);
// The first running application with that identifier, 0 when none (or null).
pid_t GetPIDForBundleIdentifier(CFStringRef bundleID);

// An 'aevt'/'odoc' event to this process whose direct object is a list of
// 'furl' descriptors, one per reference in order. The caller owns the event.
OSErr CreateOpenDocumentsEvent(UInt16 count, const FSRef* refs, AppleEvent* outEvent);
// The same event from URLs ('furl' for file URLs, 'url ' for others), with
// 'Rcnt' true when addToRecents is set, and 'SLln' and 'SLco' (the line and
// column to select) when they are not 0, and 'SLst' (a text to select) when
// given, sent and waited for; the send's status.
OSStatus SendOpenDocumentsEventToSelf(NSArray* fileURLs, bool addToRecents, SInt32 line = 0, SInt32 column = 0,
                                      CFStringRef searchText = nullptr);

// ---------------------------------------------------------------------------
// Starting programs.

// Starts argv[0] (looked up in PATH when it has no "/") with the arguments, in
// the working directory (empty: ours). 0 once started; kLSApplicationNotFoundErr
// when there is no such program; userCanceledErr when it could not be started.
using ProcessSpawner = std::function<OSStatus(const std::vector<std::string>& argv, const std::string& workingDirectory)>;

OSStatus SpawnProcess(const std::vector<std::string>& argv, const std::string& workingDirectory);
// Replaces the spawner (an empty one restores SpawnProcess); answers the previous one.
ProcessSpawner SetProcessSpawner(ProcessSpawner spawner);

// RAII: a spawner for the lifetime of the object (tests).
class StProcessSpawner {
public:
    explicit StProcessSpawner(ProcessSpawner spawner) : fPrevious(SetProcessSpawner(std::move(spawner))) {}
    ~StProcessSpawner() { SetProcessSpawner(std::move(fPrevious)); }
    StProcessSpawner(const StProcessSpawner&) = delete;
    StProcessSpawner& operator=(const StProcessSpawner&) = delete;

private:
    ProcessSpawner fPrevious;
};

// ---------------------------------------------------------------------------
// File browser and terminal.

// The default terminal command; the preference "TerminalBundleID" names another.
extern const char* const kDefaultTerminalCommand;

// Opens the folder of each file URL (once per folder) in the file browser
// ("xdg-open"). 0 for an empty array; paramErr for null or no file URL;
// procNotFound when no file browser could be started.
OSStatus RevealURLsInFileBrowser(NSArray* fileURLs);
OSStatus RevealFSRefsInFileBrowser(ItemCount count, const FSRef* refs);
OSStatus RevealFSRefInFileBrowser(const FSRef* ref);

// The item when it is a folder, else its parent folder, in the terminal.
OSStatus OpenTerminalAtItem(NSURL* item);
// Starts the terminal command with the folder as its working directory.
// fnfErr unless the URL names an existing file or folder;
// kLSApplicationNotFoundErr when neither the preferred nor the default
// terminal exists; userCanceledErr when it could not be started.
OSStatus OpenFolderInTerminal(NSURL* folder);
// Starts the terminal command (the preferred one, else the default) with the
// arguments, each one element, in the working directory; the statuses of
// OpenFolderInTerminal's start.
OSStatus OpenTerminalWithArguments(const std::vector<std::string>& arguments, const std::string& workingDirectory);

// ---------------------------------------------------------------------------
// Password prompt.

// The entered text (+1), or null with userCanceledErr in *err when cancelled.
CFStringRef AskUserForPassword(CFStringRef prompt, OSStatus* err);
