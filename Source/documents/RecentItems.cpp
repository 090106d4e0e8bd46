/*
 * Remembers opened files and URLs in one list per kind, stores the lists in the preferences and
 * builds the menu that reopens them. fItems maps a kind's name to a mutable array of mutable entry
 * dictionaries, and an entry holds either a locator record or a URL text. New items pass through
 * AddEntry, which merges duplicates, trims and saves. Building the menu fills fMenuEntries, and
 * each entry item carries its index into that vector, which is how a chosen item finds its entry
 * again. Both sides must therefore be rebuilt together.
 */
#include "documents/RecentItems.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "files/CFileLocator.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/FolderScanning.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"

#include <algorithm>
#include <fnmatch.h>
#include <string>

// Null before CreateRecentItems and again after DisposeRecentItems.
RecentItems* gRecentItems = nullptr;

namespace {

// These texts are the layout of the stored data: with a changed key, entries saved earlier are no
// longer found or lose that field.
const CFStringRef kItemDataKey = CFSTR("RecentItems:ItemData");
const CFStringRef kLimitKey = CFSTR("NSRecentDocumentsLimit");
const CFStringRef kLocatorKey = CFSTR("Locator");
const CFStringRef kURLKey = CFSTR("URL");
const CFStringRef kDateKey = CFSTR("Date");
const CFStringRef kNameKey = CFSTR("Name");
const CFStringRef kClassKey = CFSTR("DocumentClass");
// The ceiling on a list's length whatever the preferences ask for: a limit of 500 becomes 128.
constexpr UInt32 kMostItemsPerKind = 128;
// Creator and tag together name the menu item property that holds the index into fMenuEntries;
// writing and reading must use the same pair.
constexpr PropertyCreator kItemPropertyCreator = '!Qlt';
constexpr PropertyTag kItemPropertyTag = 'RcnI';
constexpr UInt32 kGroupIndent = 2;
// The status for a URL, array or other object that could not be created.
constexpr OSStatus kNotMadeErr = -4960;
// The open is waited for, so that its failure comes back to be reported.
constexpr AESendMode kWaitAndInteract = kAEWaitReply | kAECanInteract;

CPrefManager* Preferences() { return CPrefManager::Shared(); }

bool PreferenceIsOn(CFStringRef key) { return Preferences() && Preferences()->GetBoolean(key); }

CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// Stored data may hold anything, so a value of another type is treated as missing. The result is
// borrowed from the dictionary and must not be released.
template <class T> T ValueOfType(CFDictionaryRef entry, CFStringRef key, CFTypeID type) {
    CFTypeRef value = entry ? CFDictionaryGetValue(entry, key) : nullptr;
    return value && CFGetTypeID(value) == type ? static_cast<T>(value) : nullptr;
}

CFStringRef EntryName(CFDictionaryRef entry) { return ValueOfType<CFStringRef>(entry, kNameKey, CFStringGetTypeID()); }

// A missing date counts as 0, the start of 2001 in CFAbsoluteTime, which sorts an undated entry
// behind the recently opened ones.
CFAbsoluteTime EntryDate(CFDictionaryRef entry) {
    CFDateRef date = ValueOfType<CFDateRef>(entry, kDateKey, CFDateGetTypeID());
    return date ? CFDateGetAbsoluteTime(date) : 0;
}

// The index must be within the list; null means that the element there is not a dictionary.
CFDictionaryRef EntryAt(CFArrayRef list, CFIndex index) {
    CFTypeRef value = CFArrayGetValueAtIndex(list, index);
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

// The URL text of an entry: a remote item's, or its locator record's file URL.
CFStringRef EntryURLText(CFDictionaryRef entry) {
    if (CFDictionaryRef record = ValueOfType<CFDictionaryRef>(entry, kLocatorKey, CFDictionaryGetTypeID()))
        return ValueOfType<CFStringRef>(record, CFSTR("FileURL"), CFStringGetTypeID());
    return ValueOfType<CFStringRef>(entry, kURLKey, CFStringGetTypeID());
}

// The later time compares as less, which puts it first: an entry dated 500 comes before one dated
// 300. The cast needs lists of dictionaries only, which Load sees to by dropping other elements.
CFComparisonResult NewestFirst(const void* a, const void* b, void*) {
    const CFAbsoluteTime first = EntryDate(static_cast<CFDictionaryRef>(a));
    const CFAbsoluteTime second = EntryDate(static_cast<CFDictionaryRef>(b));
    return first > second ? kCFCompareLessThan : first < second ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Numbers in names compare by value, so "Part 2" comes before "Part 10". Entries with equal names
// are ordered by their URL text, which keeps their order the same from one menu to the next.
// Missing texts are replaced by empty ones because CFStringCompare needs two strings.
CFComparisonResult ByName(const void* a, const void* b, void*) {
    CFStringRef first = EntryName(static_cast<CFDictionaryRef>(a)), second = EntryName(static_cast<CFDictionaryRef>(b));
    const CFComparisonResult names = CFStringCompare(first ? first : CFSTR(""), second ? second : CFSTR(""),
                                                     kCFCompareCaseInsensitive | kCFCompareNumerically);
    if (names != kCFCompareEqualTo)
        return names;
    CFStringRef firstURL = EntryURLText(static_cast<CFDictionaryRef>(a));
    CFStringRef secondURL = EntryURLText(static_cast<CFDictionaryRef>(b));
    return CFStringCompare(firstURL ? firstURL : CFSTR(""), secondURL ? secondURL : CFSTR(""), 0);
}

std::string PathOfFSRef(const FSRef* item) {
    char path[PATH_MAX] = {};
    return FSRefMakePath(item, reinterpret_cast<UInt8*>(path), sizeof path) == noErr ? std::string(path) : "";
}

// Temporary folders and version-control messages are not worth remembering.
bool IsTemporaryItem(const FSRef* item) {
    // An item without a path cannot be judged, so it counts as temporary and is not remembered.
    const std::string path = PathOfFSRef(item);
    if (path.empty())
        return true;
    // Searching backwards from position 0 can match only at the start. The closing slash of each
    // prefix matters: "/tmp/a" matches, "/tmpfiles/a" does not. On macOS /tmp and /var are links
    // into /private, hence both spellings.
    for (const char* prefix : {"/var/tmp/", "/private/var/tmp/", "/var/folders/", "/private/var/folders/", "/tmp/",
                               "/private/tmp/"})
        if (path.rfind(prefix, 0) == 0)
            return true;
    // The pattern takes names such as "svn-commit.tmp" and "svn-commit.2.tmp", in upper or lower
    // case.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return fnmatch("svn-commit*.tmp", name.c_str(), FNM_CASEFOLD) == 0 || FSRefIsInsideSCMAdminFolder(item);
}

// The strings table's title of a kind (+1), the kind name when it has none.
CFStringRef CopyKindTitle(CFStringRef kindName) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), kindName, kindName, CFSTR("RecentItemTypes"));
}

