// TAEIndexRange

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEIndexRange.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<TAEIndexRange> TAEIndexRange::New(AEValue* base, SInt32 start, SInt32 stop) { QL_UNBUILT(); }
long TAEIndexRange::MapIndex(long index) { QL_UNBUILT(); }
long TAEIndexRange::MapRange(long* start, long* stop, AEFlags flags, long* count) { QL_UNBUILT(); }
long TAEIndexRange::CountItems() { QL_UNBUILT(); }
bool TAEIndexRange::IsItemOfClass(DescType cls, DescType containerClass) { QL_UNBUILT(); }
DescType TAEIndexRange::GetItemClass() { QL_UNBUILT(); }
DescType TAEIndexRange::GetItemType(long index, DescType defaultType, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
SmartPtr<AEValue> TAEIndexRange::GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) { QL_UNBUILT(); }
SmartPtr<TAEIndexRange> TAEIndexRange::GetItemRange(long start, long stop, AEFlags flags, long* count) { QL_UNBUILT(); }
AEValueKind TAEIndexRange::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEIndexRange::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType TAEIndexRange::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual, AETypeList* requested) { QL_UNBUILT(); }
bool TAEIndexRange::SetItemFromValue(long index, AEValue* source, AEFlags flags) { QL_UNBUILT(); }
bool TAEIndexRange::SetItemData(long index, const AEDesc& data, AEFlags flags) { QL_UNBUILT(); }
bool TAEIndexRange::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool TAEIndexRange::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
TAEIndexRange::TAEIndexRange(AEValue* base, SInt32 start, SInt32 stop) { QL_UNBUILT(); }
