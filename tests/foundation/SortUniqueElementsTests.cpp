/*
 * Checks a sort that moves the distinct elements to the front, and the comparison and creation of
 * UUID bytes. ExpectSortedUnique sorts a list and compares the outcome with a std::set and with
 * the sorted original, so fixed and pseudo-random lists need no answers written by hand.
 * ExpectRecordsSorted uses records with a payload instead, to see that elements move as a whole.
 * Both hand the sort the same comparison template.
 */
#include "foundation/SortUniqueElements.h"
#include "foundation/UUIDBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

// Needs nothing but operator<, so it serves Record too. It answers -1, 0 or 1 and not a
// difference, which for UInt64 would not fit an int.
template <class T> int CompareValues(const void* a, const void* b) {
    const T& x = *static_cast<const T*>(a);
    const T& y = *static_cast<const T*>(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

// Checks the sort's promise: the distinct values ascending in front, the
// rest made of the duplicates, and nothing lost.
template <class T> void ExpectSortedUnique(std::vector<T> values) {
    // The sort works in place, so the input is kept for comparison.
    const std::vector<T> original = values;
    // Starts as a value other than noErr to prove that the sort writes it.
    OSStatus err = 1;
    const UInt32 distinct = SortUniqueElements(values.data(), static_cast<UInt32>(values.size()), sizeof(T),
                                               CompareValues<T>, nullptr, &err);
    EXPECT_EQ(err, noErr);
    std::set<T> expected(original.begin(), original.end());
    // With no element or one there is nothing to sort, and the count comes back as it went in.
    if (original.size() <= 1) {
        EXPECT_EQ(distinct, original.size());
        return;
    }
    // Stops here on a wrong count, since the next check uses it as the end of a range.
    ASSERT_EQ(distinct, expected.size());
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + distinct, expected.begin()));
    // Sorting both lists whole shows that the tail holds just the duplicates. For {5, 2, 0, 0, 5,
    // 2} the front is 0, 2, 5 and the tail must be another 0, 2, 5 in some order.
    std::vector<T> all = values, sortedOriginal = original;
    std::sort(all.begin(), all.end());
    std::sort(sortedOriginal.begin(), sortedOriginal.end());
    EXPECT_EQ(all, sortedOriginal);
}

TEST(SortUniqueElements, GathersTheDuplicatesBehindTheDistinctElements) {
    std::vector<SInt32> values = {5, 2, 0, 0, 5, 2};
    OSStatus err = 1;
    EXPECT_EQ(SortUniqueElements(values.data(), 6, 4, CompareValues<SInt32>, nullptr, &err), 3u);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(std::vector<SInt32>(values.begin(), values.begin() + 3), (std::vector<SInt32>{0, 2, 5}));

    ExpectSortedUnique<SInt32>({7, 7, 7, 7, 7});
    ExpectSortedUnique<SInt32>({});
    ExpectSortedUnique<SInt32>({4});
    ExpectSortedUnique<SInt32>({3, 1, 2});
    ExpectSortedUnique<SInt32>({1, 2, 3, 4, 5, 5});
    ExpectSortedUnique<SInt32>({5, 5, 4, 3, 2, 1});
}

TEST(SortUniqueElements, SortsEveryElementSize) {
    // The fixed seed gives the same values on each run.
    std::mt19937 random(42);
    auto values = [&](size_t count, unsigned range) {
        std::vector<unsigned> out(count);
        for (auto& value : out)
            value = random() % range;
        return out;
    };
    for (size_t count : {2, 3, 10, 100, 1000}) {
        // A range of 2 leaves at most two distinct values among 1000, while 1000000 makes
        // duplicates rare.
        for (unsigned range : {2u, 10u, 1000000u}) {
            const std::vector<unsigned> source = values(count, range);
            // The conversion keeps the low byte, so 1000 values have at most 256 distinct ones
            // even in the widest range.
            ExpectSortedUnique<UInt8>(std::vector<UInt8>(source.begin(), source.end()));
            ExpectSortedUnique<UInt16>(std::vector<UInt16>(source.begin(), source.end()));
            ExpectSortedUnique<UInt32>(std::vector<UInt32>(source.begin(), source.end()));
            ExpectSortedUnique<UInt64>(std::vector<UInt64>(source.begin(), source.end()));
        }
    }
}

// Records of sizes without their own swap routine (and 12 and 16, which have one).
template <size_t Size> struct Record {
    UInt32 key;
    // Makes the record Size bytes long for a Size that is a multiple of 4. The tests pass Size as
    // the element size, so the two must agree.
    UInt8 payload[Size - 4];
    // The payload takes no part, so records with equal keys count as duplicates.
    bool operator<(const Record& other) const { return key < other.key; }
};

template <size_t Size> void ExpectRecordsSorted() {
    std::vector<Record<Size>> records;
    for (UInt32 key : {9u, 3u, 9u, 1u, 3u, 3u, 0u}) {
        Record<Size> record;
        record.key = key;
        memset(record.payload, static_cast<int>(key), sizeof record.payload);
        records.push_back(record);
    }
    const UInt32 distinct = SortUniqueElements(records.data(), static_cast<UInt32>(records.size()), Size,
                                               CompareValues<Record<Size>>, nullptr, nullptr);
    ASSERT_EQ(distinct, 4u);
    const UInt32 keys[] = {0, 1, 3, 9};
    for (UInt32 i = 0; i < distinct; ++i) {
        EXPECT_EQ(records[i].key, keys[i]);
        // Looks at the last payload byte, index 7 of 0 to 7 when Size is 12, because a move cut
        // short would miss it first.
        EXPECT_EQ(records[i].payload[Size - 5], static_cast<UInt8>(keys[i]));  // moved whole
    }
}

TEST(SortUniqueElements, MovesWholeRecordsOfAnySize) {
    ExpectRecordsSorted<12>();
    ExpectRecordsSorted<16>();
    ExpectRecordsSorted<20>();
    ExpectRecordsSorted<88>();
}

TEST(UUIDBytes, NewIdentifiersDifferAndCompareLikeMemcmp) {
    UInt8 a[kUUIDByteCount], b[kUUIDByteCount];
    MakeUUIDBytes(a);
    MakeUUIDBytes(b);
    EXPECT_NE(CompareUUIDBytes(a, b), 0);
    EXPECT_EQ(CompareUUIDBytes(a, a), 0);
    // Negation works as a check because the two orders must give results of equal size and
    // opposite sign.
    EXPECT_EQ(CompareUUIDBytes(a, b), -CompareUUIDBytes(b, a));
    UInt8 low[kUUIDByteCount] = {}, high[kUUIDByteCount] = {};
    // 0x80 is 128 as an unsigned byte but negative as a signed one, so this pair shows that bytes
    // compare as unsigned.
    high[15] = 0x80;
    EXPECT_EQ(CompareUUIDBytes(low, high), -1);
    EXPECT_EQ(CompareUUIDBytes(high, low), 1);

    CFStringRef first = CreateUUIDString(), second = CreateUUIDString();
    ASSERT_TRUE(first && second);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(CFStringGetLength(first), 36);
    EXPECT_FALSE(CFEqual(first, second));
    CFRelease(first);
    CFRelease(second);
}

}  // namespace
