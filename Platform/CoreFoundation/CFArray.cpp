/*
 * Implements one array class behind both the Objective-C style methods and the CF C functions,
 * storing plain pointers in a vector. Each array carries element callbacks that say how its values
 * are retained, released, compared and described. Mutable arrays make their insertions, removals
 * and replacements through replaceValues, which keeps the retain counts right; exchanging and
 * sorting only reorder pointers. Factory methods return autoreleased arrays, while the Create and
 * copy functions return a reference the caller owns. Positions are checked at the public entry
 * points before the vector is touched.
 */
#include "CoreFoundation/CFArray.h"

#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace {

_CFElementCallBacks ObjectCallBacks() { return _CFElementCallBacksFrom(&kCFTypeArrayCallBacks); }

// Retains each value and keeps whatever the retain callback returns, which is what the array then
// stores. The count must not be negative; with a count of 0 the values pointer is not read and may
// be null.
std::vector<const void*> RetainedValues(const _CFElementCallBacks& callBacks, const void* const* values, CFIndex count) {
    std::vector<const void*> result;
    result.reserve(static_cast<size_t>(count));
    for (CFIndex i = 0; i < count; ++i)
        result.push_back(callBacks.retainValue(values[i]));
    return result;
}

id AsObject(const void* value) { return const_cast<NSObject*>(_CFObject(value)); }

void RequireObject(const char* method, const NSObject* object) {
    if (!object)
        _NSRaiseInvalidArgument(method, "object cannot be nil");
}

// A stable bottom-up merge sort. It only ever reads inside the range, so a
// comparator that is not a strict ordering gives an odd order, never a crash.
void MergeSort(std::vector<const void*>::iterator first, std::vector<const void*>::iterator last,
               const std::function<CFComparisonResult(const void*, const void*)>& comparator) {
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    // Merging goes back and forth between two scratch vectors, and the caller's range is written
    // only at the end. A comparator that throws therefore leaves the range in its old order.
    std::vector<const void*> buffer(count);
    std::vector<const void*> work(first, last);
    // Width is the length of the runs already sorted, doubling each pass. For 3, 1, 2 the first
    // pass merges 3 with 1 and carries 2 over, giving 1, 3, 2; the second merges 1, 3 with 2,
    // giving 1, 2, 3.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t start = 0; start < count; start += 2 * width) {
            // Both bounds are capped at count, so a short or missing right-hand run at the end is
            // simply copied across.
            size_t middle = std::min(start + width, count);
            size_t end = std::min(start + 2 * width, count);
            size_t left = start, right = middle, out = start;
            while (left < middle && right < end) {
                // Take from the right only when it is strictly smaller: stability.
                if (comparator(work[right], work[left]) < 0)
                    buffer[out++] = work[right++];
                else
                    buffer[out++] = work[left++];
            }
            while (left < middle)
                buffer[out++] = work[left++];
            while (right < end)
                buffer[out++] = work[right++];
        }
        // Each pass fills the whole buffer, so after the swap work holds the merged runs and the
        // old contents can be overwritten.
        work.swap(buffer);
    }
    std::copy(work.begin(), work.end(), first);
}

}  // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, CFEqual};

// ---------------------------------------------------------------------------
// NSArray

NSArray::NSArray() : fCallBacks(ObjectCallBacks()) {}

// The values are retained through fCallBacks, so that member has to be initialised, and hence
// declared, before fValues.
NSArray::NSArray(const void* const* values, CFIndex count, const CFArrayCallBacks* callBacks)
    : fCallBacks(_CFElementCallBacksFrom(callBacks)), fValues(RetainedValues(fCallBacks, values, count)) {}

NSArray::NSArray(std::initializer_list<const NSObject*> objects) : fCallBacks(ObjectCallBacks()) {
    for (const NSObject* object : objects)
        RequireObject("-[NSArray initWithObjects:]", object);  // before anything is retained
    fValues.reserve(objects.size());
    for (const NSObject* object : objects)
        fValues.push_back(object->retain());
}

