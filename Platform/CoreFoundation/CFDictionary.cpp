/*
 * Keeps hash tables of raw key and value pointers and does all ownership work through two callback
 * sets, one for keys and one for values. Every insertion passes through storeNew, which retains or
 * copies what goes in; removal, clearing and destruction release it, because the table itself owns
 * nothing. The key callbacks also supply the table's hash and equality, so they must be set before
 * the table is built or filled. The Cocoa-style methods add null checks and autoreleased results
 * on top of this, and the C functions mostly forward to the same methods.
 */
#include "CoreFoundation/CFDictionary.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <algorithm>

namespace {

// Foundation's own dictionaries copy their keys.
_CFElementCallBacks ObjectKeyCallBacks() { return _CFElementCallBacksFrom(&kCFCopyStringDictionaryKeyCallBacks); }
// Values are retained rather than copied, so a mutable value changed elsewhere is seen changed
// through the dictionary too.
_CFElementCallBacks ObjectValueCallBacks() { return _CFElementCallBacksFrom(&kCFTypeDictionaryValueCallBacks); }

// The table holds const void*, while the Cocoa methods hand out id, so constness is dropped here.
id AsObject(const void* value) { return const_cast<NSObject*>(_CFObject(value)); }

// The key is tested first, so when both are null the message is about the key. The method name is
// passed in so that the message names the call the user made.
void RequireKeyAndObject(const char* method, const NSObject* key, const NSObject* object) {
    if (!key)
        _NSRaiseInvalidArgument(method, "key cannot be nil");
    if (!object)
        _NSRaiseInvalidArgument(method, "object cannot be nil");
}

}  // namespace

// Keys are retained as they are, so a key must not change its hash or equality while stored, or
// lookups would search the wrong bucket.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CFEqual, CFHash};
// The retain slot copies instead. The release callback then balances that copy, not a reference to
// the caller's key.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, _CFTypeCopyCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CFEqual};

// ---------------------------------------------------------------------------
// NSDictionary

NSDictionary::NSDictionary()
    : fKeyCallBacks(ObjectKeyCallBacks()), fTable(_CFMakeTable<Table>(fKeyCallBacks)), fValueCallBacks(ObjectValueCallBacks()) {}

NSDictionary::NSDictionary(const _CFElementCallBacks& keyCallBacks, const _CFElementCallBacks& valueCallBacks)
    : fKeyCallBacks(keyCallBacks), fTable(_CFMakeTable<Table>(keyCallBacks)), fValueCallBacks(valueCallBacks) {}

// The table is built from fKeyCallBacks, which works because that member is declared before fTable
// and so is initialised first. Keep that order in the class.
NSDictionary::NSDictionary(const void** keys, const void** values, CFIndex count,
                           const CFDictionaryKeyCallBacks* keyCallBacks,
                           const CFDictionaryValueCallBacks* valueCallBacks)
    : fKeyCallBacks(_CFElementCallBacksFrom(keyCallBacks)),
      fTable(_CFMakeTable<Table>(fKeyCallBacks, static_cast<size_t>(count))),
      fValueCallBacks(_CFElementCallBacksFrom(valueCallBacks)) {
    // Goes through storeNew so repeated keys collapse: keys {a, a} with values {1, 2} leave one
    // entry, a = 2.
    for (CFIndex i = 0; i < count; ++i)
        storeNew(keys[i], values[i]);
}

// The table holds plain pointers, so destroying it would drop no references; each key and value is
// given back here first.
NSDictionary::~NSDictionary() {
    for (auto& [key, value] : fTable) {
        keyCallBacks().releaseValue(key);
        fValueCallBacks.releaseValue(value);
    }
}

// Takes its own reference to both key and value; the caller keeps theirs. Null is not checked
// here, so methods that forbid it must test before calling.
void NSDictionary::storeNew(const void* key, const void* value) {
    // A later duplicate key replaces the value, as when creating on the platform.
    auto it = fTable.find(key);
    if (it != fTable.end()) {
        // The new value is retained before the old one is released. If both are the same object
        // and the table held its last reference, the other order would destroy it before it was
        // stored again. The key already stored stays, and the one passed in is not retained.
        const void* old = it->second;
        it->second = fValueCallBacks.retainValue(value);
        fValueCallBacks.releaseValue(old);
        return;
    }
    // The callback's result is stored, not the argument, since a copying callback can return a
    // different pointer.
    const void* storedKey = keyCallBacks().retainValue(key);
    fTable.emplace(storedKey, fValueCallBacks.retainValue(value));
}

