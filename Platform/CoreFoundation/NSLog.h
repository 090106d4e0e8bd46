#pragma once
// NSLog: formats like CFStringCreateWithFormat (with %@), one line per call on
// the standard error stream, in the form
// "2024-05-01 12:00:00.123 quillet[1234:1240] text" (local time, process name,
// process and thread id). The line is written with one write, so lines of
// several threads never mix.

#include "CoreFoundation/CFString.h"

#include <cstdarg>

void NSLog(NSString* format, ...);
void NSLogv(NSString* format, va_list arguments);
