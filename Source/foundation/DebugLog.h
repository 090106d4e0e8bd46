#pragma once
// The system log, and the debug log buffer: one process-wide text that
// diagnostic code appends pieces to and then writes to the system log as one
// line.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"

#include <string_view>

// Flags of the appending calls.
enum : UInt32 {
    kDebugLogWriteLine = 1,   // then write the buffer to the system log and empty it
    kDebugLogBreak = 4,       // then break into the debugger (only when one is attached)
    kDebugLogAtOnce = 3,      // what one-line messages pass: written at once
};

// Writes one message to the system log (NSLog: one line on standard error).
void SystemLog(std::string_view message);

// Appends the formatted text (CFStringCreateWithFormat's conversions, %@
// included), then applies the flags; nothing for a null format.
void DebugLogAppendFormat(UInt32 flags, CFStringRef format, ...);

// Appends the text (nothing for null), then applies the flags.
void DebugLogAppendString(UInt32 flags, CFStringRef text);
void DebugLogAppendUTF8(UInt32 flags, std::string_view text);

// Typed forms: the value's text appended with the flags.
void DebugLogLong(long value, UInt32 flags);
void DebugLogHex(uintptr_t value, UInt32 flags);     // "%lX"
void DebugLogObject(CFTypeRef object, UInt32 flags);  // its description ("(null)" for null)
// "'" + the code's four characters, most significant first + "'", then the flags.
void DebugLogOSType(OSType code, UInt32 flags);
// The same with flags 0.
void DebugLogFourCharCode(OSType code);

// The descriptor in the AEBuild form (AEPrintDescToString). DebugLogDesc
// applies the flags; DebugLogAEDesc appends with flags 0, whatever it is given.
void DebugLogDesc(const AEDesc* desc, UInt32 flags);
void DebugLogAEDesc(const AEDesc* desc, UInt32 flags);

// What the buffer holds (for tests).
std::string DebugLogCopyPending();
