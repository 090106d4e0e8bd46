// Memory Manager handles: sizes, growing and shrinking with the bytes kept,
// appending, and the statuses of calls that cannot be done.

#include "Memory/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Takes exactly GetHandleSize bytes, so zeros inside the block count in a comparison and an empty
// handle gives an empty string. The handle is dereferenced and must not be null.
std::string Bytes(Handle h) { return std::string(*h, static_cast<size_t>(GetHandleSize(h))); }

TEST(MemoryManager, HandlesKeepTheirBytesWhenTheirSizeChanges) {
    StHandle h(NewHandle(4));
    ASSERT_NE(h.get(), nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(Bytes(h.get()), std::string(4, '\0'));  // new bytes are zero-filled
    std::memcpy(*h.get(), "abcd", 4);

    // Growing may give *h a new address, so the bytes are reached through the handle again after
    // each resize and no pointer to them is kept.
    SetHandleSize(h.get(), 100000);  // large enough to move the bytes
    EXPECT_EQ(MemError(), noErr);
    ASSERT_EQ(GetHandleSize(h.get()), 100000);
    EXPECT_EQ(Bytes(h.get()).substr(0, 4), "abcd");
    EXPECT_EQ(Bytes(h.get()).substr(4), std::string(100000 - 4, '\0'));

    SetHandleSize(h.get(), 2);
    EXPECT_EQ(Bytes(h.get()), "ab");
    // An emptied handle is still a handle: the two appends grow it from 0 to 3 and then to 4
    // bytes.
    SetHandleSize(h.get(), 0);
    EXPECT_EQ(GetHandleSize(h.get()), 0);
    EXPECT_EQ(PtrAndHand("xyz", h.get(), 3), noErr);
    EXPECT_EQ(PtrAndHand("!", h.get(), 1), noErr);
    EXPECT_EQ(Bytes(h.get()), "xyz!");
}

TEST(MemoryManager, CallsThatCannotBeDoneReportTheirStatusAndChangeNothing) {
    StHandle h(NewHandle(3));
    std::memcpy(*h.get(), "abc", 3);
    struct Case {
        const char* what;
        OSErr expected;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"negative new size", memSCErr, [] { EXPECT_EQ(NewHandle(-1), nullptr); }},
        {"negative resize", memSCErr, [&] { SetHandleSize(h.get(), -5); }},
        {"impossible resize", memFullErr, [&] { SetHandleSize(h.get(), Size(1) << 62); }},
        {"impossible append", memFullErr, [&] { PtrAndHand("x", h.get(), Size(1) << 62); }},
        {"null handle size", nilHandleErr, [] { EXPECT_EQ(GetHandleSize(nullptr), 0); }},
        {"null handle resize", nilHandleErr, [] { SetHandleSize(nullptr, 4); }},
        {"null handle append", nilHandleErr, [] { PtrAndHand("x", nullptr, 1); }},
        {"append from null", paramErr, [&] { PtrAndHand(nullptr, h.get(), 1); }},
    };
    // MemError is read before Bytes, because Bytes calls GetHandleSize, which reports through
    // MemError too, as the null handle case shows. The handle is shared by the cases, so a case
    // that altered it would also fail the later ones.
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(MemError(), c.expected) << c.what;
        EXPECT_EQ(Bytes(h.get()), "abc") << c.what;
    }
}

TEST(MemoryManager, PtrToHandCopiesTheBytes) {
    Handle made = nullptr;
    ASSERT_EQ(PtrToHand("hello", &made, 5), noErr);
    StHandle owner(made);
    EXPECT_EQ(Bytes(made), "hello");
    // Starts non-null, so the last check shows that a failed PtrToHand still writes the result.
    Handle none = reinterpret_cast<Handle>(1);
    EXPECT_EQ(PtrToHand("x", &none, -1), memSCErr);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
