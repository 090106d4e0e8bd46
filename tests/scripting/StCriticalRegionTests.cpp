// Holding several critical regions: one order whatever the arguments, all or
// nothing, and no deadlock between threads taking overlapping sets.

#include "Multiprocessing/Multiprocessing.h"
#include "scripting/StCriticalRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Gives a test two new regions and deletes them in TearDown, so a test has to leave both regions
// and join its threads before it ends.
class Regions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(noErr, MPCreateCriticalRegion(&fA));
        ASSERT_EQ(noErr, MPCreateCriticalRegion(&fB));
    }
    void TearDown() override {
        MPDeleteCriticalRegion(fA);
        MPDeleteCriticalRegion(fB);
    }
    // Whether another thread can take the region now.
    static bool FreeForOthers(MPCriticalRegionID region) {
        bool free = false;
        // The probe needs its own thread: a critical region can be entered again by the thread
        // that already holds it, so a try from the test's thread would say nothing about others.
        // The immediate timeout makes a held region fail at once instead of blocking.
        std::thread other([&] {
            free = MPEnterCriticalRegion(region, kDurationImmediate) == noErr;
            if (free)
                MPExitCriticalRegion(region);
        });
        other.join();
        return free;
    }

    MPCriticalRegionID fA = nullptr;
    MPCriticalRegionID fB = nullptr;
};

}  // namespace

TEST_F(Regions, EitherArgumentOrderEntersTheSameOrderAndLeavesOnScopeEnd) {
    // The common order is ascending ID value, so GetRegion(0) has to be the smaller ID for both
    // argument orders.
    MPCriticalRegionID lower = reinterpret_cast<uintptr_t>(fA) < reinterpret_cast<uintptr_t>(fB) ? fA : fB;
    {
        StCriticalRegion ab(2, fA, fB, nullptr);
        ASSERT_EQ(2, ab.GetCount());
        EXPECT_EQ(lower, ab.GetRegion(0));
        EXPECT_FALSE(FreeForOthers(fA));
        EXPECT_FALSE(FreeForOthers(fB));
    }
    EXPECT_TRUE(FreeForOthers(fA));
    StCriticalRegion ba(2, fB, fA, nullptr);
    EXPECT_EQ(lower, ba.GetRegion(0));
}

TEST_F(Regions, TheListStopsAtTheFirstNullAndAtTheCount) {
    {
        StCriticalRegion none(1, nullptr);
        EXPECT_EQ(0, none.GetCount());
    }
    {
        // fB stands after the null and stays free, although the count of 2 would have room for it.
        StCriticalRegion one(2, fA, nullptr, fB);
        EXPECT_EQ(1, one.GetCount());
        EXPECT_TRUE(FreeForOthers(fB));
    }
    StCriticalRegion counted(1, fA, fB, nullptr);
    EXPECT_EQ(1, counted.GetCount());
    EXPECT_TRUE(FreeForOthers(fB));
}

TEST_F(Regions, ThreadsTakingOverlappingSetsInOppositeOrdersBothFinish) {
    // Each thread also holds one region on its own first, then asks for both:
    // a plain nested lock in opposite orders would deadlock here.
    constexpr int kRounds = 2000;
    // A plain long, so the regions alone protect it. The yield between the read and the write
    // widens the gap in which a second thread inside the regions would lose an increment and leave
    // the total below 4000.
    long shared = 0;
    std::atomic<int> finished{0};
    auto worker = [&](MPCriticalRegionID first, MPCriticalRegionID second) {
        for (int round = 0; round < kRounds; ++round) {
            StCriticalRegion both(2, first, second, nullptr);
            long seen = shared;
            std::this_thread::yield();
            shared = seen + 1;
        }
        ++finished;
    };
    std::thread one(worker, fA, fB);
    std::thread two(worker, fB, fA);
    one.join();
    two.join();
    EXPECT_EQ(2, finished.load());
    EXPECT_EQ(2L * kRounds, shared);
}

TEST_F(Regions, ARegionHeldElsewhereIsWaitedForWithoutHoldingTheOthers) {
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        MPEnterCriticalRegion(fB, kDurationForever);
        // Set after fB is entered, so the taker starts while fB is held.
        holding = true;
        while (!release)
            std::this_thread::yield();
        MPExitCriticalRegion(fB);
    });
    while (!holding)
        std::this_thread::yield();
    std::atomic<bool> entered{false};
    std::thread taker([&] {
        StCriticalRegion both(2, fA, fB, nullptr);
        entered = true;
    });
    // While the taker waits for B it keeps giving A back, so A can be taken.
    bool tookA = false;
    // The number of attempts is bounded, so a taker that clung to fA would fail the test instead
    // of hanging it.
    for (int attempt = 0; attempt < 100000 && !tookA; ++attempt) {
        tookA = MPEnterCriticalRegion(fA, kDurationImmediate) == noErr;
        if (!tookA)
            std::this_thread::yield();
    }
    if (tookA)
        MPExitCriticalRegion(fA);
    EXPECT_TRUE(tookA);
    // Checked before release is set: the holder still has fB, so the taker cannot have both
    // regions yet.
    EXPECT_FALSE(entered.load());
    release = true;
    holder.join();
    taker.join();
    EXPECT_TRUE(entered.load());
}
