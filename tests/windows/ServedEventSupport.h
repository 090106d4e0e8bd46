#pragma once
// Serves an Apple event through a dispatcher in this process, as the event
// server would, and reads the reply: its direct object into result (when
// given) and the error number it carries, else the served event's own.

#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAEDesc.h"
#include "scripting/TAEServerEvent.h"

inline OSStatus ServeEventAndReadReply(AEDispatcher& dispatcher, const AppleEvent& event, CAEDesc* result) {
    CAETempDesc reply;
    AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID, reply.Ptr(),
                      nullptr, "");
    SmartPtr<TAEServerEvent> served = TAEServerEvent::New(event, *reply.Ptr(), &dispatcher);
    try {
        served->Serve();
        served->Finish();
    } catch (const Exception& e) {
        return e.GetError();
    }
    if (result)
        AEGetParamDesc(reply.Ptr(), keyDirectObject, typeWildCard, result->Ptr());
    SInt32 replyError = 0;
    DescType type = 0;
    Size size = 0;
    if (AEGetParamPtr(reply.Ptr(), keyErrorNumber, typeSInt32, &type, &replyError, sizeof replyError, &size) == noErr)
        return replyError;
    return served->GetErrorCode();
}