// Entries are retained through this dictionary's callbacks, not the other's, so these must be in
// place before the call.
void NSDictionary::adoptEntriesOf(const NSDictionary* other) {
    fTable.reserve(other->fTable.size());
    for (auto& [key, value] : other->fTable)
        storeNew(key, value);
}

CFTypeID NSDictionary::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFDictionary");
    return typeID;
}

CFTypeID NSDictionary::typeID() const { return TypeID(); }

// Equal dictionaries have equal counts, so this agrees with isEqual. Two dictionaries of the same
// size collide, for example {a: 1} and {b: 2}, and isEqual then tells them apart.
CFHashCode NSDictionary::hash() const { return fTable.size(); }

bool NSDictionary::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    // The cast also turns a null argument into null, which compares unequal.
    auto* dictionary = dynamic_cast<const NSDictionary*>(other);
    if (!dictionary || dictionary->fTable.size() != fTable.size())
        return false;
    // With the sizes already equal, finding each key of this dictionary in the other is enough; no
    // second pass the other way is made. Keys are matched by the other dictionary's callbacks,
    // values by this one's. The found flag separates a stored null from an absent key.
    for (auto& [key, value] : fTable) {
        bool found = false;
        const void* otherValue = dictionary->lookup(key, &found);
        if (!found || !fValueCallBacks.equalValues(value, otherValue))
            return false;
    }
    return true;
}

// A null result can mean an absent key or a stored null value; pass found to tell them apart. The
// value is not retained for the caller.
const void* NSDictionary::lookup(const void* key, bool* found) const {
    auto it = fTable.find(key);
    if (found)
        *found = it != fTable.end();
    return it == fTable.end() ? nullptr : it->second;
}

// Returns the dictionary's own key pointer, which can differ from the argument when keys were
// copied or merely compare equal. It is not retained.
const void* NSDictionary::storedKey(const void* key, bool* found) const {
    auto it = fTable.find(key);
    if (found)
        *found = it != fTable.end();
    return it == fTable.end() ? nullptr : it->first;
}

void NSDictionary::appendDescription(std::u16string& out, int indent) const {
    // Entries sorted by the keys' descriptions, so that logs read the same every time.
    std::vector<std::pair<std::u16string, const void*>> entries;
    for (auto& [key, value] : fTable) {
        std::u16string keyText;
        // Keys are rendered up front because the sort needs their text; values are rendered only
        // when written out.
        _CFAppendDescription(keyText, key, keyCallBacks(), indent + 1);
        entries.emplace_back(std::move(keyText), value);
    }
    // Compares UTF-16 code units, not by locale or number: "Z" comes before "a", and "10" before
    // "9".
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    out += u"{\n";
    for (auto& [keyText, value] : entries) {
        _CFAppendIndent(out, indent + 1);
        out += keyText;
        out += u" = ";
        _CFAppendDescription(out, value, fValueCallBacks, indent + 1);
        out += u";\n";
    }
    // Only the closing brace is indented. The opening one continues the current line, which for a
    // nested dictionary already holds "key = ".
    _CFAppendIndent(out, indent);
    out += u"}";
}

CFStringRef NSDictionary::copyDescription() const {
    std::u16string text;
    appendDescription(text, 0);
    return _CFCreateStringFromU16(std::move(text));
}

// The caller owns one reference either way. An immutable dictionary can share itself because its
// contents cannot change, so the result may be the same pointer.
NSObject* NSDictionary::copy() const {
    if (!isMutable())
        return retain();
    auto* dictionary = new NSDictionary(keyCallBacks(), fValueCallBacks);
    dictionary->adoptEntriesOf(this);
    return dictionary;
}

NSObject* NSDictionary::mutableCopy() const {
    auto* dictionary = new NSMutableDictionary();
    // The new dictionary starts with the default object callbacks, so all three members are
    // replaced while it is still empty. The table must be rebuilt, not just the callbacks
    // assigned, because it carries its own hash and equality; otherwise a case-ignoring source
    // would give a case-sensitive copy.
    dictionary->fKeyCallBacks = fKeyCallBacks;
    dictionary->fTable = _CFMakeTable<Table>(fKeyCallBacks);
    dictionary->fValueCallBacks = fValueCallBacks;
    dictionary->adoptEntriesOf(this);
    return dictionary;
}

NSDictionary* NSDictionary::dictionary() { return static_cast<NSDictionary*>((new NSDictionary())->autorelease()); }