// Takes over references that are already retained; the values are not retained again here, and the
// destructor releases them.
NSArray::NSArray(const _CFElementCallBacks& callBacks, std::vector<const void*> retainedValues)
    : fCallBacks(callBacks), fValues(std::move(retainedValues)) {}

NSArray::~NSArray() {
    for (const void* value : fValues)
        fCallBacks.releaseValue(value);
}

CFTypeID NSArray::TypeID() {
    // The type is registered once, on first use; initialisation of a local static is thread-safe.
    static const CFTypeID typeID = _CFRegisterTypeID("CFArray");
    return typeID;
}

CFTypeID NSArray::typeID() const { return TypeID(); }

// Equal arrays have equal counts, so they hash alike as isEqual requires. Arrays of the same
// length but different contents collide.
CFHashCode NSArray::hash() const { return fValues.size(); }

// Order matters: values are compared position by position, using this array's callbacks and not
// the other's.
bool NSArray::isEqual(const NSObject* other) const {
    if (other == this)
        return true;
    auto* array = dynamic_cast<const NSArray*>(other);
    if (!array || array->fValues.size() != fValues.size())
        return false;
    for (size_t i = 0; i < fValues.size(); ++i)
        if (!fCallBacks.equalValues(fValues[i], array->fValues[i]))
            return false;
    return true;
}

// Writes the values one per line between parentheses, one level deeper than the array itself, with
// a comma after each but the last. Nested values receive the deeper indent so that their own lines
// align.
void NSArray::appendDescription(std::u16string& out, int indent) const {
    out += u"(\n";
    for (size_t i = 0; i < fValues.size(); ++i) {
        _CFAppendIndent(out, indent + 1);
        _CFAppendDescription(out, fValues[i], fCallBacks, indent + 1);
        out += i + 1 < fValues.size() ? u",\n" : u"\n";
    }
    _CFAppendIndent(out, indent);
    out += u")";
}

CFStringRef NSArray::copyDescription() const {
    std::u16string text;
    appendDescription(text, 0);
    return _CFCreateStringFromU16(std::move(text));
}

NSObject* NSArray::copy() const {
    // An immutable array cannot change, so another reference to it serves as the copy. A mutable
    // one needs a new array with its own retains.
    if (!isMutable())
        return retain();
    return new NSArray(fCallBacks, RetainedValues(fCallBacks, fValues.data(), valueCount()));
}

NSObject* NSArray::mutableCopy() const {
    auto* array = new NSMutableArray();
    // The callbacks must match those used for the retains on the next line, because the new array
    // will release its values through them.
    array->fCallBacks = fCallBacks;
    array->fValues = RetainedValues(fCallBacks, fValues.data(), valueCount());
    return array;
}

NSArray* NSArray::array() { return static_cast<NSArray*>((new NSArray())->autorelease()); }

NSArray* NSArray::arrayWithObject(const NSObject* object) {
    return static_cast<NSArray*>((new NSArray({object}))->autorelease());
}

// All objects are checked before the array is created, so a nil raises while nothing is yet
// retained.
NSArray* NSArray::arrayWithObjects(const id* objects, NSUInteger count) {
    for (NSUInteger i = 0; i < count; ++i)
        RequireObject("+[NSArray arrayWithObjects:count:]", objects[i]);
    auto* array = new NSArray();
    array->fValues.reserve(count);
    for (NSUInteger i = 0; i < count; ++i)
        array->fValues.push_back(objects[i]->retain());
    return static_cast<NSArray*>(array->autorelease());
}

NSArray* NSArray::arrayWithObjectList(std::initializer_list<const NSObject*> objects) {
    auto* array = new NSArray();
    for (const NSObject* object : objects) {
        // A nil ends the list, as in a nil-terminated argument list, instead of raising: A, nil, B
        // gives an array of just A.
        if (!object)
            break;
        array->fValues.push_back(object->retain());
    }
    return static_cast<NSArray*>(array->autorelease());
}

// The values are retained with the new array's object callbacks, whatever callbacks the other
// array has. A null array gives an empty one.
NSArray* NSArray::arrayWithArray(const NSArray* other) {
    auto* array = new NSArray();
    if (other)
        array->fValues = RetainedValues(array->fCallBacks, other->fValues.data(), other->valueCount());
    return static_cast<NSArray*>(array->autorelease());
}

