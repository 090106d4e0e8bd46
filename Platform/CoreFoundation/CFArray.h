#pragma once
// CFArray / NSArray: ordered collections, immutable and mutable, one class
// family. An array keeps its values through element callbacks: the CF-type
// callbacks retain and compare objects, null callbacks keep raw pointers.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFCollectionSupport.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class NSArray;
class NSMutableArray;
class NSURL;
using CFArrayRef = const NSArray*;
using CFMutableArrayRef = NSMutableArray*;

using CFArrayRetainCallBack = CFRetainCallBack;
using CFArrayReleaseCallBack = CFReleaseCallBack;
using CFArrayCopyDescriptionCallBack = CFCopyDescriptionCallBack;
using CFArrayEqualCallBack = CFEqualCallBack;

struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

using CFArrayApplierFunction = void (*)(const void* value, void* context);
using CFComparatorFunction = CFComparisonResult (*)(const void* val1, const void* val2, void* context);

using NSComparator = std::function<NSComparisonResult(id obj1, id obj2)>;

using NSEnumerationOptions = NSUInteger;
enum : NSEnumerationOptions {
    NSEnumerationConcurrent = 1UL << 0,
    NSEnumerationReverse = 1UL << 1,
};

// ---------------------------------------------------------------------------
// The classes.

class NSArray : public NSObject {
public:
    // An empty array holding objects.
    NSArray();
    NSArray(const void* const* values, CFIndex count, const CFArrayCallBacks* callBacks);
    // Objects (retained), as `[[NSArray alloc] initWithObjects:count:]`.
    NSArray(std::initializer_list<const NSObject*> objects);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    // The CF view: raw values and the callbacks that keep them.
    CFIndex valueCount() const { return static_cast<CFIndex>(fValues.size()); }
    const void* valueAtIndex(CFIndex index) const { return fValues[static_cast<size_t>(index)]; }
    const std::vector<const void*>& values() const { return fValues; }
    const _CFElementCallBacks& elementCallBacks() const { return fCallBacks; }
    // Appends the description at the given depth (used for nesting).
    void appendDescription(std::u16string& out, int indent) const;

    // Convenience constructors (autoreleased).
    static NSArray* array();
    static NSArray* arrayWithObject(const NSObject* object);
    static NSArray* arrayWithObjects(const id* objects, NSUInteger count);
    // `arrayWithObjects:` — the list ends at the first null, as a nil-terminated list does.
    template <class... Objects>
        requires(std::is_convertible_v<Objects, const NSObject*> && ...)
    static NSArray* arrayWithObjects(Objects... objects) {
        return arrayWithObjectList({static_cast<const NSObject*>(objects)...});
    }
    static NSArray* arrayWithArray(const NSArray* other);
    // A property-list file holding an array; null when unreadable or not an array.
    static NSArray* arrayWithContentsOfFile(const NSString* path);
    static NSArray* arrayWithContentsOfURL(const NSURL* url);  // file URLs

    NSUInteger count() const { return fValues.size(); }
    id objectAtIndex(NSUInteger index) const;
    id firstObject() const;
    id lastObject() const;
    NSUInteger indexOfObject(const NSObject* object) const;
    NSUInteger indexOfObject(const NSObject* object, NSRange range) const;
    NSUInteger indexOfObjectIdenticalTo(const NSObject* object) const;
    bool containsObject(const NSObject* object) const;
    bool isEqualToArray(const NSArray* other) const;
    NSArray* subarrayWithRange(NSRange range) const;
    NSArray* arrayByAddingObject(const NSObject* object) const;
    NSArray* arrayByAddingObjectsFromArray(const NSArray* other) const;
    NSArray* sortedArrayUsingComparator(const NSComparator& comparator) const;
    NSString* componentsJoinedByString(const NSString* separator) const;
    void getObjects(id* objects, NSRange range) const;

    // The block gets the object, its index and a stop flag it may set.
    void enumerateObjectsUsingBlock(const std::function<void(id obj, NSUInteger idx, bool* stop)>& block) const;
    // NSEnumerationReverse walks backwards; NSEnumerationConcurrent runs the
    // block on several threads at once (each with its own autorelease pool).
    void enumerateObjectsWithOptions(NSEnumerationOptions options,
                                     const std::function<void(id obj, NSUInteger idx, bool* stop)>& block) const;

    // Writes the array as an XML property list; atomically through a temporary file.
    bool writeToFile(const NSString* path, bool atomically) const;
    bool writeToURL(const NSURL* url, bool atomically) const;  // file URLs

