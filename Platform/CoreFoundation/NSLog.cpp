/*
 * Builds one complete log line in memory and writes it to standard error. NSLog only collects its
 * variable arguments and hands them to NSLogv, which formats the text, puts the prefix from
 * LinePrefix in front and passes the whole line to WriteFully in one call.
 */
#include "CoreFoundation/NSLog.h"
#include "Posix/DescriptorIO.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string LinePrefix() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds come from the same clock reading as the seconds, so the two agree; a count
    // of 1500123 leaves 123.
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%s.%03d %s[%d:%ld] ", date, static_cast<int>(millis),
                  program_invocation_short_name, static_cast<int>(getpid()), static_cast<long>(syscall(SYS_gettid)));
    return prefix;
}

}  // namespace

void NSLogv(NSString* format, va_list arguments) {
    CFStringRef text = CFStringCreateWithFormatAndArguments(kCFAllocatorDefault, nullptr, format, arguments);
    std::string line = LinePrefix() + CFStringGetUTF8(text);
    CFRelease(text);
    // Text that already ends in a newline gets no second one.
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    WriteFully(STDERR_FILENO, line.data(), line.size());  // nowhere to report a failure
}

void NSLog(NSString* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}