NSArray* NSArray::arrayWithContentsOfFile(const NSString* path) {
    CFPropertyListRef list = _CFPropertyListCreateFromFileOfType(path, kCFPropertyListImmutable, CFArrayGetTypeID());
    return static_cast<NSArray*>(const_cast<void*>(CFAutorelease(list)));
}

// A null URL is handled as a failed read, with a null list.
NSArray* NSArray::arrayWithContentsOfURL(const NSURL* url) {
    CFPropertyListRef list =
        url ? _CFPropertyListCreateFromFilePathOfType(_CFURLGetFileSystemPath(url), 0, CFArrayGetTypeID()) : nullptr;
    return static_cast<NSArray*>(const_cast<void*>(CFAutorelease(list)));
}

id NSArray::objectAtIndex(NSUInteger index) const {
    _NSCheckIndex("-[NSArray objectAtIndex:]", index, count());
    return AsObject(fValues[index]);
}

id NSArray::firstObject() const { return fValues.empty() ? nullptr : AsObject(fValues.front()); }

id NSArray::lastObject() const { return fValues.empty() ? nullptr : AsObject(fValues.back()); }

NSUInteger NSArray::indexOfObject(const NSObject* object) const { return indexOfObject(object, NSMakeRange(0, count())); }

NSUInteger NSArray::indexOfObject(const NSObject* object, NSRange range) const {
    _NSCheckRange("-[NSArray indexOfObject:inRange:]", range, count());
    // Nil is never found. The range has been checked by then, so a bad range raises even for nil.
    if (!object)
        return NSNotFound;
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i)
        if (fCallBacks.equalValues(object, fValues[i]))
            return i;
    return NSNotFound;
}

// Compares pointers only, without the equality callback, so an equal but distinct object does not
// match.
NSUInteger NSArray::indexOfObjectIdenticalTo(const NSObject* object) const {
    auto it = std::find(fValues.begin(), fValues.end(), object);
    return it == fValues.end() ? NSNotFound : static_cast<NSUInteger>(it - fValues.begin());
}

bool NSArray::containsObject(const NSObject* object) const { return indexOfObject(object) != NSNotFound; }

bool NSArray::isEqualToArray(const NSArray* other) const { return other && isEqual(other); }

// The new array shares this one's callbacks and holds its own retains, so it stays valid when this
// array changes or goes away.
NSArray* NSArray::subarrayWithRange(NSRange range) const {
    _NSCheckRange("-[NSArray subarrayWithRange:]", range, count());
    auto* array = new NSArray(fCallBacks, RetainedValues(fCallBacks, fValues.data() + range.location,
                                                         static_cast<CFIndex>(range.length)));
    return static_cast<NSArray*>(array->autorelease());
}

NSArray* NSArray::arrayByAddingObject(const NSObject* object) const {
    RequireObject("-[NSArray arrayByAddingObject:]", object);
    auto values = RetainedValues(fCallBacks, fValues.data(), valueCount());
    values.push_back(fCallBacks.retainValue(object));
    return static_cast<NSArray*>((new NSArray(fCallBacks, std::move(values)))->autorelease());
}

NSArray* NSArray::arrayByAddingObjectsFromArray(const NSArray* other) const {
    // Values from both arrays are retained with this array's callbacks, which the result also uses
    // to release them.
    auto values = RetainedValues(fCallBacks, fValues.data(), valueCount());
    if (other)
        for (const void* value : other->fValues)
            values.push_back(fCallBacks.retainValue(value));
    return static_cast<NSArray*>((new NSArray(fCallBacks, std::move(values)))->autorelease());
}

NSArray* NSArray::sortedArrayUsingComparator(const NSComparator& comparator) const {
    // The sort works on a retained copy of the values, so this array keeps its order and the new
    // one takes over the retains.
    auto values = RetainedValues(fCallBacks, fValues.data(), valueCount());
    MergeSort(values.begin(), values.end(),
              [&](const void* a, const void* b) { return comparator(AsObject(a), AsObject(b)); });
    return static_cast<NSArray*>((new NSArray(fCallBacks, std::move(values)))->autorelease());
}

