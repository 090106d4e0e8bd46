#pragma once
// Batching screen updates: while disabled (the calls nest), the windows do
// not repaint; enabling them the last time repaints what changed.

#include "CoreFoundation/CFBase.h"

OSStatus DisableScreenUpdates();
OSStatus EnableScreenUpdates();
// Ours: the current nesting depth (0 when updates are enabled).
int _ScreenUpdatesDisabledDepth();
