/*
 * Keeps the list of open windows and brings the Window menu, the windows palette and the hiding of
 * palettes into line with it. Window hooks edit an entry, broadcast the change and, where the menu
 * is affected, call MarkListDirty, which only sets two flags and posts a notification. The work is
 * done later: UpdateWindowMenu sorts the entries and refills the menu, CopyWindowDescriptions
 * refills the palette's tree. Commands come back through GetCommandStatus and ObeyCommand, which
 * find windows by unique id. Entries are fetched as copies, so a changed one must be stored again
 * with SetItemAt.
 */
#include "windows/CWindowManager.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "Foundation/NSNotification.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/WindowCommandStatus.h"
#include "windows/WindowMenu.h"
#include "windows/WindowPreferences.h"
#include "windows/XQWindowDescription.h"

#include <algorithm>
#include <cstring>
#include <vector>

const CFStringRef kWindowListIsDirtyNotification = CFSTR("XQWindowListIsDirty");

namespace {

CWindowManager* gManager = nullptr;

constexpr OSType kTextWindowKind = 'TxtW';
// Numeric comparison puts "File 2" before "File 10"; titles that differ only in case count as
// equal and fall to the next criterion.
constexpr CFStringCompareFlags kTitleCompareOptions =
    kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareLocalized | kCFCompareNumerically;

const CFStringRef kPrefFullPath = CFSTR("Display_FullPathInWindowMenu");
const CFStringRef kPrefGroupByKind = CFSTR("GroupWindowsMenuByKind");
const CFStringRef kPrefSortByName = CFSTR("SortWindowsAndDocumentsByName");
const CFStringRef kPrefPalettesHidden = CFSTR("PalettesAreHidden");
const CFStringRef kPrefHiddenPalettes = CFSTR("HiddenPalettePropertyList");

bool Preference(CFStringRef key) {
    CPrefManager* store = CPrefManager::Shared();
    return store && store->GetBoolean(key);
}

SmartPtr<CDocument> CurrentDocument(CWindow* window) {
    CDocument* retained = window->GetCurrentDocument();
    // The SmartPtr takes the document before the extra reference is released, so the document has
    // an owner throughout.
    SmartPtr<CDocument> document(retained);
    if (retained)
        retained->Release();
    return document;
}

ObjectRef<CFStringRef> WindowTitle(CWindow* window) {
    CFStringRef title = nullptr;
    // A window without a WindowRef, or whose title can't be copied, has a null title, which
    // CompareTexts treats as a tie.
    if (!window->GetWindowRef() || CopyWindowTitleAsCFString(window->GetWindowRef(), &title) != noErr)
        return nullptr;
    return Adopt(title);
}

ObjectRef<CFStringRef> CurrentLocation(CWindow* window) {
    SmartPtr<CDocument> document = CurrentDocument(window);
    return document ? Adopt(document->CopyLocationString()) : nullptr;
}

// -1, 0 or 1 with the Window menu's options; 0 when either text is missing.
int CompareTexts(CFStringRef a, CFStringRef b) {
    if (!a || !b)
        return 0;
    return int(CFStringCompare(a, b, kTitleCompareOptions));
}

// Writes the high byte first, so the code 'Wlst' becomes the text "Wlst". The caller owns the
// string.
CFStringRef FourCharacterString(OSType code) {
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

}  // namespace

CWindowManager::CWindowManager()
    : windowDescriptions(Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks))) {
    // Starts from the state the last run recorded. With hiddenPalettesKnown still false, a stored
    // true sends the first toggle to ReopenPalettesOfEarlierRun.
    palettesHidden = Preference(kPrefPalettesHidden);
    gManager = this;
    if (CPrefManager* store = CPrefManager::Shared())
        store->AddListener(this);
    ReadMenuPreferences();
}

CWindowManager::~CWindowManager() {
    if (gManager == this)
        gManager = nullptr;
}

CWindowManager* CWindowManager::Get() { return gManager; }

void CWindowManager::ReadMenuPreferences() {
    groupByKind = Preference(kPrefGroupByKind);
    sortByName = Preference(kPrefSortByName);
}

// --- The list.

