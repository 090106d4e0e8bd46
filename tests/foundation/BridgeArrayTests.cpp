// Bridge arrays: positions, and the references the bridges hold.

#include "foundation/BridgeArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TNamed : public TObject {
public:
    explicit TNamed(std::string name) : fName(std::move(name)) {}
    std::string fName;
};

std::string NameAt(const BridgeArray& array, CFIndex position) {
    SmartPtr<TObject> object = BridgeArrayGetObject(array, position);
    return object ? static_cast<TNamed*>(object.Get())->fName : "-";
}

std::string Names(const BridgeArray& array) {
    std::string names;
    for (CFIndex position = 1; position <= BridgeArrayCount(array); ++position)
        names += NameAt(array, position);
    return names;
}

struct Fixture {
    NSAutoreleasePool pool;
    SmartPtr<TNamed> a{new TNamed("a")}, b{new TNamed("b")}, c{new TNamed("c")}, x{new TNamed("x")};
    BridgeArray array;
    Fixture() {
        BridgeArrayCreate(array);
        for (TNamed* object : {a.Get(), b.Get(), c.Get()})
            BridgeArrayAppendObject(array, object);
    }
};

}  // namespace

TEST(BridgeArrayTest, GetAndNormalizePositions) {
    Fixture f;
    struct Row {
        CFIndex position;
        const char* name;
        bool inside;
        CFIndex index;
    };
    const Row rows[] = {
        {1, "a", true, 0},   {3, "c", true, 2},   {-2, "c", true, 2}, {-3, "b", true, 1}, {-4, "a", true, 0},
        {-1, "-", false, 3}, {0, "-", false, -1}, {4, "-", false, 3}, {-5, "-", false, -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.name, NameAt(f.array, row.position)) << row.position;
        CFIndex position = row.position;
        EXPECT_EQ(row.inside, BridgeArrayNormalizePosition(f.array, position)) << row.position;
        EXPECT_EQ(row.index, position) << row.position;
    }
}

TEST(BridgeArrayTest, ChangesAtPositions) {
    struct Row {
        const char* name;
        void (*change)(Fixture&);
        const char* expected;
    };
    const Row rows[] = {
        {"set -1 appends", [](Fixture& f) { BridgeArraySetObject(f.array, -1, f.x); }, "abcx"},
        {"set 0 appends", [](Fixture& f) { BridgeArraySetObject(f.array, 0, f.x); }, "abcx"},
        {"set count+1 appends", [](Fixture& f) { BridgeArraySetObject(f.array, 4, f.x); }, "abcx"},
        {"set 2 replaces", [](Fixture& f) { BridgeArraySetObject(f.array, 2, f.x); }, "axc"},
        {"set -2 replaces the last", [](Fixture& f) { BridgeArraySetObject(f.array, -2, f.x); }, "abx"},
        {"set beyond does nothing", [](Fixture& f) { BridgeArraySetObject(f.array, 6, f.x); }, "abc"},
        {"insert 1", [](Fixture& f) { BridgeArrayInsertObject(f.array, 1, f.x); }, "xabc"},
        {"insert -2", [](Fixture& f) { BridgeArrayInsertObject(f.array, -2, f.x); }, "abxc"},
        {"insert -1 does nothing", [](Fixture& f) { BridgeArrayInsertObject(f.array, -1, f.x); }, "abc"},
        {"prepend", [](Fixture& f) { BridgeArrayPrependObject(f.array, f.x); }, "xabc"},
        {"remove -2", [](Fixture& f) { BridgeArrayRemoveObject(f.array, -2); }, "ab"},
        {"remove 1", [](Fixture& f) { BridgeArrayRemoveObject(f.array, 1); }, "bc"},
        {"remove 0 does nothing", [](Fixture& f) { BridgeArrayRemoveObject(f.array, 0); }, "abc"},
    };
    for (const auto& row : rows) {
        Fixture f;
        row.change(f);
        EXPECT_EQ(row.expected, Names(f.array)) << row.name;
    }
}

TEST(BridgeArrayTest, IndexOfObjectAndReferences) {
    Fixture f;
    BridgeArrayAppendObject(f.array, f.b);
    EXPECT_EQ(2, BridgeArrayIndexOfObject(f.array, f.b));
    EXPECT_EQ(0, BridgeArrayIndexOfObject(f.array, f.x));
    EXPECT_EQ(4, BridgeArrayCount(f.array));

    f.pool.drain();
    EXPECT_EQ(3, f.b->GetRetainCount());  // ours and two bridges
    BridgeArrayRemoveObject(f.array, 4);
    EXPECT_EQ(2, f.b->GetRetainCount());
    BridgeArrayDestroy(f.array);
    EXPECT_EQ(0, BridgeArrayCount(f.array));
    EXPECT_EQ(1, f.b->GetRetainCount());
    EXPECT_EQ(1, f.a->GetRetainCount());

    // An array that was never made answers like an empty one.
    BridgeArray none;
    EXPECT_EQ("-", NameAt(none, 1));
    BridgeArrayAppendObject(none, f.a);
    EXPECT_EQ(0, BridgeArrayCount(none));
}
