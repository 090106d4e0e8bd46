// The transport's log lines, within an allowance per kind.

#include "AppleEvents/AETransportLog.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <mutex>

namespace ae::transport {

namespace {

// Must match the number of LogKind values: a kind's value indexes gAllowances unchecked.
constexpr int kLogKindCount = 3;

const char* KindText(LogKind kind) {
    switch (kind) {
    case LogKind::RefusedConnection:
        return "refused Apple-event connections";
    case LogKind::ClosedConnection:
        return "closed Apple-event connections";
    case LogKind::RefusedEvent:
        return "refused Apple events";
    }
    return "Apple-event transport lines";
}

// Guards gAllowances, since LogAllowance does no locking itself.
std::mutex gAllowanceMutex;

// Left alone at exit: a line may be logged late.
auto& gAllowances = *new std::array<LogAllowance, kLogKindCount>{
    LogAllowance(kTransportLogLinesPerMinute), LogAllowance(kTransportLogLinesPerMinute),
    LogAllowance(kTransportLogLinesPerMinute)};

}  // namespace

// A capacity below 1 could never hold the whole token a line costs. fTokens reads fCapacity, so
// fCapacity must stay declared first.
LogAllowance::LogAllowance(int linesPerMinute) : fCapacity(std::max(linesPerMinute, 1)), fTokens(fCapacity) {}

bool LogAllowance::admit(Clock::time_point now, int* suppressed) {
    if (fStarted && now > fLast) {
        // At 20 lines a minute, 3 seconds give 0.05 * 20 = 1 token.
        double minutes = std::chrono::duration<double>(now - fLast).count() / 60.0;
        fTokens = std::min(fCapacity, fTokens + minutes * fCapacity);
    }
    // An earlier `now` must not move fLast back, or the same span would be credited twice.
    if (!fStarted || now > fLast)
        fLast = now;
    fStarted = true;
    // Fractions stay in fTokens, so frequent refused calls do not delay the refill.
    if (fTokens < 1.0) {
        ++fSuppressed;
        return false;
    }
    fTokens -= 1.0;
    *suppressed = fSuppressed;
    fSuppressed = 0;
    return true;
}

void LogTransport(LogKind kind, NSString* format, ...) {
    int suppressed = 0;
    {
        // Held for the accounting only; writing happens after release.
        std::lock_guard lock(gAllowanceMutex);
        if (!gAllowances[size_t(kind)].admit(Clock::now(), &suppressed))
            return;
    }
    // This summary costs no token.
    if (suppressed > 0)
        NSLog(NSSTR("... %d more lines about %s were suppressed"), suppressed, KindText(kind));
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void ResetLogAllowances() {
    std::lock_guard lock(gAllowanceMutex);
    gAllowances.fill(LogAllowance(kTransportLogLinesPerMinute));
}

}  // namespace ae::transport