NSDictionary* NSDictionary::dictionaryWithObject(const NSObject* object, const NSObject* key) {
    // Checked before anything is allocated, so a raise leaves nothing behind.
    RequireKeyAndObject("+[NSDictionary dictionaryWithObject:forKey:]", key, object);
    auto* dictionary = new NSDictionary();
    dictionary->storeNew(key, object);
    return static_cast<NSDictionary*>(dictionary->autorelease());
}

NSDictionary* NSDictionary::dictionaryWithObjects(const NSArray* objects, const NSArray* keys) {
    // A null array counts as empty: two nulls give an empty dictionary, while three objects with
    // null keys raise.
    NSUInteger count = objects ? objects->count() : 0;
    if (count != (keys ? keys->count() : 0))
        _NSRaiseInvalidArgument("+[NSDictionary dictionaryWithObjects:forKeys:]",
                                "count of objects differs from count of keys");
    auto* dictionary = new NSDictionary();
    for (NSUInteger i = 0; i < count; ++i)
        dictionary->storeNew(keys->valueAtIndex(static_cast<CFIndex>(i)), objects->valueAtIndex(static_cast<CFIndex>(i)));
    return static_cast<NSDictionary*>(dictionary->autorelease());
}

NSDictionary* NSDictionary::dictionaryWithObjects(const id* objects, const id* keys, NSUInteger count) {
    auto* dictionary = static_cast<NSDictionary*>((new NSDictionary())->autorelease());  // a raise frees it
    for (NSUInteger i = 0; i < count; ++i) {
        RequireKeyAndObject("+[NSDictionary dictionaryWithObjects:forKeys:count:]", keys[i], objects[i]);
        dictionary->storeNew(keys[i], objects[i]);
    }
    return dictionary;
}

NSDictionary* NSDictionary::dictionaryWithObjectKeyList(std::initializer_list<const NSObject*> items) {
    auto* dictionary = static_cast<NSDictionary*>((new NSDictionary())->autorelease());  // a raise frees it
    // Walks object and key pairs. {o1, k1, o2, k2, null} stores two entries and stops at the null,
    // while {o1, k1, o2} and {o1, null} raise. The check for a following key also keeps the step
    // of two from passing the end.
    for (auto it = items.begin(); it != items.end() && *it; it += 2) {
        if (std::next(it) == items.end() || !*std::next(it))
            _NSRaiseInvalidArgument("+[NSDictionary dictionaryWithObjectsAndKeys:]", "object without a key");
        // The list gives the object first, but storeNew takes the key first.
        dictionary->storeNew(*std::next(it), *it);
    }
    return dictionary;
}

// The result uses the default object callbacks whatever the source used, so keys are copied and
// compared with CFEqual, and both keys and values must be objects. A null source gives an empty
// dictionary.
NSDictionary* NSDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    auto* dictionary = new NSDictionary();
    if (other)
        dictionary->adoptEntriesOf(other);
    return static_cast<NSDictionary*>(dictionary->autorelease());
}

NSDictionary* NSDictionary::dictionaryWithContentsOfFile(const NSString* path) {
    // Asking for the dictionary type is what makes the cast below valid. The created reference is
    // handed to the autorelease pool.
    CFPropertyListRef list = _CFPropertyListCreateFromFileOfType(path, kCFPropertyListImmutable, CFDictionaryGetTypeID());
    return static_cast<NSDictionary*>(const_cast<void*>(CFAutorelease(list)));
}

NSDictionary* NSDictionary::dictionaryWithContentsOfURL(const NSURL* url) {
    CFPropertyListRef list =
        url ? _CFPropertyListCreateFromFilePathOfType(_CFURLGetFileSystemPath(url), 0, CFDictionaryGetTypeID()) : nullptr;
    return static_cast<NSDictionary*>(const_cast<void*>(CFAutorelease(list)));
}

// A null key answers null without reaching the hash callback. The result is borrowed from the
// dictionary, not retained.
id NSDictionary::objectForKey(const NSObject* key) const { return key ? AsObject(lookup(key)) : nullptr; }

id NSDictionary::valueForKey(const NSString* key) const { return objectForKey(key); }

// Walks the table in the same order as allValues, so while the dictionary is unchanged the two
// arrays match index by index.
NSArray* NSDictionary::allKeys() const {
    auto* keys = NSMutableArray::arrayWithCapacity(fTable.size());
    for (auto& entry : fTable)
        keys->addObject(_CFObject(entry.first));
    return keys;
}

NSArray* NSDictionary::allValues() const {
    auto* values = NSMutableArray::arrayWithCapacity(fTable.size());
    for (auto& entry : fTable)
        values->addObject(_CFObject(entry.second));
    return values;
}

