#pragma once
// The Carbon Pasteboard Manager: pasteboards by name, holding items addressed
// by identifier, each with flavours named by type identifiers. The clipboard
// ("com.apple.pasteboard.clipboard") is the system clipboard; see
// PasteboardStore.h for how flavours travel there. Other names are pasteboards
// of this process, kept for its life.
//
// A pasteboard reference sees the contents as of its last PasteboardSynchronize
// (its own changes at once). Writing takes PasteboardClear first: the
// reference that cleared last is the owner, and only the owner may add
// flavours.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"

#include <memory>

using ItemCount = unsigned long;

class OpaquePasteboardRef;
using PasteboardRef = OpaquePasteboardRef*;
using PasteboardItemID = void*;

using PasteboardFlavorFlags = UInt32;
enum : PasteboardFlavorFlags {
    kPasteboardFlavorNoFlags = 0,
    kPasteboardFlavorSenderOnly = 1u << 0,  // seen by this process only
    kPasteboardFlavorSenderTranslated = 1u << 1,
    kPasteboardFlavorNotSaved = 1u << 2,
    kPasteboardFlavorRequestOnly = 1u << 3,
    kPasteboardFlavorSystemTranslated = 1u << 8,
    kPasteboardFlavorPromised = 1u << 9,
};

using PasteboardSyncFlags = UInt32;
enum : PasteboardSyncFlags {
    kPasteboardModified = 1u << 0,        // the contents changed since the last synchronisation
    kPasteboardClientIsOwner = 1u << 31,  // this reference cleared the pasteboard last
};

enum : OSStatus {
    noTypeErr = -102,  // the scrap holds no flavor of the type asked for
    badPasteboardSyncErr = -25130,
    badPasteboardIndexErr = -25131,
    badPasteboardItemErr = -25132,
    badPasteboardFlavorErr = -25133,
    duplicatePasteboardFlavorErr = -25134,
    notPasteboardOwnerErr = -25135,
    noPasteboardPromiseKeeperErr = -25136,
};

extern const CFStringRef kPasteboardClipboard;  // "com.apple.pasteboard.clipboard"
extern const CFStringRef kPasteboardFind;       // "com.apple.pasteboard.find"
#define kPasteboardUniqueName ((CFStringRef) nullptr)

namespace platform::pasteboard {
class Store;
}

class OpaquePasteboardRef : public NSObject {
public:
    explicit OpaquePasteboardRef(std::shared_ptr<platform::pasteboard::Store> store);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "Pasteboard"; }

    struct Impl;
    Impl& impl() const { return *fImpl; }

protected:
    ~OpaquePasteboardRef() override;

private:
    std::unique_ptr<Impl> fImpl;
};

CFTypeID PasteboardGetTypeID();
// A new reference (+1) to the pasteboard of that name; kPasteboardUniqueName
// makes a pasteboard no other name reaches. paramErr without an output.
OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard);
// Brings the reference up to date; answers what changed.
PasteboardSyncFlags PasteboardSynchronize(PasteboardRef pasteboard);
// Empties the pasteboard and makes this reference its owner.
OSStatus PasteboardClear(PasteboardRef pasteboard);
OSStatus PasteboardCopyName(PasteboardRef pasteboard, CFStringRef* outName);
OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, ItemCount* outItemCount);
// The identifier of the item at the 1-based index (badPasteboardIndexErr outside).
OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, CFIndex index, PasteboardItemID* outItem);
// The item's flavour types in the order they were put (+1 array of strings).
OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef* outFlavorTypes);
OSStatus PasteboardGetItemFlavorFlags(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                      PasteboardFlavorFlags* outFlags);
// The flavour's bytes (+1); badPasteboardItemErr for an unknown item,
// badPasteboardFlavorErr for a flavour the item lacks.
OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                      CFDataRef* outData);
// Adds a flavour to the item (a new item for a new identifier). Data
// kPasteboardPromisedData (null) promises the flavour: the reference's promise
// keeper puts its data, with this call, when someone reads it (this process,
// through any reference, or another program through the system clipboard);
// noPasteboardPromiseKeeperErr when no keeper was set since the last clear.
OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                 CFDataRef data, PasteboardFlavorFlags flags);
#define kPasteboardPromisedData ((CFDataRef) nullptr)

// The promise keeper: called on the main thread with the pasteboard it was
// set on, to put the data of a promised flavour. A status other than noErr
// leaves the flavour without data.
using PasteboardPromiseKeeperProcPtr = OSStatus (*)(PasteboardRef pasteboard, PasteboardItemID item,
                                                    CFStringRef flavorType, void* context);
// Sets the keeper of this reference's promises (the owner only:
// notPasteboardOwnerErr otherwise); clearing the pasteboard forgets it, and so
// does releasing the reference.
OSStatus PasteboardSetPromiseKeeper(PasteboardRef pasteboard, PasteboardPromiseKeeperProcPtr keeper, void* context);
// Has the keeper deliver every flavour still promised, so that the data stays
// when the keeper's owner goes away.
OSStatus PasteboardResolvePromises(PasteboardRef pasteboard);
