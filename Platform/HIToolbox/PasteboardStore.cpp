/*
 * Keeps the contents of named pasteboards for the process and joins one of them to the system
 * clipboard through Qt. Each Store guards its items, owner and keeper with a mutex and raises a
 * generation number when the contents change, which snapshots and cached MIME data compare. For
 * the clipboard store, publish offers a lazily built MIME object and refresh takes in what other
 * programs put there; both touch the clipboard on the main thread only. Promise keepers and Qt are
 * called with the store unlocked, since both can come back into it. Whole item lists travel as a
 * binary property list beside the ordinary text and URL formats.
 */
#include "HIToolbox/PasteboardStore.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "Runtime/PlatformRuntime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <map>

namespace platform::pasteboard {

const char* const kClipboardName = "com.apple.pasteboard.clipboard";
const char* const kFindName = "com.apple.pasteboard.find";
const char* const kDragName = "com.apple.pasteboard.drag";
const char* const kWebURLsWithTitlesType = "WebURLsWithTitlesPboardType";

namespace {

// These two repeat values from Pasteboard.h and must stay equal to them: MimeDataFromItems filters
// and clears flags by these bits.
constexpr UInt32 kSenderOnlyFlag = 1u << 0;  // kPasteboardFlavorSenderOnly
constexpr UInt32 kPromisedFlag = 1u << 9;    // kPasteboardFlavorPromised

constexpr const char* kUTF8Type = "public.utf8-plain-text";
constexpr const char* kUTF16Type = "public.utf16-plain-text";
constexpr const char* kUTF16ExternalType = "public.utf16-external-plain-text";
constexpr const char* kMacRomanType = "com.apple.traditional-mac-plain-text";
constexpr const char* kURLType = "public.url";
constexpr const char* kFileURLType = "public.file-url";
constexpr const char* kURLNameType = "public.url-name";

// The one format that carries every shared item with its identifier and flags; the other formats
// describe the first item or the URLs only.
constexpr const char* kItemsMime = "application/x-quillet-pasteboard-items";

// The fixed correspondence of the flavours carried as MIME data of their own
// (the URL flavours travel as text/uri-list instead).
struct MimeEntry {
    const char* type;
    const char* mime;
};
// Used in both directions. On reading, the table's order becomes the order of the flavours in the
// first item.
constexpr MimeEntry kMimeTable[] = {
    {kUTF8Type, "text/plain;charset=utf-8"},
    {kUTF16Type, "text/plain;charset=utf-16le"},
    {kUTF16ExternalType, "text/plain;charset=utf-16"},
    {kMacRomanType, "text/plain;charset=macintosh"},
    {kURLNameType, "application/x-quillet-url-name"},
    {"WebURLsWithTitlesPboardType", "application/x-quillet-web-urls-with-titles"},
};

// Text flavours in the order a reader of the system clipboard prefers them,
// with the encoding of their bytes.
struct TextEntry {
    const char* type;
    CFStringEncoding encoding;
    // Passed on as CFStringCreateWithBytes's external representation flag, which lets a byte order
    // mark at the start decide the byte order.
    bool external;
};
// MimeDataFromItems stops at the first type the item has, so an item with both UTF-8 and MacRoman
// text publishes the UTF-8.
constexpr TextEntry kTextTable[] = {
    {kUTF8Type, kCFStringEncodingUTF8, false},
    {kUTF16ExternalType, kCFStringEncodingUTF16, true},
    {kUTF16Type, kCFStringEncodingUTF16LE, false},
    {kMacRomanType, kCFStringEncodingMacRoman, false},
};

// A +1 reference released at the end of the scope.
template <class T> struct Owned {
    T object;
    explicit Owned(T o) : object(o) {}
    ~Owned() {
        if (object)
            CFRelease(object);
    }
    // A copy would release the same reference a second time.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Lets an alias and the full name reach the same store; names not listed here pass through
// unchanged.
std::string CanonicalName(const std::string& name) {
    if (name == "Apple CFPasteboard general")
        return kClipboardName;
    if (name == "Apple CFPasteboard find")
        return kFindName;
    if (name == "Apple CFPasteboard drag")
        return kDragName;
    return name;
}

Flavor MakeFlavor(const char* type, const QByteArray& bytes) {
    Flavor flavor;
    flavor.type = type;
    flavor.data.assign(bytes.begin(), bytes.end());
    return flavor;
}

// Gives an empty string for a type outside kTextTable or for bytes that do not decode in the
// table's encoding.
QString TextOfFlavor(const Flavor& flavor) {
    for (const TextEntry& entry : kTextTable) {
        if (flavor.type != entry.type)
            continue;
        Owned<CFStringRef> text(CFStringCreateWithBytes(nullptr, flavor.data.data(),
                                                        static_cast<CFIndex>(flavor.data.size()), entry.encoding,
                                                        entry.external));
        if (!text.object)
            return {};
        const UniChar* units = CFStringGetCharactersPtr(text.object);
        // QString copies the units, so the result outlives text.
        return QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(CFStringGetLength(text.object)));
    }
    return {};
}

// The system clipboard's side of the clipboard store.
struct ClipboardMirror {
    // Counts clipboard changes that did not come from publish. A refresh has something to read
    // while this differs from seen.
    std::atomic<UInt64> changes{1};  // starts unseen, so that the first refresh reads the clipboard
    std::atomic<UInt64> seen{0};     // what our own contents supersede
    // Set around our own setMimeData, so that the change signal it causes is not counted as
    // another program's.
    bool publishing = false;
    // The MIME object we put on the clipboard last. QPointer turns null when Qt deletes it, so a
    // later object at the same address is not taken for ours.
    QPointer<QMimeData> published;
    bool connected = false;

