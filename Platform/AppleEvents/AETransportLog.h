#pragma once
// The transport's log lines about its peers (refused connections, refused
// frames, closed connections), held to an allowance per kind so that a peer
// that misbehaves in a loop cannot fill the log: each kind may write
// kTransportLogLinesPerMinute lines a minute (a token bucket: the allowance
// comes back evenly over the minute, and up to a minute's worth may be spent
// at once). Lines beyond it are counted, not written; the next line the
// allowance lets through is preceded by one "... N more ... suppressed" line.
// Any thread (internal to the Apple-event stand-in).

#include "AppleEvents/AETransportIO.h"
#include "CoreFoundation/NSLog.h"

namespace ae::transport {

constexpr int kTransportLogLinesPerMinute = 20;

enum class LogKind { RefusedConnection, ClosedConnection, RefusedEvent };

// One kind's allowance; the time is given so that it can be tested.
class LogAllowance {
public:
    explicit LogAllowance(int linesPerMinute);
    // Whether a line may be written at `now`; when it may, *suppressed gets the
    // number of lines held back since the last line written (else it is
    // counted among them).
    bool admit(Clock::time_point now, int* suppressed);

private:
    double fCapacity;
    double fTokens;
    Clock::time_point fLast;
    bool fStarted = false;
    int fSuppressed = 0;
};

// NSLog for the kind, within its allowance.
void LogTransport(LogKind kind, NSString* format, ...);
// Gives every kind its whole allowance again, forgetting what it held back
// (for tests).
void ResetLogAllowances();

}  // namespace ae::transport
