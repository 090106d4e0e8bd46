/*
 * Reads and writes typed data on named stores, going through the Store that an object holds in its
 * Impl. Writing starts with clearContents, which claims the store under the object's token;
 * setString and setPropertyList turn their value into bytes and pass them to setData, which puts
 * them under the same token. Reading takes a fresh copy of the first item, and stringForType and
 * propertyListForType decode what dataForType returns. Text encodings come from one table in both
 * directions, so reading a string undoes what writing it did.
 */
#include "AppKit/NSPasteboard.h"

#include "CoreFoundation/CFPropertyList.h"
#include "HIToolbox/PasteboardStore.h"

#include <map>
#include <mutex>

using platform::pasteboard::Flavor;
using platform::pasteboard::Item;
using platform::pasteboard::Store;

NSString* const NSPasteboardNameGeneral = NSSTR("Apple CFPasteboard general");
NSString* const NSPasteboardNameFind = NSSTR("Apple CFPasteboard find");
NSString* const NSPasteboardNameDrag = NSSTR("Apple CFPasteboard drag");
// These copy the pointers defined above, so the older and newer names are the same string object.
// They must stay below those definitions, since initialisers run in file order.
NSString* const NSGeneralPboard = NSPasteboardNameGeneral;
NSString* const NSFindPboard = NSPasteboardNameFind;
NSString* const NSDragPboard = NSPasteboardNameDrag;

NSString* const NSPasteboardTypeString = NSSTR("public.utf8-plain-text");
NSString* const NSPasteboardTypeURL = NSSTR("public.url");
NSString* const NSPasteboardTypeFileURL = NSSTR("public.file-url");
NSString* const NSStringPboardType = NSPasteboardTypeString;
NSString* const NSURLPboardType = NSSTR("Apple URL pasteboard type");

struct NSPasteboard::Impl {
    std::shared_ptr<Store> store;
    // Identifies this object as a writer: clear records it and put is checked against it, so two
    // objects on one store do not count as the same writer.
    const UInt64 token = Store::newOwnerToken();

    // The first item as the pasteboard has it now.
    bool firstItem(Item* out) const {
        // Refreshing comes first so that changes made elsewhere are seen. With no items the answer
        // is false and *out is left as it was.
        store->refresh();
        std::vector<Item> items = store->items();
        if (items.empty())
            return false;
        *out = std::move(items.front());
        return true;
    }
};

namespace {

// The identifier under which setData puts every flavor, so that successive calls add types to one
// item instead of making new ones.
constexpr uintptr_t kFirstItem = 1;

struct TextEncoding {
    const char* type;
    CFStringEncoding encoding;
    bool external;
};
// The first entry doubles as the fallback for types not listed. external is handed to the decoder
// and tells it that a byte-order mark may lead the bytes; the plain UTF-16 entry has a fixed byte
// order instead.
constexpr TextEncoding kTextEncodings[] = {
    {"public.utf8-plain-text", kCFStringEncodingUTF8, false},
    {"public.utf16-external-plain-text", kCFStringEncodingUTF16, true},
    {"public.utf16-plain-text", kCFStringEncodingUTF16LE, false},
    {"com.apple.traditional-mac-plain-text", kCFStringEncodingMacRoman, false},
};

TextEncoding EncodingForType(const std::string& type) {
    for (const TextEncoding& entry : kTextEncodings)
        if (type == entry.type)
            return entry;
    return kTextEncodings[0];
}

// For objects the caller has just created and owns: hands that reference to the autorelease pool.
// Null passes through.
template <class T> T Autoreleased(T object) {
    if (object)
        object->autorelease();
    return object;
}

}  // namespace

NSPasteboard::NSPasteboard() : fImpl(std::make_unique<Impl>()) {}
NSPasteboard::~NSPasteboard() = default;

NSPasteboard* NSPasteboard::generalPasteboard() { return pasteboardWithName(NSPasteboardNameGeneral); }

NSPasteboard* NSPasteboard::pasteboardWithName(NSString* name) {
    static std::mutex mutex;
    static std::map<std::string, NSPasteboard*> pasteboards;
    std::shared_ptr<Store> store = Store::named(CFStringGetUTF8(name ? name : NSPasteboardNameGeneral));
    std::lock_guard lock(mutex);
    // Keyed by the store's own name, not the name asked for, so different names that lead to one
    // store share one object and therefore one writer token.
    NSPasteboard*& slot = pasteboards[store->name()];
    if (!slot) {
        slot = new NSPasteboard;
        slot->fImpl->store = std::move(store);
        // The map keeps a bare pointer for the life of the process, so the object must survive any
        // release by callers.
        slot->makeImmortal();
    }
    return slot;
}

