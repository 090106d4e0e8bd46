// The core-suite events, insertion, deletion and dispatch over targets.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEValue.h"
#include "scripting/ScaffoldUnbuilt.h"

int AEValue::StoreInto(SmartPtr<AEValue>* out) { QL_UNBUILT(); }
int AEValue::GetItemInto(SmartPtr<AEValue>* out, long index, DescType cls) { QL_UNBUILT(); }
int AEValue::GetElementInto(SmartPtr<AEValue>* out, const AEObjectSpec* key) { QL_UNBUILT(); }
SmartPtr<TAETargetList> AEValue::CreateTargetListForKey(const AEObjectSpec* key) { QL_UNBUILT(); }
SmartPtr<TAETargetList> AEValue::CreateTargetList(DescType cls) { QL_UNBUILT(); }
SmartPtr<TAETargetList> AEValue::CreateTargetListFor(void* context, DescType cls) { QL_UNBUILT(); }
int AEValue::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) { QL_UNBUILT(); }
int AEValue::HandleCoreEvent(TAEServerEvent& event, AEResolveState& target, AEResolveState* location) { QL_UNBUILT(); }
int AEValue::HandleSetData(TAEServerEvent& event, AEResolveState& target) { QL_UNBUILT(); }
int AEValue::HandleSort(TAEServerEvent& event, AEResolveState& target, AEResolveState* location) { QL_UNBUILT(); }
int AEValue::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::AdoptNewElement(AEResolveState& target, AEValue* element, AEFlags flags, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::CreateElement(AEFlags flags, AEValue* container, const AEObjectSpec* key) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::NewElement(AEFlags flags, AEValue* container, const AEObjectSpec* key) { QL_UNBUILT(); }
void AEValue::InitNewElement(AEValue* creator, AEFlags flags, AEValue* container, const AEObjectSpec* key) { QL_UNBUILT(); }
int AEValue::HandleDelete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) { QL_UNBUILT(); }
int AEValue::HandleInsertion(AEResolveState& target, AEResolveState& location, AEFlags flags, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::DispatchOnTarget(AEResolveState& state, AEFlags flags, TAEServerEvent* event, AEResolveState* location, const AEDispatchProc& handler) { QL_UNBUILT(); }
int AEValue::DispatchOnTargetList(AEResolveState& state, AEFlags flags, TAEServerEvent* event, AEResolveState* location, const AEDispatchProc& handler) { QL_UNBUILT(); }
int AEValue::DispatchOnTargetPair(AEResolveState& target, AEResolveState& location, AEFlags flags, TAEServerEvent* event, const AEDispatchProc& handler) { QL_UNBUILT(); }
int AEValue::DispatchOnTargetPairList(AEResolveState& target, AEResolveState& location, AEFlags flags, TAEServerEvent* event, const AEDispatchProc& handler) { QL_UNBUILT(); }
