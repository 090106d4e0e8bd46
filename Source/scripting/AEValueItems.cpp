// Items, elements, comparison and typed access of scriptable values.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEValue.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<AEValue> AEValue::GetValueForClass(DescType desiredClass, AEValueKind kind, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::Compare(bool* result, DescType op, const AEDesc& other, bool swapped) { QL_UNBUILT(); }
bool AEValue::CompareWithValue(bool* result, DescType op, AEValue* other, bool swapped) { QL_UNBUILT(); }
bool AEValue::SetDataViaPtr(const AEDesc& data, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::GetBooleanData(AEFlags flags) { QL_UNBUILT(); }
bool AEValue::GetBooleanData(AEFlags flags, bool defaultValue) { QL_UNBUILT(); }
SInt16 AEValue::GetSInt16Data(DescType type) { QL_UNBUILT(); }
SInt32 AEValue::GetSInt32Data(DescType type) { QL_UNBUILT(); }
void AEValue::GetPStringData(unsigned char* pstring) { QL_UNBUILT(); }
bool AEValue::SetBooleanData(bool value) { QL_UNBUILT(); }
bool AEValue::SetSInt16Data(SInt16 value, DescType type) { QL_UNBUILT(); }
bool AEValue::SetSInt32Data(SInt32 value, DescType type) { QL_UNBUILT(); }
bool AEValue::IsItemOfClass(DescType cls, DescType containerClass) { QL_UNBUILT(); }
DescType AEValue::GetItemClass() { QL_UNBUILT(); }
bool AEValue::NormalizeItemIndex(long* index, AEFlags flags, long* count) { QL_UNBUILT(); }
bool AEValue::ResolveItemIndex(long* index, AEFlags flags, long* count) { QL_UNBUILT(); }
long AEValue::GetItemRangeLength(long* start, long* stop, AEFlags flags, long* count) { QL_UNBUILT(); }
AEValueKind AEValue::GetItemKind(long index, AEFlags flags) { QL_UNBUILT(); }
SmartPtr<TAEIndexRange> AEValue::GetItemRange(long start, long stop, AEFlags flags, long* count) { QL_UNBUILT(); }
AEValueKind AEValue::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType AEValue::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
DescType AEValue::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual, AETypeList* requested) { QL_UNBUILT(); }
DescType AEValue::WriteItemData(long index, CAEStream& stream, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
bool AEValue::SetItemFromValue(long index, AEValue* source, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetItemData(long index, const AEDesc& data, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetItemDataViaPtr(long index, const AEDesc& data, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetItemDataPtrViaDesc(long index, const void* data, Size size, DescType type, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::HasProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::IsObjectProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetPropertyViaPtr(DescType prop, const AEDesc& data, DescType type, AEFlags flags, void* context) { QL_UNBUILT(); }
DescType AEValue::WritePropertyData(DescType prop, CAEStream& stream, DescType desired, AEFlags flags, AETypeList* requested) { QL_UNBUILT(); }
int AEValue::GetUserProperty(const AEDesc& name, DescType desiredClass, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::SetUserProperty(const AEDesc& name, const AEDesc& value, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::GetBooleanProperty(DescType prop, AEFlags flags, bool defaultValue) { QL_UNBUILT(); }
CFStringRef AEValue::CopyStringProperty(DescType prop) { QL_UNBUILT(); }
NSString* AEValue::GetAutoreleasedStringProperty(DescType prop) { QL_UNBUILT(); }
SInt16 AEValue::GetSInt16Property(DescType prop, DescType type) { QL_UNBUILT(); }
SInt32 AEValue::GetSInt32Property(DescType prop, DescType type) { QL_UNBUILT(); }
bool AEValue::SetBooleanProperty(DescType prop, bool value) { QL_UNBUILT(); }
bool AEValue::SetStringProperty(DescType prop, CFStringRef value) { QL_UNBUILT(); }
bool AEValue::SetSInt16Property(DescType prop, SInt16 value, DescType type) { QL_UNBUILT(); }
bool AEValue::SetSInt32Property(DescType prop, SInt32 value, DescType type) { QL_UNBUILT(); }
DescType AEValue::GetPropertyDataAsDesc(DescType prop, CAEDesc& out, DescType type, AEFlags flags, void* buffer, Size size) { QL_UNBUILT(); }
int AEValue::GetElementAccessFlags(DescType cls, AEFlags flags) { QL_UNBUILT(); }
long AEValue::CountElements(DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::GetAllElements(DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
bool AEValue::ContainsElement(AEValue* element, AEFlags flags) { QL_UNBUILT(); }
NSString* AEValue::CopyName() { QL_UNBUILT(); }
CFTypeRef AEValue::GetDescriptiveName() { QL_UNBUILT(); }
bool AEValue::CanSetProperty(DescType prop, AEFlags flags) { QL_UNBUILT(); }
bool AEValue::CheckModifiable(DescType prop, AEFlags flags) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::CheckedValue(const SmartPtr<AEValue>& value, OSErr errIfEmpty, OSErr failCode) { QL_UNBUILT(); }
int AEValue::CollectItems(const AEFilterProc& filter, NSMutableArray* out, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
int AEValue::ApplyToElement(long index, DescType cls, const AEApplyProc& fn, AEFlags flags, void* context) { QL_UNBUILT(); }
int AEValue::ApplyToElementEx(long index, DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested) { QL_UNBUILT(); }
int AEValue::ForEachElement(DescType cls, const AEApplyProc& fn, AEFlags flags, void* context, long* visited) { QL_UNBUILT(); }
int AEValue::ForEachElementEx(DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context, AETypeList* requested, long* visited) { QL_UNBUILT(); }
int AEValue::CollectElements(DescType cls, const AEFilterProc& filter, NSMutableArray* out, AEFlags flags, void* context) { QL_UNBUILT(); }
