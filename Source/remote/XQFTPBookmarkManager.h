#pragma once
// XQFTPBookmarkManager: the user's named server locations (a name and an ftp
// or sftp URL each), one list for the whole program.
//
// A bookmark is a mutable dictionary: "BookmarkName" (the sort key),
// "BookmarkURLString" and, on bookmarks added or changed in this run,
// "BookmarkDirty" (never written). The list lives in an array controller
// sorted by name with localizedStandardCompare (case-insensitive, digit runs
// by value); every index given or taken counts in that order.
//
// File: "FTP Bookmarks.xml" in the support data folder, an XML property list
// {"BookmarkList": [{"BookmarkName", "BookmarkURLString"}]}; at the first
// start it is also looked for in the preference data folder. Any change of
// the arranged bookmarks writes the file 0.1 s after the last of a burst.
//
// Passwords never reach the file: a dirty bookmark whose URL holds a password
// has it stored in the keychain (the Secret Service) at the next save; once
// stored, the in-memory URL loses its password too, so no list shows it. A URL
// that cannot be parsed is written as it is (and logged as malformed).
//
// Life: sharedBookmarkManager() (start-up) creates the one manager and reads
// the file on a worker thread; the first bookmarks() call waits for that read,
// so nobody sees a half-read list. finalize() (shutdown) writes a pending
// change and releases the manager. Everything but the read: main thread.

#include "AppKit/NSArrayController.h"
#include "AppKit/NSMenu.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Menus.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include <future>
#include <memory>
#include <vector>

class XQFTPBookmarkManager : public NSObject, private CTimerTarget {
public:
    static constexpr double kAutoSaveDelay = 0.1;  // seconds after the last change

    // The one manager (created, and its load started, by the first call).
    static XQFTPBookmarkManager* sharedBookmarkManager();
    // Waits for a running load, saves a pending change, releases the manager.
    static void finalize();

    // A manager with an empty list that saves nowhere until told (tests and
    // the shared manager's start).
    XQFTPBookmarkManager();
    const char* className() const override { return "XQFTPBookmarkManager"; }

    // The array controller (sorted, rearranging itself). The first call waits
    // for the load and starts watching the list for changes to save.
    NSArrayController* bookmarks();
    NSUInteger numberOfBookmarks();
    // Both outs null first; paramErr for an index past the end; else noErr
    // with the strings (not retained for the caller; either out may be null).
    OSStatus getBookmarkAtIndex(NSUInteger index, CFStringRef* name, CFStringRef* urlString);
    // The first bookmark of exactly that name (case-sensitive); NSNotFound when none.
    NSUInteger indexOfBookmarkWithName(CFStringRef name);
    // paramErr for a null name or URL string; the bookmark sorts in and is dirty.
    OSStatus addBookmarkWithName(CFStringRef name, CFStringRef urlString);
    // paramErr for a null string or an index past the end (nothing changes then).
    OSStatus setBookmarkAtIndex(NSUInteger index, CFStringRef name, CFStringRef urlString);

    // One item per bookmark (title the name, in the font when given;
    // represented object the URL string; the target and action), after a
    // separator when the menu has items. Nothing without bookmarks.
    void prepareMenu(NSMenu* menu, id target, SEL action, NSFont* font);
    // The same for a Carbon menu: names taken literally, command 0.
    void populateMenu(MenuRef menu);

    // Writes the file into the support data folder (nothing without one).
    void saveBookmarks();
    // Starts reading the file on a worker thread; bookmarks() waits for it.
    void loadBookmarksFromLocation(CFURLRef fileURL);
    // Writes the file there: noErr, paramErr, or coreFoundationUnknownErr when it cannot be written.
    OSStatus saveBookmarksInLocation(CFURLRef fileURL);
    void startAutoSaveTimer();
    void autoSaveTimerFired(CTimer* timer);
    bool hasPendingSave() const { return fSavePending; }

protected:
    ~XQFTPBookmarkManager() override;

private:
    using Loaded = std::vector<ObjectRef<CFMutableDictionaryRef>>;
    static Loaded ReadBookmarks(ObjectRef<CFURLRef> fileURL);
    void FinishLoading();
    CFMutableDictionaryRef BookmarkAt(NSUInteger index);
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    std::future<Loaded> fLoad;  // the load group: valid until the first reader waited
    bool fObserving = false;
    int fObserverToken = 0;
    NSArrayController* fBookmarks;  // owned
    std::unique_ptr<CTimer> fAutoSaveTimer;
    bool fSavePending = false;
};

// The file's name in the support and preference data folders.
extern const CFStringRef kFTPBookmarksFileName;
