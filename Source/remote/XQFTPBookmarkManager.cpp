/*
 * Keeps the user's FTP bookmarks as a sorted list of dictionaries, loads them from a property list
 * and writes them back after changes. A load runs on another thread, and its result joins the list
 * when FinishLoading collects it, which bookmarks() does before handing out the controller. That
 * first call also installs the observer through which changes to the list arm a delayed save.
 * Saving strips passwords from the URLs and moves those of changed bookmarks to the keychain. At
 * shutdown finalize writes a save that is still pending and gives up the shared object.
 */
#include "remote/XQFTPBookmarkManager.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "controls/NSMenuItem-XQExtensions.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "remote/RemoteLocation.h"

#include <mutex>
#include <string>
#include <unistd.h>

const CFStringRef kFTPBookmarksFileName = CFSTR("FTP Bookmarks.xml");

namespace {

const CFStringRef kListKey = CFSTR("BookmarkList");
const CFStringRef kNameKey = CFSTR("BookmarkName");
const CFStringRef kURLKey = CFSTR("BookmarkURLString");
const CFStringRef kDirtyKey = CFSTR("BookmarkDirty");

// The file can hold values of any type, so the type is checked before the value is used as a
// string. The result is borrowed from the dictionary.
CFStringRef StringValue(CFDictionaryRef bookmark, CFStringRef key) {
    auto value = static_cast<CFStringRef>(CFDictionaryGetValue(bookmark, key));
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? value : nullptr;
}

bool IsDirty(CFDictionaryRef bookmark) {
    auto value = static_cast<CFBooleanRef>(CFDictionaryGetValue(bookmark, kDirtyKey));
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() && CFBooleanGetValue(value);
}

NSComparisonResult CompareNames(NSObject* a, NSObject* b) {
    CFStringRef left = StringValue(static_cast<CFDictionaryRef>(a), kNameKey);
    CFStringRef right = StringValue(static_cast<CFDictionaryRef>(b), kNameKey);
    return (left ? left : CFSTR(""))->localizedStandardCompare(right ? right : CFSTR(""));
}

// The file in the folder, when the folder is given.
ObjectRef<CFURLRef> FileInFolder(CFURLRef folder) {
    if (!folder)
        return {};
    return Adopt(CFURLCreateCopyAppendingPathComponent(nullptr, folder, kFTPBookmarksFileName, false));
}

bool FileExists(CFURLRef file) {
    auto path = Adopt(file ? CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle) : nullptr);
    return path && ::access(CFStringGetUTF8(path.Get()).c_str(), F_OK) == 0;
}

ObjectRef<CFURLRef> SupportDataFolder() {
    return ObjectRef<CFURLRef>((CFURLRef)CPrefManager::SupportItemURL(nullptr, false));
}

// The URL text to write: rebuilt without password when it is a remote
// location, else the text itself with any password cut out.
ObjectRef<CFStringRef> URLStringToWrite(CFStringRef text, CFURLRef url) {
    // Takes the parsed URL apart from the text because a malformed text has none; such a text
    // still goes through the textual cut below.
    if (url) {
        auto bare = Adopt(CopyFTPURLWithoutPassword(url, nullptr));
        if (bare)
            return ObjectRef<CFStringRef>(CFURLGetString(bare.Get()));
    }
    return Adopt(CFStringCreateWithUTF8(URLTextWithoutPassword(CFStringGetUTF8(text))));
}

// Read and changed only while SharedGuard is held.
XQFTPBookmarkManager*& TheShared() {
    static XQFTPBookmarkManager* shared = nullptr;
    return shared;
}

std::mutex& SharedGuard() {
    static std::mutex guard;
    return guard;
}

}  // namespace

// The lock covers creation, so two first callers cannot each build a manager. It is held only
// briefly, as the file is read on another thread. The support folder is tried first and the data
// folder second; with neither file the list starts empty.
XQFTPBookmarkManager* XQFTPBookmarkManager::sharedBookmarkManager() {
    std::lock_guard<std::mutex> lock(SharedGuard());
    if (XQFTPBookmarkManager* shared = TheShared())
        return shared;
    auto* manager = new XQFTPBookmarkManager();  // the shared reference, released by finalize
    auto file = FileInFolder(SupportDataFolder().Get());
    if (!FileExists(file.Get()) && CPrefManager::Shared())
        file = FileInFolder((CFURLRef)CPrefManager::Shared()->GetDataFolderURL());
    if (FileExists(file.Get()))
        manager->loadBookmarksFromLocation(file.Get());
    TheShared() = manager;
    return manager;
}