    static ClipboardMirror& shared() {
        static ClipboardMirror mirror;
        return mirror;
    }

    QClipboard* clipboard() {
        // Null without an application or off the main thread; callers then leave the system
        // clipboard alone.
        if (!qApp || !PlatformIsMainThread())
            return nullptr;
        QClipboard* board = QGuiApplication::clipboard();
        // Connects once, on first use. Changes before that are not counted, which is why changes
        // starts ahead of seen.
        if (board && !connected) {
            connected = true;
            QObject::connect(board, &QClipboard::dataChanged, [this] {
                if (!publishing)
                    ++changes;
            });
        }
        return board;
    }
};

std::vector<Item> ItemsFromMimeData(const QMimeData* mime) {
    std::vector<Item> items;
    if (!mime)
        return items;
    if (mime->hasFormat(kItemsMime)) {
        const QByteArray blob = mime->data(kItemsMime);
        if (DecodeItems(reinterpret_cast<const UInt8*>(blob.constData()), static_cast<size_t>(blob.size()), &items))
            return items;
        // A failed decode can leave the items read before the fault, which must not mix with those
        // built below.
        items.clear();
    }
    Item first;
    first.identifier = 1;
    for (const MimeEntry& entry : kMimeTable)
        if (mime->hasFormat(entry.mime))
            first.flavors.push_back(MakeFlavor(entry.type, mime->data(entry.mime)));
    // Catches programs that offer plain text under a format name not in kMimeTable.
    if (!first.find(kUTF8Type) && mime->hasText())
        first.flavors.push_back(MakeFlavor(kUTF8Type, mime->text().toUtf8()));
    const QList<QUrl> urls = mime->urls();
    std::vector<Item> more;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        Item urlItem;
        // Identifiers count from 1. For i = 0 this item goes unused, as first already has
        // identifier 1.
        urlItem.identifier = static_cast<uintptr_t>(i + 1);
        Item& target = i == 0 ? first : urlItem;
        const QByteArray encoded = urls[i].toEncoded();
        target.flavors.push_back(MakeFlavor(kURLType, encoded));
        if (urls[i].isLocalFile())
            target.flavors.push_back(MakeFlavor(kFileURLType, encoded));
        if (i > 0)
            more.push_back(std::move(urlItem));
    }
    // If first is empty there were no URLs either, so the result is an empty list.
    if (!first.flavors.empty())
        items.push_back(std::move(first));
    for (Item& item : more)
        items.push_back(std::move(item));
    return items;
}

// The items as MIME data; flavours still promised are left out, or with
// announcePromised listed without data (what the formats show before a read).
QMimeData* MimeDataFromItems(const std::vector<Item>& items, bool announcePromised = false) {
    std::vector<Item> shared;
    for (const Item& item : items) {
        Item copy{item.identifier, {}};
        // Sender-only flavours stay within this process. The flag is tested even for announced
        // promises, so not even their type is shown.
        for (const Flavor& flavor : item.flavors)
            if (!(flavor.flags & kSenderOnlyFlag) && (announcePromised || !flavor.promised)) {
                copy.flavors.push_back(flavor);
                // The flag is cleared in the copy alone: a receiver cannot ask our keeper for
                // data, so the flavour must not look promised there.
                copy.flavors.back().flags &= ~kPromisedFlag;
            }
        // Added even when no flavour passed the filter, so items keep their number and order in
        // the private list.
        shared.push_back(std::move(copy));
    }
    auto* mime = new QMimeData;
    const std::vector<UInt8> blob = EncodeItems(shared);
    mime->setData(kItemsMime, QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size())));
    if (!shared.empty()) {
        const Item& first = shared.front();
        for (const MimeEntry& entry : kMimeTable)
            if (const Flavor* flavor = first.find(entry.type))
                mime->setData(entry.mime, QByteArray(reinterpret_cast<const char*>(flavor->data.data()),
                                                     static_cast<qsizetype>(flavor->data.size())));
        // Also sets the generic text, for readers that ask for plain text without one of the
        // charsets above.
        for (const TextEntry& entry : kTextTable)
            if (const Flavor* flavor = first.find(entry.type)) {
                mime->setText(TextOfFlavor(*flavor));
                break;
            }
    }
    QList<QUrl> urls;
    for (const Item& item : shared) {
        // One URL for each item that has one; public.url wins over public.file-url, so an item
        // holding both is not listed twice.
        const Flavor* flavor = item.find(kURLType);
        if (!flavor)
            flavor = item.find(kFileURLType);
        if (flavor)
            urls.push_back(QUrl::fromEncoded(QByteArray(reinterpret_cast<const char*>(flavor->data.data()),
                                                         static_cast<qsizetype>(flavor->data.size()))));
    }
    if (!urls.isEmpty())
        mime->setUrls(urls);
    return mime;
}

