#pragma once
// The process-wide platform runtime: the one application object of the GUI
// toolkit, whose event loop is the Carbon event loop, the CF run loop and the
// main dispatch queue at once. Made once, on the main thread, before anything
// else of the platform runs.

#include "CoreFoundation/ThreadLoop.h"  // PlatformIsMainThread

class StPlatformRuntime {
public:
    StPlatformRuntime(int& argc, char** argv);
    ~StPlatformRuntime();
    StPlatformRuntime(const StPlatformRuntime&) = delete;
    StPlatformRuntime& operator=(const StPlatformRuntime&) = delete;

    // Runs the main loop until it is asked to quit; answers the exit code.
    int run();
    static void quit(int exitCode = 0);
    // Handles pending events, waiting at most `maxWaitMs` for one to arrive.
    static void runOnce(int maxWaitMs);
    // True once a runtime exists.
    static bool exists();

private:
    struct Impl;
    Impl* fImpl;
};

// Whether the application is in front (on a platform without a window system
// there is no other application to be behind: always).
bool PlatformApplicationIsActive();
