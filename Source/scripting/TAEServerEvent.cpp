// Server events.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEServerEvent.h"
#include "scripting/TAEResultStream.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<TAEServerEvent> TAEServerEvent::New(const AppleEvent& event, const AppleEvent& reply, AEDispatcher* dispatcher) { QL_UNBUILT(); }
void TAEServerEvent::Suspend() { QL_UNBUILT(); }
void TAEServerEvent::Finish() { QL_UNBUILT(); }
void TAEServerEvent::FailNotHandled() { QL_UNBUILT(); }
void TAEServerEvent::Done() { QL_UNBUILT(); }
SmartPtr<AEValue> TAEServerEvent::GetDefaultTarget() { QL_UNBUILT(); }
void TAEServerEvent::CheckForMissedParams() { QL_UNBUILT(); }
void TAEServerEvent::Fail(const Exception& exception) { QL_UNBUILT(); }
void TAEServerEvent::Serve() { QL_UNBUILT(); }
int TAEServerEvent::SetResultValue(AEValue* value, AEValueKind kind) { QL_UNBUILT(); }
void TAEServerEvent::SetResultDesc(AEDesc& desc, bool adopt) { QL_UNBUILT(); }
void TAEServerEvent::SetReplyType(DescType type, AEFlags flags) { QL_UNBUILT(); }
OSErr TAEServerEvent::BuildReply() { QL_UNBUILT(); }
void TAEServerEvent::Resume() { QL_UNBUILT(); }
SmartPtr<TAEResultStream> TAEServerEvent::SetResultStream(TAEResultStream* stream) { QL_UNBUILT(); }
TAEServerEvent::TAEServerEvent(const AppleEvent& event, const AppleEvent& reply, AEDispatcher* dispatcher) : AEEvent(event, reply), fDispatcher(dispatcher) { QL_UNBUILT(); }
TAEServerEvent::~TAEServerEvent() {}