SInt32 CWindowManager::FindEntry(CWindow* window, WindowEntry* out) const {
    // The window test in the loop condition makes a null window answer -1 at once.
    for (SInt32 position = 0; window && position < entries.GetCount(); ++position) {
        WindowEntry entry;
        if (entries.FetchItemAt(position, &entry) == noErr && entry.window == window) {
            if (out)
                *out = entry;
            return position;
        }
    }
    return -1;
}

OSErr CWindowManager::GetEntry(SInt32 position, WindowEntry* out) const { return entries.FetchItemAt(position, out); }

CWindow* CWindowManager::FindWindowByID(UInt32 uniqueID) const {
    for (SInt32 position = 0; position < entries.GetCount(); ++position) {
        WindowEntry entry;
        if (entries.FetchItemAt(position, &entry) == noErr && entry.window->GetUniqueID() == uniqueID)
            return entry.window;
    }
    return nullptr;
}

// Both flags are set before the notification is posted, because observers run inside that call and
// may ask for the menu or the descriptions straight away.
void CWindowManager::MarkListDirty() {
    menuDirty = true;
    descriptionsDirty = true;
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kWindowListIsDirtyNotification),
                                                                nullptr);
}

// The key mark hides the dirty mark but doesn't erase it: a key window with a changed document has
// dirtyMark 0xA5 and menuMark 0x12, and gets menuMark 0xA5 once it is no longer key. Scratch
// documents get no dirty mark.
void CWindowManager::ComputeMarks(WindowEntry& entry) {
    SmartPtr<CDocument> document = CurrentDocument(entry.window);
    entry.dirtyMark = 0;
    entry.menuMark = 0;
    if (document && !document->IsScratch() && document->IsDirty())
        entry.dirtyMark = kWindowDirtyMark;
    entry.menuMark = char(entry.isKey ? UInt8(kWindowKeyMark) : entry.dirtyMark);
}

void CWindowManager::BroadcastEntry(CFStringRef message, const WindowEntry& entry, SInt32 position) {
    WindowEntryMessage record = {entry, position};
    BroadcastMessageWithParam(message, nullptr, &record, SInt32(sizeof record));
}

// --- Hooks.

void CWindowManager::WindowAdded(CWindow* window) {
    if (!window)
        return;
    // Starts without marks, neither main nor key; the marks are worked out on the next touch, key
    // change or menu rebuild.
    WindowEntry entry = {window, window->GetWindowKind(), 0, 0, false, false};
    // Appended before the broadcast, so listeners already find the window in the list; if the
    // append fails, nothing is announced.
    if (entries.AppendItem(entry) != noErr)
        return;
    BroadcastMessageWithTransientData(kMsgWindowManagerWindowAdded, nullptr, window);
    MarkListDirty();
}

void CWindowManager::WindowRemoved(CWindow* window) {
    SInt32 position = FindEntry(window, nullptr);
    if (position < 0)
        return;
    // Sent while the window is still listed, so listeners can look up its entry.
    BroadcastMessageWithTransientData(kMsgWindowManagerWindowRemoved, nullptr, window);
    // A listener may have changed the list: find the entry again.
    position = FindEntry(window, nullptr);
    if (position >= 0)
        entries.RemoveItemAt(position);
    MarkListDirty();
}

void CWindowManager::WindowListChanged() { MarkListDirty(); }

void CWindowManager::TouchEntry(CWindow* window) {
    WindowEntry entry;
    SInt32 position = FindEntry(window, &entry);
    if (position < 0)
        return;
    ComputeMarks(entry);
    MarkListDirty();
    entries.SetItemAt(position, entry);
    BroadcastEntry(kMsgWindowManagerTouchStatusChanged, entry, position);
}

void CWindowManager::WindowChanged(CWindow* window) { TouchEntry(window); }

void CWindowManager::WindowChanged2(CWindow* window) { TouchEntry(window); }

