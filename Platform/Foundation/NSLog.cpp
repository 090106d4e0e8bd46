/*
 * Formats printf-style messages and writes them to standard error. A log call builds its prefix of
 * time, process and thread, appends the formatted text, makes sure the line ends in a newline and
 * passes it to a write loop. The string-creating function shares the formatter but adds neither
 * prefix nor newline.
 */
#include "Foundation/NSLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string FormatUTF8(const std::string& format, va_list arguments) {
    // vsnprintf uses up the va_list it is given, so the measuring pass works on a copy and
    // `arguments` stays valid for the second pass.
    va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format.c_str(), measuring);
    va_end(measuring);
    if (length <= 0)
        return {};
    // One byte more than the text, for the terminating null: "abc" measures 3, is formatted into 4
    // bytes and is then cut back to 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format.c_str(), arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string LinePrefix() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Keeps only the part below one second: 5123 ms since the epoch gives 123.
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

void WriteAll(int fd, const std::string& text) {
    const char* bytes = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, left);
        if (written < 0) {
            // A signal interrupted the call before any byte was written, so the same bytes are
            // tried again. Other errors drop the rest of the line.
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

CFStringRef _NSCreateStringWithFormatV(CFStringRef format, va_list arguments) {
    return CFStringCreateWithUTF8(FormatUTF8(CFStringGetUTF8(format), arguments));
}

void NSLogv(NSString* format, va_list arguments) {
    std::string line = LinePrefix() + FormatUTF8(CFStringGetUTF8(format), arguments);
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    WriteAll(STDERR_FILENO, line);
}

void NSLog(NSString* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}