NSString* NSArray::componentsJoinedByString(const NSString* separator) const {
    std::u16string text;
    for (size_t i = 0; i < fValues.size(); ++i) {
        // The separator goes before each item except the first, so a, b and c with a comma give
        // a,b,c. A null separator joins the items directly.
        if (i > 0 && separator)
            text += separator->view();
        auto* string = dynamic_cast<const NSString*>(_CFObject(fValues[i]));
        if (string) {
            text += string->view();
        } else {
            // Anything that is not a string contributes its description, which is owned here and
            // released once its text is appended.
            CFStringRef description = CFCopyDescription(fValues[i]);
            text += description->view();
            CFRelease(description);
        }
    }
    return static_cast<NSString*>((new NSString(std::move(text)))->autorelease());
}

// The objects are handed out without an extra retain, and the caller's buffer must have room for
// range.length entries.
void NSArray::getObjects(id* objects, NSRange range) const {
    _NSCheckRange("-[NSArray getObjects:range:]", range, count());
    for (NSUInteger i = 0; i < range.length; ++i)
        objects[i] = AsObject(fValues[range.location + i]);
}

void NSArray::enumerateObjectsUsingBlock(const std::function<void(id, NSUInteger, bool*)>& block) const {
    enumerateObjectsWithOptions(0, block);
}

