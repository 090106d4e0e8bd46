/*
 * Keeps the shortcuts of folder-menu items in one dictionary in memory, loaded when the single
 * instance is made and written out whole after each change. A lookup or a change first turns
 * domain, tree, root and item into a text key with MakeKey, then works on the entry under that
 * key. Values are decoded only when asked for, so the older byte form can sit beside dictionaries
 * until its item is next set. The application's termination message destroys the instance, so a
 * pointer from Get must not be kept beyond it.
 */
#include "app/KeystrokeStorageManager.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/NSLog.h"
#include "app/CApplication.h"
#include "app/SupportFolders.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"

#include <memory>

namespace {

#define kFileName CFSTR("Not Menu Shortcuts.plist")
// Both forms of a shortcut, the 6 bytes and the dictionary, are stored under this key. It is part
// of the saved file, so with another name the stored shortcuts would no longer be found.
#define kRecordKey CFSTR("KeystrokeRecord")

KeystrokeStorageManager* gInstance = nullptr;

// Several calls share one flag: the caller starts it at true, a missing, mistyped or unconvertible
// number turns it false, and the leading test keeps it false, so one check after the last call
// covers them all.
SInt32 NumberIn(CFDictionaryRef dictionary, CFStringRef key, bool* present) {
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, key));
    SInt32 value = 0;
    *present = *present && number && CFGetTypeID(number) == CFNumberGetTypeID() &&
               CFNumberGetValue(number, kCFNumberSInt32Type, &value);
    return value;
}

ObjectRef<CFNumberRef> Number(SInt32 value) {
    return Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

// The dictionary form of a shortcut.
ObjectRef<CFDictionaryRef> RecordDictionary(const KeystrokeRecord& keystroke) {
    // These references must live until the dictionary is made, because the values array holds only
    // bare pointers. The reserved field is not written, so it reads back as 0.
    auto modifiers = Number(keystroke.modifiers), keyCode = Number(keystroke.keyCode), key = Number(keystroke.character);
    const void* keys[] = {CFSTR("Modifiers"), CFSTR("KeyCode"), CFSTR("Key")};
    const void* values[] = {modifiers.Get(), keyCode.Get(), key.Get()};
    return Adopt(CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks));
}

std::string PathOf(const FSRef& ref) { return _FSRefGetPath(&ref); }

}  // namespace

bool ReadStoredKeystroke(CFTypeRef value, KeystrokeRecord* out) {
    *out = KeystrokeRecord();
    if (value && CFGetTypeID(value) == CFDataGetTypeID() && CFDataGetLength(static_cast<CFDataRef>(value)) == 6) {
        const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(value));
        // Putting the big-endian pairs together by hand makes the host's byte order irrelevant: 01
        // 00 00 4B 00 28 gives modifiers 256, reserved 0, character 75 and key code 40.
        out->modifiers = SInt16(bytes[0] << 8 | bytes[1]);
        out->reserved = SInt8(bytes[2]);
        out->character = bytes[3];
        out->keyCode = SInt16(bytes[4] << 8 | bytes[5]);
        return true;
    }
    if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
        return false;
    auto dictionary = static_cast<CFDictionaryRef>(value);
    bool present = true;
    const SInt32 modifiers = NumberIn(dictionary, CFSTR("Modifiers"), &present);
    const SInt32 keyCode = NumberIn(dictionary, CFSTR("KeyCode"), &present);
    const SInt32 key = NumberIn(dictionary, CFSTR("Key"), &present);
    // Checked before the first field is stored, so a dictionary that lacks a number leaves the
    // record all zero.
    if (!present)
        return false;
    out->modifiers = SInt16(modifiers);
    out->keyCode = SInt16(keyCode);
    out->character = UInt8(key);
    return true;
}

KeystrokeStorageManager* KeystrokeStorageManager::Get() {
    if (!gInstance)
        gInstance = new KeystrokeStorageManager;
    return gInstance;
}

void KeystrokeStorageManager::Forget() {
    // The object is destroyed at the end of the scope, when the global is already null; without an
    // instance this does nothing.
    std::unique_ptr<KeystrokeStorageManager> ended(gInstance);
    gInstance = nullptr;
}

KeystrokeStorageManager::KeystrokeStorageManager() {
    // Registering is what brings the termination message to ListenToMessage. The global is still
    // null while the constructor runs, so Load must not call Get: that would make a second
    // instance.
    if (CApplication* application = CApplication::Get())
        application->AddListener(this);
    Load();
}

KeystrokeStorageManager::~KeystrokeStorageManager() = default;