// Makes the given window the only key (or main) one in a single pass over the list. Broadcasts
// follow list order: if A at position 0 was key and B at 1 becomes key, A's resign comes first;
// with the positions swapped, B's become comes first. A window that is not listed just makes the
// present holder resign.
void CWindowManager::TrackActivation(CWindow* window, bool key) {
    CFStringRef resigned = key ? kMsgWindowManagerWindowDidResignKey : kMsgWindowManagerWindowDidResignMain;
    CFStringRef became = key ? kMsgWindowManagerWindowDidBecomeKey : kMsgWindowManagerWindowDidBecomeMain;
    for (SInt32 position = 0; position < entries.GetCount(); ++position) {
        WindowEntry entry;
        if (entries.FetchItemAt(position, &entry) != noErr)
            continue;
        bool& flag = key ? entry.isKey : entry.isMain;
        bool isGiven = entry.window == window;
        // The flag is already right, so activating the key window a second time broadcasts
        // nothing.
        if (flag == isGiven)
            continue;
        flag = isGiven;
        // Only isKey feeds the menu mark; a change of main window leaves the marks and the menu as
        // they are.
        if (key)
            ComputeMarks(entry);
        entries.SetItemAt(position, entry);
        BroadcastEntry(isGiven ? became : resigned, entry, position);
        if (key)
            MarkListDirty();
    }
}

// Mind the names: plain activation moves the key flag, while the ByKey variants move the main
// flag.
void CWindowManager::WindowActivated(CWindow* window) { TrackActivation(window, true); }

void CWindowManager::WindowActivatedByKey(CWindow* window) { TrackActivation(window, false); }

// Unlike TrackActivation, this broadcasts the resign for any listed window, even one whose flag
// was already false.
void CWindowManager::WindowDeactivated(CWindow* window) {
    WindowEntry entry;
    SInt32 position = FindEntry(window, &entry);
    if (position < 0)
        return;
    entry.isKey = false;
    // Without the key flag, menuMark falls back to the dirty mark.
    ComputeMarks(entry);
    entries.SetItemAt(position, entry);
    BroadcastEntry(kMsgWindowManagerWindowDidResignKey, entry, position);
    MarkListDirty();
}

void CWindowManager::WindowDeactivatedByKey(CWindow* window) {
    WindowEntry entry;
    SInt32 position = FindEntry(window, &entry);
    if (position < 0)
        return;
    entry.isMain = false;
    entries.SetItemAt(position, entry);
    BroadcastEntry(kMsgWindowManagerWindowDidResignMain, entry, position);
}

// --- The Window menu.

void CWindowManager::SetWindowMenu(MenuRef menu, MenuItemIndex firstItem) {
    // The help tag callback belongs to one menu, so a different menu needs its own installation at
    // the next rebuild.
    if (menu != windowMenu)
        helpTagCallbackInstalled = false;
    windowMenu = menu;
    firstWindowItem = firstItem;
    MarkListDirty();
}

// Text windows get group 0, which sorts ahead of the other kinds; those follow in the numeric
// order of their codes.
OSType CWindowManager::GetWindowMenuGroupClass(OSType kind) { return kind == kTextWindowKind ? 0 : kind; }

// Compares by group, then title, then location, each only if its preference applies. The unique id
// settles what is left, so two windows with equal titles and no location still have a fixed order,
// as std::sort needs.
bool CWindowManager::ComesBefore(const WindowEntry& a, const WindowEntry& b) {
    if (groupByKind) {
        OSType groupA = GetWindowMenuGroupClass(a.kind);
        OSType groupB = GetWindowMenuGroupClass(b.kind);
        if (groupA != groupB)
            return groupA < groupB;
    }
    if (sortByName) {
        int order = CompareTexts(WindowTitle(a.window), WindowTitle(b.window));
        if (order == 0)
            order = CompareTexts(CurrentLocation(a.window), CurrentLocation(b.window));
        if (order != 0)
            return order < 0;
    }
    return a.window->GetUniqueID() < b.window->GetUniqueID();
}

// Sorts a copy and writes it back position by position. List positions change here, so a position
// kept from before a menu update may name another window afterwards.
void CWindowManager::SortEntries() {
    std::vector<WindowEntry> sorted(size_t(entries.GetCount()));
    for (SInt32 position = 0; position < entries.GetCount(); ++position)
        entries.FetchItemAt(position, &sorted[size_t(position)]);
    std::sort(sorted.begin(), sorted.end(),
              [this](const WindowEntry& a, const WindowEntry& b) { return ComesBefore(a, b); });
    for (size_t position = 0; position < sorted.size(); ++position)
        entries.SetItemAt(SInt32(position), sorted[position]);
}

