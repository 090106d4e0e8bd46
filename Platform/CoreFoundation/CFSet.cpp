/*
 * Implements immutable and mutable sets over a hash table of untyped pointers, with the C
 * functions as thin calls into the two classes. A set's element callbacks decide how values are
 * retained, released, hashed and compared, and its table is built from them, so the two must
 * always be set together. Additions go through addNew or the shared table helpers, which keep
 * equal values from being stored twice. Each stored value was retained through the callbacks and
 * has to be released through the same ones. Operations that remove members take care not to change
 * a table while iterating over it.
 */
#include "CoreFoundation/CFSet.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <vector>

namespace {

id AsObject(const void* value) { return const_cast<NSObject*>(_CFObject(value)); }

void RequireObject(const char* method, const NSObject* object) {
    if (!object)
        _NSRaiseInvalidArgument(method, "object cannot be nil");
}

}  // namespace

const CFSetCallBacks kCFTypeSetCallBacks = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack,
                                            CFCopyDescription, CFEqual, CFHash};
// Differs from the set above only in the retain step, which copies the value, so later changes to
// a mutable string passed in do not reach the member.
const CFSetCallBacks kCFCopyStringSetCallBacks = {0, _CFTypeCopyCallBack, _CFTypeReleaseCallBack,
                                                  CFCopyDescription, CFEqual, CFHash};

// ---------------------------------------------------------------------------
// NSSet

NSSet::NSSet() : fCallBacks(_CFElementCallBacksFrom(&kCFTypeSetCallBacks)), fTable(_CFMakeTable<Table>(fCallBacks)) {}

NSSet::NSSet(const _CFElementCallBacks& callBacks) : fCallBacks(callBacks), fTable(_CFMakeTable<Table>(callBacks)) {}

// Equal values collapse into the first one given: the values a, a, b make a set of two. With a
// count of 0 the values pointer is not read.
NSSet::NSSet(const void** values, CFIndex count, const CFSetCallBacks* callBacks)
    : fCallBacks(_CFElementCallBacksFrom(callBacks)), fTable(_CFMakeTable<Table>(fCallBacks, static_cast<size_t>(count))) {
    for (CFIndex i = 0; i < count; ++i)
        addNew(values[i]);
}

// The table holds bare pointers and releases nothing itself, so each member's reference is dropped
// here.
NSSet::~NSSet() {
    for (const void* value : fTable)
        elementCallBacks().releaseValue(value);
}

// Keeps the member already stored when an equal one exists, and takes no reference to the new
// value then. What gets stored is the result of the retain callback, which can be a different
// pointer from the one passed in, as with the copying callbacks.
void NSSet::addNew(const void* value) {
    if (fTable.find(value) == fTable.end())
        fTable.insert(elementCallBacks().retainValue(value));
}

// Takes the other set's members under this set's own callbacks: they are retained and compared by
// this set's rules, and duplicates are skipped.
void NSSet::adoptValuesOf(const NSSet* other) {
    fTable.reserve(other->fTable.size());
    for (const void* value : other->fTable)
        addNew(value);
}

CFTypeID NSSet::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFSet");
    return typeID;
}

CFTypeID NSSet::typeID() const { return TypeID(); }

// Equal sets have equal counts, so the count is a valid hash that does not depend on table order.
// Different sets of the same size collide: {1, 2} and {3, 4} both give 2, and isEqual tells them
// apart.
CFHashCode NSSet::hash() const { return fTable.size(); }

bool NSSet::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    auto* set = dynamic_cast<const NSSet*>(other);
    if (!set || set->fTable.size() != fTable.size())
        return false;
    // With equal sizes and no duplicates, one direction is enough: if each member here is in the
    // other set, nothing is left over there. Membership is judged by the other set's callbacks.
    return std::all_of(fTable.begin(), fTable.end(), [&](const void* value) { return set->fTable.count(value) > 0; });
}

