#pragma once
// KeystrokeStorageManager: the shortcuts of folder-menu items (scripts and
// the like are files, not commands, so the command key table cannot hold
// them). One dictionary, key "<domain>;<tree name>;<path in the tree's
// root>" -> {"KeystrokeRecord": {"Modifiers", "KeyCode", "Key"}}, saved whole
// as the binary property list "Not Menu Shortcuts.plist" in the support
// folder's data folder on every change. An entry may also hold the older
// 6-byte form (modifiers, a reserved byte, the character, the key code; big-endian).
//
// Made on first use (Get). Without the file, the preferences of older
// versions are taken over once ("KeyBindingExternalStorage_version2", else
// "KeyBindingExternalStorage_version1") and written to the file; the
// preferences stay as they are. "ApplicationWillTerminate" from the
// application ends it. A failed write keeps the shortcuts in memory and is
// logged. Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreServices/Files.h"
#include "app/MenuKeystrokes.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"

#include <string>

class KeystrokeStorageManager : public CListener {
public:
    static KeystrokeStorageManager* Get();
    // Ends the instance (the next Get makes one again, from the file).
    static void Forget();

    // The item's stored shortcut; false (and a zero record) when none or unreadable.
    bool GetKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item,
                      KeystrokeRecord* out);
    // Stores a shortcut and saves; an empty one removes the entry
    // (RemoveKeystroke). True when stored.
    bool SetKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item,
                      const KeystrokeRecord& keystroke);
    // Removes the entry and saves (the file is written either way); whether there was one.
    bool RemoveKeystroke(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item);

    // The key of an item: the domain's name, the tree's name and the item's
    // path with its root's path and the separator after it taken off (the
    // whole path for an item outside the root); null without a tree name.
    static ObjectRef<CFStringRef> MakeKey(SInt16 domain, CFStringRef treeName, const FSRef& root, const FSRef& item);

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    ~KeystrokeStorageManager() override;

private:
    KeystrokeStorageManager();
    void Load();
    void Save();

    ObjectRef<CFMutableDictionaryRef> fStorage;
};

// The shortcut of an entry's value: a dictionary with all three numbers, or
// the 6-byte form; false for anything else.
bool ReadStoredKeystroke(CFTypeRef value, KeystrokeRecord* out);