void NSArray::enumerateObjectsWithOptions(NSEnumerationOptions options,
                                          const std::function<void(id, NSUInteger, bool*)>& block) const {
    // The array stays alive and unchanged for the enumeration's length.
    retain();
    std::vector<const void*> snapshot = fValues;
    const size_t count = snapshot.size();
    // The thread count is the processor count, at least 1 since the library may report 0, but no
    // more than there are items. Eight processors and three items give 3; an empty array gives 0
    // and takes the serial path.
    const unsigned threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    if (!(options & NSEnumerationConcurrent) || threads < 2) {
        bool stop = false;
        for (size_t n = 0; n < count && !stop; ++n) {
            // The block receives the item's real index, also in reverse: with 4 items, step 0
            // visits index 3.
            size_t i = (options & NSEnumerationReverse) ? count - 1 - n : n;
            block(AsObject(snapshot[i]), i, &stop);
        }
        release();
        return;
    }
    std::atomic<bool> stopped{false};
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    // Workers draw step numbers from a shared counter, so each item goes to exactly one of them,
    // in no guaranteed order. A stop keeps new items from being started, but blocks already
    // running on other threads finish.
    auto worker = [&] {
        NSAutoreleasePool pool;
        for (size_t n; !stopped.load() && (n = next.fetch_add(1)) < count;) {
            size_t i = (options & NSEnumerationReverse) ? count - 1 - n : n;
            bool stop = false;
            try {
                block(AsObject(snapshot[i]), i, &stop);
            } catch (...) {
                // An exception leaving a thread's function would end the process, so the first one
                // is kept for the caller and the enumeration is stopped. The lock is needed
                // because several workers can fail at once.
                std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            // Drained after each item, so autoreleased objects do not pile up until the worker
            // ends.
            pool.drain();
            if (stop)
                stopped.store(true);
        }
    };
    {
        // The calling thread does a share of the work, so one thread fewer is started. The
        // jthreads join when this scope closes, so the locals they refer to outlive them and
        // failure can then be read without the lock.
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        worker();
    }
    // Balances the retain above before the stored exception is thrown on to the caller.
    release();
    if (failure)
        std::rethrow_exception(failure);
}

bool NSArray::writeToFile(const NSString* path, bool atomically) const {
    return _CFPropertyListWriteToFile(this, path, kCFPropertyListXMLFormat_v1_0, atomically);
}

// The atomically argument is ignored here. A null URL answers false.
bool NSArray::writeToURL(const NSURL* url, bool) const {
    return url && _CFPropertyListWriteToFilePath(this, _CFURLGetFileSystemPath(url), kCFPropertyListXMLFormat_v1_0);
}

id NSArray::const_iterator::operator*() const { return AsObject(fArray->fValues[fIndex]); }

// Compares positions only, so both iterators must come from the same array.
bool NSArray::const_iterator::operator==(const const_iterator& other) const { return fIndex == other.fIndex; }

// ---------------------------------------------------------------------------
// NSMutableArray

NSMutableArray::NSMutableArray(const CFArrayCallBacks* callBacks) : NSArray(nullptr, 0, callBacks) {}

// A mutable array can change later, so copy builds a separate immutable array instead of retaining
// this one.
NSObject* NSMutableArray::copy() const {
    return new NSArray(fCallBacks, RetainedValues(fCallBacks, fValues.data(), valueCount()));
}

NSMutableArray* NSMutableArray::array() { return static_cast<NSMutableArray*>((new NSMutableArray())->autorelease()); }

NSMutableArray* NSMutableArray::arrayWithCapacity(NSUInteger capacity) {
    auto* array = NSMutableArray::array();
    // Capacity is only reserved; the count stays 0 and the array can grow beyond it.
    array->fValues.reserve(capacity);
    return array;
}

NSMutableArray* NSMutableArray::arrayWithArray(const NSArray* other) {
    auto* array = NSMutableArray::array();
    array->addObjectsFromArray(other);
    return array;
}

// Replaces a range with newCount values; a zero-length range inserts, and a zero newCount deletes
// and allows null newValues. In A, B, C, D, replacing location 1, length 2 by X gives A, X, D and
// releases B and C.
void NSMutableArray::replaceValues(CFRange range, const void* const* newValues, CFIndex newCount) {
    _CFCheckRange("CFArrayReplaceValues", range, valueCount());
    // Retain the newcomers before releasing the old ones: they may be the same.
    std::vector<const void*> incoming = RetainedValues(fCallBacks, newValues, newCount);
    std::vector<const void*> outgoing(fValues.begin() + range.location, fValues.begin() + range.location + range.length);
    auto at = fValues.erase(fValues.begin() + range.location, fValues.begin() + range.location + range.length);
    fValues.insert(at, incoming.begin(), incoming.end());
    // The old values are released last, when the array already has its new contents, so code run
    // by a release callback does not meet a half-changed list.
    for (const void* value : outgoing)
        fCallBacks.releaseValue(value);
}

void NSMutableArray::exchangeValues(CFIndex index1, CFIndex index2) {
    _CFCheckIndex("CFArrayExchangeValuesAtIndices", index1, valueCount());
    _CFCheckIndex("CFArrayExchangeValuesAtIndices", index2, valueCount());
    std::swap(fValues[static_cast<size_t>(index1)], fValues[static_cast<size_t>(index2)]);
}

void NSMutableArray::sortValues(CFRange range,
                                const std::function<CFComparisonResult(const void*, const void*)>& comparator) {
    _CFCheckRange("CFArraySortValues", range, valueCount());
    // The pointers are only rearranged within the range, so no value needs retaining or releasing.
    MergeSort(fValues.begin() + range.location, fValues.begin() + range.location + range.length, comparator);
}

void NSMutableArray::addObject(const NSObject* object) {
    RequireObject("-[NSMutableArray addObject:]", object);
    const void* value = object;
    replaceValues(CFRangeMake(valueCount(), 0), &value, 1);
}

void NSMutableArray::insertObject(const NSObject* object, NSUInteger index) {
    RequireObject("-[NSMutableArray insertObject:atIndex:]", object);
    // An index equal to the count is allowed and appends, which is why the error gives count + 1
    // as the bound.
    if (index > count())
        _NSRaiseRangeError("-[NSMutableArray insertObject:atIndex:]", index, count() + 1);
    const void* value = object;
    replaceValues(CFRangeMake(static_cast<CFIndex>(index), 0), &value, 1);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    _NSCheckIndex("-[NSMutableArray removeObjectAtIndex:]", index, count());
    replaceValues(CFRangeMake(static_cast<CFIndex>(index), 1), nullptr, 0);
}

void NSMutableArray::replaceObjectAtIndex(NSUInteger index, const NSObject* object) {
    RequireObject("-[NSMutableArray replaceObjectAtIndex:withObject:]", object);
    _NSCheckIndex("-[NSMutableArray replaceObjectAtIndex:withObject:]", index, count());
    const void* value = object;
    replaceValues(CFRangeMake(static_cast<CFIndex>(index), 1), &value, 1);
}

void NSMutableArray::removeLastObject() {
    // Unlike removeObjectAtIndex, this does nothing on an empty array instead of raising.
    if (!fValues.empty())
        replaceValues(CFRangeMake(valueCount() - 1, 1), nullptr, 0);
}

void NSMutableArray::removeObject(const NSObject* object) {
    if (!object)
        return;
    // Removes every equal value. Going from the end means a removal shifts only positions already
    // visited, so no value is skipped.
    for (CFIndex i = valueCount() - 1; i >= 0; --i)
        if (fCallBacks.equalValues(object, fValues[static_cast<size_t>(i)]))
            replaceValues(CFRangeMake(i, 1), nullptr, 0);
}

void NSMutableArray::removeObjectIdenticalTo(const NSObject* object) {
    // Backwards for the same reason as in removeObject, but matching by pointer alone.
    for (CFIndex i = valueCount() - 1; i >= 0; --i)
        if (fValues[static_cast<size_t>(i)] == object)
            replaceValues(CFRangeMake(i, 1), nullptr, 0);
}

void NSMutableArray::removeObjectsInRange(NSRange range) {
    _NSCheckRange("-[NSMutableArray removeObjectsInRange:]", range, count());
    replaceValues(CFRangeMake(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length)), nullptr, 0);
}