void XQFTPBookmarkManager::finalize() {
    XQFTPBookmarkManager* shared = nullptr;
    {
        // The pointer is taken out under the lock and the saving done after it is released, so a
        // slow write does not hold up other callers. A later sharedBookmarkManager would build a
        // new manager.
        std::lock_guard<std::mutex> lock(SharedGuard());
        std::swap(shared, TheShared());
    }
    if (!shared)
        return;
    shared->FinishLoading();
    if (shared->hasPendingSave()) {
        // Dropping the timer first keeps it from firing later on a released manager.
        shared->fAutoSaveTimer.reset();
        shared->autoSaveTimerFired(nullptr);  // a change made just before quitting is kept too
    }
    shared->release();
}

XQFTPBookmarkManager::XQFTPBookmarkManager() : fBookmarks(new NSArrayController()) {
    fBookmarks->setSortComparator(CompareNames);
}

XQFTPBookmarkManager::~XQFTPBookmarkManager() {
    if (fLoad.valid())
        fLoad.wait();
    // The observer captures this, so it has to go before the manager does, in case someone else
    // still holds the controller.
    fBookmarks->removeArrangedObjectsObserver(fObserverToken);
    fBookmarks->release();
}

// Runs on the loading thread and touches no member of the manager. A missing file, or one without
// a list, gives an empty result, and entries that are not dictionaries are skipped.
XQFTPBookmarkManager::Loaded XQFTPBookmarkManager::ReadBookmarks(ObjectRef<CFURLRef> fileURL) {
    Loaded bookmarks;
    OSStatus err = noErr;
    auto root = Adopt(CFDictionaryCreateFromPropertyListURL(nullptr, fileURL.Get(), &err));
    auto list = root ? static_cast<CFArrayRef>(CFDictionaryGetValue(root.Get(), kListKey)) : nullptr;
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
        return bookmarks;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        // Mutable copies, because setBookmarkAtIndex and the password removal on saving change the
        // dictionaries in place.
        if (entry && CFGetTypeID(entry) == CFDictionaryGetTypeID())
            bookmarks.push_back(Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, entry)));
    }
    return bookmarks;
}

void XQFTPBookmarkManager::loadBookmarksFromLocation(CFURLRef fileURL) {
    // Collects an earlier load before its future is replaced. Loading adds to the list and does
    // not clear it, so loading one file twice gives each bookmark twice.
    FinishLoading();
    fLoad = std::async(std::launch::async, ReadBookmarks, ObjectRef<CFURLRef>(fileURL));
}

// Appends what a running load read, in file order, then sorts once.
void XQFTPBookmarkManager::FinishLoading() {
    if (!fLoad.valid())
        return;
    // get() waits for the thread and leaves fLoad invalid before the first object is added. Should
    // adding one lead back here through the observer and a save, that inner call returns at once.
    for (const auto& bookmark : fLoad.get())
        fBookmarks->addObject((NSObject*)bookmark.Get());
}

NSArrayController* XQFTPBookmarkManager::bookmarks() {
    // Comes before the observer is installed, so bookmarks from the first load do not count as a
    // change and cause no save.
    FinishLoading();
    if (!fObserving) {
        fObserving = true;
        fBookmarks->setAutomaticallyRearrangesObjects(true);
        fObserverToken = fBookmarks->addArrangedObjectsObserver([this](NSArrayController*) { startAutoSaveTimer(); });
    }
    return fBookmarks;
}

NSUInteger XQFTPBookmarkManager::numberOfBookmarks() { return bookmarks()->arrangedObjects()->count(); }

CFMutableDictionaryRef XQFTPBookmarkManager::BookmarkAt(NSUInteger index) {
    NSArray* arranged = bookmarks()->arrangedObjects();
    return index < arranged->count() ? (CFMutableDictionaryRef)arranged->objectAtIndex(index) : nullptr;
}