void CWindowManager::RebuildWindowMenu() {
    // The flag stays false when the installation fails, so the next rebuild tries again.
    if (!helpTagCallbackInstalled)
        helpTagCallbackInstalled = InstallWindowMenuHelpTagCallback(windowMenu) == noErr;
    // Removes the item before the first window item and all that follow. With 5 fixed items
    // firstWindowItem is 7; a menu of 9 items loses 9 - 6 + 1 = 4, items 6 to 9. A menu holding
    // just the 5 fixed items is left alone.
    if (firstWindowItem >= 2 && CountMenuItems(windowMenu) >= firstWindowItem - 1)
        DeleteMenuItems(windowMenu, MenuItemIndex(firstWindowItem - 1),
                        CountMenuItems(windowMenu) - (firstWindowItem - 1) + 1);
    OSType previousKind = 0;
    for (SInt32 position = 0; position < entries.GetCount(); ++position) {
        WindowEntry entry;
        if (entries.FetchItemAt(position, &entry) != noErr)
            continue;
        // Worked out afresh, because a document's dirty state may have changed without a hook
        // being called.
        ComputeMarks(entry);
        entries.SetItemAt(position, entry);
        AppendWindowMenuItems(entry, windowMenu, previousKind, groupByKind);
    }
}

// Does nothing while the list is clean or a rebuild is already running, so it can be called often.
void CWindowManager::UpdateWindowMenu() {
    if (!menuDirty || rebuildingMenu)
        return;
    BroadcastSimpleMessage(kMsgWindowManagerMenuWillRebuild);
    sortByName = Preference(kPrefSortByName);
    // Clears the flag on every way out, an exception included; otherwise later updates would
    // return early.
    struct StRebuilding {
        bool& flag;
        explicit StRebuilding(bool& f) : flag(f) { flag = true; }
        ~StRebuilding() { flag = false; }
    } rebuilding(rebuildingMenu);
    // The menu is filled in list order, so sorting comes first. It also happens without a menu,
    // which keeps the list sorted for other readers.
    SortEntries();
    if (windowMenu)
        RebuildWindowMenu();
    // Reached only when the rebuild succeeded; after an exception the menu stays dirty and the
    // next call tries again.
    menuDirty = false;
}

void CWindowManager::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kMsgPrefChanged) && param) {
        CFStringRef key = static_cast<PrefChangeParam*>(param)->key;
        // No copy of this setting is kept here, so marking the list dirty is enough.
        if (key && CFEqual(key, kPrefFullPath)) {
            MarkListDirty();
        } else if (key && (CFEqual(key, kPrefGroupByKind) || CFEqual(key, kPrefSortByName))) {
            ReadMenuPreferences();
            MarkListDirty();
        }
    }
    // The base class gets every message, including those handled above.
    MAEDocManager::ListenToMessage(message, object, param);
}

// The index is the zero-based position in the list, not a menu item number.
OSStatus CWindowManager::SelectWindowMenuEntry(short index) {
    WindowEntry entry;
    if (OSErr err = entries.FetchItemAt(index, &entry))
        return err;
    entry.window->Select();
    return noErr;
}

// --- Commands.

OSStatus CWindowManager::GetCommandStatus(const HICommand& command, UInt32 menuContext, bool enableWindowItems) {
    // During key matching the Menu Manager is only looking for a shortcut, so marks and item text
    // are left alone.
    bool keyMatching = (menuContext & kMenuContextKeyMatching) != 0;
    MenuRef menu = command.menu.menuRef;
    MenuItemIndex item = command.menu.menuItemIndex;
    switch (command.commandID) {
        case kCommandSelectWindowMenuItem: {
            EnableWindowCommand(command, enableWindowItems);
            bool fromWindowMenu = (command.attributes & kHICommandFromMenu) && menu && GetMenuID(menu) == kWindowMenuID;
            UInt32 windowID = 0;
            if (!keyMatching && fromWindowMenu && GetWindowMenuItemWindowID(menu, item, &windowID) == noErr) {
                WindowEntry entry;
                // The UInt8 cast keeps the bullet at 165 (0xA5); where char is signed it would
                // otherwise widen to -91.
                if (CWindow* window = FindWindowByID(windowID); window && FindEntry(window, &entry) >= 0)
                    SetItemMark(menu, item, CharParameter(UInt8(entry.menuMark)));
            }
            return noErr;
        }
        case kCommandTogglePalettes: {
            EnableWindowCommand(command, true);
            if (!keyMatching) {
                // The text names what the next toggle will do, not the present state.
                CFStringRef key = palettesHidden ? CFSTR("Show Palettes") : CFSTR("Hide Palettes");
                ObjectRef<CFStringRef> text =
                    Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), nullptr));
                // A missing or empty translation falls back to the key itself.
                SetWindowCommandText(command, text && CFStringGetLength(text) ? text.Get() : key);
            }
            return noErr;
        }
        default:
            return eventNotHandledErr;
    }
}

