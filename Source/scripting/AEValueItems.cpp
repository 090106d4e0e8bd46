// Items of scriptable values: a single value is its own only item, the items
// of other values are found by resolving an index key against them. Index
// normalisation and ranges, item data in descriptor and pointer form, and the
// choice of the data type an item is asked for.

#include "scripting/AEValue.h"

#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/AETypeList.h"
#include "scripting/AEValueDataChoice.h"
#include "scripting/AEValueSupport.h"
#include "scripting/CAEList.h"
#include "scripting/CAEStream.h"
#include "scripting/TAEIndexRange.h"

namespace {

// The type and data a value gives for one entry of the requested-type list,
// tried in order; an exception for one type is dropped unless it is the last.
template <class Produce>
DescType TryRequestedTypes(AETypeList* requested, CAEDesc& out, const Produce& produce) {
    // A null list counts as zero entries, so the loop is skipped and the answer is 0.
    const long count = requested ? requested->Count() : 0;
    for (long i = 1; i <= count; ++i) {
        try {
            // A 0 from produce moves on to the next entry without an exception. With three
            // entries, if the first makes nothing and the second throws, the third is still tried,
            // and what it throws reaches the caller.
            if (DescType made = produce(requested->Get(i, 0)))
                return made;
        } catch (const Exception&) {
            if (i == count)
                throw;
            // The entries share one descriptor, so whatever a failed attempt left in it is dropped
            // before the next one writes there.
            out.DisposeNoThrow();
        }
    }
    return 0;
}

bool HasRequestedTypes(AETypeList* requested) { return requested && !requested->IsEmpty(); }

}  // namespace

// ---------------------------------------------------------------------------
// The data type an item is asked for

DescType AEChooseItemData(AEValue* item, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    DescType type = 0;
    // The type stays 0 when the item reports none; kAEFlagConverted also makes GetItemDataInfo
    // below answer kAEKindNone instead of producing data merely to describe it.
    item->GetDataInfo(desired, &type, nullptr, flags | kAEFlagConverted | kAEFlagCoercionQuiet, requested);
    // A list with entries suppresses this fallback, so that the list and not the desired type
    // decides.
    if (!type && !HasRequestedTypes(requested))
        type = item->ResolveRequestedType(desired, flags, requested);
    // Only this first attempt adds kAEFlagCoercionQuiet; the attempts from the list run with the
    // caller's own flags.
    DescType made = type ? item->GetData(out, type, flags | kAEFlagCoercionQuiet, requested) : 0;
    if (!made && requested)
        made = TryRequestedTypes(requested, out, [&](DescType entry) {
            return item->GetData(out, item->ResolveRequestedType(entry, flags, requested), flags, requested);
        });
    return made;
}

DescType AEChoosePropertyData(AEValue* owner, DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                              void* context, AETypeList* requested) {
    DescType made = 0;
    // A list with entries bypasses the desired type completely; a null or empty list leaves it as
    // the sole candidate.
    if (!HasRequestedTypes(requested))
        made = owner->GetPropertyData(prop, out, owner->ResolvePropertyType(prop, desired, flags, requested),
                                      flags | kAEFlagCoercionQuiet, context, requested);
    if (!made && requested)
        made = TryRequestedTypes(requested, out, [&](DescType entry) {
            return owner->GetPropertyData(prop, out, owner->ResolvePropertyType(prop, entry, flags, requested), flags,
                                          context, requested);
        });
    return made;
}

DescType AEAppendChosenItemData(AEValue* item, CAEDesc& list, DescType desired, AEFlags flags,
                                AETypeList* requested) {
    CAETempDesc data;
    DescType made = AEChooseItemData(item, data, desired, flags, requested);
    // Nothing is appended when no type was made, so the list can end up with fewer entries than
    // there were items asked.
    if (made)
        CAEList::Over(list.fDesc).AppendDesc(data);
    return made;
}

// ---------------------------------------------------------------------------
// Count, class and kind

long AEValue::CountItems() { return IsList() ? 0 : 1; }

// The dispatch walk tests the lowest bit to decide whether it may count the items beforehand; 3
// includes that bit, so by default the items are counted.
int AEValue::GetItemAccessFlags(AEFlags) { return 3; }

DescType AEValue::GetItemType(long, DescType defaultType, AEFlags, AETypeList*) { return defaultType; }

// cObject matches whatever the item class is; other classes must be equal to GetItemClass. The
// second argument plays no part.
bool AEValue::IsItemOfClass(DescType cls, DescType) { return cls == cObject || cls == GetItemClass(); }

