#pragma once
// XQGrepPatternManager: the user's saved grep patterns — a title, a search
// pattern and a replacement pattern each — shared by the find windows. The
// list is read from "Grep Patterns.xml" (an XML property list whose root
// dictionary holds the array "SavedGrepPatterns") in the support data
// folder, else from the bundle's "DefaultGrepPatterns.plist"; changes are
// written back to the support data folder 0.1 s after the last of a burst
// (a new file moved into place, so a failed write keeps the old list). Keys
// of an entry that the manager does not know are kept and written back
// unchanged.
//
// Pattern menus: PrepareMenu fills a menu with one item per pattern
// (command 5752, text shown literally), then optionally the item that saves
// the find strings as a pattern (5753) and the one that opens the list for
// editing (11605). The menu keeps a copy of each item's pattern until
// CleanupPatternMenu or the next PrepareMenu of that menu, so a pattern
// chosen from it is the one that was shown even when the list changed since.
//
// Life: StartLoadingShared() (the application's start-up) reads the shared
// list on a thread of its own while the program finishes launching; Shared()
// waits for that read the first time (or reads the list itself when nobody
// started it), so no caller sees a half-read list. The manager lives until
// the program ends. Main thread, but for that read.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Menus.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CTextStorage;

enum : UInt32 {
    kChooseGrepPatternCommand = 5752,
    kSaveGrepPatternCommand = 5753,
    kManageGrepPatternsCommand = 11605,
};

class XQGrepPatternManager : private CTimerTarget {
public:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    static constexpr double kAutoSaveDelay = 0.1;  // seconds after the last change

    static void StartLoadingShared();
    static XQGrepPatternManager& Shared();
    // The shared list's pending save done now, when there is a shared list (the program's end).
    static void SaveSharedPendingChanges();

    // A manager over the list in the file (empty when it cannot be read),
    // saving back to it; an empty path: no file, nothing is saved.
    explicit XQGrepPatternManager(std::filesystem::path file);

    // Reads the list from the file again, which becomes where changes go.
    void LoadFrom(const std::filesystem::path& file);
    const std::filesystem::path& File() const { return fFile; }

    size_t NumberOfPatterns() const { return fPatterns.size(); }
    // paramErr for an index past the end; the strings are not retained for the caller.
    OSStatus GetPatternAtIndex(size_t index, CFStringRef* name, CFStringRef* search, CFStringRef* replace) const;
    // The first pattern of that title (titles need not be unique); kNotFound
    // for an empty name or none.
    size_t IndexOfPatternWithName(CFStringRef name) const;
    // paramErr when a string is null. Adds a pattern with a new identifier.
    OSStatus AddPattern(CFStringRef name, CFStringRef search, CFStringRef replace);
    // paramErr when a string is null or the index past the end; the
    // pattern's identifier stays.
    OSStatus SetPatternAtIndex(size_t index, CFStringRef name, CFStringRef search, CFStringRef replace);

    // paramErr for an index past the end.
    OSStatus RemovePatternAtIndex(size_t index);
    // The patterns at the indexes (ascending, each in the list) moved to the
    // gap before `to` (0 ... count) in their order; paramErr for a bad index.
    OSStatus MovePatterns(const std::vector<size_t>& indexes, size_t to);

    // Writes the list to the file: 0 or the write's error.
    OSStatus SavePatterns() const;
    // Whether a change waits for its save; the save done now (the program's end).
    bool HasPendingSave() const { return fSavePending; }
    void SavePendingChanges();

    OSStatus PrepareMenu(MenuRef menu, bool canMakeNewPattern, bool canManagePatterns);
    void CleanupPatternMenu(MenuRef menu);
    // The chosen item's pattern (not retained for the caller); menuItemNotFoundErr
    // for an item that shows no pattern.
    OSStatus ExtractPatternFromMenu(MenuRef menu, MenuItemIndex item, CFStringRef* search,
                                    CFStringRef* replace) const;

private:
    CFStringRef Value(size_t index, CFStringRef key) const;
    void Changed();
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    using PatternList = std::vector<ObjectRef<CFMutableDictionaryRef>>;
    static PatternList ReadList(const std::filesystem::path& file);

    std::filesystem::path fFile;
    std::vector<ObjectRef<CFMutableDictionaryRef>> fPatterns;
    std::map<MenuRef, std::vector<ObjectRef<CFDictionaryRef>>> fMenuPatterns;
    std::unique_ptr<CTimer> fAutoSaveTimer;
    bool fSavePending = false;
};

// How the find windows ask for the name of the pattern they save: the
// program installs its add-pattern sheet (answering whether it showed it);
// without one they ask in a string-entry sheet. Main thread.
using GrepPatternNameAsker = bool (*)(WindowRef parent, std::function<void(CFStringRef name)> completion);
void SetGrepPatternNameAsker(GrepPatternNameAsker asker);
GrepPatternNameAsker GetGrepPatternNameAsker();

// Saves the two texts as the pattern of that name, replacing the first
// pattern that has it, else adding one: paramErr for an empty name, the
// copy's error when a text cannot be read; any error also plays the alert sound.
OSStatus SaveFindStringsAsGrepPattern(CFStringRef name, CTextStorage* search, CTextStorage* replace);
