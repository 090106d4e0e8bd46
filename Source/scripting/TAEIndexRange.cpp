// A window onto a range of another value's items.
//
// The count honours both ends: a range over items start to stop of its base
// holds stop - start + 1 items, and a negative index counts from the end of
// the range, so that a walk over the range visits exactly its items.

#include "scripting/TAEIndexRange.h"

#include "AppleEvents/AERegistry.h"
#include "foundation/Exception.h"

SmartPtr<TAEIndexRange> TAEIndexRange::New(AEValue* base, SInt32 start, SInt32 stop) {
    return SmartPtr<TAEIndexRange>(new TAEIndexRange(base, start, stop));
}

TAEIndexRange::TAEIndexRange(AEValue* base, SInt32 start, SInt32 stop) : fBase(base), fStart(start), fStop(stop) {}

namespace {

// A base position made absolute against the base's count (1 is the first, -1 the last).
long AbsoluteInBase(AEValue* base, long position) {
    return position < 0 ? base->CountItems() + position + 1 : position;
}

}  // namespace

long TAEIndexRange::MapIndex(long index) {
    if (index == 0)
        return 0;
    if (fStart == 0)
        RaiseOSErr(CODE_LOCATION, errAEIllegalIndex);
    if (index < 0)
        index = CountItems() + index + 1;
    return AbsoluteInBase(fBase, fStart) + index - 1;
}

long TAEIndexRange::MapRange(long* start, long* stop, AEFlags, long*) {
    *start = MapIndex(*start);
    *stop = MapIndex(*stop);
    return *stop - *start + 1;
}

long TAEIndexRange::CountItems() {
    if (fStart == 0)
        return 0;
    long first = AbsoluteInBase(fBase, fStart);
    long last = AbsoluteInBase(fBase, fStop);
    return last >= first ? last - first + 1 : 0;
}

bool TAEIndexRange::IsItemOfClass(DescType cls, DescType containerClass) {
    return fBase->IsItemOfClass(cls, containerClass);
}

DescType TAEIndexRange::GetItemClass() { return fBase->GetItemClass(); }

DescType TAEIndexRange::GetItemType(long index, DescType defaultType, AEFlags flags, AETypeList* requested) {
    return fBase->GetItemType(MapIndex(index), defaultType, flags, requested);
}

SmartPtr<AEValue> TAEIndexRange::GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) {
    long count = CountItems();
    if (index > count || index < -count) {
        RaiseOrReturn(index, flags, errAEIndexTooLarge);
        return nullptr;
    }
    return fBase->GetItem(MapIndex(index), flags, cls, requested);
}

SmartPtr<TAEIndexRange> TAEIndexRange::GetItemRange(long start, long stop, AEFlags flags, long* count) {
    MapRange(&start, &stop, flags, count);
    return fBase->GetItemRange(start, stop, flags, count);
}

AEValueKind TAEIndexRange::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize,
                                           AEFlags flags, AETypeList* requested) {
    return fBase->GetItemDataInfo(MapIndex(index), desired, outType, outSize, flags, requested);
}

DescType TAEIndexRange::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags,
                                    AETypeList* requested) {
    return fBase->GetItemData(MapIndex(index), out, desired, flags, requested);
}

DescType TAEIndexRange::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags,
                                       Size* actual, AETypeList* requested) {
    return fBase->GetItemDataPtr(MapIndex(index), buffer, size, type, flags, actual, requested);
}

bool TAEIndexRange::SetItemFromValue(long index, AEValue* source, AEFlags flags) {
    return fBase->SetItemFromValue(MapIndex(index), source, flags);
}

bool TAEIndexRange::SetItemData(long index, const AEDesc& data, AEFlags flags) {
    return fBase->SetItemData(MapIndex(index), data, flags);
}

bool TAEIndexRange::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) {
    return fBase->SetItemDataPtr(MapIndex(index), data, size, type, flags);
}

bool TAEIndexRange::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                      AEValue* via) {
    return fBase->MakeItemSpecifier(MapIndex(index), out, flags, context, via);
}