// Index 0 stands for the items in general, not for one item. With the base GetItemType the answer
// is simply the default passed in, typeWildCard.
DescType AEValue::GetItemClass() { return GetItemType(0, typeWildCard, 0, nullptr); }

// Index 1 and -1 both name the sole item of a single value; other indexes have no kind, and the
// count is not consulted.
AEValueKind AEValue::GetItemKind(long index, AEFlags flags) {
    return index == 1 || index == -1 ? GetKind(flags, 0) : kAEKindNone;
}

// ---------------------------------------------------------------------------
// Indexes and ranges

bool AEValue::NormalizeItemIndex(long* index, AEFlags flags, long* count) {
    // The count is a cache shared with the caller: a negative value means not counted yet, and
    // passing the same pointer to several calls saves recounting.
    long localCount = -1;
    long* known = count ? count : &localCount;
    if (*known < 0)
        *known = CountItems();
    const long n = *known;
    const long asked = *index;
    long normalized = asked;
    bool ok = asked != 0;
    // Only out-of-range indexes are clamped; a valid negative index stays negative. With 5 items,
    // -9 becomes 1, while 0 and 9 become 5 under kAEFlagClampToCount and 4 without it. With a
    // single item the latter case gives 0, which is refused.
    if ((flags & kAEFlagClampIndex) && (asked == 0 || asked > n || asked < -n)) {
        if (asked < -n) {
            normalized = 1;
            ok = (flags & kAEFlagClampToCount) || n > 0;
        } else if (flags & kAEFlagClampToCount) {
            normalized = n;
            ok = n != 0;
        } else {
            normalized = n - 1;
            ok = n > 0 && normalized != 0;
        }
    }
    if (!ok) {
        *index = 0;
        // The base RaiseOrReturn comes back only under kAEFlagQuiet, so false is the quiet answer.
        // The caller's index has already been zeroed in both cases.
        RaiseOrReturn(asked, flags, asked == 0 ? OSErr(errAENoSuchObject) : OSErr(errAEIndexTooLarge));
        return false;
    }
    *index = normalized;
    return true;
}

bool AEValue::ResolveItemIndex(long* index, AEFlags flags, long* count) {
    long localCount = -1;
    long* known = count ? count : &localCount;
    if (!NormalizeItemIndex(index, flags, known))
        return false;
    // Negative indexes count from the end: with 5 items, -1 gives 5 + -1 + 1 = 5 and -5 gives 1.
    if (*index < 0) {
        if (*known < 0)
            *known = CountItems();
        *index = *known + *index + 1;
    }
    return true;
}

long AEValue::GetItemRangeLength(long* start, long* stop, AEFlags flags, long* count) {
    long localCount = -1;
    long* known = count ? count : &localCount;
    // Both ends share one count, so the items are counted once. On a quiet refusal -1 is returned,
    // and start may already have been rewritten.
    if (!ResolveItemIndex(start, flags, known) || !ResolveItemIndex(stop, flags, known))
        return -1;
    const long span = *stop - *start;
    // A stop just before the start is a valid empty range: 3 to 2 has span -1 and length 0. From 4
    // to 2 the span is -2, which raises, or under kAEFlagQuiet returns the negative length -1.
    if (span < -1 && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, errAEImpossibleRange);
    return span + 1;
}

SmartPtr<TAEIndexRange> AEValue::GetItemRange(long start, long stop, AEFlags flags, long* count) {
    const long length = GetItemRangeLength(&start, &stop, flags, count);
    // The parameter changes meaning here: it came in as the item count and goes out as the range
    // length, so a caller must not reuse it as a count.
    if (count)
        *count = length;
    // Negative lengths mean failure, but length 0 still yields a range object.
    if (length < 0)
        return nullptr;
    return TAEIndexRange::New(this, SInt32(start), SInt32(stop));
}

// ---------------------------------------------------------------------------
// Lookup

SmartPtr<AEValue> AEValue::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    if (IsSingle()) {
        if (index == 1 || index == -1)
            return this;
        RaiseOrReturn(index, flags, errAEIndexTooLarge);
        return nullptr;
    }
    // The resolution below sets this same flag, so a GetItem reached from inside it stops here
    // instead of starting another resolution without end.
    if (flags & kAEFlagNoResolve)
        return nullptr;
    AEResolveState state(this, cObject, 0, 0, nullptr, nullptr);
    state.key.SetIndex(cObject, index, -1);
    state.Resolve(flags | kAEFlagNoResolve, nullptr, nullptr);
    // May be empty; unlike the element lookup, this does not raise for an empty result itself.
    return state.resolved;
}

