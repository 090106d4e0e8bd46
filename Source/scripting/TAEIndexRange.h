#pragma once
// TAEIndexRange: a window onto a range of another value's items; every item
// operation is forwarded with its index mapped.

#include "scripting/TAEList.h"

class TAEIndexRange : public TAEList {
public:
    static SmartPtr<TAEIndexRange> New(AEValue* base, SInt32 start, SInt32 stop);

    // The index in the base value; errAEIllegalIndex for a range that starts at 0.
    long MapIndex(long index);
    // Both ends mapped in place; answers stop - start + 1.
    long MapRange(long* start, long* stop, AEFlags flags, long* count);

    // The count is MapIndex(-1): unknown (-1) for a range from the start, so
    // walks go on until an item is missing.
    long CountItems() override;
    bool IsItemOfClass(DescType cls, DescType containerClass) override;
    DescType GetItemClass() override;
    DescType GetItemType(long index, DescType defaultType, AEFlags flags, AETypeList* requested) override;
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) override;
    SmartPtr<TAEIndexRange> GetItemRange(long start, long stop, AEFlags flags, long* count) override;
    AEValueKind GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                AETypeList* requested) override;
    DescType GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    DescType GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                            AETypeList* requested) override;
    bool SetItemFromValue(long index, AEValue* source, AEFlags flags) override;
    bool SetItemData(long index, const AEDesc& data, AEFlags flags) override;
    bool SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) override;
    bool MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;

protected:
    TAEIndexRange(AEValue* base, SInt32 start, SInt32 stop);

private:
    SmartPtr<AEValue> fBase;
    SInt32 fStart;
    SInt32 fStop;
};
