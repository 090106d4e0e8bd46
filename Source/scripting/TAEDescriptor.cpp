// TAEDescriptor

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEDescriptor.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<TAEDescriptor> TAEDescriptor::New(AEDesc* desc, bool adopt, AEFlags flags) { QL_UNBUILT(); }
void TAEDescriptor::Clear() { QL_UNBUILT(); }
bool TAEDescriptor::IsRecord() { QL_UNBUILT(); }
CAECoercedRecord& TAEDescriptor::ApplyCoercion() { QL_UNBUILT(); }
void TAEDescriptor::OpenStream() { QL_UNBUILT(); }
void TAEDescriptor::CloseStream() { QL_UNBUILT(); }
bool TAEDescriptor::IsList() { QL_UNBUILT(); }
AEValueKind TAEDescriptor::GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual, AETypeList* requested) { QL_UNBUILT(); }
bool TAEDescriptor::SetData(const AEDesc& data, AEFlags flags) { QL_UNBUILT(); }
bool TAEDescriptor::SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
long TAEDescriptor::CountItems() { QL_UNBUILT(); }
AEValueKind TAEDescriptor::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual, AETypeList* requested) { QL_UNBUILT(); }
bool TAEDescriptor::SetItemFromValue(long index, AEValue* source, AEFlags flags) { QL_UNBUILT(); }
bool TAEDescriptor::SetItemData(long index, const AEDesc& data, AEFlags flags) { QL_UNBUILT(); }
bool TAEDescriptor::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool TAEDescriptor::HasProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
bool TAEDescriptor::IsObjectProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
AEValueKind TAEDescriptor::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags, void* context) { QL_UNBUILT(); }
DescType TAEDescriptor::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags, Size* actual, void* context, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEDescriptor::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) { QL_UNBUILT(); }
bool TAEDescriptor::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) { QL_UNBUILT(); }
bool TAEDescriptor::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags, void* context) { QL_UNBUILT(); }