// What the system clipboard shows of a store: built from the store's items
// when asked, so that promised flavours are delivered only when another
// program (or this one) reads the data.
class StoreMimeData : public QMimeData {
public:
    // The weak pointer means that MIME data left on the clipboard does not keep the store alive.
    explicit StoreMimeData(std::weak_ptr<Store> store) : fStore(std::move(store)) {}

    // Listing the formats must not run the keeper, so promised flavours are announced with empty
    // data.
    QStringList formats() const override { return Built(false)->formats(); }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        // A read of any format has all promises of the store kept first, not just the one behind
        // that format.
        QMimeData* built = Built(true);
        // QMimeData reads its URLs as a list of variants, so they are handed over in that shape
        // instead of as raw bytes.
        if (mimeType == QLatin1String("text/uri-list") && built->hasUrls()) {
            QList<QVariant> urls;
            for (const QUrl& url : built->urls())
                urls.push_back(url);
            return urls;
        }
        // Text wanted as a string comes back decoded; a request for bytes goes on to data below.
        if (mimeType == QLatin1String("text/plain") && type.id() == QMetaType::QString)
            return built->text();
        return built->data(mimeType);
    }

private:
    // Returns MIME data built from the store's present contents, owned by fBuilt and valid until
    // the next rebuild. With a promise open at generation 4, formats builds the announcing
    // version; a read then runs the keeper, its put raises the generation to 5, and the data is
    // built again with the bytes.
    QMimeData* Built(bool keepPromises) const {
        std::shared_ptr<Store> store = fStore.lock();
        if (!store) {
            // With the store gone the clipboard offers nothing.
            fBuilt.reset(new QMimeData);
            return fBuilt.get();
        }
        // Must come before items is called, so that the copy taken there includes what the keeper
        // delivered.
        if (keepPromises)
            store->keepAllPromises();
        UInt64 generation = 0;
        std::vector<Item> items = store->items(&generation);
        if (!fBuilt || generation != fGeneration) {
            fBuilt.reset(MimeDataFromItems(items, !keepPromises));
            fGeneration = generation;
        }
        return fBuilt.get();
    }

    std::weak_ptr<Store> fStore;
    mutable std::unique_ptr<QMimeData> fBuilt;
    mutable UInt64 fGeneration = 0;
};

// Guards the map below, not the stores in it.
std::mutex gRegistryMutex;
// The map holds strong pointers and nothing erases them, so a store lasts as long as the process,
// even after its last reference is released.
std::map<std::string, std::shared_ptr<Store>>& Registry() {
    static std::map<std::string, std::shared_ptr<Store>> registry;
    return registry;
}

}  // namespace

// Types are compared as exact strings. The pointer goes stale when flavors changes.
const Flavor* Item::find(const std::string& type) const {
    for (const Flavor& flavor : flavors)
        if (flavor.type == type)
            return &flavor;
    return nullptr;
}

