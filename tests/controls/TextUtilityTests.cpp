// The small text utilities of the text commands: block comments wrapped and
// unwrapped for a C-family and a markup language, the sort key-mode codes,
// and the heap sort, also stopped part way.

#include "controls/BlockComments.h"
#include "controls/HeapSort.h"
#include "controls/KeyModeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }
// A nil result becomes a visible text, so a comparison fails with a message instead of crashing.
std::string Text(NSString* s) { return s ? s->UTF8String() : std::string("<nil>"); }

}  // namespace

TEST(BlockComments, WrappingPutsTheMarkersAroundALineOrOnLinesOfTheirOwn) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* suffix;
        bool markup;
        const char* wrapped;
        UInt32 inserted;
    } cases[] = {
        {"abc", "<!-- ", " -->", true, "<!-- abc -->", 5},
        {"a\nb\n", "/* ", " */", false, "/* \na\nb\n */\n", 4},
        {"a\nb", "/* ", " */", false, "/* \na\nb\n */", 4},
        {"x -- y", "<!--", "-->", true, "<!--x ~~ y-->", 4},
        {"x -- y", "/*", "*/", false, "/*x -- y*/", 2},
        {"", "/*", "*/", false, "/**/", 2},
    };
    for (const Case& c : cases) {
        // Both start with values no case expects, so a call that leaves them unwritten fails.
        UInt32 inserted = 99;
        OSStatus status = 1;
        NSString* wrapped = WrapInBlockComment(S(c.text), S(c.prefix), S(c.suffix), c.markup, &inserted, &status);
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(Text(wrapped), c.wrapped) << c.text;
        EXPECT_EQ(inserted, c.inserted) << c.text;
    }
}

// Not an exact inverse of wrapping. In the second case, of the two line breaks around the closing
// marker one survives, which gives back "a\nb\n". Text without markers passes through, and an
// empty suffix means that only the prefix is looked for.
TEST(BlockComments, UnwrappingTakesOutEveryMarkerTrimmedOrNotAndIgnoringCase) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* suffix;
        bool markup;
        const char* unwrapped;
    } cases[] = {
        {"<!-- abc -->", "<!-- ", " -->", true, "abc"},
        {"/* \na\nb\n */\n", "/* ", " */", false, "a\nb\n"},
        {"<!--x ~~ y-->", "<!-- ", " -->", true, "x -- y"},       // markers that lost their spaces
        {"keep ~~ this", "<!-- ", " -->", true, "keep -- this"},  // tildes the user typed turn too
        {"plain text", "/* ", " */", false, "plain text"},
        {"/*a*/ b /*c*/", "/*", "*/", false, "a b c"},           // every comment
        {"REM one", "rem ", "", false, "one"},                    // case ignored
    };
    for (const Case& c : cases) {
        OSStatus status = 1;
        NSString* unwrapped = RemoveBlockComment(S(c.text), S(c.prefix), S(c.suffix), c.markup, &status);
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(Text(unwrapped), c.unwrapped) << c.text;
    }
    // Starts as success here, the reverse of the loop above, so that the error must really be
    // written.
    OSStatus status = 0;
    EXPECT_EQ(RemoveBlockComment(S("x"), nullptr, S("*/"), false, &status), nullptr);
    EXPECT_EQ(status, paramErr);
}

TEST(KeyModeTable, CodesAndNumbersTranslateBothWays) {
    const struct {
        OSType code;
        SInt16 mode;
    } table[] = {{'null', 0}, {'EntL', 1}, {'ASub', 2}, {'SubP', 3}};
    for (const auto& row : table) {
        EXPECT_EQ(KeyModeIndexFromCode(row.code), row.mode);
        EXPECT_EQ(KeyModeCodeFromIndex(row.mode), row.code);
    }
    // An unknown code falls back to 0, the mode of 'null', so it does not survive a round trip.
    EXPECT_EQ(KeyModeIndexFromCode('xxxx'), 0);
    // -1 and 4 are the nearest values on either side of the valid range 0 to 3.
    for (SInt16 outside : {SInt16(-1), SInt16(4), SInt16(32767)})
        EXPECT_EQ(KeyModeCodeFromIndex(outside), OSType('null')) << outside;
}

