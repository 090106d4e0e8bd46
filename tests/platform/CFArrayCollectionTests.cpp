/*
 * Tests the array type through both its C functions and its NSArray methods, covering ownership,
 * searching, sorting, copying, enumeration and the exceptions raised on misuse. Many of the C
 * tests store plain integers as pointers with null callbacks, so order and position can be checked
 * without objects. The Cocoa tests use number and string objects, mostly under an autorelease pool
 * that frees the temporaries. CallBackLog's counters are shared static state and must be reset
 * before use.
 */
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSNumber.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace {

// Counts the callbacks an array makes on plain integers.
struct CallBackLog {
    // Static because the callbacks are plain function pointers without a context argument to carry
    // a counter.
    static int retains;
    static int releases;
    static const void* Retain(CFAllocatorRef, const void* value) {
        ++retains;
        return value;
    }
    static void Release(CFAllocatorRef, const void*) { ++releases; }
};
int CallBackLog::retains = 0;
int CallBackLog::releases = 0;

// Packs an integer into pointer bits. The result must never be dereferenced, so it belongs only in
// arrays whose callbacks don't treat values as objects.
const void* Raw(intptr_t value) { return reinterpret_cast<const void*>(value); }
intptr_t Int(const void* value) { return reinterpret_cast<intptr_t>(value); }

// Compares instead of subtracting, so distant values can't overflow into the wrong sign.
CFComparisonResult CompareRaw(const void* a, const void* b, void*) {
    return Int(a) < Int(b) ? kCFCompareLessThan : (Int(a) > Int(b) ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

NSNumber* Number(int value) { return NSNumber::numberWithInt(value); }

TEST(CFArray, CustomCallBacksSeeEveryRetainAndRelease) {
    CallBackLog::retains = CallBackLog::releases = 0;
    // The two nulls are the description and equality callbacks; without an equality callback,
    // values are compared as pointers.
    CFArrayCallBacks callBacks{0, CallBackLog::Retain, CallBackLog::Release, nullptr, nullptr};
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &callBacks);
    for (int i = 1; i <= 4; ++i)
        CFArrayAppendValue(array, Raw(i));
    CFArraySetValueAtIndex(array, 1, Raw(20));  // one retain, one release
    CFArrayRemoveValueAtIndex(array, 0);
    // Four appends and one replacement make 5 retains. The replaced 2 and the removed 1 make 2
    // releases, which leaves 20, 3 and 4.
    EXPECT_EQ(CallBackLog::retains, 5);
    EXPECT_EQ(CallBackLog::releases, 2);
    CFArrayRef copy = CFArrayCreateCopy(nullptr, array);
    // The copy retains the three remaining values through the same callbacks: 5 + 3.
    EXPECT_EQ(CallBackLog::retains, 8);
    CFRelease(array);
    CFRelease(copy);
    // Each array releases its three values: 2 + 3 + 3, equal to the retains.
    EXPECT_EQ(CallBackLog::releases, 8);
}

TEST(CFArray, NullCallBacksKeepRawPointers) {
    const void* values[] = {Raw(3), Raw(1), Raw(2), Raw(1)};
    CFArrayRef array = CFArrayCreate(nullptr, values, 4, nullptr);
    EXPECT_EQ(CFArrayGetCount(array), 4);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 4), Raw(1)), 1);
    EXPECT_EQ(CFArrayGetLastIndexOfValue(array, CFRangeMake(0, 4), Raw(1)), 3);
    // Ranges are start and length, so this one covers indices 0 to 2 and misses the 1 at index 3.
    EXPECT_EQ(CFArrayGetLastIndexOfValue(array, CFRangeMake(0, 3), Raw(1)), 1);
    EXPECT_EQ(CFArrayGetCountOfValue(array, CFRangeMake(0, 4), Raw(1)), 2);
    // Looks at index 2 alone, which holds 2.
    EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(2, 1), Raw(1)));
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 4), Raw(9)), kCFNotFound);
    const void* out[2];
    CFArrayGetValues(array, CFRangeMake(1, 2), out);
    EXPECT_EQ(Int(out[0]), 1);
    EXPECT_EQ(Int(out[1]), 2);
    CFRelease(array);
}