// The strings handed out are borrowed from the bookmark, so a caller that keeps them must retain
// them. Either can be null with noErr when the entry has no such string.
OSStatus XQFTPBookmarkManager::getBookmarkAtIndex(NSUInteger index, CFStringRef* name, CFStringRef* urlString) {
    if (name)
        *name = nullptr;
    if (urlString)
        *urlString = nullptr;
    CFDictionaryRef bookmark = BookmarkAt(index);
    if (!bookmark)
        return paramErr;
    if (name)
        *name = StringValue(bookmark, kNameKey);
    if (urlString)
        *urlString = StringValue(bookmark, kURLKey);
    return noErr;
}

// The comparison is exact, including case. Adding does not refuse duplicates, so the first match
// in sorted order wins. A null name ends the loop at once and gives NSNotFound.
NSUInteger XQFTPBookmarkManager::indexOfBookmarkWithName(CFStringRef name) {
    NSArray* arranged = bookmarks()->arrangedObjects();
    for (NSUInteger i = 0; name && i < arranged->count(); ++i) {
        CFStringRef own = StringValue((CFDictionaryRef)arranged->objectAtIndex(i), kNameKey);
        if (own && CFStringCompare(own, name, 0) == kCFCompareEqualTo)
            return i;
    }
    return NSNotFound;
}

OSStatus XQFTPBookmarkManager::addBookmarkWithName(CFStringRef name, CFStringRef urlString) {
    if (!name || !urlString)
        return paramErr;
    auto bookmark = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(bookmark.Get(), kNameKey, name);
    CFDictionarySetValue(bookmark.Get(), kURLKey, urlString);
    CFDictionarySetValue(bookmark.Get(), kDirtyKey, kCFBooleanTrue);
    // No timer call is needed here: bookmarks() has installed the observer, which reports the
    // added object.
    bookmarks()->addObject((NSObject*)bookmark.Get());
    return noErr;
}

OSStatus XQFTPBookmarkManager::setBookmarkAtIndex(NSUInteger index, CFStringRef name, CFStringRef urlString) {
    CFMutableDictionaryRef bookmark = name && urlString ? BookmarkAt(index) : nullptr;
    if (!bookmark)
        return paramErr;
    CFDictionarySetValue(bookmark, kNameKey, name);
    CFDictionarySetValue(bookmark, kURLKey, urlString);
    CFDictionarySetValue(bookmark, kDirtyKey, kCFBooleanTrue);
    bookmarks()->rearrangeObjects();  // the new name sorts it; the observation arms the timer
    // Asked for directly as well, since a new URL under the same name leaves the order unchanged.
    // Arming twice only moves the same timer.
    startAutoSaveTimer();
    return noErr;
}

void XQFTPBookmarkManager::prepareMenu(NSMenu* menu, id target, SEL action, NSFont* font) {
    NSArray* arranged = bookmarks()->arrangedObjects();
    if (!menu || arranged->count() == 0)
        return;
    // Separates the bookmarks from items already there; with no bookmarks the method has returned,
    // so no separator is left dangling.
    if (menu->numberOfItems() > 0)
        menu->addItem(NSMenuItem::separatorItem());
    for (NSUInteger i = 0; i < arranged->count(); ++i) {
        auto bookmark = (CFDictionaryRef)arranged->objectAtIndex(i);
        CFStringRef name = StringValue(bookmark, kNameKey);
        auto* title = const_cast<NSString*>(name ? name : CFSTR(""));
        NSMenuItem* item = font ? NSMenuItemXQExtensions::menuItemWithTitle(title, font)
                                : NSMenuItemXQExtensions::menuItemWithTitle(title);
        item->setRepresentedObject((NSObject*)StringValue(bookmark, kURLKey));
        item->setTarget(target);
        item->setAction(action);
        menu->addItem(item);
    }
}

// These items carry no URL, so the chosen bookmark follows from its position. In a menu that had 3
// items the separator becomes item 4, and item 5 is the bookmark at index 0.
void XQFTPBookmarkManager::populateMenu(MenuRef menu) {
    NSArray* arranged = bookmarks()->arrangedObjects();
    if (!menu || arranged->count() == 0)
        return;
    if (CountMenuItems(menu) > 0)
        AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
    for (NSUInteger i = 0; i < arranged->count(); ++i) {
        CFStringRef name = StringValue((CFDictionaryRef)arranged->objectAtIndex(i), kNameKey);
        // Without kMenuItemAttrIgnoreMeta a character such as "/" in a name would be taken as a
        // menu command, not as text.
        AppendMenuItemTextWithCFString(menu, name ? name : CFSTR(""), kMenuItemAttrIgnoreMeta, 0, nullptr);
    }
}