const void* NSSet::lookup(const void* value, bool* found) const { return _CFTableLookup(fTable, value, found); }

void NSSet::appendDescription(std::u16string& out, int indent) const {
    _CFAppendSortedMembers(out, fTable, elementCallBacks(), indent, u"{(", u")}");
}

CFStringRef NSSet::copyDescription() const {
    std::u16string text;
    appendDescription(text, 0);
    return _CFCreateStringFromU16(std::move(text));
}

// An immutable set cannot change, so a new reference to the same object serves as the copy. The
// caller gets a reference to release in both cases.
NSObject* NSSet::copy() const {
    if (!isMutable())
        return retain();
    auto* set = new NSSet(elementCallBacks());
    set->adoptValuesOf(this);
    return set;
}

NSObject* NSSet::mutableCopy() const {
    auto* set = new NSMutableSet();
    // Callbacks and table are replaced while the new set is still empty. Once it had members, they
    // would be released through callbacks other than those that retained them.
    set->fCallBacks = fCallBacks;
    set->fTable = _CFMakeTable<Table>(fCallBacks);
    set->adoptValuesOf(this);
    return set;
}

NSSet* NSSet::set() { return static_cast<NSSet*>((new NSSet())->autorelease()); }

NSSet* NSSet::setWithObject(const NSObject* object) {
    // Checked before the set is allocated, so a rejected object leaves no half-made set behind.
    RequireObject("+[NSSet setWithObject:]", object);
    auto* set = new NSSet();
    set->addNew(object);
    return static_cast<NSSet*>(set->autorelease());
}

NSSet* NSSet::setWithObjectList(std::initializer_list<const NSObject*> objects) {
    auto* set = new NSSet();
    for (const NSObject* object : objects) {
        // A null ends the list, as in a nil-terminated argument list: a, null, b gives a set
        // holding only a.
        if (!object)
            break;
        set->addNew(object);
    }
    return static_cast<NSSet*>(set->autorelease());
}

NSSet* NSSet::setWithArray(const NSArray* array) {
    auto* set = new NSSet();
    if (array)
        for (const void* value : array->values())
            set->addNew(value);
    return static_cast<NSSet*>(set->autorelease());
}

NSSet* NSSet::setWithSet(const NSSet* other) {
    auto* set = new NSSet();
    if (other)
        set->adoptValuesOf(other);
    return static_cast<NSSet*>(set->autorelease());
}

bool NSSet::containsObject(const NSObject* object) const { return object && fTable.count(object) > 0; }

// Answers the stored member, which may be a different object that is equal to the one passed in.
id NSSet::member(const NSObject* object) const { return object ? AsObject(lookup(object)) : nullptr; }

// Takes whatever comes first in table order, which is neither insertion order nor random.
id NSSet::anyObject() const { return fTable.empty() ? nullptr : AsObject(*fTable.begin()); }

NSArray* NSSet::allObjects() const {
    auto* array = NSMutableArray::arrayWithCapacity(fTable.size());
    for (const void* value : fTable)
        array->addObject(_CFObject(value));
    return array;
}

// Null counts as the empty set, of which only an empty set is a subset. {1, 2} is a subset of {1,
// 2, 3}, and an empty set is a subset of any set.
bool NSSet::isSubsetOfSet(const NSSet* other) const {
    if (!other)
        return fTable.empty();
    return std::all_of(fTable.begin(), fTable.end(), [&](const void* value) { return other->fTable.count(value) > 0; });
}

bool NSSet::intersectsSet(const NSSet* other) const {
    if (!other)
        return false;
    return std::any_of(fTable.begin(), fTable.end(), [&](const void* value) { return other->fTable.count(value) > 0; });
}

bool NSSet::isEqualToSet(const NSSet* other) const { return other && isEqual(other); }

