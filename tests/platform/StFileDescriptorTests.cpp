/*
 * Checks that a descriptor has one owner at a time, asking the system itself whether it is still
 * open. Moving passes ownership on and empties the source, and the last holder closes on leaving
 * its scope. Release gives the descriptor up without closing it, while Close closes it and returns
 * 0, also when nothing is held.
 */
#include "Posix/StFileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// F_GETFD changes nothing and fails for a number that is not open, which makes it a plain probe.
bool IsOpenDescriptor(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

TEST(StFileDescriptorTest, OwnershipMovesAndTheLastHolderCloses) {
    const int descriptor = OpenNull();
    ASSERT_GE(descriptor, 0);
    {
        StFileDescriptor first(descriptor);
        StFileDescriptor second(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        EXPECT_EQ(second.Get(), descriptor);
        StFileDescriptor third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), descriptor);
        third.Reset(descriptor);  // the same descriptor again stays open
        EXPECT_TRUE(IsOpenDescriptor(descriptor));
    }
    // Three holders have been destroyed by now, but just the third still owned the descriptor.
    EXPECT_FALSE(IsOpenDescriptor(descriptor));
}

TEST(StFileDescriptorTest, ReleaseHandsItOverAndCloseReportsTheOutcome) {
    const int descriptor = OpenNull();
    ASSERT_GE(descriptor, 0);
    int released = -1;
    {
        StFileDescriptor holder(descriptor);
        released = holder.Release();
        EXPECT_FALSE(holder.IsOpen());
    }
    EXPECT_EQ(released, descriptor);
    EXPECT_TRUE(IsOpenDescriptor(descriptor));
    StFileDescriptor holder(released);
    EXPECT_EQ(holder.Close(), 0);
    EXPECT_FALSE(IsOpenDescriptor(descriptor));
    EXPECT_EQ(holder.Close(), 0);  // holding nothing
    // Any negative number is not kept as given: -7 reads back as -1.
    EXPECT_EQ(StFileDescriptor(-7).Get(), -1);
}