namespace {

struct Record {  // the 20-byte records of the sort commands
    // The sort looks at this field alone; tag holds the starting position and so identifies a
    // record after it has moved.
    int32_t key;
    int32_t tag;
    char padding[12];
};
// 4 + 4 + 12 bytes; a record larger than one machine word shows whether exchanges move all of it.
static_assert(sizeof(Record) == 20);

std::vector<Record> Records(std::vector<int32_t> keys) {
    std::vector<Record> records;
    for (size_t i = 0; i < keys.size(); ++i)
        records.push_back({keys[i], int32_t(i), {}});
    return records;
}

int ByKey(const void* a, const void* b, bool*) {
    // Compares instead of subtracting, as a difference of two distant keys could overflow.
    const int32_t x = static_cast<const Record*>(a)->key, y = static_cast<const Record*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

TEST(HeapSort, SortsInPlaceAndTellsOfExchanges) {
    // The fixed seed gives the same keys on each run. With 1000 records and only 50 possible keys,
    // duplicates are certain.
    std::mt19937 random(7);
    for (UInt32 count : {0u, 1u, 2u, 3u, 10u, 1000u}) {
        std::vector<int32_t> keys(count);
        for (int32_t& key : keys)
            key = int32_t(random() % 50);
        std::vector<Record> records = Records(keys);
        // Starts as true so that counts 0 and 1 pass only if the sort itself writes false.
        bool stop = false, changed = true;
        int calls = 0;
        HeapSortWithBlock(records.data(), count, sizeof(Record),
                          [&](const void* a, const void* b, bool* s) { ++calls; return ByKey(a, b, s); }, &stop,
                          &changed);
        // Only keys are compared: a heap sort is not stable, so the order of tags among equal keys
        // is open.
        std::vector<int32_t> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> got;
        for (const Record& r : records)
            got.push_back(r.key);
        EXPECT_EQ(got, sorted) << count;
        EXPECT_EQ(changed, count >= 2) << "two or more records always exchange at least once";
        if (count < 2) {
            EXPECT_EQ(calls, 0);
        }
    }
    // Even a sorted pair counts as changed: building the heap lifts 2 to the front, and taking it
    // off puts it back behind 1.
    std::vector<Record> inOrder = Records({1, 2});
    bool stop = false, changed = false;
    HeapSortWithBlock(inOrder.data(), 2, sizeof(Record), ByKey, &stop, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(inOrder[0].key, 1);
    EXPECT_EQ(inOrder[1].key, 2);
}

TEST(HeapSort, StopsPartWayWhenTheComparisonAsks) {
    const std::vector<int32_t> keys = {5, 9, 1, 7, 3, 8, 2, 6, 4, 0};
    struct Case {
        int stopAfter;  // the call that sets the stop flag
    } cases[] = {{1}, {5}, {12}};
    for (const Case& c : cases) {
        std::vector<Record> records = Records(keys);
        bool stop = false, changed = false;
        int calls = 0;
        HeapSortWithBlock(records.data(), UInt32(records.size()), sizeof(Record),
                          [&](const void* a, const void* b, bool* s) {
                              // The flag is raised on exactly one call, and that call still
                              // returns a proper result, so the sort has to notice the flag and
                              // not a strange value.
                              if (++calls == c.stopAfter)
                                  *s = true;
                              return ByKey(a, b, s);
                          },
                          &stop, &changed);
        EXPECT_TRUE(stop);
        // One further comparison is allowed: with stopAfter 5, a sixth call passes and a seventh
        // fails.
        EXPECT_LE(calls, c.stopAfter + 1) << "the sort ends right after the stop";
        std::vector<int32_t> tags, got;
        for (const Record& r : records) {
            tags.push_back(r.tag);
            got.push_back(r.key);
        }
        // Sorted tags must read 0 to 9; a record lost or copied twice during an interrupted move
        // would leave a gap or a repeat.
        std::sort(tags.begin(), tags.end());
        std::vector<int32_t> all(keys.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(tags, all) << "every record is still there, whole";
        EXPECT_FALSE(std::is_sorted(got.begin(), got.end())) << "only partly sorted";
    }
    // With the flag already up on entry nothing may move, and changed must be written as false
    // over its starting true.
    std::vector<Record> untouched = Records({3, 1, 2});
    bool stop = true, changed = true;
    HeapSortWithBlock(untouched.data(), 3, sizeof(Record), ByKey, &stop, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(untouched[0].key, 3);
}