Store::Store(std::string name, bool mirrorsSystemClipboard)
    : fName(std::move(name)), fMirrors(mirrorsSystemClipboard) {}

// Looks up or creates under one lock, so two threads asking for the same name get the same store.
// Only the clipboard's canonical name yields a store that mirrors the system clipboard.
std::shared_ptr<Store> Store::named(const std::string& name) {
    const std::string canonical = CanonicalName(name);
    std::lock_guard lock(gRegistryMutex);
    auto& slot = Registry()[canonical];
    if (!slot)
        slot = std::make_shared<Store>(canonical, canonical == kClipboardName);
    return slot;
}

// The counter makes the name new: the first ends in 1, the next in 2. The store is registered like
// any other.
std::shared_ptr<Store> Store::unique() {
    static std::atomic<UInt64> counter{0};
    return named("com.quillet.pasteboard.unique." + std::to_string(++counter));
}

// Counts from 1, which leaves 0 to mean that a store has no owner or no keeper.
UInt64 Store::newOwnerToken() {
    static std::atomic<UInt64> counter{0};
    return ++counter;
}

// Takes in another program's clipboard contents if there are new ones, then answers the
// generation. For other stores, and off the main thread, it just answers the generation.
UInt64 Store::refresh() {
    if (fMirrors) {
        ClipboardMirror& mirror = ClipboardMirror::shared();
        if (QClipboard* board = mirror.clipboard()) {
            const UInt64 changes = mirror.changes.load();
            if (changes != mirror.seen) {
                mirror.seen = changes;
                const QMimeData* mime = board->mimeData();
                // If the object is still ours, the store already holds its contents, and reading
                // it back would lose the ownership and the promises.
                if (!mime || mime != mirror.published.data()) {
                    // Done before locking, because reading MIME data can run code that locks the
                    // store, as StoreMimeData does.
                    std::vector<Item> items = ItemsFromMimeData(mime);
                    std::lock_guard lock(fMutex);
                    fItems = std::move(items);
                    // The former owner has lost the pasteboard; its puts fail until it clears
                    // again.
                    fOwner = 0;
                    ++fGeneration;
                }
            }
        }
    }
    // Takes fMutex itself, so the guard above has to be out of scope by now.
    return generation();
}

UInt64 Store::generation() const {
    std::lock_guard lock(fMutex);
    return fGeneration;
}

UInt64 Store::owner() const {
    std::lock_guard lock(fMutex);
    return fOwner;
}

std::vector<Item> Store::items() const {
    std::lock_guard lock(fMutex);
    return fItems;
}

// Contents and number are read under one lock, so they belong together. Separate calls could pair
// old items with a newer generation.
std::vector<Item> Store::items(UInt64* generation) const {
    std::lock_guard lock(fMutex);
    *generation = fGeneration;
    return fItems;
}

void Store::clear(UInt64 ownerToken) {
    // What the system clipboard held so far is older than what is written now.
    if (fMirrors)
        ClipboardMirror::shared().seen = ClipboardMirror::shared().changes.load();
    {
        std::lock_guard lock(fMutex);
        fItems.clear();
        fOwner = ownerToken;
        // The promises went with the items, so their keeper goes too; the new owner has to set its
        // own.
        fKeeperOwner = 0;
        fKeeper = nullptr;
        ++fGeneration;
    }
    // Outside the lock, since Qt may ask the new MIME object for its formats at once, and that
    // calls items.
    publish();
}

// Adds a flavour, making the item if its identifier is new, or fills in a promised one. False with
// duplicate unset means that the token is not the owner's. Promising type A and then putting data
// for A succeeds; putting A once more, or promising it twice, is a duplicate.
bool Store::put(UInt64 ownerToken, uintptr_t item, Flavor flavor, bool* duplicate) {
    *duplicate = false;
    {
        std::lock_guard lock(fMutex);
        if (fOwner != ownerToken)
            return false;
        Item* target = nullptr;
        for (Item& existing : fItems)
            if (existing.identifier == item)
                target = &existing;
        if (!target) {
            fItems.push_back(Item{item, {}});
            // Stays valid for the rest of the call, as nothing more is added to fItems.
            target = &fItems.back();
        }
        for (Flavor& existing : target->flavors) {
            if (existing.type != flavor.type)
                continue;
            if (!existing.promised || flavor.promised) {
                *duplicate = true;
                return false;
            }
            // The promise is kept: same flavour, same place, nothing new to announce.
            existing.data = std::move(flavor.data);
            // The flags remain those given with the promise. Clearing this makes later reads use
            // the data and turns a further put into a duplicate.
            existing.promised = false;
            // Raised so that snapshots and StoreMimeData renew themselves. Publishing here as well
            // would replace the clipboard's MIME object, perhaps in the middle of the read that
            // called the keeper.
            ++fGeneration;
            return true;
        }
        // Appended last, so flavours are listed in the order they were put.
        target->flavors.push_back(std::move(flavor));
        ++fGeneration;
    }
    publish();
    return true;
}