// The result keeps this set's callbacks, so the added object is retained and compared like the
// existing members. If an equal member exists, that one stays.
NSSet* NSSet::setByAddingObject(const NSObject* object) const {
    RequireObject("-[NSSet setByAddingObject:]", object);
    auto* set = new NSSet(elementCallBacks());
    set->adoptValuesOf(this);
    set->addNew(object);
    return static_cast<NSSet*>(set->autorelease());
}

NSSet* NSSet::setByAddingObjectsFromSet(const NSSet* other) const {
    auto* set = new NSSet(elementCallBacks());
    set->adoptValuesOf(this);
    if (other)
        set->adoptValuesOf(other);
    return static_cast<NSSet*>(set->autorelease());
}

void NSSet::enumerateObjectsUsingBlock(const std::function<void(id, bool*)>& block) const {
    // The block may drop the caller's last reference to the set, so the set holds itself until the
    // loop is over.
    retain();
    // The loop walks a snapshot, because a block that adds or removes members would otherwise
    // upset the table's iterators. Members added meanwhile are not visited.
    std::vector<const void*> members(fTable.begin(), fTable.end());
    bool stop = false;
    // The flag is tested before each call, so setting it ends the loop after the current member.
    for (auto it = members.begin(); it != members.end() && !stop; ++it)
        block(AsObject(*it), &stop);
    release();
}

// ---------------------------------------------------------------------------
// NSMutableSet

NSMutableSet::NSMutableSet(const CFSetCallBacks* callBacks) : NSSet(_CFElementCallBacksFrom(callBacks)) {}

// Always builds a separate immutable set, since sharing this object would let later changes show
// through the copy.
NSObject* NSMutableSet::copy() const {
    auto* set = new NSSet(elementCallBacks());
    set->adoptValuesOf(this);
    return set;
}

NSMutableSet* NSMutableSet::set() { return static_cast<NSMutableSet*>((new NSMutableSet())->autorelease()); }

NSMutableSet* NSMutableSet::setWithCapacity(NSUInteger capacity) {
    auto* set = NSMutableSet::set();
    // Only makes room in advance; the set is still empty and can grow past the capacity.
    set->fTable.reserve(capacity);
    return set;
}

NSMutableSet* NSMutableSet::setWithArray(const NSArray* array) {
    auto* set = NSMutableSet::set();
    set->addObjectsFromArray(array);
    return set;
}

NSMutableSet* NSMutableSet::setWithSet(const NSSet* other) {
    auto* set = NSMutableSet::set();
    set->unionSet(other);
    return set;
}

// The three ways to store differ when an equal member exists or is missing: addValue keeps the old
// member and adds a missing one, replaceValue swaps the old member but ignores a missing one, and
// setValue stores the new value in both cases.
void NSMutableSet::addValue(const void* value) { addNew(value); }

void NSMutableSet::replaceValue(const void* value) {
    if (fTable.find(value) != fTable.end())
        setValue(value);
}

void NSMutableSet::setValue(const void* value) { _CFTableSetValue(fTable, elementCallBacks(), value); }

void NSMutableSet::removeValue(const void* value) { _CFTableRemoveValue(fTable, elementCallBacks(), value); }

void NSMutableSet::removeAllValues() { _CFTableRemoveAllValues(fTable, elementCallBacks()); }

void NSMutableSet::addObject(const NSObject* object) {
    RequireObject("-[NSMutableSet addObject:]", object);
    addNew(object);
}

// Null is ignored here, whereas addObject raises for it.
void NSMutableSet::removeObject(const NSObject* object) {
    if (object)
        removeValue(object);
}

void NSMutableSet::removeAllObjects() { removeAllValues(); }

void NSMutableSet::addObjectsFromArray(const NSArray* array) {
    if (array)
        for (const void* value : array->values())
            addNew(value);
}

void NSMutableSet::unionSet(const NSSet* other) {
    if (other && other != this)
        adoptValuesOf(other);
}

