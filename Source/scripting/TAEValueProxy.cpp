// TAEValueProxy

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEValueProxy.h"
#include "scripting/ScaffoldUnbuilt.h"

AEValueKind TAEValueProxy::GetKind(AEFlags flags, DescType desiredClass) { QL_UNBUILT(); }
int TAEValueProxy::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
bool TAEValueProxy::ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) { QL_UNBUILT(); }
int TAEValueProxy::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) { QL_UNBUILT(); }
bool TAEValueProxy::IsUnresolved() { QL_UNBUILT(); }
bool TAEValueProxy::IsResolved() { QL_UNBUILT(); }
SmartPtr<AEValue> TAEValueProxy::GetTarget(OSErr errIfNone) { QL_UNBUILT(); }
TAEValueProxy::TAEValueProxy(AEValue* target, UInt32 flags) { QL_UNBUILT(); }
SmartPtr<AEValue> TAEValueProxy::ForwardTarget() { QL_UNBUILT(); }
SmartPtr<TAETargetSpec> TAETargetSpec::New(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags, SInt32 value) { QL_UNBUILT(); }
DescType TAETargetSpec::GetClass() { QL_UNBUILT(); }
SmartPtr<AEValue> TAETargetSpec::GetContainer(OSErr errIfNone) { QL_UNBUILT(); }
bool TAETargetSpec::IsNonEmpty() { QL_UNBUILT(); }
bool TAETargetSpec::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
SmartPtr<AEValue> TAETargetSpec::GetTarget(OSErr errIfNone) { QL_UNBUILT(); }
TAETargetSpec::TAETargetSpec(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags, SInt32 value) : TAEValueProxy(target, flags), fKey(DescType(0), 0, -1) { QL_UNBUILT(); }