// The rank of each kind in the menu, from the bundle ("RecentItemSortOrders").
ObjectRef<CFDictionaryRef> CopySortOrders() {
    auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("RecentItemSortOrders"), CFSTR("plist"),
                                             nullptr));
    OSStatus err = noErr;
    return Adopt(url ? CFDictionaryCreateFromPropertyListURL(nullptr, url, &err) : nullptr);
}

// The value starts at -1 and keeps it when the kind has no number; as a UInt32 that is 4294967295.
UInt32 RankOf(CFDictionaryRef orders, CFStringRef kindName) {
    CFNumberRef rank = ValueOfType<CFNumberRef>(orders, kindName, CFNumberGetTypeID());
    SInt32 value = -1;
    if (rank)
        CFNumberGetValue(rank, kCFNumberSInt32Type, &value);
    return UInt32(value);  // unranked (-1) after every rank
}

// A dictionary's keys and values, in one order.
struct Contents {
    std::vector<const void*> keys, values;
};

// The pointers are borrowed, so the dictionary must outlive the result. A null dictionary gives
// empty vectors. Callers may change the arrays they reach this way, as the dictionary itself stays
// as it is.
Contents ContentsOf(CFDictionaryRef dictionary) {
    const auto count = static_cast<size_t>(dictionary ? CFDictionaryGetCount(dictionary) : 0);
    Contents contents{std::vector<const void*>(count), std::vector<const void*>(count)};
    if (count > 0)
        CFDictionaryGetKeysAndValues(dictionary, contents.keys.data(), contents.values.data());
    return contents;
}

// Casting the const away is sound for the values of fItems, because Load and ListOfKind create
// those arrays as mutable ones.
CFMutableArrayRef MutableList(const void* list) { return static_cast<CFMutableArrayRef>(const_cast<void*>(list)); }

// One section of the menu, gathered for sorting. Name and title are held, while the list is
// borrowed from fItems and must not outlive the menu's building.
struct Group {
    ObjectRef<CFStringRef> kindName;
    ObjectRef<CFStringRef> title;
    UInt32 rank;
    CFArrayRef list;  // the items' own
};