TEST(CFArray, ObjectsAreRetainedAndComparedByValue) {
    CFStringRef a = CFStringCreateWithUTF8("alpha");
    CFStringRef sameText = CFStringCreateWithUTF8("alpha");
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, a);
    // One reference from the creation and one from the array.
    EXPECT_EQ(CFGetRetainCount(a), 2);
    // A different object with the same text is found, so the search uses equality, not identity.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 1), sameText), 0);
    // Setting a value over itself must not free it in between.
    CFArraySetValueAtIndex(array, 0, a);
    EXPECT_EQ(CFGetRetainCount(a), 2);
    CFArrayRemoveAllValues(array);
    // Only the creator's reference is left, so removal gave back exactly what the array took.
    EXPECT_EQ(CFGetRetainCount(a), 1);
    CFRelease(array);
    CFRelease(a);
    CFRelease(sameText);
}

TEST(CFArray, ReplaceInsertExchangeAndAppend) {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
    const void* initial[] = {Raw(1), Raw(2), Raw(3), Raw(4)};
    // An empty range replaces nothing, so this is a plain insertion at index 0.
    CFArrayReplaceValues(array, CFRangeMake(0, 0), initial, 4);
    const void* middle[] = {Raw(7), Raw(8), Raw(9)};
    // Three values take the place of two, so the tail has to move up by one.
    CFArrayReplaceValues(array, CFRangeMake(1, 2), middle, 3);  // 1 7 8 9 4
    CFArrayInsertValueAtIndex(array, 0, Raw(0));                 // 0 1 7 8 9 4
    CFArrayExchangeValuesAtIndices(array, 0, 5);                 // 4 1 7 8 9 0
    // Source and target are the same array, so the values must be read correctly even if growing
    // moves the storage.
    CFArrayAppendArray(array, array, CFRangeMake(1, 2));         // ... 1 7
    std::vector<intptr_t> got;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        got.push_back(Int(CFArrayGetValueAtIndex(array, i)));
    EXPECT_EQ(got, (std::vector<intptr_t>{4, 1, 7, 8, 9, 0, 1, 7}));
    CFRelease(array);
}

TEST(CFArray, SortIsStableAndSurvivesAnInconsistentComparator) {
    // Values encode key * 100 + original position; the comparator looks at the key only.
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
    // The fixed seed makes a run repeatable. The same generator later drives the random
    // comparator.
    std::mt19937 random(7);
    // The position stays below 500, so dividing by 1000 gives the key and the remainder the
    // position: key 3 at position 42 is stored as 3042.
    for (int i = 0; i < 500; ++i)
        CFArrayAppendValue(array, Raw((random() % 10) * 1000 + i));
    CFArraySortValues(
        array, CFRangeMake(0, CFArrayGetCount(array)),
        [](const void* a, const void* b, void*) -> CFComparisonResult {
            return CompareRaw(Raw(Int(a) / 1000), Raw(Int(b) / 1000), nullptr);
        },
        nullptr);
    for (CFIndex i = 1; i < CFArrayGetCount(array); ++i) {
        intptr_t previous = Int(CFArrayGetValueAtIndex(array, i - 1)), current = Int(CFArrayGetValueAtIndex(array, i));
        ASSERT_LE(previous / 1000, current / 1000);
        // Within one key the positions must still rise, which is what a stable sort promises.
        if (previous / 1000 == current / 1000) {
            ASSERT_LT(previous % 1000, current % 1000) << "equal keys changed order";
        }
    }
    // A comparator that answers at random gives some order of the same values.
    CFArraySortValues(
        array, CFRangeMake(10, 400),
        [](const void*, const void*, void* context) -> CFComparisonResult {
            // The remainder is cast before 1 is subtracted, so 0, 1 and 2 become -1, 0 and 1
            // instead of wrapping around as unsigned.
            return static_cast<CFComparisonResult>((*static_cast<std::mt19937*>(context))() % 3) - 1;
        },
        &random);
    std::multiset<intptr_t> values;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        values.insert(Int(CFArrayGetValueAtIndex(array, i)));
    // All values were distinct, so 500 entries with 500 different values mean that none was copied
    // over another.
    EXPECT_EQ(values.size(), 500u);
    EXPECT_EQ(std::set<intptr_t>(values.begin(), values.end()).size(), 500u);
    CFRelease(array);
}

