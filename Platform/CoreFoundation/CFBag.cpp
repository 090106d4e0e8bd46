/*
 * Implements an unordered collection in which equal values may occur more than once, in immutable
 * and mutable forms, with C functions that forward to the class methods. A value passes through
 * the element callbacks on its way into the hash table, and the pointer they return is what gets
 * stored. Each stored occurrence is released separately, so every path that inserts must retain
 * first. The callbacks also configure the table, so they are fixed when a bag is built and handed
 * on to its copies.
 */
#include "CoreFoundation/CFBag.h"

#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <vector>

const CFBagCallBacks kCFTypeBagCallBacks = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack,
                                            CFCopyDescription, CFEqual, CFHash};
// Differs from the set above only in the retain slot, so adding a value stores the result of the
// copy callback, which need not be the pointer passed in.
const CFBagCallBacks kCFCopyStringBagCallBacks = {0, _CFTypeCopyCallBack, _CFTypeReleaseCallBack,
                                                  CFCopyDescription, CFEqual, CFHash};

// ---------------------------------------------------------------------------
// NSBag

NSBag::NSBag(const _CFElementCallBacks& callBacks) : fCallBacks(callBacks), fTable(_CFMakeTable<Table>(callBacks)) {}

// The table is built from fCallBacks, so that member must be declared before fTable in the class.
// With a count of 0, values is never read.
NSBag::NSBag(const void** values, CFIndex count, const CFBagCallBacks* callBacks)
    : fCallBacks(_CFElementCallBacksFrom(callBacks)), fTable(_CFMakeTable<Table>(fCallBacks, static_cast<size_t>(count))) {
    for (CFIndex i = 0; i < count; ++i)
        fTable.insert(elementCallBacks().retainValue(values[i]));
}

NSBag::~NSBag() {
    for (const void* value : fTable)
        elementCallBacks().releaseValue(value);
}

// Retains through this bag's own callbacks, so both bags own their occurrences independently.
// Existing members stay, which is why the callers pass a newly made bag.
void NSBag::adoptValuesOf(const NSBag* other) {
    fTable.reserve(other->fTable.size());
    for (const void* value : other->fTable)
        fTable.insert(elementCallBacks().retainValue(value));
}

CFTypeID NSBag::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFBag");
    return typeID;
}

CFTypeID NSBag::typeID() const { return TypeID(); }

// Equal bags have equal sizes, so this agrees with isEqual. Bags of the same size collide whatever
// they contain.
CFHashCode NSBag::hash() const { return fTable.size(); }

bool NSBag::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    auto* bag = dynamic_cast<const NSBag*>(other);
    if (!bag || bag->fTable.size() != fTable.size())
        return false;
    // Compares occurrences, not just membership: {a, a, b} and {a, b, b} both have size 3, but a
    // counts 2 against 1, so they differ. The size check above rules out extra members in the
    // other bag, which this loop would not visit.
    return std::all_of(fTable.begin(), fTable.end(),
                       [&](const void* value) { return bag->fTable.count(value) == fTable.count(value); });
}

const void* NSBag::lookup(const void* value, bool* found) const { return _CFTableLookup(fTable, value, found); }

CFStringRef NSBag::copyDescription() const {
    std::u16string text;
    _CFAppendSortedMembers(text, fTable, elementCallBacks(), 0, u"(", u")");
    return _CFCreateStringFromU16(std::move(text));
}

NSObject* NSBag::copy() const {
    // An immutable bag can share itself, so the copy is just one more reference for the caller to
    // release.
    if (!isMutable())
        return retain();
    auto* bag = new NSBag(elementCallBacks());
    bag->adoptValuesOf(this);
    return bag;
}

NSObject* NSBag::mutableCopy() const {
    auto* bag = new NSMutableBag(elementCallBacks());
    bag->adoptValuesOf(this);
    return bag;
}

// ---------------------------------------------------------------------------
// NSMutableBag

NSMutableBag::NSMutableBag(const CFBagCallBacks* callBacks) : NSBag(_CFElementCallBacksFrom(callBacks)) {}

// Builds a separate bag, since later changes to this one must not show in the copy.
NSObject* NSMutableBag::copy() const {
    auto* bag = new NSBag(elementCallBacks());
    bag->adoptValuesOf(this);
    return bag;
}

void NSMutableBag::addValue(const void* value) { fTable.insert(elementCallBacks().retainValue(value)); }

// Does nothing when no equal member is present.
void NSMutableBag::replaceValue(const void* value) {
    if (fTable.find(value) != fTable.end())
        setValue(value);
}

void NSMutableBag::setValue(const void* value) { _CFTableSetValue(fTable, elementCallBacks(), value); }

void NSMutableBag::removeValue(const void* value) { _CFTableRemoveValue(fTable, elementCallBacks(), value); }

void NSMutableBag::removeAllValues() { _CFTableRemoveAllValues(fTable, elementCallBacks()); }

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFBagGetTypeID() { return NSBag::TypeID(); }

CFBagRef CFBagCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFBagCallBacks* callBacks) {
    return new NSBag(values, numValues, callBacks);
}

CFBagRef CFBagCreateCopy(CFAllocatorRef, CFBagRef bag) { return static_cast<CFBagRef>(bag->copy()); }

CFMutableBagRef CFBagCreateMutable(CFAllocatorRef, CFIndex, const CFBagCallBacks* callBacks) {
    return new NSMutableBag(callBacks);
}

CFMutableBagRef CFBagCreateMutableCopy(CFAllocatorRef, CFIndex, CFBagRef bag) {
    return static_cast<CFMutableBagRef>(bag->mutableCopy());
}

CFIndex CFBagGetCount(CFBagRef bag) { return bag->valueCount(); }

CFIndex CFBagGetCountOfValue(CFBagRef bag, const void* value) { return bag->countOfValue(value); }

Boolean CFBagContainsValue(CFBagRef bag, const void* value) { return bag->countOfValue(value) > 0; }

const void* CFBagGetValue(CFBagRef bag, const void* value) { return bag->lookup(value); }

// The found flag tells a stored null from an absent value. When nothing matches, the output is
// left untouched; it may also be null if only presence matters.
Boolean CFBagGetValueIfPresent(CFBagRef bag, const void* candidate, const void** value) {
    bool found = false;
    const void* stored = bag->lookup(candidate, &found);
    if (found && value)
        *value = stored;
    return found;
}

// The buffer needs room for every occurrence, duplicates included. The pointers come in table
// order and are not retained for the caller.
void CFBagGetValues(CFBagRef bag, const void** values) { std::copy(bag->table().begin(), bag->table().end(), values); }

void CFBagApplyFunction(CFBagRef bag, CFBagApplierFunction applier, void* context) {
    // Iterates over a snapshot so that an applier which adds or removes members cannot invalidate
    // the iteration.
    std::vector<const void*> members(bag->table().begin(), bag->table().end());
    for (const void* value : members)
        applier(value, context);
}

void CFBagAddValue(CFMutableBagRef bag, const void* value) { bag->addValue(value); }

void CFBagReplaceValue(CFMutableBagRef bag, const void* value) { bag->replaceValue(value); }

void CFBagSetValue(CFMutableBagRef bag, const void* value) { bag->setValue(value); }

void CFBagRemoveValue(CFMutableBagRef bag, const void* value) { bag->removeValue(value); }

void CFBagRemoveAllValues(CFMutableBagRef bag) { bag->removeAllValues(); }