void NSMutableSet::minusSet(const NSSet* other) {
    if (!other)
        return;
    // Subtracting a set from itself is handled apart, because the loop below would erase from the
    // very table it iterates over.
    if (other == this) {
        removeAllValues();
        return;
    }
    for (const void* value : other->table())
        removeValue(value);
}

// A null set counts as empty, so everything is removed.
void NSMutableSet::intersectSet(const NSSet* other) {
    if (other == this)
        return;
    // Members to remove are collected first, since erasing during the walk would invalidate the
    // iterator. For {1, 2, 3} and {2, 3, 4} only 1 is collected.
    std::vector<const void*> outgoing;
    for (const void* value : fTable)
        if (!other || other->table().count(value) == 0)
            outgoing.push_back(value);
    for (const void* value : outgoing)
        removeValue(value);
}

void NSMutableSet::setSet(const NSSet* other) {
    // Without this test, removing all values would empty the source before it could be read. A
    // null source simply leaves the set empty.
    if (other == this)
        return;
    removeAllValues();
    unionSet(other);
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFSetGetTypeID() { return NSSet::TypeID(); }

CFSetRef CFSetCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFSetCallBacks* callBacks) {
    return new NSSet(values, numValues, callBacks);
}

// For an immutable set this answers the same object with one more reference, so pointer identity
// does not tell a copy from its source.
CFSetRef CFSetCreateCopy(CFAllocatorRef, CFSetRef set) { return static_cast<CFSetRef>(set->copy()); }

// The capacity argument is not used; the set grows as needed.
CFMutableSetRef CFSetCreateMutable(CFAllocatorRef, CFIndex, const CFSetCallBacks* callBacks) {
    return new NSMutableSet(callBacks);
}

CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef, CFIndex, CFSetRef set) {
    return static_cast<CFMutableSetRef>(set->mutableCopy());
}

// Like the other C functions here, this calls straight into the object, so the set must not be
// null.
CFIndex CFSetGetCount(CFSetRef set) { return set->valueCount(); }

CFIndex CFSetGetCountOfValue(CFSetRef set, const void* value) { return CFSetContainsValue(set, value) ? 1 : 0; }

// Relies on the found flag and not on the returned pointer, because with custom callbacks a null
// pointer can itself be a member.
Boolean CFSetContainsValue(CFSetRef set, const void* value) {
    bool found = false;
    set->lookup(value, &found);
    return found;
}

// A null answer can mean a missing value or a stored null; CFSetGetValueIfPresent tells the two
// apart.
const void* CFSetGetValue(CFSetRef set, const void* value) { return set->lookup(value); }

Boolean CFSetGetValueIfPresent(CFSetRef set, const void* candidate, const void** value) {
    bool found = false;
    const void* stored = set->lookup(candidate, &found);
    // The output is written only on a hit, so the caller's variable keeps its old content
    // otherwise. Passing null for it makes this a plain membership test.
    if (found && value)
        *value = stored;
    return found;
}

// The caller's array needs room for CFSetGetCount pointers. They come in table order and without
// added references.
void CFSetGetValues(CFSetRef set, const void** values) { std::copy(set->table().begin(), set->table().end(), values); }

void CFSetApplyFunction(CFSetRef set, CFSetApplierFunction applier, void* context) {
    // Walks a snapshot, so the applier can change the set without disturbing the iteration.
    std::vector<const void*> members(set->table().begin(), set->table().end());
    for (const void* value : members)
        applier(value, context);
}

void CFSetAddValue(CFMutableSetRef set, const void* value) { set->addValue(value); }

void CFSetReplaceValue(CFMutableSetRef set, const void* value) { set->replaceValue(value); }

void CFSetSetValue(CFMutableSetRef set, const void* value) { set->setValue(value); }

void CFSetRemoveValue(CFMutableSetRef set, const void* value) { set->removeValue(value); }

void CFSetRemoveAllValues(CFMutableSetRef set) { set->removeAllValues(); }