TEST(CFArray, BinarySearchFindsTheMatchOrTheInsertionPoint) {
    const void* values[] = {Raw(10), Raw(20), Raw(20), Raw(30), Raw(40)};
    CFArrayRef array = CFArrayCreate(nullptr, values, 5, nullptr);
    struct Case {
        intptr_t value;
        CFIndex expected;
    } cases[] = {{5, 0}, {10, 0}, {15, 1}, {20, 1}, {25, 3}, {40, 4}, {45, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CFArrayBSearchValues(array, CFRangeMake(0, 5), Raw(c.value), CompareRaw, nullptr), c.expected)
            << c.value;
    // The range holds 20, 20 and 30. As 35 is above them all, the answer is the end of the range,
    // counted from the start of the array.
    EXPECT_EQ(CFArrayBSearchValues(array, CFRangeMake(1, 3), Raw(35), CompareRaw, nullptr), 4);
    CFRelease(array);
}

TEST(CFArray, CopiesAreSnapshotsAndImmutableCopiesAreShared) {
    NSMutableArray* array = NSMutableArray::arrayWithObjects(Number(1), Number(2));
    auto* snapshot = static_cast<NSArray*>(array->copy());
    array->addObject(Number(3));
    EXPECT_EQ(snapshot->count(), 2u);
    EXPECT_FALSE(snapshot->isMutable());
    EXPECT_EQ(snapshot->copy(), snapshot);  // immutable: the same object, retained
    // Balances the extra reference from the copy just above; the first copy's reference is
    // released at the end.
    snapshot->release();
    auto* mutableCopy = static_cast<NSMutableArray*>(snapshot->mutableCopy());
    // Emptying the mutable copy must not reach back into the snapshot it came from.
    mutableCopy->removeAllObjects();
    EXPECT_EQ(snapshot->count(), 2u);
    mutableCopy->release();
    snapshot->release();
}

TEST(NSArray, BuildersStopAtTheFirstNullAndSearchByEquality) {
    NSAutoreleasePool pool;
    // The null ends the list, so "c" is never added.
    NSArray* array = NSArray::arrayWithObjects(NSSTR("a"), NSSTR("b"), nullptr, NSSTR("c"));
    ASSERT_EQ(array->count(), 2u);
    CFStringRef b = CFStringCreateWithUTF8("b");
    // Here b is a separate object with equal text: found by equality, but not by the identity
    // search below.
    EXPECT_EQ(array->indexOfObject(b), 1u);
    EXPECT_TRUE(array->containsObject(b));
    EXPECT_EQ(array->indexOfObjectIdenticalTo(b), NSNotFound);
    EXPECT_EQ(array->indexOfObject(NSSTR("z")), NSNotFound);
    // This compares pointers, so the array must hand back the very object it was given, and NSSTR
    // must yield one object per literal.
    EXPECT_EQ(array->firstObject(), NSSTR("a"));
    EXPECT_EQ(array->lastObject(), NSSTR("b"));
    // An empty array answers null instead of raising, unlike an index out of range.
    EXPECT_EQ(NSArray::array()->lastObject(), nullptr);
    CFRelease(b);
}

TEST(NSArray, MutationsKeepOrder) {
    NSAutoreleasePool pool;
    NSMutableArray* array = NSMutableArray::array();
    for (int i = 0; i < 5; ++i)
        array->addObject(Number(i));               // 0 1 2 3 4
    array->insertObject(Number(9), 0);             // 9 0 1 2 3 4
    array->removeObjectAtIndex(2);                 // 9 0 2 3 4
    array->replaceObjectAtIndex(1, Number(7));     // 9 7 2 3 4
    array->exchangeObjectAtIndex(0, 4);            // 4 7 2 3 9
    array->removeObject(Number(3));                // 4 7 2 9
    // Adding an array to itself must take only the four items present at the start, or the loop
    // would chase its own additions.
    array->addObjectsFromArray(array);             // 4 7 2 9 4 7 2 9
    array->removeLastObject();                     // 4 7 2 9 4 7 2
    std::vector<int> got;
    for (id object : *array)
        got.push_back(static_cast<NSNumber*>(object)->intValue());
    EXPECT_EQ(got, (std::vector<int>{4, 7, 2, 9, 4, 7, 2}));
    // The comparator returns the numbers' own three-way result, so equal values end up side by
    // side.
    array->sortUsingComparator([](id a, id b) { return static_cast<NSNumber*>(a)->compare(static_cast<NSNumber*>(b)); });
    got.clear();
    for (NSNumber* number : NSArrayItems<NSNumber>(array))
        got.push_back(number->intValue());
    EXPECT_EQ(got, (std::vector<int>{2, 2, 4, 4, 7, 7, 9}));
    int visited = 0;
    // A null array is walked as an empty one, so callers need no check of their own.
    for ([[maybe_unused]] NSNumber* number : NSArrayItems<NSNumber>(nullptr))
        ++visited;
    EXPECT_EQ(visited, 0);
}

TEST(NSArray, EnumerationStopsAndRunsBackwards) {
    NSAutoreleasePool pool;
    NSArray* array = NSArray::arrayWithObjects(Number(0), Number(1), Number(2), Number(3));
    std::vector<NSUInteger> order;
    // Reverse order still passes the original indices. The block sees 3, then 2, where it sets the
    // stop flag, so 1 and 0 are never visited.
    array->enumerateObjectsWithOptions(NSEnumerationReverse, [&](id, NSUInteger index, bool* stop) {
        order.push_back(index);
        *stop = index == 2;
    });
    EXPECT_EQ(order, (std::vector<NSUInteger>{3, 2}));
}

TEST(NSArray, ConcurrentEnumerationVisitsEveryIndexOnceAndPassesExceptionsOn) {
    NSAutoreleasePool pool;
    NSMutableArray* array = NSMutableArray::array();
    for (int i = 0; i < 2000; ++i)
        array->addObject(Number(i));
    // The block runs on several threads at once, and a multiset can't take unguarded inserts.
    std::mutex m;
    // Keeps repeats, so an index visited twice would raise the size above 2000, and one skipped
    // would show in the count of distinct values.
    std::multiset<NSUInteger> seen;
    array->enumerateObjectsWithOptions(NSEnumerationConcurrent, [&](id object, NSUInteger index, bool*) {
        EXPECT_EQ(static_cast<NSNumber*>(object)->unsignedIntegerValue(), index);
        NSNumber::numberWithInt(1);  // autoreleased on the worker's own pool
        std::lock_guard lock(m);
        seen.insert(index);
    });
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(std::set<NSUInteger>(seen.begin(), seen.end()).size(), 2000u);
    // The exception may start on a worker thread, where leaving the thread function would end the
    // program. It has to be carried over and thrown again in the caller.
    EXPECT_THROW(array->enumerateObjectsWithOptions(NSEnumerationConcurrent,
                                                    [](id, NSUInteger index, bool*) {
                                                        if (index == 1000)
                                                            throw std::runtime_error("stop here");
                                                    }),
                 std::runtime_error);
}

TEST(NSArray, SortedCopiesJoinedTextAndDescriptions) {
    NSAutoreleasePool pool;
    NSArray* words = NSArray::arrayWithObjects(NSSTR("pear"), NSSTR("apple"), NSSTR("fig"));
    NSArray* sorted = words->sortedArrayUsingComparator([](id a, id b) {
        auto x = static_cast<NSString*>(a)->view(), y = static_cast<NSString*>(b)->view();
        return x < y ? NSOrderedAscending : (x > y ? NSOrderedDescending : NSOrderedSame);
    });
    EXPECT_EQ(CFStringGetUTF8(sorted->componentsJoinedByString(NSSTR(", "))), "apple, fig, pear");
    // The source array keeps its order, because sorting returned a new one.
    EXPECT_EQ(CFStringGetUTF8(words->componentsJoinedByString(NSSTR("/"))), "pear/apple/fig");
    NSArray* nested = NSArray::arrayWithObjects(NSSTR("two words"), NSArray::arrayWithObjects(Number(1), Number(2)),
                                                NSArray::array());
    // Each level indents by four spaces, text with a space is quoted, and an empty array still
    // prints its two parentheses on separate lines.
    EXPECT_EQ(CFStringGetUTF8(nested->description()),
              "(\n    \"two words\",\n    (\n        1,\n        2\n    ),\n    (\n    )\n)");
    EXPECT_TRUE(words->isEqualToArray(NSArray::arrayWithObjects(NSSTR("pear"), NSSTR("apple"), NSSTR("fig"))));
    EXPECT_FALSE(words->isEqualToArray(sorted));
    EXPECT_EQ(words->subarrayWithRange(NSMakeRange(1, 2))->count(), 2u);
}

TEST(NSArray, MisuseRaisesCocoaExceptions) {
    NSAutoreleasePool pool;
    NSMutableArray* array = NSMutableArray::arrayWithObjects(Number(1), Number(2));
    // Runs the action and returns the name of the Cocoa exception, which is thrown as a pointer.
    // Other exception types pass through and fail the test. The fixed text for a quiet run lets
    // the same helper check that a call is allowed.
    auto raisedName = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (NSException* exception) {
            return CFStringGetUTF8(exception->name());
        }
        return "nothing raised";
    };
    // With two items the valid indices are 0 and 1.
    EXPECT_EQ(raisedName([&] { array->objectAtIndex(2); }), "NSRangeException");
    // Insertion allows an index up to the count, so 3 is refused here while 2 succeeds further
    // down.
    EXPECT_EQ(raisedName([&] { array->insertObject(Number(3), 3); }), "NSRangeException");
    // Starts inside the array but ends at 3, one past the count.
    EXPECT_EQ(raisedName([&] { array->removeObjectsInRange(NSMakeRange(1, 2)); }), "NSRangeException");
    // Even an empty range must start within the array or at its end.
    EXPECT_EQ(raisedName([&] { array->subarrayWithRange(NSMakeRange(3, 0)); }), "NSRangeException");
    EXPECT_EQ(raisedName([&] { array->addObject(nullptr); }), "NSInvalidArgumentException");
    EXPECT_EQ(raisedName([&] { NSMutableDictionary::dictionary()->setObject(Number(1), nullptr); }),
              "NSInvalidArgumentException");
    // The last value has no key after it, so the pairs are incomplete.
    EXPECT_EQ(raisedName([&] { NSDictionary::dictionaryWithObjectsAndKeys(Number(1), NSSTR("k"), Number(2)); }),
              "NSInvalidArgumentException");
    EXPECT_EQ(raisedName([&] { NSMutableSet::set()->addObject(nullptr); }), "NSInvalidArgumentException");
    EXPECT_EQ(raisedName([&] { array->insertObject(Number(3), 2); }), "nothing raised");
    // Two items plus the one allowed insertion: the refused calls changed nothing.
    EXPECT_EQ(array->count(), 3u);
    try {
        array->objectAtIndex(7);
    } catch (NSException* exception) {
        // The bounds reflect the three items now present. The reason names NSArray although the
        // object is mutable.
        EXPECT_EQ(CFStringGetUTF8(exception->reason()), "*** -[NSArray objectAtIndex:]: index 7 beyond bounds [0 .. 2]");
    }
}

}  // namespace
