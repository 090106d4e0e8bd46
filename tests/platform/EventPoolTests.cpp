#include "CoreFoundation/CFBase.h"
#include "Runtime/PlatformRuntime.h"
#include "TestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Probe : public NSObject {
public:
    explicit Probe(int* deaths) : fDeaths(deaths) {}
    ~Probe() override { ++*fDeaths; }

private:
    int* fDeaths;
};

// A handler that runs a nested loop (a modal dialog, a wait for a reply) still
// owns what it autoreleased; it goes when the handler returns.
TEST(EventPools, WhatAHandlerAutoreleasesOutlivesItsNestedLoop) {
    int deaths = 0;
    bool handled = false;
    bool aliveAfterNestedLoop = false;
    QTimer::singleShot(0, [&] {
        (new Probe(&deaths))->autorelease();
        for (int i = 0; i < 3; ++i)
            StPlatformRuntime::runOnce(1);
        aliveAfterNestedLoop = deaths == 0;
        handled = true;
    });
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return handled; }));
    EXPECT_TRUE(aliveAfterNestedLoop);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
