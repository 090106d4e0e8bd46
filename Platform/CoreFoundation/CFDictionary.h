#pragma once
// CFDictionary / NSDictionary: hashed key-value tables, immutable and
// mutable. Keys and values are kept through callbacks; the key callbacks'
// hash and equality decide lookups (so a dictionary can ignore case, for one).
// Enumeration order is the table's, not the order of insertion.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFCollectionSupport.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class NSArray;
class NSURL;
class NSDictionary;
class NSMutableDictionary;
using CFDictionaryRef = const NSDictionary*;
using CFMutableDictionaryRef = NSMutableDictionary*;

using CFDictionaryRetainCallBack = CFRetainCallBack;
using CFDictionaryReleaseCallBack = CFReleaseCallBack;
using CFDictionaryCopyDescriptionCallBack = CFCopyDescriptionCallBack;
using CFDictionaryEqualCallBack = CFEqualCallBack;
using CFDictionaryHashCallBack = CFHashCallBack;

struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};

struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
// Keys are copied when they go in (a mutable string key cannot change under the table).
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

using CFDictionaryApplierFunction = void (*)(const void* key, const void* value, void* context);

// ---------------------------------------------------------------------------
// The classes.

class NSDictionary : public NSObject {
public:
    using Table = std::unordered_map<const void*, const void*, _CFElementHash, _CFElementEqual>;

    // An empty dictionary of objects; keys are copied, as Foundation does.
    NSDictionary();
    NSDictionary(const void** keys, const void** values, CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                 const CFDictionaryValueCallBacks* valueCallBacks);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    // The CF view.
    CFIndex valueCount() const { return static_cast<CFIndex>(fTable.size()); }
    // The value stored under an equal key (found says whether there was one).
    const void* lookup(const void* key, bool* found = nullptr) const;
    // The stored key equal to `key`, or null.
    const void* storedKey(const void* key, bool* found = nullptr) const;
    const Table& table() const { return fTable; }
    const _CFElementCallBacks& keyCallBacks() const { return fKeyCallBacks; }
    const _CFElementCallBacks& valueCallBacks() const { return fValueCallBacks; }
    void appendDescription(std::u16string& out, int indent) const;

    // Convenience constructors (autoreleased).
    static NSDictionary* dictionary();
    static NSDictionary* dictionaryWithObject(const NSObject* object, const NSObject* key);
    static NSDictionary* dictionaryWithObjects(const NSArray* objects, const NSArray* keys);
    static NSDictionary* dictionaryWithObjects(const id* objects, const id* keys, NSUInteger count);
    // `dictionaryWithObjectsAndKeys:` — object, key, object, key...; the list
    // ends at the first null object, as a nil-terminated list does.
    template <class... Items>
        requires(std::is_convertible_v<Items, const NSObject*> && ...)
    static NSDictionary* dictionaryWithObjectsAndKeys(Items... items) {
        return dictionaryWithObjectKeyList({static_cast<const NSObject*>(items)...});
    }
    static NSDictionary* dictionaryWithDictionary(const NSDictionary* other);
    // A property-list file holding a dictionary; null when unreadable or not a dictionary.
    static NSDictionary* dictionaryWithContentsOfFile(const NSString* path);
    static NSDictionary* dictionaryWithContentsOfURL(const NSURL* url);  // file URLs

    NSUInteger count() const { return fTable.size(); }
    id objectForKey(const NSObject* key) const;
    id valueForKey(const NSString* key) const;
    NSArray* allKeys() const;
    NSArray* allValues() const;
    NSArray* allKeysForObject(const NSObject* object) const;
    bool isEqualToDictionary(const NSDictionary* other) const;
    void enumerateKeysAndObjectsUsingBlock(const std::function<void(id key, id obj, bool* stop)>& block) const;
    // Writes the dictionary as an XML property list; atomically through a temporary file.
    bool writeToFile(const NSString* path, bool atomically) const;
    bool writeToURL(const NSURL* url, bool atomically) const;  // file URLs

    // Range-for over the entries: `for (auto [key, value] : *dictionary)`.
    class const_iterator {
    public:
        using value_type = std::pair<id, id>;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(Table::const_iterator position) : fPosition(position) {}
        value_type operator*() const;
        const_iterator& operator++() {
            ++fPosition;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return fPosition == other.fPosition; }

    private:
        Table::const_iterator fPosition;
    };
    const_iterator begin() const { return const_iterator(fTable.begin()); }
    const_iterator end() const { return const_iterator(fTable.end()); }

protected:
    ~NSDictionary() override;
    NSDictionary(const _CFElementCallBacks& keyCallBacks, const _CFElementCallBacks& valueCallBacks);
    static NSDictionary* dictionaryWithObjectKeyList(std::initializer_list<const NSObject*> items);
    // Copies the other table's entries in, retaining them (used by copies).
    void adoptEntriesOf(const NSDictionary* other);
    void storeNew(const void* key, const void* value);

    friend class NSMutableDictionary;

    _CFElementCallBacks fKeyCallBacks;
    Table fTable;
    _CFElementCallBacks fValueCallBacks;
};

class NSMutableDictionary : public NSDictionary {
public:
    NSMutableDictionary() = default;
    NSMutableDictionary(const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks);

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    static NSMutableDictionary* dictionary();
    static NSMutableDictionary* dictionaryWithCapacity(NSUInteger capacity);
    static NSMutableDictionary* dictionaryWithDictionary(const NSDictionary* other);

    void setObject(const NSObject* object, const NSObject* key);
    // As `setObject`, but a null object removes the key.
    void setValue(const NSObject* object, const NSString* key);
    void removeObjectForKey(const NSObject* key);
    void removeObjectsForKeys(const NSArray* keys);
    void removeAllObjects();
    void addEntriesFromDictionary(const NSDictionary* other);
    void setDictionary(const NSDictionary* other);

    // The CF view of changes.
    void addValue(const void* key, const void* value);      // only when the key is absent
    void replaceValue(const void* key, const void* value);  // only when the key is present
    void setValueForKey(const void* key, const void* value);
    void removeValue(const void* key);
    void removeAllValues();

protected:
    ~NSMutableDictionary() override = default;
};

// ---------------------------------------------------------------------------
// The C functions.

CFTypeID CFDictionaryGetTypeID();
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef dictionary);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef dictionary);

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef dictionary, const void* value);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryContainsValue(CFDictionaryRef dictionary, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value);
// Keys and values in matching order; either buffer may be null.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);
void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier, void* context);

void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary);