void NSMutableArray::removeAllObjects() { replaceValues(CFRangeMake(0, valueCount()), nullptr, 0); }

void NSMutableArray::addObjectsFromArray(const NSArray* other) {
    if (!other)
        return;
    std::vector<const void*> values = other->values();  // `other` may be this array
    // Appends in a single replacement, so the existing values are neither released nor moved
    // relative to each other.
    replaceValues(CFRangeMake(valueCount(), 0), values.data(), static_cast<CFIndex>(values.size()));
}

void NSMutableArray::exchangeObjectAtIndex(NSUInteger index1, NSUInteger index2) {
    _NSCheckIndex("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", index1, count());
    _NSCheckIndex("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", index2, count());
    exchangeValues(static_cast<CFIndex>(index1), static_cast<CFIndex>(index2));
}

void NSMutableArray::setArray(const NSArray* other) {
    // A null array empties this one. Passing the array itself leaves it as it was: the pointers
    // are copied first, and replaceValues retains the newcomers before it releases the old values.
    std::vector<const void*> values = other ? other->values() : std::vector<const void*>();
    replaceValues(CFRangeMake(0, valueCount()), values.data(), static_cast<CFIndex>(values.size()));
}

void NSMutableArray::sortUsingComparator(const NSComparator& comparator) {
    // The callbacks' raw pointers are turned into objects for the comparator, so the values must
    // be objects.
    sortValues(CFRangeMake(0, valueCount()),
               [&](const void* a, const void* b) { return comparator(AsObject(a), AsObject(b)); });
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFArrayGetTypeID() { return NSArray::TypeID(); }

// The allocator is ignored, and the caller owns the result. The values are retained through the
// given callbacks.
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
    return new NSArray(values, numValues, callBacks);
}

// Goes through the virtual copy, so an immutable array comes back as the same pointer with one
// more reference, and a mutable one as a new array.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef array) { return static_cast<CFArrayRef>(array->copy()); }

// The capacity argument is ignored, so it puts no limit on the array's size.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return new NSMutableArray(callBacks);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef array) {
    return static_cast<CFMutableArrayRef>(array->mutableCopy());
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array->valueCount(); }

CFIndex CFArrayGetCountOfValue(CFArrayRef array, CFRange range, const void* value) {
    _CFCheckRange("CFArrayGetCountOfValue", range, array->valueCount());
    CFIndex count = 0;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (array->elementCallBacks().equalValues(value, array->valueAtIndex(i)))
            ++count;
    return count;
}

Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value) {
    return CFArrayGetFirstIndexOfValue(array, range, value) != kCFNotFound;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    _CFCheckIndex("CFArrayGetValueAtIndex", index, array->valueCount());
    return array->valueAtIndex(index);
}

