#pragma once
// Dispatching one event through the handler tables (internal to the
// Apple-event stand-in: the senders in this process and the transport use it).

#include "AppleEvents/AESend.h"

#include <functional>
#include <memory>

namespace ae {

// One event on its way through the handlers: the event and its reply (both
// owned, disposed with the record) and the way the reply goes back.
class DispatchRecord {
public:
    // Takes the finished reply; it may move the descriptor out (leaving
    // {typeNull}). Runs on the main thread.
    using Delivery = std::function<void(AppleEvent* reply)>;
    enum class State { Ready, Dispatching, Suspended, Finished };

    // Takes ownership of event and reply ({typeNull} when no reply is wanted).
    DispatchRecord(AppleEvent event, AppleEvent reply, Delivery delivery);
    ~DispatchRecord();
    DispatchRecord(const DispatchRecord&) = delete;
    DispatchRecord& operator=(const DispatchRecord&) = delete;

    AppleEvent event;
    AppleEvent reply;
    Delivery delivery;
    State state = State::Ready;
};
using DispatchRecordPtr = std::shared_ptr<DispatchRecord>;

// The reply for an event: 'aevt'/'ansr' with the event's return and
// transaction IDs.
OSErr MakeReplyFor(const AppleEvent& event, AppleEvent* reply);

// Puts 'esrc' ('shor').
OSErr SetEventSource(AppleEvent* event, AEEventSource source);

// Marks every parameter of the event as not read yet (for 'miss').
void ResetParameterReads(AppleEvent* event);

// Offers the record's event to the handler tables (main thread) and finishes
// it unless a handler suspended it. Answers the handlers' final status.
OSErr Dispatch(const DispatchRecordPtr& record);

// Finishes the record once: a non-zero status goes into the reply's 'errn'
// (unless it has one), then the reply is delivered.
void Finish(DispatchRecord& record, OSErr status);

// The number of suspended events (for tests).
size_t CountSuspendedEvents();

}  // namespace ae
