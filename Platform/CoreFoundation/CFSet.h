/*
 * Keeps distinct values as raw pointers in one std::unordered_set, hashed and compared by functors
 * tied to a table of callbacks. NSSet holds the table and the reading side; NSMutableSet adds the
 * changing operations over the same inherited storage. Two views share that storage: the CF one
 * deals in untyped const void* values, the Foundation one in objects, converting stored pointers
 * on the way out. The C functions at the end take pointers to these same classes, so a set made
 * through one view can be handed to the other without wrapping.
 */
#pragma once
// CFSet / NSSet: hashed collections of distinct values, immutable and
// mutable. The callbacks' hash and equality decide what "distinct" means.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFCollectionSupport.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <unordered_set>

class NSArray;
class NSSet;
// NSMutableSet derives from NSSet, so once the classes are complete a CFMutableSetRef converts
// implicitly to CFSetRef and the reading functions take either.
class NSMutableSet;
using CFSetRef = const NSSet*;
using CFMutableSetRef = NSMutableSet*;

using CFSetRetainCallBack = CFRetainCallBack;
using CFSetReleaseCallBack = CFReleaseCallBack;
using CFSetCopyDescriptionCallBack = CFCopyDescriptionCallBack;
using CFSetEqualCallBack = CFEqualCallBack;
using CFSetHashCallBack = CFHashCallBack;

// equal and hash must agree: two values that compare equal need the same hash, or the table looks
// in the wrong bucket and keeps both as distinct.
struct CFSetCallBacks {
    CFIndex version;
    CFSetRetainCallBack retain;
    CFSetReleaseCallBack release;
    CFSetCopyDescriptionCallBack copyDescription;
    CFSetEqualCallBack equal;
    CFSetHashCallBack hash;
};
extern const CFSetCallBacks kCFTypeSetCallBacks;
extern const CFSetCallBacks kCFCopyStringSetCallBacks;

using CFSetApplierFunction = void (*)(const void* value, void* context);

// ---------------------------------------------------------------------------
// The classes.

class NSSet : public NSObject {
public:
    using Table = std::unordered_set<const void*, _CFElementHash, _CFElementEqual>;

    NSSet();
    NSSet(const void** values, CFIndex count, const CFSetCallBacks* callBacks);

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
    // The stored value equal to `value` (found says whether there was one).
    const void* lookup(const void* value, bool* found = nullptr) const;
    // The live table, not a copy: adding to a mutable set may rehash it and invalidate iterators
    // taken from here.
    const Table& table() const { return fTable; }
    const _CFElementCallBacks& elementCallBacks() const { return fCallBacks; }
    void appendDescription(std::u16string& out, int indent) const;

    static NSSet* set();
    static NSSet* setWithObject(const NSObject* object);
    // Takes a plain argument list with no nil terminator: setWithObjects(a, b) passes a list of
    // two, and no arguments give an empty list. The constraint rejects anything that does not
    // convert to an object pointer at the call itself.
    template <class... Objects>
        requires(std::is_convertible_v<Objects, const NSObject*> && ...)
    static NSSet* setWithObjects(Objects... objects) {
        return setWithObjectList({static_cast<const NSObject*>(objects)...});
    }
    static NSSet* setWithArray(const NSArray* array);
    static NSSet* setWithSet(const NSSet* other);

    NSUInteger count() const { return fTable.size(); }
    bool containsObject(const NSObject* object) const;
    id member(const NSObject* object) const;
    id anyObject() const;
    NSArray* allObjects() const;
    bool isSubsetOfSet(const NSSet* other) const;
    bool intersectsSet(const NSSet* other) const;
    bool isEqualToSet(const NSSet* other) const;
    NSSet* setByAddingObject(const NSObject* object) const;
    NSSet* setByAddingObjectsFromSet(const NSSet* other) const;
    void enumerateObjectsUsingBlock(const std::function<void(id obj, bool* stop)>& block) const;