// Returns true when the command was carried out. A false result with a zero status means the
// command isn't ours; with an error it means the item's window could not be read or found.
bool CWindowManager::ObeyCommand(UInt32 attributes, UInt32 commandID, MenuRef menu, MenuItemIndex item,
                                 OSStatus* err) {
    OSStatus ignored = noErr;
    OSStatus& status = err ? *err : ignored;
    status = noErr;
    if (commandID == kCommandTogglePalettes) {
        TogglePalettes();
        return true;
    }
    if (commandID != kCommandSelectWindowMenuItem || !(attributes & kHICommandFromMenu))
        return false;
    UInt32 windowID = 0;
    UInt32 documentID = 0;
    // The document id is optional: without one the command still selects the window.
    bool hasDocument = GetWindowMenuItemDocumentID(menu, item, &documentID) == noErr;
    if (OSStatus windowStatus = GetWindowMenuItemWindowID(menu, item, &windowID)) {
        status = windowStatus;
        return false;
    }
    CWindow* window = FindWindowByID(windowID);
    if (!window) {
        status = errAENoSuchObject;
        return false;
    }
    SmartPtr<CDocument> document = hasDocument ? GetDocumentByID(documentID, '****') : SmartPtr<CDocument>();
    // If the document is gone or this window can't show it, the window is still selected with its
    // current document.
    if (document && window->CanShowDocument(document.Get()))
        window->SetCurrentDocument(document.Get());
    else
        RecordWindowSelection(window);
    window->Select();
    return true;
}

// --- Descriptions.

CFArrayRef CWindowManager::CopyWindowDescriptions() {
    // Returns the manager's own array without an added retain, so the caller must not release it.
    if (descriptionsDirty) {
        NSAutoreleasePool pool;
        ObjectRef<CFMutableArrayRef> result = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (SInt32 position = 0; position < entries.GetCount(); ++position) {
            WindowEntry entry;
            if (entries.FetchItemAt(position, &entry) == noErr)
                BuildWindowDescription(entry.window, result);
        }
        // Refills the same array object, so a pointer handed out earlier sees the new contents.
        CFArrayRemoveAllValues(windowDescriptions);
        CFArrayAppendArray(windowDescriptions, result, CFRangeMake(0, CFArrayGetCount(result)));
        descriptionsDirty = false;
    }
    return windowDescriptions;
}

void CWindowManager::ClearWindowDescriptions() { CFArrayRemoveAllValues(windowDescriptions); }

// --- Palettes.

void CWindowManager::TogglePalettes() {
    // Holds back drawing so that the palettes appear or vanish in one step.
    PerformWithScreenUpdatesDisabled([this] { TogglePalettesNow(); });
}

void CWindowManager::ShowPalettes() {
    if (palettesHidden)
        TogglePalettes();
}

void CWindowManager::HidePalettes() {
    if (!palettesHidden)
        TogglePalettes();
}

