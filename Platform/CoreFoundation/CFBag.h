/*
 * Stores bare pointers in a hash multiset whose hash and equality functors carry the caller's
 * callbacks, and offers it both as C++ classes and as C functions. The CF references are plain
 * pointers to those classes, so both interfaces act on the same object and the same reference
 * count. Reading needs only the base class, while the operations that change the table are
 * declared on the mutable subclass alone.
 */
#pragma once
// CFBag: a hashed collection that counts equal values (a multiset). Each
// added value is kept (and retained) on its own; the callbacks' hash and
// equality decide which values count as one.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFCollectionSupport.h"

#include <unordered_set>

class NSBag;
class NSMutableBag;
using CFBagRef = const NSBag*;
using CFMutableBagRef = NSMutableBag*;

struct CFBagCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    CFCopyDescriptionCallBack copyDescription;
    CFEqualCallBack equal;
    CFHashCallBack hash;
};
extern const CFBagCallBacks kCFTypeBagCallBacks;
extern const CFBagCallBacks kCFCopyStringBagCallBacks;

using CFBagApplierFunction = void (*)(const void* value, void* context);

class NSBag : public NSObject {
public:
    using Table = std::unordered_multiset<const void*, _CFElementHash, _CFElementEqual>;

    NSBag(const void** values, CFIndex count, const CFBagCallBacks* callBacks);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    // Counts occurrences, not distinct values: a bag holding A, A and B answers 3.
    CFIndex valueCount() const { return static_cast<CFIndex>(fTable.size()); }
    // Goes by the equality callback, not by pointer, so two different objects that compare equal
    // are counted together. In a bag of A, A and B, asking for A gives 2, and an absent value
    // gives 0.
    CFIndex countOfValue(const void* value) const { return static_cast<CFIndex>(fTable.count(value)); }
    // Elements are bare pointers and may themselves be null, so a null result alone does not prove
    // a miss; hence the separate found flag.
    const void* lookup(const void* value, bool* found = nullptr) const;
    const Table& table() const { return fTable; }
    const _CFElementCallBacks& elementCallBacks() const { return fCallBacks; }

protected:
    // Protected, so outside code can neither delete a bag nor put one on the stack; its life ends
    // through release().
    ~NSBag() override;
    explicit NSBag(const _CFElementCallBacks& callBacks);
    void adoptValuesOf(const NSBag* other);
    // Needed because a derived class may not reach protected members through a plain NSBag
    // pointer, only through its own type.
    friend class NSMutableBag;

    _CFElementCallBacks fCallBacks;
    // Declared after fCallBacks because members are initialised in declaration order: the
    // callbacks exist before the table and its functors are built.
    Table fTable;
};

class NSMutableBag : public NSBag {
public:
    explicit NSMutableBag(const CFBagCallBacks* callBacks);

    // The root class answers copy() with the object itself retained, which suits only objects that
    // cannot change afterwards.
    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    void addValue(const void* value);      // one more occurrence
    void replaceValue(const void* value);  // replaces one equal occurrence, when present
    void setValue(const void* value);      // replaces one equal occurrence, or adds
    void removeValue(const void* value);   // one occurrence
    void removeAllValues();

protected:
    ~NSMutableBag() override = default;
    friend class NSBag;
    explicit NSMutableBag(const _CFElementCallBacks& callBacks) : NSBag(callBacks) {}
};

CFTypeID CFBagGetTypeID();
CFBagRef CFBagCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues, const CFBagCallBacks* callBacks);
CFBagRef CFBagCreateCopy(CFAllocatorRef allocator, CFBagRef bag);
CFMutableBagRef CFBagCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFBagCallBacks* callBacks);
CFMutableBagRef CFBagCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFBagRef bag);

CFIndex CFBagGetCount(CFBagRef bag);
CFIndex CFBagGetCountOfValue(CFBagRef bag, const void* value);
Boolean CFBagContainsValue(CFBagRef bag, const void* value);
const void* CFBagGetValue(CFBagRef bag, const void* value);
Boolean CFBagGetValueIfPresent(CFBagRef bag, const void* candidate, const void** value);
void CFBagGetValues(CFBagRef bag, const void** values);
void CFBagApplyFunction(CFBagRef bag, CFBagApplierFunction applier, void* context);

void CFBagAddValue(CFMutableBagRef bag, const void* value);
void CFBagReplaceValue(CFMutableBagRef bag, const void* value);
void CFBagSetValue(CFMutableBagRef bag, const void* value);
void CFBagRemoveValue(CFMutableBagRef bag, const void* value);
void CFBagRemoveAllValues(CFMutableBagRef bag);