// ---------------------------------------------------------------------------
// Item data

AEValueKind AEValue::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                     AETypeList* requested) {
    // kAEFlagConverted marks a request that already passes through another form of the data.
    // Refusing it here prevents a cycle if GetItemData asks for the information again.
    if (flags & kAEFlagConverted)
        return kAEKindNone;
    CAETempDesc data;
    DescType made = GetItemData(index, data, desired, flags | kAEFlagConverted | kAEFlagInfoOnly, requested);
    if (!made)
        return kAEKindNone;
    if (outType)
        *outType = made;
    if (outSize)
        data.GetDataSize(outSize, desired, flags | kAEFlagCoercionQuiet);
    return kAEKindSingle | kAEKindList | kAEKindData;
}

DescType AEValue::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    DescType made = 0;
    // The callback records the type in made and the returned status is ignored, so 0 can mean
    // either that no item was reached or that the item made nothing.
    ApplyToItemEx(
        index,
        [&made](AEValue* item, CAEDesc& into, DescType d, AEFlags f, void*, AETypeList* r) {
            made = AEChooseItemData(item, into, d, f, r);
            return kAEValueStatusContinue;
        },
        out, desired, flags, nullptr, requested);
    return made;
}

DescType AEValue::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                 AETypeList* requested) {
    // This form is built on GetItemData; the flag stops a GetItemData that is itself built on the
    // pointer form from calling back endlessly.
    if (flags & kAEFlagConverted)
        return 0;
    CAETempDesc data;
    if (!GetItemData(index, data, type, flags | kAEFlagConverted, requested))
        return 0;
    // The final copy into the buffer uses the caller's original flags, without the
    // kAEFlagConverted added above, and its type is the one returned.
    return data.GetData(buffer, size, type, actual, flags);
}

DescType AEValue::WriteItemData(long index, CAEStream& stream, DescType desired, AEFlags flags,
                                AETypeList* requested) {
    CAETempDesc data;
    DescType made = GetItemData(index, data, desired, flags, requested);
    if (made)
        stream.WriteAEDesc(data);
    return made;
}

// ---------------------------------------------------------------------------
// Setting items: each through the item's own setter, as a request from a script.

namespace {

// The setters compare the status of ApplyToItem with kAEValueStatusContinue, so a setter that
// declines and a dispatch that ends otherwise both come out as false.
int SetStatus(bool set) { return set ? kAEValueStatusContinue : kAEValueStatusNotHandled; }

}  // namespace

bool AEValue::SetItemFromValue(long index, AEValue* source, AEFlags flags) {
    auto set = [source](AEValue* item, AEFlags f, void*) { return SetStatus(item->SetDataFromValue(source, f)); };
    return ApplyToItem(index, set, flags | kAEFlagFromScript, nullptr, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetItemData(long index, const AEDesc& data, AEFlags flags) {
    auto set = [&data](AEValue* item, AEFlags f, void*) { return SetStatus(item->SetData(data, f)); };
    return ApplyToItem(index, set, flags | kAEFlagFromScript, nullptr, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) {
    // The pointer is captured, not the bytes, so the caller's buffer must stay valid until the
    // call returns.
    auto set = [=](AEValue* item, AEFlags f, void*) { return SetStatus(item->SetDataPtr(data, size, type, f)); };
    return ApplyToItem(index, set, flags | kAEFlagFromScript, nullptr, nullptr) == kAEValueStatusContinue;
}

// Goes from descriptor to pointer form; SetItemDataPtrViaDesc goes the opposite way. A class can
// implement one form and derive the other from it.
bool AEValue::SetItemDataViaPtr(long index, const AEDesc& data, DescType type, AEFlags flags) {
    return AESetViaPtr(data, type, flags, [this, index](const void* bytes, Size size, DescType dataType, AEFlags f) {
        return SetItemDataPtr(index, bytes, size, dataType, f);
    });
}

bool AEValue::SetItemDataPtrViaDesc(long index, const void* data, Size size, DescType type, AEFlags flags) {
    // A request already converted once is declined, so the two forms cannot keep handing it to
    // each other through this method.
    if (flags & kAEFlagConverted)
        return false;
    CAETempDesc desc;
    CAEDesc::SetDataCoerced(data, size, type, desc, type, flags | kAEFlagEmptyTarget);
    return SetItemData(index, desc, flags | kAEFlagConverted);
}
