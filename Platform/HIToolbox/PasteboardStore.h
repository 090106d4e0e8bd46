#pragma once
// What the Carbon pasteboards and the Cocoa pasteboards share: one store per
// pasteboard name, holding items of flavours (type identifiers with bytes).
// The clipboard's store is mirrored on the system clipboard: what is put on it
// is published there (every item in a private form, the first item's text and
// every item's URL in the common MIME types, so that other programs read
// them), and what other programs put there is read back into items.
//
// Flavours and MIME types correspond through one fixed table:
//   public.utf8-plain-text                text/plain;charset=utf-8 (also read: text/plain)
//   public.utf16-plain-text               text/plain;charset=utf-16le (no byte-order mark)
//   public.utf16-external-plain-text      text/plain;charset=utf-16 (byte-order mark first)
//   com.apple.traditional-mac-plain-text  text/plain;charset=macintosh
//   public.url, public.file-url           text/uri-list, one URL per item
//   public.url-name                       application/x-quillet-url-name (UTF-8)
//   WebURLsWithTitlesPboardType           application/x-quillet-web-urls-with-titles
//                                         (the property list of two arrays: URLs, titles)
// The system clipboard is read and written on the main thread; other threads
// see the store as last read, and their changes are published on the main
// thread's next turn.

#include "CoreFoundation/CFBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::pasteboard {

struct Flavor {
    std::string type;  // the type identifier, UTF-8
    std::vector<UInt8> data;
    UInt32 flags = 0;
    bool promised = false;  // no data yet: the owner's promise keeper delivers it when it is read
};

struct Item {
    uintptr_t identifier = 0;
    std::vector<Flavor> flavors;

    const Flavor* find(const std::string& type) const;
};

// The names of the shared pasteboards (Carbon and Cocoa names of one pasteboard).
extern const char* const kClipboardName;  // "com.apple.pasteboard.clipboard"
extern const char* const kFindName;       // "com.apple.pasteboard.find"
extern const char* const kDragName;       // "com.apple.pasteboard.drag"

// Flavours the table knows.
extern const char* const kWebURLsWithTitlesType;  // "WebURLsWithTitlesPboardType"

class Store {
public:
    explicit Store(std::string name, bool mirrorsSystemClipboard);

    const std::string& name() const { return fName; }

    // The store for a name (one per name, kept for the process). The Cocoa
    // names of the general, find and drag pasteboards are the Carbon ones.
    static std::shared_ptr<Store> named(const std::string& name);
    // A new store under a name no other has.
    static std::shared_ptr<Store> unique();

    // Reads the system clipboard again when other programs changed it (main
    // thread; elsewhere nothing happens). Answers the generation.
    UInt64 refresh();

    UInt64 generation() const;
    UInt64 owner() const;
    std::vector<Item> items() const;
    // The items with the generation they belong to.
    std::vector<Item> items(UInt64* generation) const;

    // Empties the store; the caller (by its token) becomes the owner.
    void clear(UInt64 ownerToken);
    // Adds the flavour to the item (a new item when none has the identifier).
    // Answers false, changing nothing, when the caller is not the owner or the
    // item has the flavour already (*duplicate tells which). Data for a
    // promised flavour keeps the promise: it takes the flavour's place.
    bool put(UInt64 ownerToken, uintptr_t item, Flavor flavor, bool* duplicate);

    // The owner's promise keeper: asked, on the main thread, to put the data
    // of a promised flavour (with put) when someone reads it. Clearing the
    // store forgets it. False when the caller is not the owner.
    using PromiseKeeper = std::function<void(uintptr_t item, const std::string& type)>;
    bool setPromiseKeeper(UInt64 ownerToken, PromiseKeeper keeper);
    // Forgets the keeper when that caller set it (the caller goes away).
    void dropPromiseKeeper(UInt64 ownerToken);
    bool hasPromiseKeeper(UInt64 ownerToken) const;
    // Has the keeper deliver that flavour when it is still promised.
    void keepPromise(uintptr_t item, const std::string& type);
    // Has the keeper deliver every flavour still promised.
    void keepAllPromises();

    // Tokens of the writers (never 0).
    static UInt64 newOwnerToken();

    struct Mirror;  // the system clipboard side

private:
    void changedLocked();
    void publish();

    const std::string fName;
    const bool fMirrors;
    mutable std::mutex fMutex;
    UInt64 fGeneration = 1;
    UInt64 fOwner = 0;
    std::vector<Item> fItems;
    UInt64 fKeeperOwner = 0;
    PromiseKeeper fKeeper;
};

// The items as the private form published on the system clipboard (a binary
// property list), and back; false for data that is not of that form.
std::vector<UInt8> EncodeItems(const std::vector<Item>& items);
bool DecodeItems(const UInt8* bytes, size_t length, std::vector<Item>* items);

}  // namespace platform::pasteboard