void KeystrokeStorageManager::Load() {
    // Starting with an empty dictionary gives lookups and changes something to work on when
    // neither the file nor the preferences yield one.
    fStorage = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    ObjectRef<CFDictionaryRef> file;
    WithSupportDataFolder(fnfErr, [&](const FSRef* folder) {
        auto url = Adopt(CFURLCreateWithFileSystemPathRelativeToBase(
            nullptr, kFileName, kCFURLPOSIXPathStyle, false,
            Adopt(CFURLCreateFromFSRef(nullptr, folder)).Get()));
        OSStatus err = noErr;
        file = Adopt(url ? CFDictionaryCreateFromPropertyListURL(nullptr, url, &err) : nullptr);
        return err;
    });
    // A file that was read wins even when its dictionary is empty; otherwise shortcuts the user
    // had removed would come back from the preferences.
    if (file) {
        fStorage = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, file));
        return;
    }
    CPrefManager* prefs = CPrefManager::Shared();
    OSErr err = noErr;
    if (auto second = Adopt(prefs ? prefs->CopyDictionary(CFSTR("KeyBindingExternalStorage_version2"), &err) : nullptr);
        second && CFDictionaryGetCount(second) > 0) {
        fStorage = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, second));
        Save();
        return;
    }
    auto first = Adopt(prefs ? prefs->CopyDictionary(CFSTR("KeyBindingExternalStorage_version1"), &err) : nullptr);
    if (!first)
        return;
    const CFIndex count = CFDictionaryGetCount(first);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(first, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        if (CFGetTypeID(keys[size_t(i)]) != CFStringGetTypeID() || CFGetTypeID(values[size_t(i)]) != CFDataGetTypeID())
            continue;
        const void* entryKeys[] = {kRecordKey};
        // Version 1 maps the item's key straight to the data. It is wrapped unchanged in an entry
        // here, and its length is first checked when ReadStoredKeystroke decodes it.
        const void* entryValues[] = {values[size_t(i)]};
        auto entry = Adopt(CFDictionaryCreate(nullptr, entryKeys, entryValues, 1, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(fStorage, keys[size_t(i)], entry);
    }
    Save();
}

void KeystrokeStorageManager::Save() {
    const OSStatus status = WithSupportDataFolder(fnfErr, [&](const FSRef* folder) {
        return CFPropertyListWriteToURL(fStorage.Get(), folder, kFileName, kCFPropertyListBinaryFormat_v1_0);
    });
    // The dictionary stays as it is, so the next change tries to write everything again.
    if (status)
        NSLog(NSSTR("The shortcuts of folder menus could not be saved (%d)"), int(status));
}

ObjectRef<CFStringRef> KeystrokeStorageManager::MakeKey(SInt16 domain, CFStringRef treeName, const FSRef& root,
                                                        const FSRef& item) {
    if (!treeName)
        return ObjectRef<CFStringRef>();
    const std::string rootPath = PathOf(root), itemPath = PathOf(item);
    if (itemPath.empty())
        return ObjectRef<CFStringRef>();
    std::string relative = itemPath;
    // The separator test keeps a sibling with a longer name from counting as inside the root. With
    // root "/a/Scripts", "/a/Scripts/Text/Sort" becomes "Text/Sort", while "/a/Scripts2/Sort"
    // keeps its whole path, as does the root itself.
    if (!rootPath.empty() && itemPath.size() > rootPath.size() + 1 && itemPath.compare(0, rootPath.size(), rootPath) == 0 &&
        itemPath[rootPath.size()] == '/')
        relative = itemPath.substr(rootPath.size() + 1);
    auto path = Adopt(CFStringCreateWithCString(nullptr, relative.c_str(), kCFStringEncodingUTF8));
    if (!path)
        return ObjectRef<CFStringRef>();
    return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@;%@;%@"), GetSupportDomainName(domain), treeName,
                                          path.Get()));
}

bool KeystrokeStorageManager::GetKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item,
                                           KeystrokeRecord* out) {
    *out = KeystrokeRecord();
    auto key = MakeKey(domain, treeName, root, item);
    auto entry = key ? static_cast<CFDictionaryRef>(CFDictionaryGetValue(fStorage, key)) : nullptr;
    if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
        return false;
    return ReadStoredKeystroke(CFDictionaryGetValue(entry, kRecordKey), out);
}

bool KeystrokeStorageManager::SetKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item,
                                           const KeystrokeRecord& keystroke) {
    // The result is then RemoveKeystroke's: true only when there was an entry to remove.
    if (keystroke.modifiers == 0 && keystroke.character == 0 && keystroke.keyCode == 0)
        return RemoveKeystroke(domain, treeName, root, item);
    auto key = MakeKey(domain, treeName, root, item);
    if (!key)
        return false;
    auto existing = static_cast<CFDictionaryRef>(CFDictionaryGetValue(fStorage, key));
    // The entry is copied because one that came from a property list or from version 1 may be
    // immutable; the copy also keeps other keys the entry holds.
    auto entry = Adopt(existing && CFGetTypeID(existing) == CFDictionaryGetTypeID()
                           ? CFDictionaryCreateMutableCopy(nullptr, 0, existing)
                           : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(entry, kRecordKey, RecordDictionary(keystroke));
    CFDictionarySetValue(fStorage, key, entry);
    Save();
    return true;
}

bool KeystrokeStorageManager::RemoveKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root,
                                              const FSRef& item) {
    auto key = MakeKey(domain, treeName, root, item);
    const bool present = key && CFDictionaryContainsKey(fStorage, key);
    if (present)
        CFDictionaryRemoveValue(fStorage, key);
    Save();
    return present;
}

void KeystrokeStorageManager::ListenToMessage(CFStringRef message, TObject*, void*) {
    // Forget destroys this object, so no member may be used after it. The comparison keeps an
    // instance that is no longer the current one from ending its successor.
    if (message && CFEqual(message, kMsgApplicationWillTerminate) && gInstance == this)
        Forget();
}