// The path shown for an entry: its file's with "~" for home, or its URL text.
CFStringRef CopyEntryPath(CFDictionaryRef entry) {
    // Without the resolve flag a stored file URL is used as it is, so a file that has since gone
    // still has a path to show. Null when the entry yields no URL.
    OSStatus err = noErr;
    auto url = Adopt(RecentItems::CopyEntryURL(entry, 0, &err));
    if (!url)
        return nullptr;
    if (ValueOfType<CFDictionaryRef>(entry, kLocatorKey, CFDictionaryGetTypeID())) {
        auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
        return path ? CFStringCopyTruncatedPathForMenu(nullptr, true, (NSString*)path.Get(), nullptr, nullptr) : nullptr;
    }
    return CFStringCreateCopy(nullptr, CFURLGetString(url));
}

// The entry is told from the others by its address, so it must be the very object in the list and
// not a copy of it. "Notes.txt" and "notes.TXT" count as the same name.
bool NameIsShared(CFArrayRef list, CFDictionaryRef entry) {
    CFStringRef name = EntryName(entry);
    for (CFIndex i = 0; name && i < CFArrayGetCount(list); ++i) {
        CFDictionaryRef other = EntryAt(list, i);
        if (other && other != entry && EntryName(other) &&
            CFStringCompare(EntryName(other), name, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return true;
    }
    return false;
}

}  // namespace

// --- Life --------------------------------------------------------------------------------

RecentItems::RecentItems(KindNamer namer) : fItems(Adopt(NewDictionary())), fNamer(namer) {}

RecentItems::~RecentItems() = default;

// May be called repeatedly: the object is made and loaded once, and the check for the broadcaster
// keeps it from being registered twice with the same preferences.
void CreateRecentItems(RecentItems::KindNamer namer) {
    if (!gRecentItems) {
        gRecentItems = new RecentItems(namer);
        gRecentItems->Load();
    }
    // A menu bar built again may stand on preferences made anew.
    if (CPrefManager* preferences = Preferences(); preferences && !gRecentItems->HasBroadcaster(preferences))
        preferences->AddListener(gRecentItems);
}

// Resetting the pointer lets a later CreateRecentItems start afresh.
void DisposeRecentItems() {
    delete gRecentItems;
    gRecentItems = nullptr;
}

// Rebuilds fItems from the preferences, skipping kinds whose key is not a string or whose value is
// not an array. With nothing stored, or no preferences, the result is an empty dictionary.
void RecentItems::Load() {
    fItems = Adopt(NewDictionary());
    OSErr err = noErr;
    auto stored = Adopt(Preferences() ? Preferences()->CopyDictionary(kItemDataKey, &err) : nullptr);
    const Contents contents = ContentsOf(stored);
    for (size_t k = 0; k < contents.keys.size(); ++k) {
        auto kind = static_cast<CFTypeRef>(contents.keys[k]);
        auto list = static_cast<CFTypeRef>(contents.values[k]);
        if (!kind || CFGetTypeID(kind) != CFStringGetTypeID() || !list || CFGetTypeID(list) != CFArrayGetTypeID())
            continue;
        // Arrays and entries are both copied as mutable, because AddEntry later appends to the
        // arrays and overwrites fields of the entries in place.
        auto copy = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(list)); ++i)
            if (CFDictionaryRef entry = EntryAt(static_cast<CFArrayRef>(list), i))
                CFArrayAppendValue(copy.Get(), Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, entry)).Get());
        CFDictionarySetValue(fItems.Get(), kind, copy.Get());
    }
}

// A copy is stored (the lists change in place), and written out at once: a
// run that ends without a word keeps what it opened.
void RecentItems::Save() const {
    // The copy goes all the way down, so later changes to a list or an entry do not reach what the
    // preferences were given.
    auto copy = Adopt(static_cast<CFDictionaryRef>(
        CFPropertyListCreateDeepCopy(nullptr, fItems.Get(), kCFPropertyListImmutable)));
    if (!Preferences() || !copy)
        return;
    Preferences()->SetDictionary(kItemDataKey, copy.Get());
    Preferences()->Synchronize();
}

// --- Adding ------------------------------------------------------------------------------

CFStringRef RecentItems::KindName(OSType kind) const {
    // These two kinds are named here and the rest by the callback. A null name means that the kind
    // is not remembered: AddItem and AddURLItem then return without adding.
    if (kind == 'cfol')
        return CFSTR("Folder");
    if (kind == 'null')
        return CFSTR("None");
    return fNamer ? fNamer(kind) : nullptr;
}