void XQFTPBookmarkManager::saveBookmarks() {
    auto folder = SupportDataFolder();
    auto path = Adopt(folder ? CFURLCopyFileSystemPath(folder.Get(), kCFURLPOSIXPathStyle) : nullptr);
    if (!path || ::access(CFStringGetUTF8(path.Get()).c_str(), W_OK) != 0)
        return;  // no support folder: nothing is kept, nothing said
    // Goes to the support folder even when the list came from the data folder; the next start then
    // finds this copy first.
    saveBookmarksInLocation(FileInFolder(folder.Get()).Get());
}

// Writes fresh dictionaries holding just name and URL, so the dirty mark stays in memory. Missing
// strings are written as empty ones, which keeps the entry in the list.
OSStatus XQFTPBookmarkManager::saveBookmarksInLocation(CFURLRef fileURL) {
    if (!fileURL)
        return paramErr;
    NSArray* arranged = bookmarks()->arrangedObjects();
    auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (NSUInteger i = 0; i < arranged->count(); ++i) {
        auto bookmark = (CFMutableDictionaryRef)arranged->objectAtIndex(i);
        CFStringRef name = StringValue(bookmark, kNameKey);
        CFStringRef text = StringValue(bookmark, kURLKey);
        auto url = Adopt(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
        if (text && !url)
            SystemLog("saveBookmarksInLocation: the URL string \"" + URLTextWithoutPassword(CFStringGetUTF8(text)) +
                      "\" was malformed.");
        // Built before the keychain step, which may replace the dictionary's URL and so release
        // text; text is not read after that.
        auto written = text ? URLStringToWrite(text, url.Get()) : ObjectRef<CFStringRef>(CFSTR(""));
        if (url && IsDirty(bookmark)) {
            auto password = Adopt(CFURLCopyPassword(url.Get()));
            // The password leaves the bookmark in memory only once the keychain has accepted it.
            // If storing fails it stays there, and the next save tries again, while the file gets
            // the stripped URL either way.
            if (password && CFStringGetLength(password.Get()) > 0) {
                const OSStatus stored = StoreFTPURLPasswordInKeychain(url.Get());
                if (stored != noErr)
                    SystemLog("An error occurred while saving the password for an FTP/SFTP bookmark in the "
                              "keychain: " + std::to_string(stored));
                else if (written)
                    CFDictionarySetValue(bookmark, kURLKey, written.Get());  // kept in the keychain now
            }
        }
        auto entry = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(entry.Get(), kNameKey, name ? name : CFSTR(""));
        CFDictionarySetValue(entry.Get(), kURLKey, written ? written.Get() : CFSTR(""));
        CFArrayAppendValue(list.Get(), entry.Get());
    }
    const void* keys[] = {kListKey};
    const void* values[] = {list.Get()};
    auto root = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    return CFPropertyListWriteToURL(root.Get(), fileURL, kCFPropertyListXMLFormat_v1_0);
}

// A burst of changes is written once, kAutoSaveDelay after the last.
void XQFTPBookmarkManager::startAutoSaveTimer() {
    // Set before the timer is touched, so finalize can tell that a save is due. A second change
    // while the timer runs moves the firing time back: changes at 0 and 1 lead to one write at 1 +
    // kAutoSaveDelay.
    fSavePending = true;
    if (!fAutoSaveTimer)
        fAutoSaveTimer.reset(CTimer::CreateTimer(this, 0, nullptr, kAutoSaveDelay, false));
    if (fAutoSaveTimer && fAutoSaveTimer->IsInstalled()) {
        fAutoSaveTimer->SetNextFireTime(kAutoSaveDelay);
        return;
    }
    if (!fAutoSaveTimer || fAutoSaveTimer->Restart() != noErr)
        autoSaveTimerFired(nullptr);  // no timer: at once rather than never
}

void XQFTPBookmarkManager::autoSaveTimerFired(CTimer*) {
    // Cleared before saving, so a change that arises during the save marks a new one as pending.
    fSavePending = false;
    saveBookmarks();
}

void XQFTPBookmarkManager::TimerFired(CTimer* timer, UInt32, void*) { autoSaveTimerFired(timer); }
