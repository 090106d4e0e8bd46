#pragma once
// The Process Manager's front-process calls for this process: bringing the
// application forward raises its visible windows (all of them, or only the
// front one) where the display orders windows; the offscreen display does
// not, and the call still succeeds. Other processes cannot be brought
// forward from here (procNotFound).

#include "AppleEvents/AESend.h"
#include "HIToolbox/CarbonEvents.h"

enum : OptionBits { kSetFrontProcessFrontWindowOnly = 1 << 0 };

// {0, kCurrentProcess}.
OSErr GetCurrentProcess(ProcessSerialNumber* outPSN);
OSErr SetFrontProcess(const ProcessSerialNumber* psn);
OSErr SetFrontProcessWithOptions(const ProcessSerialNumber* psn, OptionBits options);