    // Range-for over the objects: `for (id object : *array)`.
    class const_iterator {
    public:
        using value_type = id;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const NSArray* array, size_t index) : fArray(array), fIndex(index) {}
        id operator*() const;
        const_iterator& operator++() {
            ++fIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++fIndex;
            return old;
        }
        bool operator==(const const_iterator& other) const;

    private:
        const NSArray* fArray = nullptr;
        size_t fIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, fValues.size()}; }

protected:
    ~NSArray() override;
    NSArray(const _CFElementCallBacks& callBacks, std::vector<const void*> retainedValues);
    static NSArray* arrayWithObjectList(std::initializer_list<const NSObject*> objects);
    friend class NSMutableArray;

    _CFElementCallBacks fCallBacks;
    std::vector<const void*> fValues;
};

class NSMutableArray : public NSArray {
public:
    NSMutableArray() = default;
    explicit NSMutableArray(const CFArrayCallBacks* callBacks);
    NSMutableArray(std::initializer_list<const NSObject*> objects) : NSArray(objects) {}

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    static NSMutableArray* array();
    static NSMutableArray* arrayWithCapacity(NSUInteger capacity);
    static NSMutableArray* arrayWithArray(const NSArray* other);
    template <class... Objects>
        requires(std::is_convertible_v<Objects, const NSObject*> && ...)
    static NSMutableArray* arrayWithObjects(Objects... objects) {
        auto* array = NSMutableArray::array();
        for (const NSObject* object : {static_cast<const NSObject*>(objects)...}) {
            if (!object)
                break;
            array->addObject(object);
        }
        return array;
    }

    void addObject(const NSObject* object);
    void insertObject(const NSObject* object, NSUInteger index);
    void removeObjectAtIndex(NSUInteger index);
    void replaceObjectAtIndex(NSUInteger index, const NSObject* object);
    void removeLastObject();
    void removeObject(const NSObject* object);
    void removeObjectIdenticalTo(const NSObject* object);
    void removeObjectsInRange(NSRange range);
    void removeAllObjects();
    void addObjectsFromArray(const NSArray* other);
    void exchangeObjectAtIndex(NSUInteger index1, NSUInteger index2);
    void setArray(const NSArray* other);
    void sortUsingComparator(const NSComparator& comparator);

    // The CF view of changes: replaces `range` by `newValues` (retained through the callbacks).
    void replaceValues(CFRange range, const void* const* newValues, CFIndex newCount);
    void exchangeValues(CFIndex index1, CFIndex index2);
    void sortValues(CFRange range, const std::function<CFComparisonResult(const void*, const void*)>& comparator);

protected:
    ~NSMutableArray() override = default;
};

// Typed range-for over an array that may be null:
// `for (NSString* name : NSArrayItems<NSString>(names))`. The items are cast,
// not checked.
template <class T> class NSArrayItems {
public:
    explicit NSArrayItems(const NSArray* array) : fArray(array) {}
    class iterator {
    public:
        iterator(const NSArray* array, size_t index) : fArray(array), fIndex(index) {}
        T* operator*() const {
            return static_cast<T*>(const_cast<NSObject*>(_CFObject(fArray->valueAtIndex(static_cast<CFIndex>(fIndex)))));
        }
        iterator& operator++() {
            ++fIndex;
            return *this;
        }
        bool operator==(const iterator& other) const { return fIndex == other.fIndex; }

    private:
        const NSArray* fArray;
        size_t fIndex;
    };
    iterator begin() const { return {fArray, 0}; }
    iterator end() const { return {fArray, fArray ? fArray->count() : 0}; }

private:
    const NSArray* fArray;
};

// ---------------------------------------------------------------------------
// The C functions.

CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef array);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFArrayRef array);

CFIndex CFArrayGetCount(CFArrayRef array);
CFIndex CFArrayGetCountOfValue(CFArrayRef array, CFRange range, const void* value);
Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
void CFArrayGetValues(CFArrayRef array, CFRange range, const void** values);
void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier, void* context);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value);
CFIndex CFArrayGetLastIndexOfValue(CFArrayRef array, CFRange range, const void* value);
// The index of a value equal to `value`, or where it would be inserted to keep
// the (sorted) range sorted.
CFIndex CFArrayBSearchValues(CFArrayRef array, CFRange range, const void* value, CFComparatorFunction comparator,
                             void* context);

void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index);
void CFArrayRemoveAllValues(CFMutableArrayRef array);
void CFArrayReplaceValues(CFMutableArrayRef array, CFRange range, const void** newValues, CFIndex newCount);
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex index1, CFIndex index2);
// A stable sort of the range (equal values keep their order).
void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator, void* context);
void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef otherArray, CFRange otherRange);
