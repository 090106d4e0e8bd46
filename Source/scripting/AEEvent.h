#pragma once
// AEEvent: an incoming Apple event with its reply, as the dispatcher hands it
// to the object model. The server event fills in the serving behaviour.

#include "AppleEvents/AppleEvents.h"
#include "foundation/Exception.h"
#include "foundation/TObject.h"
#include "scripting/AEValue.h"
#include "scripting/CAEDesc.h"

class AEEvent : public virtual TObject {
public:
    // Reads 'evcl' and 'evid' (a missing attribute raises); the descriptors
    // are bitwise copies, neither owned nor disposed.
    AEEvent(const AppleEvent& event, const AppleEvent& reply);

    virtual bool ReservedQuery1() { return true; }
    virtual void Suspend() {}
    virtual void Finish() {}
    virtual void FinishNotHandled();
    virtual void Done() {}
    virtual SmartPtr<AEValue> GetDefaultTarget() = 0;
    virtual bool CanInteract() { return true; }
    // errAENoUserInteraction unless interaction is allowed; then the platform's interaction.
    virtual void InteractWithUser(SInt32 timeout);
    virtual void CheckForMissedParams() = 0;
    virtual void Fail(const Exception& exception) = 0;
    virtual bool ReservedQuery2() { return false; }

    DescType GetEventClass() const { return fEventClass; }
    DescType GetEventID() const { return fEventID; }
    const AppleEvent& GetEvent() const { return fEvent; }
    AppleEvent& GetReply() { return fReply; }
    AEFlags GetResolutionFlags() const { return fResolutionFlags; }
    void AddResolutionFlags(AEFlags flags) { fResolutionFlags |= flags; }

protected:
    DescType fEventClass = 0;
    DescType fEventID = 0;
    AppleEvent fEvent;
    AppleEvent fReply;
    AEFlags fResolutionFlags = 0;
};

// 'esrc' is a direct call (1) or the same process (2); false when unreadable.
bool AEEventIsFromOwnProcess(const AEEvent& event);
// 'repq' is present and true.
bool AEEventIsReplyRequested(const AEEvent& event);
