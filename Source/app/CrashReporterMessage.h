#pragma once
// The message a crash report carries.

#include "CoreFoundation/CFBase.h"

// Formats the object with "%@" and hands the text to the crash reporter's
// symbol "__crashreporter_info__" when the process has one. The previous text
// is deliberately kept: a crash report may be reading it at any moment.
void SetCrashReporterMessage(id object);