bool Store::setPromiseKeeper(UInt64 ownerToken, PromiseKeeper keeper) {
    std::lock_guard lock(fMutex);
    if (fOwner != ownerToken)
        return false;
    // A store has one keeper at a time; setting another replaces it, also for promises already
    // made.
    fKeeperOwner = ownerToken;
    fKeeper = std::move(keeper);
    return true;
}

void Store::dropPromiseKeeper(UInt64 ownerToken) {
    std::lock_guard lock(fMutex);
    // A reference released after another one took over must leave the new owner's keeper in place.
    if (fKeeperOwner != ownerToken)
        return;
    fKeeperOwner = 0;
    fKeeper = nullptr;
}

bool Store::hasPromiseKeeper(UInt64 ownerToken) const {
    std::lock_guard lock(fMutex);
    return fKeeper && fKeeperOwner == ownerToken;
}

// Asks the keeper for one flavour. It returns nothing: a caller finds out whether the data came by
// looking at the store again.
void Store::keepPromise(uintptr_t item, const std::string& type) {
    PromiseKeeper keeper;
    {
        std::lock_guard lock(fMutex);
        bool promised = false;
        for (const Item& existing : fItems)
            if (existing.identifier == item)
                if (const Flavor* flavor = existing.find(type))
                    promised = flavor->promised;
        // An unknown item or type, data already delivered and a missing keeper all end here
        // without a call.
        if (!promised || !fKeeper)
            return;
        keeper = fKeeper;  // called unlocked: it writes the store
    }
    keeper(item, type);
}

// Collects the open promises first, because each delivery writes fItems and needs the lock.
// keepPromise checks again before calling, so if the keeper puts both A and B when asked for A, it
// is not called for B.
void Store::keepAllPromises() {
    std::vector<std::pair<uintptr_t, std::string>> promised;
    {
        std::lock_guard lock(fMutex);
        for (const Item& item : fItems)
            for (const Flavor& flavor : item.flavors)
                if (flavor.promised)
                    promised.emplace_back(item.identifier, flavor.type);
    }
    for (const auto& [item, type] : promised)
        keepPromise(item, type);
}

// Puts an object that stands for this store on the system clipboard. It holds no data yet, so
// publishing after each put costs no encoding of the items until someone asks.
void Store::publish() {
    if (!fMirrors || !qApp)
        return;
    if (!PlatformIsMainThread()) {
        // Qt's clipboard belongs to the main thread, so the call is queued there. The queued call
        // offers whatever the store holds when it runs.
        std::weak_ptr<Store> weak = named(fName);
        QMetaObject::invokeMethod(qApp, [weak] {
            if (auto store = weak.lock())
                store->publish();
        }, Qt::QueuedConnection);
        return;
    }
    ClipboardMirror& mirror = ClipboardMirror::shared();
    QClipboard* board = mirror.clipboard();
    if (!board)
        return;
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    QMimeData* mime = new StoreMimeData(named(fName));
    mirror.publishing = true;
    board->setMimeData(mime);
    mirror.publishing = false;
    mirror.published = mime;
    // Whatever was counted before this point has just been replaced by our contents, so the next
    // refresh must not read it.
    mirror.seen = mirror.changes.load();
}

// ---------------------------------------------------------------------------
// The private form: an array of {"id": number, "flavors": [{"type", "data", "flags"}]}.