// The returned list is borrowed. A newly made one outlives the local reference because the
// dictionary retains it. Without `create`, an unknown kind gives null and fItems is left alone.
CFMutableArrayRef RecentItems::ListOfKind(CFStringRef kindName, bool create) {
    CFMutableArrayRef list = kindName ? MutableList(CFDictionaryGetValue(fItems.Get(), kindName)) : nullptr;
    if (!list && create && kindName) {
        auto made = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFDictionarySetValue(fItems.Get(), kindName, made.Get());
        list = made.Get();
    }
    return list;
}

// Does nothing for a null item, a kind without a name, or a temporary item unless the preference
// allows those.
void RecentItems::AddItem(const FSRef* item, OSType kind) {
    CFStringRef kindName = KindName(kind);
    if (!item || !kindName || (!PreferenceIsOn(CFSTR("RecentItems_RememberTempFiles")) && IsTemporaryItem(item)))
        return;
    CFileLocator locator(item, nullptr);
    auto record = Adopt(locator.CopyDictionary());
    const std::string path = PathOfFSRef(item);
    auto name = Adopt(CFStringCreateWithUTF8(path.substr(path.find_last_of('/') + 1)));
    if (!record || !name)
        return;
    auto entry = Adopt(NewDictionary());
    CFDictionarySetValue(entry.Get(), kLocatorKey, record.Get());
    CFDictionarySetValue(entry.Get(), kDateKey, Adopt(CFDateCreate(nullptr, CFAbsoluteTimeGetCurrent())).Get());
    CFDictionarySetValue(entry.Get(), kNameKey, name.Get());
    CFDictionarySetValue(entry.Get(), kClassKey, kindName);
    AddEntry(entry.Get());
    // Sent after AddEntry has updated the list, and also when the item was merged into an older
    // entry, since AddEntry does not report which happened.
    BroadcastMessageWithPointer(kMsgRecentFileAdded, const_cast<FSRef*>(item));
}

// The URL is made absolute first, because the stored text has no place for a base URL and a
// relative one could not be rebuilt from it.
void RecentItems::AddURLItem(CFURLRef url, OSType kind) {
    CFStringRef kindName = KindName(kind);
    auto absolute = Adopt(url ? CFURLCopyAbsoluteURL(url) : nullptr);
    if (!absolute || !kindName)
        return;
    auto entry = Adopt(NewDictionary());
    auto scheme = Adopt(CFURLCopyScheme(absolute));
    // File URLs are stored as locator records, like the entries of AddItem, so that they too can
    // be resolved later. The scheme is compared without regard to case, so "FILE" is a file URL as
    // well.
    if (scheme && CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
        NSDictionary* record = CreateFileLocatorDictionary(absolute, nullptr);
        if (!record)
            return;
        CFDictionarySetValue(entry.Get(), kLocatorKey, record);
    } else {
        CFDictionarySetValue(entry.Get(), kURLKey, CFURLGetString(absolute));
    }
    auto last = Adopt(CFURLCopyLastPathComponent(absolute));
    auto name = Adopt(CFStringCreateMutableCopy(nullptr, 0, last ? last.Get() : CFSTR("")));
    // macOS writes a slash in a displayed file name as a colon in the path, so the name "1:2" is
    // turned back into "1/2". A URL without a last component gets an empty name.
    CFStringFindAndReplace(name.Get(), CFSTR(":"), CFSTR("/"), CFRangeMake(0, CFStringGetLength(name.Get())), 0);
    CFDictionarySetValue(entry.Get(), kDateKey, Adopt(CFDateCreate(nullptr, CFAbsoluteTimeGetCurrent())).Get());
    CFDictionarySetValue(entry.Get(), kNameKey, name.Get());
    CFDictionarySetValue(entry.Get(), kClassKey, kindName);
    AddEntry(entry.Get());
    BroadcastMessageWithCFObject(kMsgRecentURLAdded, nullptr, absolute.Get());
}

