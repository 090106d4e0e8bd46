// TAEList

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEList.h"
#include "scripting/ScaffoldUnbuilt.h"

AEValueKind TAEList::GetKind(AEFlags flags, DescType desiredClass) { QL_UNBUILT(); }
DescType TAEList::ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
AEValueKind TAEList::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags, void* context) { QL_UNBUILT(); }
DescType TAEList::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEList::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) { QL_UNBUILT(); }
int TAEList::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int TAEList::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
long TAEList::CountElements(DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
int TAEList::ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
int TAEList::ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
SmartPtr<TAEValueList> TAEValueList::New() { QL_UNBUILT(); }
long TAEValueList::CountItems() { QL_UNBUILT(); }
SmartPtr<AEValue> TAEValueList::GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) { QL_UNBUILT(); }
bool TAEValueList::AcceptsValue(AEValue* value) { QL_UNBUILT(); }
bool TAEValueList::SetValueAt(long position, AEValue* value) { QL_UNBUILT(); }
TAEValueList::TAEValueList() { QL_UNBUILT(); }
TAEValueList::~TAEValueList() {}
SmartPtr<TAETargetList> TAETargetList::New(DescType cls, AEValue* container) { QL_UNBUILT(); }
AEValueKind TAETargetList::GetKind(AEFlags flags, DescType desiredClass) { QL_UNBUILT(); }
DescType TAETargetList::GetClass() { QL_UNBUILT(); }
SmartPtr<AEValue> TAETargetList::GetContainer(OSErr errIfNone) { QL_UNBUILT(); }
DescType TAETargetList::GetItemClass() { QL_UNBUILT(); }
bool TAETargetList::MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
bool TAETargetList::AcceptsValue(AEValue* value) { QL_UNBUILT(); }
TAETargetList::TAETargetList(DescType cls, AEValue* container) : fKey(cls, 0, -1) { QL_UNBUILT(); }
