/*
 * Collects pieces of diagnostic text from different threads in one buffer and sends them to the
 * system log when a flag asks for it. The typed calls turn their value into text and end in
 * DebugLogAppendUTF8, which appends and applies the flags under one lock. SystemLog bypasses the
 * buffer.
 */
#include "foundation/DebugLog.h"

#include "AppleEvents/AEHelpers.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/Backtrace.h"
#include "foundation/ObjectRef.h"

#include <cstdarg>
#include <mutex>
#include <string>

namespace {

struct DebugLogBuffer {
    std::mutex mutex;
    std::string text;
};

// Made at load time and never destroyed, so that logging works to the very end.
DebugLogBuffer* const gBuffer = new DebugLogBuffer;

// The caller must hold the buffer's mutex, so no other thread can add text between writing and
// clearing. Flags 1 and 3 both contain the write bit; 0 just appends.
void ApplyFlags(UInt32 flags, std::string& text) {
    if (flags & kDebugLogWriteLine) {
        SystemLog(text);
        text.clear();
    }
}

}  // namespace

void SystemLog(std::string_view message) {
    auto text = Adopt(CFStringCreateWithUTF8(message));
    // The message is passed as an argument, so percent signs in it aren't read as conversions.
    NSLog(NSSTR("%@"), text.Get());
}

void DebugLogAppendUTF8(UInt32 flags, std::string_view text) {
    {
        std::lock_guard lock(gBuffer->mutex);
        gBuffer->text.append(text);
        ApplyFlags(flags, gBuffer->text);
    }
    // Done after the lock is released, so a stop in the debugger doesn't leave the buffer locked.
    if (flags & kDebugLogBreak)
        BreakIntoDebugger("debug log");
}

void DebugLogAppendFormat(UInt32 flags, CFStringRef format, ...) {
    if (!format)
        return;
    va_list arguments;
    va_start(arguments, format);
    // Formatting happens before the lock is taken, so an object whose description itself logs
    // can't deadlock on the mutex.
    auto text = Adopt(CFStringCreateWithFormatAndArguments(kCFAllocatorDefault, nullptr, format, arguments));
    va_end(arguments);
    DebugLogAppendString(flags, text);
}

void DebugLogAppendString(UInt32 flags, CFStringRef text) {
    // Null text skips the flags too, so a write asked for with it doesn't happen.
    if (text)
        DebugLogAppendUTF8(flags, CFStringGetUTF8(text));
}

void DebugLogLong(long value, UInt32 flags) { DebugLogAppendFormat(flags, CFSTR("%ld"), value); }

void DebugLogHex(uintptr_t value, UInt32 flags) {
    DebugLogAppendFormat(flags, CFSTR("%lX"), static_cast<unsigned long>(value));
}

void DebugLogObject(CFTypeRef object, UInt32 flags) { DebugLogAppendFormat(flags, CFSTR("%@"), object); }

void DebugLogOSType(OSType code, UInt32 flags) {
    // 0x61626364 gives 'abcd' in quotes. The length 6 is passed explicitly, so a zero byte inside
    // the code doesn't cut the text short.
    char text[7] = {'\'', char(code >> 24), char(code >> 16), char(code >> 8), char(code), '\'', 0};
    DebugLogAppendUTF8(flags, std::string_view(text, 6));
}

void DebugLogFourCharCode(OSType code) { DebugLogOSType(code, 0); }

void DebugLogDesc(const AEDesc* desc, UInt32 flags) { DebugLogAppendUTF8(flags, AEPrintDescToString(desc)); }

void DebugLogAEDesc(const AEDesc* desc, UInt32) { DebugLogDesc(desc, 0); }

std::string DebugLogCopyPending() {
    std::lock_guard lock(gBuffer->mutex);
    return gBuffer->text;
}