// Looks for an entry of the same kind that refers to the same item and refreshes it, or else
// appends the new one. Both ways end in Save. The class key must be set beforehand, as it selects
// the list.
void RecentItems::AddEntry(CFMutableDictionaryRef entry) {
    auto kindName = static_cast<CFStringRef>(CFDictionaryGetValue(entry, kClassKey));
    CFMutableArrayRef list = ListOfKind(kindName, true);
    if (!list)
        return;
    OSStatus err = noErr;
    auto url = Adopt(CopyEntryURL(entry, kRecentEntryAllowInteraction, &err));
    // An entry whose URL cannot be made cannot be compared, so it skips this search and is
    // appended.
    for (CFIndex i = 0; url && i < CFArrayGetCount(list); ++i) {
        auto existing = static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(list, i)));
        if (!EntryAt(list, i))
            continue;
        auto existingURL = Adopt(existing ? CopyEntryURL(existing, 0, &err) : nullptr);
        if (!existingURL || !CFURLsReferToSameItem(url, existingURL))
            continue;
        // The older entry is updated in place, so reopening a file gives it a new date and not a
        // second line. The class is left out because both entries are in the same kind's list.
        for (CFStringRef key : {kLocatorKey, kURLKey, kNameKey, kDateKey})
            if (CFTypeRef value = CFDictionaryGetValue(entry, key))
                CFDictionarySetValue(existing, key, value);
        Save();
        return;
    }
    CFArrayAppendValue(list, entry);
    // Trimming follows the append, so the new entry counts: with a limit of 10 and 10 older
    // entries, the oldest of the 11 goes. With a limit of 0 the new entry goes as well.
    TrimList(list, GetLimitForKind(kindName));
    Save();
}

// --- Reading -----------------------------------------------------------------------------

bool RecentItems::HasItems() const {
    // Looks into the lists, because a kind stays in fItems with an empty list after its entries
    // were trimmed away.
    const Contents contents = ContentsOf(fItems.Get());
    return std::any_of(contents.values.begin(), contents.values.end(),
                       [](const void* list) { return CFArrayGetCount(static_cast<CFArrayRef>(list)) > 0; });
}

// The list is borrowed and in stored order, which need not be by date; null for an unknown kind.
CFArrayRef RecentItems::GetItems(CFStringRef kindName) const {
    return kindName ? static_cast<CFArrayRef>(CFDictionaryGetValue(fItems.Get(), kindName)) : nullptr;
}

// A kind's own limit has a key made of the general key and the kind's title, such as
// "NSRecentDocumentsLimit_Folder" for the title "Folder". Without preferences or a kind the limit
// is 0, which TrimList takes as keep nothing.
UInt32 RecentItems::GetLimitForKind(CFStringRef kindName) const {
    if (!Preferences() || !kindName)
        return 0;
    auto title = Adopt(CopyKindTitle(kindName));
    auto key = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@_%@"), kLimitKey, title.Get()));
    // The presence of a value is tested, not its size, so a kind's own limit of 0 still overrides
    // the general one.
    if (auto own = Adopt(Preferences()->CopyValue(key)))
        return std::min(Preferences()->GetUInt32(key), kMostItemsPerKind);
    // Negative limits are raised to 0 before the conversion: -1 as a UInt32 would be 4294967295
    // and end up as 128.
    return std::min(UInt32(std::max<SInt16>(Preferences()->GetShort(kLimitKey), 0)), kMostItemsPerKind);
}

// Makes the URL (+1) in one of three ways: from the text of an entry without a locator, from the
// locator's stored file URL, or by resolving the locator to a file. `err` may be null, and the
// status then goes to a local variable.
CFURLRef RecentItems::CopyEntryURL(CFDictionaryRef entry, UInt32 flags, OSStatus* err) {
    OSStatus ignored = noErr;
    OSStatus& status = err ? *err : ignored;
    status = noErr;
    CFDictionaryRef record = ValueOfType<CFDictionaryRef>(entry, kLocatorKey, CFDictionaryGetTypeID());
    if (!record) {
        CFStringRef text = ValueOfType<CFStringRef>(entry, kURLKey, CFStringGetTypeID());
        CFURLRef url = text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
        status = url ? noErr : kNotMadeErr;
        return url;
    }
    if (!IsValidFileLocator(record))
        return nullptr;
    std::unique_ptr<CFileLocator> locator(CFileLocator::CreateFromDictionary(record));
    if (!locator) {
        status = memFullErr;
        return nullptr;
    }
    ObjectRef<CFURLRef> candidate;
    // The stored URL is returned without looking for the file, which keeps menu building and
    // duplicate checks from resolving each entry. With kRecentEntryResolve, or when the locator
    // has no file URL, the search below runs instead.
    if (locator->GetFileURL()) {
        candidate = Adopt(CFURLCopyAbsoluteURL(locator->GetFileURL()));
        if (!(flags & kRecentEntryResolve)) {
            status = candidate ? noErr : kNotMadeErr;
            return candidate.Detach();
        }
    }
    FSRef found{};
    bool changed = false;
    // Interaction is allowed only if the caller asks for it, so that merely showing an entry does
    // not request it.
    const UInt32 resolution = (flags & kRecentEntryAllowInteraction)
                                  ? kFileLocatorResolveSlowClues | kFileLocatorResolveAllowInteraction
                                  : kFileLocatorResolveSlowClues;
    // A failed resolution that left the status at noErr is turned into fnfErr, so the caller does
    // not take the null URL for a success.
    if (!locator->Resolve(nullptr, &found, resolution, &changed, &status)) {
        if (status == noErr)
            status = fnfErr;
        return nullptr;
    }
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &found);
    status = url ? noErr : kNotMadeErr;
    return url;
}

