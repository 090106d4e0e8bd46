#pragma once
// CTempAppleEvent: an event built and sent by the application, disposed at
// scope end. An event to this process ignores a time-out of its send (the
// process may be busy with the very event that waits).

#include "AppleEvents/AESend.h"
#include "scripting/CAppleEvent.h"

#include <sys/types.h>

class CTempAppleEvent : public CAppleEvent {
public:
    // No event: a reply holder.
    CTempAppleEvent() = default;
    // To this process ('psn ' {0, kCurrentProcess}); the status into *err.
    CTempAppleEvent(AEEventClass eventClass, AEEventID eventID, OSErr* err);
    // To the process with the pid ('kpid').
    CTempAppleEvent(AEEventClass eventClass, AEEventID eventID, pid_t pid, OSErr* err);
    virtual ~CTempAppleEvent();

    // AEBuildParameters into the event; a failure is raised.
    void BuildParameters(const char* format, ...);
    // Waits for the reply unless mode asks otherwise; a failure is raised with
    // the reply's 'errn' when it has one.
    void Send(AppleEvent* reply, AESendMode mode, AESendPriority priority, SInt32 timeout);
    void SendDiscardingReply(AESendMode mode);

    bool fIgnoreTimeout = false;
};
