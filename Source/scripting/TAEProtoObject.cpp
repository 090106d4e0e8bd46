// TAEProtoObject

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEProtoObject.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<TAEProtoObject> TAEProtoObject::New(DescType cls, AEDesc* data, AEDesc* properties, bool adopt) { QL_UNBUILT(); }
SmartPtr<TAEProtoObject> TAEProtoObject::NewFromCreateInfo(AECreateInfo& info, bool adopt) { QL_UNBUILT(); }
bool TAEProtoObject::IsKindOfClass(DescType cls) { QL_UNBUILT(); }
AEValueKind TAEProtoObject::GetKind(AEFlags flags, DescType desiredClass) { QL_UNBUILT(); }
DescType TAEProtoObject::GetClass() { QL_UNBUILT(); }
AEValueKind TAEProtoObject::GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEProtoObject::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEProtoObject::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual, AETypeList* requested) { QL_UNBUILT(); }
bool TAEProtoObject::SetData(const AEDesc& data, AEFlags flags) { QL_UNBUILT(); }
bool TAEProtoObject::SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool TAEProtoObject::HasProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
bool TAEProtoObject::IsObjectProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
AEValueKind TAEProtoObject::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags, void* context) { QL_UNBUILT(); }
DescType TAEProtoObject::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEProtoObject::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags, Size* actual, void* context, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEProtoObject::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) { QL_UNBUILT(); }
bool TAEProtoObject::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) { QL_UNBUILT(); }
bool TAEProtoObject::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags, void* context) { QL_UNBUILT(); }
long TAEProtoObject::CountElements(DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
TAEProtoObject::TAEProtoObject(DescType cls, AEDesc* data, AEDesc* properties, bool adopt) { QL_UNBUILT(); }