// Copies the pointers without retaining them; they remain valid only while something else, such as
// the array, keeps the values alive.
void CFArrayGetValues(CFArrayRef array, CFRange range, const void** values) {
    _CFCheckRange("CFArrayGetValues", range, array->valueCount());
    std::copy_n(array->values().begin() + range.location, range.length, values);
}

void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier, void* context) {
    _CFCheckRange("CFArrayApplyFunction", range, array->valueCount());
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        applier(array->valueAtIndex(i), context);
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value) {
    _CFCheckRange("CFArrayGetFirstIndexOfValue", range, array->valueCount());
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (array->elementCallBacks().equalValues(value, array->valueAtIndex(i)))
            return i;
    return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef array, CFRange range, const void* value) {
    _CFCheckRange("CFArrayGetLastIndexOfValue", range, array->valueCount());
    // The index is signed, so an empty range at location 0 starts at -1 and ends at once with
    // kCFNotFound.
    for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
        if (array->elementCallBacks().equalValues(value, array->valueAtIndex(i)))
            return i;
    return kCFNotFound;
}

// Expects the range to be sorted by the same comparator. Answers the first position whose value is
// not less than the one sought, whether or not it is equal, so the caller must compare to know if
// it was found.
CFIndex CFArrayBSearchValues(CFArrayRef array, CFRange range, const void* value, CFComparatorFunction comparator,
                             void* context) {
    _CFCheckRange("CFArrayBSearchValues", range, array->valueCount());
    CFIndex low = range.location, high = range.location + range.length;
    while (low < high) {
        // Halving the distance avoids overflow in low + high. Seeking 20 in 10, 20, 20, 30 tries
        // positions 2, 1 and 0 and answers 1; seeking 40 answers 4, one past the range.
        CFIndex middle = low + (high - low) / 2;
        if (comparator(array->valueAtIndex(middle), value, context) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    array->replaceValues(CFRangeMake(array->valueCount(), 0), &value, 1);
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
    // The count itself is a valid index here and appends, so the test allows one position more
    // than a lookup does.
    if (index < 0 || index > array->valueCount())
        _CFCollectionHalt("CFArrayInsertValueAtIndex", "index out of bounds");
    array->replaceValues(CFRangeMake(index, 0), &value, 1);
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
    // Setting at the count appends, as on the platform.
    if (index < 0 || index > array->valueCount())
        _CFCollectionHalt("CFArraySetValueAtIndex", "index out of bounds");
    // With 3 values, index 1 replaces a range of length 1, while index 3 gives a range of length 0
    // and so appends.
    array->replaceValues(CFRangeMake(index, index < array->valueCount() ? 1 : 0), &value, 1);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index) {
    _CFCheckIndex("CFArrayRemoveValueAtIndex", index, array->valueCount());
    array->replaceValues(CFRangeMake(index, 1), nullptr, 0);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array) {
    array->replaceValues(CFRangeMake(0, array->valueCount()), nullptr, 0);
}

// The range is checked inside replaceValues, before anything is retained or changed.
void CFArrayReplaceValues(CFMutableArrayRef array, CFRange range, const void** newValues, CFIndex newCount) {
    array->replaceValues(range, newValues, newCount);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex index1, CFIndex index2) {
    array->exchangeValues(index1, index2);
}

void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator, void* context) {
    // The lambda only carries the context pointer through to the C comparator; a negative answer
    // means that a sorts before b.
    array->sortValues(range, [&](const void* a, const void* b) { return comparator(a, b, context); });
}

void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef otherArray, CFRange otherRange) {
    _CFCheckRange("CFArrayAppendArray", otherRange, otherArray->valueCount());
    // The pointers are copied out before the array grows, so otherArray may be the same array:
    // appending all of A, B to itself gives A, B, A, B.
    std::vector<const void*> values(otherArray->values().begin() + otherRange.location,
                                    otherArray->values().begin() + otherRange.location + otherRange.length);
    array->replaceValues(CFRangeMake(array->valueCount(), 0), values.data(), otherRange.length);
}