// --- Trimming and clearing ---------------------------------------------------------------

void RecentItems::BroadcastRemoval(CFDictionaryRef entry) {
    // An entry without a URL is not announced. The file message needs a valid locator and a file
    // that can still be reached; otherwise the URL message goes out, also for a file that was
    // deleted. The FSRef is a local variable, so listeners must copy it if they keep it.
    OSStatus err = noErr;
    auto url = Adopt(CopyEntryURL(entry, 0, &err));
    if (!url)
        return;
    FSRef file{};
    CFDictionaryRef record = ValueOfType<CFDictionaryRef>(entry, kLocatorKey, CFDictionaryGetTypeID());
    if (record && IsValidFileLocator(record) && CFURLGetFSRef(url, &file))
        BroadcastMessageWithPointer(kMsgRecentFileRemoved, &file);
    else
        BroadcastMessageWithCFObject(kMsgRecentURLRemoved, nullptr, url.Get());
}

// Shortens the list in place and leaves it sorted newest first. Saving is left to the caller.
void RecentItems::TrimList(CFMutableArrayRef list, UInt32 limit) {
    if (!list)
        return;
    if (limit == 0) {
        // The messages go out before the list is emptied, since the entries they are made from
        // belong to it.
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
            if (CFDictionaryRef entry = EntryAt(list, i))
                BroadcastRemoval(entry);
        CFArrayRemoveAllValues(list);
        return;
    }
    CFArraySortValues(list, CFRangeMake(0, CFArrayGetCount(list)), NewestFirst, nullptr);
    // The oldest entries are at the end after the sort: with 5 entries and a limit of 3, the last
    // two are removed.
    while (CFArrayGetCount(list) > CFIndex(limit))
        CFArrayRemoveValueAtIndex(list, CFArrayGetCount(list) - 1);
}

void RecentItems::TrimAll() {
    // TrimList may empty an array but does not take it out of fItems, so the borrowed pointers
    // hold for the whole loop.
    const Contents contents = ContentsOf(fItems.Get());
    for (size_t k = 0; k < contents.keys.size(); ++k)
        TrimList(MutableList(contents.values[k]), GetLimitForKind(static_cast<CFStringRef>(contents.keys[k])));
}

void RecentItems::ClearAll() {
    // The order matters: the borrowed lists die with the old dictionary, so the removals are
    // announced before it is replaced.
    const Contents contents = ContentsOf(fItems.Get());
    for (const void* list : contents.values)
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(list)); ++i)
            if (CFDictionaryRef entry = EntryAt(static_cast<CFArrayRef>(list), i))
                BroadcastRemoval(entry);
    fItems = Adopt(NewDictionary());
    Save();
}

void RecentItems::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!message || !CFEqual(message, kMsgPrefChanged) || !param)
        return;
    // Reacts to the general limit alone. A kind's own limit has a longer key and takes effect when
    // its list is next trimmed, for example when the menu is built.
    const auto* change = static_cast<const PrefChangeParam*>(param);
    if (change->key && CFEqual(change->key, kLimitKey))
        TrimAll();
}

// --- The menu ----------------------------------------------------------------------------

