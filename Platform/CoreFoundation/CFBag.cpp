#include "CoreFoundation/CFBag.h"

#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <vector>

namespace {

_CFElementCallBacks ElementCallBacks(const CFBagCallBacks* callBacks) {
    _CFElementCallBacks result;
    if (callBacks) {
        result.retain = callBacks->retain;
        result.release = callBacks->release;
        result.copyDescription = callBacks->copyDescription;
        result.equal = callBacks->equal;
        result.hash = callBacks->hash;
    }
    return result;
}

NSBag::Table MakeTable(const _CFElementCallBacks& callBacks, size_t capacity = 0) {
    return NSBag::Table(capacity, _CFElementHash{callBacks}, _CFElementEqual{callBacks});
}

}  // namespace

const CFBagCallBacks kCFTypeBagCallBacks = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack,
                                            CFCopyDescription, CFEqual, CFHash};
const CFBagCallBacks kCFCopyStringBagCallBacks = {0, _CFTypeCopyCallBack, _CFTypeReleaseCallBack,
                                                  CFCopyDescription, CFEqual, CFHash};

// ---------------------------------------------------------------------------
// NSBag

NSBag::NSBag(const _CFElementCallBacks& callBacks) : fCallBacks(callBacks), fTable(MakeTable(callBacks)) {}

NSBag::NSBag(const void** values, CFIndex count, const CFBagCallBacks* callBacks)
    : fCallBacks(ElementCallBacks(callBacks)), fTable(MakeTable(fCallBacks, static_cast<size_t>(count))) {
    for (CFIndex i = 0; i < count; ++i)
        fTable.insert(elementCallBacks().retainValue(values[i]));
}

NSBag::~NSBag() {
    for (const void* value : fTable)
        elementCallBacks().releaseValue(value);
}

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

CFHashCode NSBag::hash() const { return fTable.size(); }

bool NSBag::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    auto* bag = dynamic_cast<const NSBag*>(other);
    if (!bag || bag->fTable.size() != fTable.size())
        return false;
    return std::all_of(fTable.begin(), fTable.end(),
                       [&](const void* value) { return bag->fTable.count(value) == fTable.count(value); });
}

const void* NSBag::lookup(const void* value, bool* found) const {
    auto it = fTable.find(value);
    if (found)
        *found = it != fTable.end();
    return it == fTable.end() ? nullptr : *it;
}

CFStringRef NSBag::copyDescription() const {
    std::vector<std::u16string> members;
    for (const void* value : fTable) {
        std::u16string text;
        _CFAppendDescription(text, value, elementCallBacks(), 1);
        members.push_back(std::move(text));
    }
    std::sort(members.begin(), members.end());
    std::u16string text = u"(\n";
    for (size_t i = 0; i < members.size(); ++i) {
        _CFAppendIndent(text, 1);
        text += members[i];
        text += i + 1 < members.size() ? u",\n" : u"\n";
    }
    text += u")";
    return _CFCreateStringFromU16(std::move(text));
}

NSObject* NSBag::copy() const {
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

NSMutableBag::NSMutableBag(const CFBagCallBacks* callBacks) : NSBag(ElementCallBacks(callBacks)) {}

NSObject* NSMutableBag::copy() const {
    auto* bag = new NSBag(elementCallBacks());
    bag->adoptValuesOf(this);
    return bag;
}

void NSMutableBag::addValue(const void* value) { fTable.insert(elementCallBacks().retainValue(value)); }

void NSMutableBag::replaceValue(const void* value) {
    if (fTable.find(value) != fTable.end())
        setValue(value);
}

void NSMutableBag::setValue(const void* value) {
    const void* incoming = elementCallBacks().retainValue(value);
    auto it = fTable.find(value);
    const void* outgoing = nullptr;
    bool replacing = it != fTable.end();
    if (replacing) {
        outgoing = *it;
        fTable.erase(it);
    }
    fTable.insert(incoming);
    if (replacing)
        elementCallBacks().releaseValue(outgoing);
}

void NSMutableBag::removeValue(const void* value) {
    auto it = fTable.find(value);
    if (it == fTable.end())
        return;
    const void* stored = *it;
    fTable.erase(it);
    elementCallBacks().releaseValue(stored);
}

void NSMutableBag::removeAllValues() {
    Table old = MakeTable(elementCallBacks());
    old.swap(fTable);
    for (const void* value : old)
        elementCallBacks().releaseValue(value);
}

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

Boolean CFBagGetValueIfPresent(CFBagRef bag, const void* candidate, const void** value) {
    bool found = false;
    const void* stored = bag->lookup(candidate, &found);
    if (found && value)
        *value = stored;
    return found;
}

void CFBagGetValues(CFBagRef bag, const void** values) { std::copy(bag->table().begin(), bag->table().end(), values); }

void CFBagApplyFunction(CFBagRef bag, CFBagApplierFunction applier, void* context) {
    std::vector<const void*> members(bag->table().begin(), bag->table().end());
    for (const void* value : members)
        applier(value, context);
}

void CFBagAddValue(CFMutableBagRef bag, const void* value) { bag->addValue(value); }

void CFBagReplaceValue(CFMutableBagRef bag, const void* value) { bag->replaceValue(value); }

void CFBagSetValue(CFMutableBagRef bag, const void* value) { bag->setValue(value); }

void CFBagRemoveValue(CFMutableBagRef bag, const void* value) { bag->removeValue(value); }

void CFBagRemoveAllValues(CFMutableBagRef bag) { bag->removeAllValues(); }