// Scans every entry, as values are not hashed, and compares with the value callbacks; one object
// may yield several keys.
NSArray* NSDictionary::allKeysForObject(const NSObject* object) const {
    auto* keys = NSMutableArray::array();
    for (auto& [key, value] : fTable)
        if (fValueCallBacks.equalValues(object, value))
            keys->addObject(_CFObject(key));
    return keys;
}

bool NSDictionary::isEqualToDictionary(const NSDictionary* other) const { return other && isEqual(other); }

void NSDictionary::enumerateKeysAndObjectsUsingBlock(const std::function<void(id, id, bool*)>& block) const {
    // A snapshot: the block may change a mutable dictionary without upsetting the walk.
    retain();
    std::vector<std::pair<const void*, const void*>> entries(fTable.begin(), fTable.end());
    // Tested before each entry, so the entry for which the block sets it is the last one visited.
    bool stop = false;
    for (auto it = entries.begin(); it != entries.end() && !stop; ++it)
        block(AsObject(it->first), AsObject(it->second), &stop);
    release();
}

bool NSDictionary::writeToFile(const NSString* path, bool atomically) const {
    return _CFPropertyListWriteToFile(this, path, kCFPropertyListXMLFormat_v1_0, atomically);
}

bool NSDictionary::writeToURL(const NSURL* url, bool) const {
    return url && _CFPropertyListWriteToFilePath(this, _CFURLGetFileSystemPath(url), kCFPropertyListXMLFormat_v1_0);
}

// Builds a new pair on each call, so assigning to the loop variables does not change the table.
NSDictionary::const_iterator::value_type NSDictionary::const_iterator::operator*() const {
    return {AsObject(fPosition->first), AsObject(fPosition->second)};
}

// ---------------------------------------------------------------------------
// NSMutableDictionary

NSMutableDictionary::NSMutableDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                                         const CFDictionaryValueCallBacks* valueCallBacks)
    : NSDictionary(_CFElementCallBacksFrom(keyCallBacks), _CFElementCallBacksFrom(valueCallBacks)) {}

// Unlike the immutable version this cannot return itself, since later changes would show in the
// copy. The copy is shallow: values are shared and retained, and the callbacks carry over.
NSObject* NSMutableDictionary::copy() const {
    auto* dictionary = new NSDictionary(keyCallBacks(), fValueCallBacks);
    dictionary->adoptEntriesOf(this);
    return dictionary;
}

NSMutableDictionary* NSMutableDictionary::dictionary() {
    return static_cast<NSMutableDictionary*>((new NSMutableDictionary())->autorelease());
}

// The capacity only reserves room to avoid rehashing while filling; it is not a limit.
NSMutableDictionary* NSMutableDictionary::dictionaryWithCapacity(NSUInteger capacity) {
    auto* dictionary = NSMutableDictionary::dictionary();
    dictionary->fTable.reserve(capacity);
    return dictionary;
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    auto* dictionary = NSMutableDictionary::dictionary();
    if (other)
        dictionary->adoptEntriesOf(other);
    return dictionary;
}

// An equal key already present keeps its value, and neither argument is retained then.
void NSMutableDictionary::addValue(const void* key, const void* value) {
    if (fTable.find(key) == fTable.end())
        storeNew(key, value);
}

// The key is known to be present, so storeNew swaps just the value and the stored key object
// stays.
void NSMutableDictionary::replaceValue(const void* key, const void* value) {
    if (fTable.find(key) != fTable.end())
        storeNew(key, value);
}

// Adds or replaces without the null checks of setObject; nulls go straight to the callbacks.
void NSMutableDictionary::setValueForKey(const void* key, const void* value) { storeNew(key, value); }

void NSMutableDictionary::removeValue(const void* key) {
    auto it = fTable.find(key);
    if (it == fTable.end())
        return;
    // Binding without a reference copies both pointers out, which is needed because erase destroys
    // the entry they are read from.
    auto [storedKey, value] = *it;
    fTable.erase(it);
    // Released after the table let go: the key given may be the stored one.
    keyCallBacks().releaseValue(storedKey);
    fValueCallBacks.releaseValue(value);
}

void NSMutableDictionary::removeAllValues() {
    // The entries are moved aside before any release, so code run by a release that reaches back
    // into this dictionary finds it already empty. The swap also exchanges hash and equality,
    // which is why the temporary table is made with the same key callbacks.
    Table old = _CFMakeTable<Table>(keyCallBacks());
    old.swap(fTable);
    for (auto& [key, value] : old) {
        keyCallBacks().releaseValue(key);
        fValueCallBacks.releaseValue(value);
    }
}