OSStatus RecentItems::PopulateRecentMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    // Remembered so that GetMenuItemEntry can turn down items of another menu.
    fMenu = menu;
    // The entries and the menu's items are cleared together, because an old item's index would
    // otherwise point at a different new entry.
    fMenuEntries.clear();
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    TrimAll();
    auto orders = CopySortOrders();
    std::vector<Group> groups;
    // Collects the entries of all listed kinds for the "Recent" section, so an entry can appear
    // twice in the menu: there and under its kind. Each appearance gets its own index.
    auto all = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!all)
        return kNotMadeErr;
    // Without the sort orders no group is listed.
    const Contents contents = orders ? ContentsOf(fItems.Get()) : Contents{};
    for (size_t k = 0; k < contents.keys.size(); ++k) {
        auto kindName = static_cast<CFStringRef>(contents.keys[k]);
        auto list = static_cast<CFArrayRef>(contents.values[k]);
        groups.push_back({ObjectRef<CFStringRef>(kindName), Adopt(CopyKindTitle(kindName)), RankOf(orders, kindName),
                          list});
        CFArrayAppendArray(all.Get(), list, CFRangeMake(0, CFArrayGetCount(list)));
    }
    // Lower ranks come first and equal ranks are ordered by title. std::sort needs a strict order,
    // so equal groups must give false both ways.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return CFStringCompare(a.title.Get(), b.title.Get(), 0) == kCFCompareLessThan;
    });
    CFArraySortValues(all.Get(), CFRangeMake(0, CFArrayGetCount(all.Get())), NewestFirst, nullptr);
    // Here 0 means no limit, unlike in TrimList: without the preference the section shows all
    // entries that have a URL.
    const UInt32 mostRecent = Preferences() ? Preferences()->GetUInt32(CFSTR("MostRecentItemsGroupLimit")) : 0;
    auto recentTitle = Adopt(CopyKindTitle(CFSTR("Recent")));
    // This list is already sorted by date, so AppendGroup is told not to sort it by name.
    OSStatus status = AppendGroup(menu, recentTitle.Get(), all.Get(), mostRecent, false);
    // After a failure the remaining groups are skipped, but the closing items below are still
    // added and the status is returned.
    for (const Group& group : groups)
        if (status == noErr)
            status = AppendGroup(menu, group.title.Get(), group.list, 0, true);
    if (CountMenuItems(menu) > 0) {
        AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
        AppendMenuItemTextWithCFString(menu, CFSTR("Clear History"), 0, kClearRecentItemsCommand, nullptr);
    } else {
        AppendMenuItemTextWithCFString(menu, CFSTR("No Recent Items"), kMenuItemAttrDisabled, 0, nullptr);
    }
    return status;
}

OSStatus RecentItems::AppendGroup(MenuRef menu, CFStringRef title, CFArrayRef list, UInt32 limit, bool sortByName) {
    // An empty group adds nothing and is not an error. For `limit`, 0 means no limit.
    if (!list || CFArrayGetCount(list) == 0)
        return noErr;
    // Sorting works on a copy, so the stored list keeps its order. The copy holds the same entry
    // objects, which NameIsShared relies on.
    auto sorted = Adopt(CFArrayCreateMutableCopy(nullptr, 0, list));
    if (!sorted)
        return kNotMadeErr;
    if (sortByName)
        CFArraySortValues(sorted.Get(), CFRangeMake(0, CFArrayGetCount(sorted.Get())), ByName, nullptr);
    UInt32 appended = 0;
    // The limit counts items appended, not entries looked at: with a limit of 3 and one entry
    // without a URL, a fourth entry is tried.
    for (CFIndex i = 0; i < CFArrayGetCount(sorted.Get()) && (limit == 0 || appended < limit); ++i) {
        CFDictionaryRef entry = EntryAt(sorted.Get(), i);
        OSStatus err = noErr;
        if (!entry || !Adopt(CopyEntryURL(entry, 0, &err)))
            continue;  // kept, but nothing to show
        // The header waits for the first entry that can be shown, so a group without one leaves no
        // bare title behind. The separator is left out when the menu is still empty.
        if (appended == 0) {
            if (CountMenuItems(menu) > 0)
                AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
            if (OSStatus status = AppendMenuItemTextWithCFString(
                    menu, title, MenuItemAttributes(kMenuItemAttrSectionHeader) | kMenuItemAttrIgnoreMeta | kMenuItemAttrDisabled, 0,
                    nullptr))
                return status;
        }
        if (OSStatus status = AppendEntryItem(menu, sorted.Get(), entry, true))
            return status;
        ++appended;
    }
    return noErr;
}