// Takes one of three ways: reopen the palettes an earlier run recorded, show those hidden in this
// session, or hide the visible ones. It then records the new state for the next launch.
void CWindowManager::TogglePalettesNow() {
    std::vector<OSType> codes;
    // Hidden according to the preference, but no hide ran in this session: hiddenPalettes holds no
    // ids, so the recorded codes are used.
    if (palettesHidden && !hiddenPalettesKnown) {
        ReopenPalettesOfEarlierRun();
        palettesHidden = false;
    } else if (palettesHidden) {
        for (UInt32 windowID : hiddenPalettes) {
            // A palette closed while hidden is no longer found by its id and is skipped.
            if (CWindow* window = FindWindowByID(windowID))
                window->Show();
        }
        hiddenPalettes.clear();
        palettesHidden = false;
    } else {
        hiddenPalettesKnown = true;
        for (WindowRef ref = GetFrontWindowOfClass(kFloatingWindowClass, false); ref;
             ref = GetNextWindowOfClass(ref, kFloatingWindowClass, false)) {
            if (!IsWindowVisible(ref))
                continue;
            // Only floating windows with an entry in the list are hidden; others stay on screen.
            for (SInt32 position = 0; position < entries.GetCount(); ++position) {
                WindowEntry entry;
                if (entries.FetchItemAt(position, &entry) != noErr || entry.window->GetWindowRef() != ref)
                    continue;
                hiddenPalettes.push_back(entry.window->GetUniqueID());
                // A palette without a position key is still hidden and shown again within this
                // session, but can't be recorded for the next one.
                if (OSType key = entry.window->GetPositionKey())
                    codes.push_back(key);
                entry.window->Hide();
                break;
            }
        }
        palettesHidden = true;
    }
    // When palettes have just been shown, codes is empty and palettesHidden is false, so the
    // stored list is removed.
    RecordHiddenPalettes(codes);
}

// The palettes hidden when the application last quit are named by the
// application properties of the recorded codes; each is opened by an open
// event sent to ourselves (neither answered nor recorded).
void CWindowManager::ReopenPalettesOfEarlierRun() {
    CPrefManager* store = CPrefManager::Shared();
    auto codes = Adopt(store ? store->CopyArray(kPrefHiddenPalettes, nullptr) : nullptr);
    SmartPtr<AEValue> application = AEValue::GetApplication();
    if (!codes || !application)
        return;
    for (CFIndex index = 0; index < CFArrayGetCount(codes); ++index) {
        auto text = static_cast<CFStringRef>(CFArrayGetValueAtIndex(codes, index));
        char bytes[8] = {};
        // Skips values that aren't text of exactly four Mac Roman bytes. A five-letter text still
        // fits the buffer and is turned away by its length; a longer one that doesn't fit fails
        // the conversion.
        if (!text || CFGetTypeID(text) != CFStringGetTypeID() ||
            !CFStringGetCString(text, bytes, sizeof bytes, kCFStringEncodingMacRoman) || std::strlen(bytes) != 4)
            continue;
        // Reverses FourCharacterString: "Wlst" gives 0x576C7374. The UInt8 casts stop bytes above
        // 0x7F from spreading their sign into the higher bytes.
        const OSType code = OSType(UInt8(bytes[0])) << 24 | OSType(UInt8(bytes[1])) << 16 |
                            OSType(UInt8(bytes[2])) << 8 | OSType(UInt8(bytes[3]));
        // The try block sits inside the loop, so a palette that fails is logged and the rest are
        // still opened.
        try {
            AEResolveState state;
            application->ResolvePropertyKey(code, state, 0);
            CAEObjectSpecifier specifier;
            // A code the application can't resolve to an object with a specifier is passed over.
            if (!state.resolved || !state.resolved->MakeSpecifier(specifier, 0, nullptr, nullptr))
                continue;
            if (OSErr err = AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAENoReply | kAEDontRecord, nullptr,
                                         "'----':@", specifier.Ptr()))
                RaiseOSErr(CODE_LOCATION, err);
        } catch (const Exception& exception) {
            exception.Log(false);
        }
    }
}

void CWindowManager::RecordHiddenPalettes(const std::vector<OSType>& codes) {
    CPrefManager* store = CPrefManager::Shared();
    if (!store)
        return;
    // The old list goes first, so that showing the palettes leaves no codes behind for a later
    // launch.
    store->RemovePref(kPrefHiddenPalettes);
    if (palettesHidden) {
        auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (OSType code : codes) {
            ObjectRef<CFStringRef> text = Adopt(FourCharacterString(code));
            // The array retains the string, so it outlives text at the end of each pass.
            CFArrayAppendValue(list, text.Get());
        }
        store->SetArray(kPrefHiddenPalettes, list);
    }
    // The constructor reads this flag at the next launch.
    store->SetBoolean(kPrefPalettesHidden, palettesHidden);
}