std::vector<UInt8> EncodeItems(const std::vector<Item>& items) {
    Owned<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const Item& item : items) {
        Owned<CFMutableDictionaryRef> entry(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                       &kCFTypeDictionaryValueCallBacks));
        // Stored signed, as CFNumber has no unsigned 64-bit type. An identifier with the top bit
        // set is written as a negative number, and the cast in DecodeItems restores it.
        const auto identifier = static_cast<SInt64>(item.identifier);
        Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &identifier));
        // The containers retain what they are given, so the Owned wrappers release only our own
        // references.
        CFDictionarySetValue(entry.object, CFSTR("id"), number.object);
        Owned<CFMutableArrayRef> flavors(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (const Flavor& flavor : item.flavors) {
            Owned<CFMutableDictionaryRef> record(CFDictionaryCreateMutable(
                nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
            Owned<CFStringRef> type(CFStringCreateWithUTF8(flavor.type));
            Owned<CFDataRef> data(CFDataCreate(nullptr, flavor.data.data(), static_cast<CFIndex>(flavor.data.size())));
            const auto flags = static_cast<SInt64>(flavor.flags);
            Owned<CFNumberRef> flagNumber(CFNumberCreate(nullptr, kCFNumberSInt64Type, &flags));
            CFDictionarySetValue(record.object, CFSTR("type"), type.object);
            CFDictionarySetValue(record.object, CFSTR("data"), data.object);
            CFDictionarySetValue(record.object, CFSTR("flags"), flagNumber.object);
            CFArrayAppendValue(flavors.object, record.object);
        }
        CFDictionarySetValue(entry.object, CFSTR("flavors"), flavors.object);
        CFArrayAppendValue(list.object, entry.object);
    }
    Owned<CFDataRef> data(
        CFPropertyListCreateData(nullptr, list.object, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    // An empty result is refused by DecodeItems, so a reader falls back on the plain formats.
    if (!data.object)
        return {};
    const UInt8* bytes = CFDataGetBytePtr(data.object);
    return {bytes, bytes + CFDataGetLength(data.object)};
}

namespace {

// Null both for a missing value and for one of another type, so callers need a single test.
template <class T> T As(CFTypeRef object, CFTypeID type) {
    return object && CFGetTypeID(object) == type ? static_cast<T>(object) : nullptr;
}

bool NumberValue(CFTypeRef object, SInt64* value) {
    auto number = As<CFNumberRef>(object, CFNumberGetTypeID());
    return number && CFNumberGetValue(number, kCFNumberSInt64Type, value);
}

}  // namespace

// Reads bytes that may come from another program, so the type of each value is checked before use.
// Returns false at the first malformed entry, with the items before it left in the output. An
// empty array is valid and gives true with no items.
bool DecodeItems(const UInt8* bytes, size_t length, std::vector<Item>* items) {
    items->clear();
    if (!bytes || length == 0)
        return false;
    Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, static_cast<CFIndex>(length)));
    // Bytes that are no property list give null, which As turns into the failure below.
    Owned<CFPropertyListRef> plist(CFPropertyListCreateWithData(nullptr, data.object, 0, nullptr, nullptr));
    auto list = As<CFArrayRef>(plist.object, CFArrayGetTypeID());
    if (!list)
        return false;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto entry = As<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i), CFDictionaryGetTypeID());
        SInt64 identifier = 0;
        if (!entry || !NumberValue(CFDictionaryGetValue(entry, CFSTR("id")), &identifier))
            return false;
        auto flavors = As<CFArrayRef>(CFDictionaryGetValue(entry, CFSTR("flavors")), CFArrayGetTypeID());
        if (!flavors)
            return false;
        Item item{static_cast<uintptr_t>(identifier), {}};
        for (CFIndex k = 0; k < CFArrayGetCount(flavors); ++k) {
            auto record = As<CFDictionaryRef>(CFArrayGetValueAtIndex(flavors, k), CFDictionaryGetTypeID());
            if (!record)
                return false;
            auto type = As<CFStringRef>(CFDictionaryGetValue(record, CFSTR("type")), CFStringGetTypeID());
            auto bytesOf = As<CFDataRef>(CFDictionaryGetValue(record, CFSTR("data")), CFDataGetTypeID());
            SInt64 flags = 0;
            if (!type || !bytesOf)
                return false;
            // Flags are optional: the result is ignored, and a record without them keeps 0.
            NumberValue(CFDictionaryGetValue(record, CFSTR("flags")), &flags);
            Flavor flavor;
            flavor.type = CFStringGetUTF8(type);
            const UInt8* start = CFDataGetBytePtr(bytesOf);
            flavor.data.assign(start, start + CFDataGetLength(bytesOf));
            flavor.flags = static_cast<UInt32>(flags);
            item.flavors.push_back(std::move(flavor));
        }
        items->push_back(std::move(item));
    }
    return true;
}

}  // namespace platform::pasteboard
