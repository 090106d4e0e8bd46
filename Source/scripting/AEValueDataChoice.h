#pragma once
// The choice of the data type a value is asked for when a request names a
// desired type and, perhaps, a list of requested types.

#include "scripting/AEValue.h"

class AETypeList;

// The item's data into out: the type the item says it would produce
// (GetDataInfo), else (without a requested list) ResolveRequestedType of the
// desired type; when that gives nothing, each requested type in order (an
// exception for one type is dropped, for the last it propagates). The type
// made, 0 for none.
DescType AEChooseItemData(AEValue* item, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested);

// The same for property prop of owner, without the information step:
// ResolvePropertyType of the desired type (without a requested list), then
// the requested types in order.
DescType AEChoosePropertyData(AEValue* owner, DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                              void* context, AETypeList* requested);

// AEChooseItemData appending what it made to the list.
DescType AEAppendChosenItemData(AEValue* item, CAEDesc& list, DescType desired, AEFlags flags,
                                AETypeList* requested);
