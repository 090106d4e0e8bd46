#pragma once
// Start-up and shut-down items: every item of the support folder's "Startup
// Items" folder is run or opened once when the application has launched,
// every item of "Shutdown Items" when it quits (each set at most once a run;
// the caller keeps the done flag).
//
// An item, a symbolic link followed to what it names, is:
//   - a program (an executable regular file): run by its path as the only
//     word of its argument vector, never through a shell (SupportPrograms.h);
//     a start-up program is started and let go, a shut-down program runs to
//     its end, at most 10 s;
//   - a folder, or a file the application opens as a document: opened with
//     'aevt'/'odoc' to the application itself;
//   - anything else: left alone (a line in the log), since handing it to the
//     desktop could run it.
// Folders are items only in "Startup Items". An item that is not the user's
// own (a link included), that the group or others may write to (what a link
// names included), or on whose way from the support folder a folder is not
// the user's own or may be written to by others, is skipped with a line in
// the log: whoever can change it could run code as the user. The check is
// made again when the item runs.
//
// Start-up items are queued, one CStartupItem per item, each run by its own
// timer on the next passes of the main event loop and then deleted with the
// timer; shut-down items run at once, in name order. Errors are logged and
// the next item still runs. Main thread.

#include "foundation/CTimer.h"

#include <memory>
#include <string>

// An item as found: its path in the folder, what that path names (a link
// followed to its end), and the support folder its way is checked up to.
struct SupportFolderItem {
    std::string path;
    std::string resolved;
    std::string supportFolder;
};

class CStartupItem : public CTimerTarget {
public:
    // An item of the folder; runNow: at once (and deleted), else queued.
    static void Add(const SupportFolderItem& item, bool isFolder, bool runNow);
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

private:
    CStartupItem(const SupportFolderItem& item, bool isFolder, bool queued);
    void Run();

    SupportFolderItem fItem;
    std::string fPath;  // what runs or opens
    bool fOpenWithApplication;
    bool fQueued;
    std::unique_ptr<CTimer> fTimer;
};

// Runs the items of the support folder's folder of that name once: nothing
// when *done is set; *done is set afterwards, also without the folder.
void RunSupportFolderItems(const char* folderName, bool* done, bool includeFolders, bool runNow);
// Why the item (its path in its folder) may not run ("it is not yours",
// "others may change it", "the folder ... may be changed by others"), empty
// when it may.
std::string WhySupportItemMayNotRun(const std::string& item, const std::string& supportFolder);