// Names the item after the entry, or after its path when the preference asks for it, when the name
// is missing or when another entry in this section has the same name. Since `list` is the
// section's, an entry can show its path under "Recent" and its plain name under its kind.
OSStatus RecentItems::AppendEntryItem(MenuRef menu, CFArrayRef list, CFDictionaryRef entry, bool indented) {
    ObjectRef<CFStringRef> title;
    if (PreferenceIsOn(CFSTR("Display_FullPathInRecentMenu")) || NameIsShared(list, entry) || !EntryName(entry))
        title = Adopt(CopyEntryPath(entry));
    // If no path could be made, the name is used after all, and an empty title if that is missing
    // too.
    if (!title)
        title = ObjectRef<CFStringRef>(EntryName(entry) ? EntryName(entry) : CFSTR(""));
    MenuItemIndex item = 0;
    // Names can contain characters that the Menu Manager reads as commands, such as "(" or ";";
    // the attribute makes it take them literally.
    if (OSStatus status = AppendMenuItemTextWithCFString(menu, title.Get(), kMenuItemAttrIgnoreMeta,
                                                         kRecentItemCommand, &item))
        return status;
    // The size before the append is the new entry's index: 0 for the first item, 1 for the second.
    const UInt32 index = UInt32(fMenuEntries.size());
    // A copy is kept, so the item still opens what it shows after AddEntry has changed the stored
    // entry or ClearAll has dropped it.
    fMenuEntries.push_back(Adopt(CFDictionaryCreateCopy(nullptr, entry)));
    if (OSStatus status = SetMenuItemProperty(menu, item, kItemPropertyCreator, kItemPropertyTag, sizeof index, &index))
        return status;
    return indented ? SetMenuItemIndent(menu, item, kGroupIndent) : OSStatus(noErr);
}

// Headers, separators and "Clear History" carry no index property and so give null, as does an
// item of another menu. The entry is borrowed and lasts until the menu is built again.
CFDictionaryRef RecentItems::GetMenuItemEntry(MenuRef menu, MenuItemIndex item) const {
    UInt32 index = 0;
    if (!menu || menu != fMenu ||
        GetMenuItemProperty(menu, item, kItemPropertyCreator, kItemPropertyTag, sizeof index, nullptr, &index) != noErr ||
        index >= fMenuEntries.size())
        return nullptr;
    return fMenuEntries[index].Get();
}

// An item that is not one of the entries is reported as not handled, so that another handler can
// take it. Once an entry is found the result is noErr even if the open fails, because the failure
// has been shown to the user here.
OSStatus RecentItems::OpenMenuItem(MenuRef menu, MenuItemIndex item) {
    CFDictionaryRef entry = GetMenuItemEntry(menu, item);
    if (!entry)
        return errAEEventNotHandled;
    ObjectRef<CFDictionaryRef> held(entry);  // the open may rebuild the menu
    OSStatus err = noErr;
    // Unlike when the menu is built, the locator is resolved now, so a file that was moved can be
    // found by its other clues, with interaction allowed because the user asked for the open.
    auto url = Adopt(CopyEntryURL(entry, kRecentEntryAllowInteraction | kRecentEntryResolve, &err));
    if (url)
        err = OpenURL(url);
    if (err != noErr)
        ShowOpenFailure(held.Get(), err);
    return noErr;
}

void RecentItems::ShowOpenFailure(CFDictionaryRef entry, OSStatus error) const {
    // Both formats take the name and then the path, so one call serves them. The name stands in
    // for a path that cannot be made.
    auto path = Adopt(CopyEntryPath(entry));
    CFStringRef name = EntryName(entry) ? EntryName(entry) : CFSTR("The recent item");
    const CFStringRef format = error == fnfErr ? CFSTR("\u201C%@\u201D cannot be opened: there is no longer a file at %@.")
                                               : CFSTR("\u201C%@\u201D (%@) cannot be opened.");
    auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, name, path ? path.Get() : name));
    ShowErrorAlertWithMessage(error, (NSString*)message.Get());
}

// Opens by sending the application an Apple event: an open-documents event if the URL leads to a
// reachable file, otherwise a 'GURL' event with the URL as text. The event's reply is waited for,
// so the returned status can tell of a failed open.
OSStatus RecentItems::OpenURL(CFURLRef url) {
    if (!url)
        return paramErr;
    FSRef file{};
    CAEDesc direct;
    if (CFURLGetFSRef(url, &file)) {
        CAETempDesc list;
        direct.SetCFURL(url, typeFileURL);
        if (OSErr err = AECreateList(nullptr, 0, false, list.Ptr()))
            return err;
        // Index 0 adds the descriptor at the end of the list, which here makes it the single
        // element.
        if (OSErr err = AEPutDesc(list.Ptr(), 0, direct.Ptr()))
            return err;
        return AESendToSelf(kCoreEventClass, kAEOpenDocuments, kWaitAndInteract, nullptr, "'----':@", list.Ptr());
    }
    CFStringRef text = CFURLGetString(url);
    if (!text)
        return memFullErr;
    direct.SetCFString(text);
    return AESendToSelf('GURL', 'GURL', kWaitAndInteract, nullptr, "'----':@", direct.Ptr());
}
