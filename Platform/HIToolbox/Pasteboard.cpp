/*
 * Gives each pasteboard reference its own snapshot of a shared Store and answers the item queries
 * from that snapshot. Writes go to the store under the reference's token, which the store compares
 * with its current owner, and are followed by a new snapshot so that the writer sees its own
 * changes. Changes made through other references or by other programs show up when
 * PasteboardSynchronize, or another call that renews the snapshot, runs. Promised data is fetched
 * through the store's keeper with the snapshot unlocked, because the keeper writes back through
 * PasteboardPutItemFlavor.
 */
#include "HIToolbox/Pasteboard.h"

#include "HIToolbox/PasteboardStore.h"

#include <mutex>

using platform::pasteboard::Flavor;
using platform::pasteboard::Item;
using platform::pasteboard::Store;

const CFStringRef kPasteboardClipboard = CFSTR("com.apple.pasteboard.clipboard");
const CFStringRef kPasteboardFind = CFSTR("com.apple.pasteboard.find");

struct OpaquePasteboardRef::Impl {
    std::shared_ptr<Store> store;
    // Identifies this reference to the store as owner and keeper; two references to one pasteboard
    // have different tokens.
    const UInt64 token = Store::newOwnerToken();
    // Guards snapshot and generation; the store has its own lock.
    std::mutex mutex;
    std::vector<Item> snapshot;
    UInt64 generation = 0;

    // Takes the store's contents as this reference's own view.
    bool takeSnapshot() {
        UInt64 current = 0;
        // Copied before our mutex is taken, so the store's lock and this one are not held
        // together.
        std::vector<Item> items = store->items(&current);
        std::lock_guard lock(mutex);
        // After a write of our own the snapshot already has the new number. If a clear takes the
        // store from 5 to 6, the snapshot records 6 and the next synchronisation reports no
        // modification.
        const bool changed = current != generation;
        snapshot = std::move(items);
        generation = current;
        return changed;
    }

    // The result points into snapshot, so the caller must hold mutex for as long as it uses it.
    const Item* find(PasteboardItemID identifier) const {
        for (const Item& item : snapshot)
            if (item.identifier == reinterpret_cast<uintptr_t>(identifier))
                return &item;
        return nullptr;
    }
};

namespace {

const CFTypeID kPasteboardTypeID = _CFRegisterTypeID("Pasteboard");

}  // namespace

OpaquePasteboardRef::OpaquePasteboardRef(std::shared_ptr<Store> store) : fImpl(std::make_unique<Impl>()) {
    fImpl->store = std::move(store);
}

// The keeper stored in the store holds a bare pointer to this reference, and the store lives on in
// its registry, so the keeper has to go first.
OpaquePasteboardRef::~OpaquePasteboardRef() { fImpl->store->dropPromiseKeeper(fImpl->token); }

CFTypeID OpaquePasteboardRef::TypeID() { return kPasteboardTypeID; }
CFTypeID OpaquePasteboardRef::typeID() const { return kPasteboardTypeID; }
CFTypeID PasteboardGetTypeID() { return kPasteboardTypeID; }

OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard) {
    if (!outPasteboard)
        return paramErr;
    std::shared_ptr<Store> store = name ? Store::named(CFStringGetUTF8(name)) : Store::unique();
    *outPasteboard = new OpaquePasteboardRef(std::move(store));
    return noErr;
}

PasteboardSyncFlags PasteboardSynchronize(PasteboardRef pasteboard) {
    if (!pasteboard)
        return 0;
    auto& impl = pasteboard->impl();
    // The order matters: refresh may take in another program's contents and reset the owner, and
    // both the snapshot and the owner test must see that.
    impl.store->refresh();
    PasteboardSyncFlags flags = impl.takeSnapshot() ? PasteboardSyncFlags(kPasteboardModified) : 0u;
    if (impl.store->owner() == impl.token)
        flags |= kPasteboardClientIsOwner;
    return flags;
}

OSStatus PasteboardClear(PasteboardRef pasteboard) {
    if (!pasteboard)
        return paramErr;
    auto& impl = pasteboard->impl();
    // Ownership is not checked here: clearing is how a reference takes the pasteboard over from
    // another one.
    impl.store->clear(impl.token);
    impl.takeSnapshot();
    return noErr;
}

OSStatus PasteboardCopyName(PasteboardRef pasteboard, CFStringRef* outName) {
    if (!pasteboard || !outName)
        return paramErr;
    *outName = CFStringCreateWithUTF8(pasteboard->impl().store->name());
    return noErr;
}

OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, ItemCount* outItemCount) {
    if (!pasteboard || !outItemCount)
        return paramErr;
    auto& impl = pasteboard->impl();
    std::lock_guard lock(impl.mutex);
    *outItemCount = impl.snapshot.size();
    return noErr;
}

OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, CFIndex index, PasteboardItemID* outItem) {
    if (!pasteboard || !outItem)
        return paramErr;
    auto& impl = pasteboard->impl();
    std::lock_guard lock(impl.mutex);
    // Index 1 is snapshot[0]; 0 and anything above the item count are refused.
    if (index < 1 || static_cast<size_t>(index) > impl.snapshot.size())
        return badPasteboardIndexErr;
    *outItem = reinterpret_cast<PasteboardItemID>(impl.snapshot[static_cast<size_t>(index - 1)].identifier);
    return noErr;
}

OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef* outFlavorTypes) {
    if (!pasteboard || !outFlavorTypes)
        return paramErr;
    auto& impl = pasteboard->impl();
    std::lock_guard lock(impl.mutex);
    const Item* found = impl.find(item);
    if (!found)
        return badPasteboardItemErr;
    CFMutableArrayRef types = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const Flavor& flavor : found->flavors) {
        CFStringRef type = CFStringCreateWithUTF8(flavor.type);
        CFArrayAppendValue(types, type);
        // The array retains the string, so our own reference is given up.
        CFRelease(type);
    }
    *outFlavorTypes = types;
    return noErr;
}

namespace {

// Runs use on an item's flavor of the given type, under the snapshot's lock;
// the item's or the flavor's status when there is none.
template <class Use>
OSStatus WithItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType, Use use) {
    auto& impl = pasteboard->impl();
    // The mutex is not recursive, so use must not call back into functions that lock this
    // reference.
    std::lock_guard lock(impl.mutex);
    const Item* found = impl.find(item);
    if (!found)
        return badPasteboardItemErr;
    const Flavor* flavor = found->find(CFStringGetUTF8(flavorType));
    if (!flavor)
        return badPasteboardFlavorErr;
    use(*flavor);
    return noErr;
}

}  // namespace

OSStatus PasteboardGetItemFlavorFlags(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                      PasteboardFlavorFlags* outFlags) {
    if (!pasteboard || !flavorType || !outFlags)
        return paramErr;
    return WithItemFlavor(pasteboard, item, flavorType, [&](const Flavor& flavor) { *outFlags = flavor.flags; });
}

OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                      CFDataRef* outData) {
    if (!pasteboard || !flavorType || !outData)
        return paramErr;
    // First pass: learn under the lock whether the data is still promised, and report an unknown
    // item or flavour before any keeper runs.
    bool promised = false;
    OSStatus status = WithItemFlavor(pasteboard, item, flavorType,
                                     [&](const Flavor& flavor) { promised = flavor.promised; });
    if (status != noErr)
        return status;
    auto& impl = pasteboard->impl();
    if (promised) {
        // Called unlocked, because the keeper's put renews a snapshot, which may be this one. The
        // keeper writes through the reference it was set on, so this reference needs its own new
        // snapshot afterwards.
        impl.store->keepPromise(reinterpret_cast<uintptr_t>(item), CFStringGetUTF8(flavorType));
        impl.takeSnapshot();
    }
    // Second pass over the renewed snapshot. A lookup error is returned as it is; noErr is zero,
    // so ?: then yields status, which the lambda may have set.
    return WithItemFlavor(pasteboard, item, flavorType, [&](const Flavor& flavor) {
        if (flavor.promised)
            status = badPasteboardFlavorErr;  // the keeper did not deliver it
        else
            *outData = CFDataCreate(nullptr, flavor.data.data(), static_cast<CFIndex>(flavor.data.size()));
    }) ?: status;
}

OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
                                 CFDataRef data, PasteboardFlavorFlags flags) {
    if (!pasteboard || !flavorType)
        return paramErr;
    auto& impl = pasteboard->impl();
    Flavor flavor;
    flavor.type = CFStringGetUTF8(flavorType);
    if (data) {
        const UInt8* bytes = CFDataGetBytePtr(data);
        flavor.data.assign(bytes, bytes + CFDataGetLength(data));
    } else if (!impl.store->hasPromiseKeeper(impl.token)) {
        // Tested before ownership, so a reference without a keeper gets this error whether or not
        // it owns the pasteboard.
        return noPasteboardPromiseKeeperErr;
    } else {
        flavor.promised = true;
        flags |= kPasteboardFlavorPromised;
    }
    flavor.flags = flags;
    bool duplicate = false;
    // The store refuses for two reasons, and duplicate tells them apart.
    if (!impl.store->put(impl.token, reinterpret_cast<uintptr_t>(item), std::move(flavor), &duplicate))
        return duplicate ? duplicatePasteboardFlavorErr : notPasteboardOwnerErr;
    impl.takeSnapshot();
    return noErr;
}

OSStatus PasteboardSetPromiseKeeper(PasteboardRef pasteboard, PasteboardPromiseKeeperProcPtr keeper, void* context) {
    if (!pasteboard || !keeper)
        return paramErr;
    auto& impl = pasteboard->impl();
    // The reference is captured without a retain, which would keep it alive through its own
    // keeper; the destructor drops the keeper instead. The keeper's status is not used: a flavour
    // it fails to put simply stays promised.
    const bool set = impl.store->setPromiseKeeper(
        impl.token, [pasteboard, keeper, context](uintptr_t item, const std::string& type) {
            CFStringRef flavorType = CFStringCreateWithUTF8(type);
            keeper(pasteboard, reinterpret_cast<PasteboardItemID>(item), flavorType, context);
            CFRelease(flavorType);
        });
    return set ? OSStatus(noErr) : OSStatus(notPasteboardOwnerErr);
}

OSStatus PasteboardResolvePromises(PasteboardRef pasteboard) {
    if (!pasteboard)
        return paramErr;
    auto& impl = pasteboard->impl();
    impl.store->keepAllPromises();
    impl.takeSnapshot();
    return noErr;
}
