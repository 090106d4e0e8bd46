// Incoming events.

#include "scripting/AEEvent.h"

#include "AppleEvents/AESend.h"
#include "scripting/CAppleEvent.h"

namespace {

DescType ReadCodeAttribute(const AppleEvent& event, AEKeyword key) {
    DescType code = 0;
    CAppleEvent::Over(event).GetAttributePtr(key, &code, sizeof code, typeType, nullptr, 0);
    return code;
}

}  // namespace

AEEvent::AEEvent(const AppleEvent& event, const AppleEvent& reply) : fEvent(event), fReply(reply) {
    fEventClass = ReadCodeAttribute(event, keyEventClassAttr);
    fEventID = ReadCodeAttribute(event, keyEventIDAttr);
}

// By default an unhandled event ends like any other, so a subclass that overrides just Finish
// covers both endings.
void AEEvent::FinishNotHandled() { Finish(); }

void AEEvent::InteractWithUser(SInt32 timeout) {
    // The event's own rule is asked first; when it refuses, the platform's interaction call is not
    // reached.
    if (!CanInteract())
        RaiseOSErr(CODE_LOCATION, errAENoUserInteraction);
    if (OSErr err = AEInteractWithUser(timeout, nullptr, nullptr))
        RaiseOSErr(CODE_LOCATION, err);
}

// An exception while reading is logged and answered with false, so an event whose source cannot be
// read is treated as coming from outside.
bool AEEventIsFromOwnProcess(const AEEvent& event) {
    try {
        SInt16 source = kAEUnknownSource;
        CAppleEvent::Over(event.GetEvent()).GetAttributePtr(keyEventSourceAttr, &source, sizeof source, typeSInt16,
                                                            nullptr, 0);
        return source == kAEDirectCall || source == kAESameProcess;
    } catch (const Exception& e) {
        e.Log(false);
        return false;
    }
}

// kAEFlagQuiet lets a missing attribute come back as type 0 instead of raising. Both tests are
// needed: the attribute was found, and its value is true.
bool AEEventIsReplyRequested(const AEEvent& event) {
    Boolean requested = false;
    DescType got = CAppleEvent::Over(event.GetEvent())
                       .GetAttributePtr(keyReplyRequestedAttr, &requested, sizeof requested, typeBoolean, nullptr,
                                        kAEFlagQuiet);
    return got != 0 && requested;
}