NSPasteboard* NSPasteboard::pasteboardWithUniqueName() {
    auto* pasteboard = new NSPasteboard;
    pasteboard->fImpl->store = Store::unique();
    // Not entered in the map above: it lives only as long as someone retains it.
    return Autoreleased(pasteboard);
}

NSString* NSPasteboard::name() const {
    return Autoreleased(const_cast<NSString*>(CFStringCreateWithUTF8(fImpl->store->name())));
}

NSInteger NSPasteboard::changeCount() const { return static_cast<NSInteger>(fImpl->store->refresh()); }

NSInteger NSPasteboard::clearContents() {
    fImpl->store->clear(fImpl->token);
    return changeCount();
}

NSInteger NSPasteboard::declareTypes(NSArray*, NSObject*) { return clearContents(); }

NSArray* NSPasteboard::types() const {
    NSMutableArray* result = NSMutableArray::array();
    Item first;
    if (fImpl->firstItem(&first))
        for (const Flavor& flavor : first.flavors) {
            CFStringRef type = CFStringCreateWithUTF8(flavor.type);
            result->addObject(type);
            CFRelease(type);
        }
    return result;
}

NSString* NSPasteboard::availableTypeFromArray(NSArray* types) const {
    Item first;
    if (!types || !fImpl->firstItem(&first))
        return nullptr;
    // The caller's order decides, not the pasteboard's: asked for URL then text, an item holding
    // text and URL answers URL. Entries that are not strings are passed over, and the result is
    // the caller's own string, not a copy.
    for (NSUInteger i = 0; i < types->count(); ++i) {
        auto* type = NSDynamicCast<NSString>(types->objectAtIndex(i));
        if (type && first.find(CFStringGetUTF8(type)))
            return type;
    }
    return nullptr;
}

bool NSPasteboard::setData(NSData* data, NSString* type) {
    if (!data || !type)
        return false;
    Flavor flavor;
    flavor.type = CFStringGetUTF8(type);
    flavor.data.assign(data->bytePointer(), data->bytePointer() + data->byteCount());
    bool duplicate = false;
    return fImpl->store->put(fImpl->token, kFirstItem, std::move(flavor), &duplicate);
}

bool NSPasteboard::setString(NSString* string, NSString* type) {
    if (!string || !type)
        return false;
    const TextEncoding encoding = EncodingForType(CFStringGetUTF8(type));
    // With a loss byte of 0, a character that the encoding lacks makes the conversion fail, so
    // nothing is written. Japanese text for the Mac Roman type answers false, for example.
    CFDataRef bytes = CFStringCreateExternalRepresentation(nullptr, string, encoding.encoding, 0);
    if (!bytes)
        return false;
    // The external representation of UTF-16 carries a byte-order mark; the
    // plain UTF-16 type does not, and neither do the 8-bit ones.
    const bool ok = setData(const_cast<NSData*>(bytes), type);
    CFRelease(bytes);
    return ok;
}

bool NSPasteboard::setPropertyList(NSObject* plist, NSString* type) {
    if (!plist || !type)
        return false;
    CFDataRef data = CFPropertyListCreateData(nullptr, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (!data)
        return false;
    const bool ok = setData(const_cast<NSData*>(data), type);
    // setData has copied the bytes into its flavor by now, so the data can go.
    CFRelease(data);
    return ok;
}

NSData* NSPasteboard::dataForType(NSString* type) const {
    Item first;
    if (!type || !fImpl->firstItem(&first))
        return nullptr;
    const std::string wanted = CFStringGetUTF8(type);
    const Flavor* flavor = first.find(wanted);
    if (flavor && flavor->promised) {  // the writer delivers it now
        fImpl->store->keepPromise(first.identifier, wanted);
        // The item held here is a copy from before the delivery, so it is read again. That also
        // invalidates flavor, which points into the old copy and has to be looked up anew.
        if (!fImpl->firstItem(&first))
            return nullptr;
        flavor = first.find(wanted);
    }
    // A promise that is still open after the request counts as no data.
    if (!flavor || flavor->promised)
        return nullptr;
    return Autoreleased(const_cast<NSData*>(
        CFDataCreate(nullptr, flavor->data.data(), static_cast<CFIndex>(flavor->data.size()))));
}

NSString* NSPasteboard::stringForType(NSString* type) const {
    NSData* data = dataForType(type);
    if (!data)
        return nullptr;
    const TextEncoding encoding = EncodingForType(CFStringGetUTF8(type));
    return Autoreleased(const_cast<NSString*>(CFStringCreateWithBytes(nullptr, data->bytePointer(), data->byteCount(),
                                                                      encoding.encoding, encoding.external)));
}

NSObject* NSPasteboard::propertyListForType(NSString* type) const {
    NSData* data = dataForType(type);
    if (!data)
        return nullptr;
    CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    return plist ? const_cast<NSObject*>(_CFObject(plist))->autorelease() : nullptr;
}
