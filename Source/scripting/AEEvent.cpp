// Incoming events.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEEvent.h"
#include "scripting/ScaffoldUnbuilt.h"

AEEvent::AEEvent(const AppleEvent& event, const AppleEvent& reply) { QL_UNBUILT(); }
void AEEvent::InteractWithUser(SInt32 timeout) { QL_UNBUILT(); }
bool AEEventIsFromOwnProcess(const AEEvent& event) { QL_UNBUILT(); }
bool AEEventIsReplyRequested(const AEEvent& event) { QL_UNBUILT(); }
