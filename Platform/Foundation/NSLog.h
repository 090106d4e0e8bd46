#pragma once
// NSLog: one line per call on the standard error stream, in the form
// "2024-05-01 12:00:00.123 quillet[1234:1240] text" (local time, process name,
// process and thread id). The line is written with one write, so lines of
// several threads never mix.

#include "CoreFoundation/CFString.h"

#include <cstdarg>

void NSLog(NSString* format, ...);
void NSLogv(NSString* format, va_list arguments);

// Ours: a new string from a printf-style format.
CFStringRef _NSCreateStringWithFormatV(CFStringRef format, va_list arguments);