    // Range-for: `for (id member : *set)`.
    class const_iterator {
    public:
        using value_type = id;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(Table::const_iterator position) : fPosition(position) {}
        // Valid only for sets whose values are objects, since the stored pointer is taken for one.
        // The constness dropped here is that of the table's element type; changing a member so
        // that its hash differs would make it unfindable in its bucket.
        id operator*() const { return const_cast<NSObject*>(_CFObject(*fPosition)); }
        const_iterator& operator++() {
            ++fPosition;
            return *this;
        }
        // Range-for tests with !=, which C++20 derives from this operator.
        bool operator==(const const_iterator& other) const { return fPosition == other.fPosition; }

    private:
        Table::const_iterator fPosition;
    };
    // The order is that of the hash table, so it is unspecified and can change after a rehash. Do
    // not add to or remove from the set inside the loop.
    const_iterator begin() const { return const_iterator(fTable.begin()); }
    const_iterator end() const { return const_iterator(fTable.end()); }

protected:
    // Protected, so a set cannot live on the stack or be deleted from outside; it ends through its
    // reference count.
    ~NSSet() override;
    explicit NSSet(const _CFElementCallBacks& callBacks);
    static NSSet* setWithObjectList(std::initializer_list<const NSObject*> objects);
    void addNew(const void* value);  // only when no equal value is present
    void adoptValuesOf(const NSSet* other);
    // Derivation alone would let NSMutableSet reach protected members only through its own type;
    // friendship opens them on a plain NSSet as well.
    friend class NSMutableSet;

    // Must stay declared before fTable: members are built in this order and destroyed in reverse,
    // so the callbacks exist for the table's whole life.
    _CFElementCallBacks fCallBacks;
    Table fTable;
};

class NSMutableSet : public NSSet {
public:
    NSMutableSet() = default;
    explicit NSMutableSet(const CFSetCallBacks* callBacks);

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    // These factories hide the base ones of the same name to return the mutable type.
    // setWithObject and setWithObjects are not redeclared, so calling them through NSMutableSet
    // still yields an NSSet*.
    static NSMutableSet* set();
    static NSMutableSet* setWithCapacity(NSUInteger capacity);
    static NSMutableSet* setWithArray(const NSArray* array);
    static NSMutableSet* setWithSet(const NSSet* other);

    void addObject(const NSObject* object);
    void removeObject(const NSObject* object);
    void removeAllObjects();
    void addObjectsFromArray(const NSArray* array);
    void unionSet(const NSSet* other);
    void minusSet(const NSSet* other);
    void intersectSet(const NSSet* other);
    void setSet(const NSSet* other);

    // The CF view of changes.
    void addValue(const void* value);      // only when absent
    void replaceValue(const void* value);  // only when an equal value is present
    void setValue(const void* value);      // replaces or adds
    void removeValue(const void* value);
    void removeAllValues();

protected:
    ~NSMutableSet() override = default;
};

// ---------------------------------------------------------------------------
// The C functions.

CFTypeID CFSetGetTypeID();
CFSetRef CFSetCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues, const CFSetCallBacks* callBacks);
CFSetRef CFSetCreateCopy(CFAllocatorRef allocator, CFSetRef set);
CFMutableSetRef CFSetCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFSetCallBacks* callBacks);
CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFSetRef set);

CFIndex CFSetGetCount(CFSetRef set);
// Values are distinct, so the answer is 0 or 1.
CFIndex CFSetGetCountOfValue(CFSetRef set, const void* value);
Boolean CFSetContainsValue(CFSetRef set, const void* value);
const void* CFSetGetValue(CFSetRef set, const void* value);
// Tells a stored null from an absent value, which CFSetGetValue alone cannot.
Boolean CFSetGetValueIfPresent(CFSetRef set, const void* candidate, const void** value);
// The caller's array needs room for CFSetGetCount(set) pointers.
void CFSetGetValues(CFSetRef set, const void** values);
void CFSetApplyFunction(CFSetRef set, CFSetApplierFunction applier, void* context);

// The changing functions ask for CFMutableSetRef, so passing an immutable set does not compile
// without a cast.
void CFSetAddValue(CFMutableSetRef set, const void* value);
void CFSetReplaceValue(CFMutableSetRef set, const void* value);
void CFSetSetValue(CFMutableSetRef set, const void* value);
void CFSetRemoveValue(CFMutableSetRef set, const void* value);
void CFSetRemoveAllValues(CFMutableSetRef set);