void NSMutableDictionary::setObject(const NSObject* object, const NSObject* key) {
    RequireKeyAndObject("-[NSMutableDictionary setObject:forKey:]", key, object);
    storeNew(key, object);
}

// A null key raises only when there is an object to store; with both null nothing happens.
void NSMutableDictionary::setValue(const NSObject* object, const NSString* key) {
    if (object)
        setObject(object, key);
    else if (key)
        removeValue(key);
}

void NSMutableDictionary::removeObjectForKey(const NSObject* key) {
    if (key)
        removeValue(key);
}

void NSMutableDictionary::removeObjectsForKeys(const NSArray* keys) {
    if (keys)
        for (const void* key : keys->values())
            removeValue(key);
}

void NSMutableDictionary::removeAllObjects() { removeAllValues(); }

// Values from the other dictionary win: {a: 1, b: 2} given {b: 3, c: 4} becomes {a: 1, b: 3, c:
// 4}. Adding a dictionary to itself would change nothing, so it returns early.
void NSMutableDictionary::addEntriesFromDictionary(const NSDictionary* other) {
    if (!other || other == this)
        return;
    for (auto& [key, value] : other->table())
        storeNew(key, value);
}

void NSMutableDictionary::setDictionary(const NSDictionary* other) {
    // Without this test the clearing below would empty the source as well.
    if (other == this)
        return;
    // The other dictionary may be held only as a value in this one, in which case removeAllValues
    // would destroy it before its entries were read. A null argument just empties this dictionary.
    if (other)
        other->retain();
    removeAllValues();
    if (other) {
        adoptEntriesOf(other);
        other->release();
    }
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFDictionaryGetTypeID() { return NSDictionary::TypeID(); }

// The allocator is ignored. The caller owns the result.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    return new NSDictionary(keys, values, numValues, keyCallBacks, valueCallBacks);
}

// For an immutable dictionary this can be the same pointer with one more reference, so the caller
// must still release it.
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dictionary) {
    return static_cast<CFDictionaryRef>(dictionary->copy());
}

// The capacity argument is ignored, and the table grows as needed.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return new NSMutableDictionary(keyCallBacks, valueCallBacks);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef dictionary) {
    return static_cast<CFMutableDictionaryRef>(dictionary->mutableCopy());
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) { return dictionary->valueCount(); }

// Keys are unique in the table, so the count is never above one.
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef dictionary, const void* key) {
    return CFDictionaryContainsKey(dictionary, key) ? 1 : 0;
}

// Visits every entry, so the cost grows with the size of the dictionary, unlike a key lookup.
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef dictionary, const void* value) {
    CFIndex count = 0;
    for (auto& entry : dictionary->table())
        if (dictionary->valueCallBacks().equalValues(value, entry.second))
            ++count;
    return count;
}

// Uses the found flag rather than the value, so a key stored with a null value still counts as
// contained.
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
    bool found = false;
    dictionary->lookup(key, &found);
    return found;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef dictionary, const void* value) {
    return CFDictionaryGetCountOfValue(dictionary, value) > 0;
}

// Null is ambiguous here if null values are stored; CFDictionaryGetValueIfPresent tells the cases
// apart.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) { return dictionary->lookup(key); }

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value) {
    bool found = false;
    const void* stored = dictionary->lookup(key, &found);
    // When the key is absent, *value is left untouched. A null value pointer makes this a plain
    // presence test.
    if (found && value)
        *value = stored;
    return found;
}

// Each buffer passed must have room for CFDictionaryGetCount entries, as no bound is checked. The
// pointers written are not retained.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values) {
    size_t i = 0;
    for (auto& [key, value] : dictionary->table()) {
        if (keys)
            keys[i] = key;
        if (values)
            values[i] = value;
        ++i;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier, void* context) {
    // Iterates over a copied list, so an applier that inserts into the dictionary cannot
    // invalidate the loop; entries it adds are not visited.
    std::vector<std::pair<const void*, const void*>> entries(dictionary->table().begin(), dictionary->table().end());
    for (auto& [key, value] : entries)
        applier(key, value, context);
}

// The three writers differ by presence. Starting from {a: 1}, adding a = 2 leaves 1, setting a = 2
// gives 2, and replacing b = 2 does nothing.
void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    dictionary->addValue(key, value);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    dictionary->setValueForKey(key, value);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    dictionary->replaceValue(key, value);
}

// An absent key is ignored.
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key) { dictionary->removeValue(key); }

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary) { dictionary->removeAllValues(); }
