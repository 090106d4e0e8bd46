#pragma once
// Component Manager statuses. This system has no components: a call through
// a component instance that could not be opened answers badComponentInstance.

#include "CoreFoundation/CFBase.h"

enum : OSStatus {
    badComponentInstance = OSStatus(0x80008001),
    badComponentSelector = OSStatus(0x80008002),
};
