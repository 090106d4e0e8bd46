#pragma once
// Work a background task has done on the main thread: the caller waits for
// the result. The program entry makes the call group before its event loop
// starts and releases it after the loop has ended; every call is a member of
// the group while it is queued or running.
//
// The main thread's event loop (and every nested or modal loop, which run the
// main queue too) must be running for a background caller to get its answer;
// the main thread itself must not wait for a task that is waiting here.

#include "CoreFoundation/CFBase.h"

using MainThreadFunction = OSStatus (*)(void* context);

// On the main thread the function is called at once. From any other thread it
// is queued on the main queue and the caller waits, without a time limit, for
// that call alone (not for the calls other tasks queued meanwhile), then gets
// what the function answered.
OSStatus CallOnMainThreadAndWait(MainThreadFunction function, void* context);

void CreateMainThreadCallGroup();
void ReleaseMainThreadCallGroup();
