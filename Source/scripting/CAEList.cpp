// List holders: counting, indexed reading and writing.

#include "scripting/CAEList.h"

#include "foundation/Exception.h"
#include "scripting/CAERecord.h"

namespace {

// A read of an item that is not there is a missing item (-1701) here: the
// platform reports a position outside the list as an illegal index, and a
// 'null' holder is an empty list.
OSErr ItemReadStatus(OSErr err, const AEDesc& list) {
    if (err == errAEIllegalIndex || (err == errAEWrongDataType && list.descriptorType == typeNull))
        return errAEDescNotFound;
    return err;
}

}  // namespace

// A new holder starts as 'null', so kAEFlagEmptyTarget skips a pointless dispose. Only a failed
// coercion is quiet here; other errors still raise.
CAEList::CAEList(const AEDesc& src) {
    CoerceTo(src, fDesc, typeAEList, kAEFlagCoercionQuiet | kAEFlagEmptyTarget);
}

void CAEList::InitList(int kind) {
    // Set to 'null' before creating, so that a raise below leaves a holder the destructor can
    // dispose harmlessly.
    AEInitializeDescInline(&fDesc);
    if (kind == kInitNull)
        return;
    if (OSErr err = AECreateList(nullptr, 0, kind == kInitRecord, &fDesc))
        RaiseOSErr(CODE_LOCATION, err);
}

// The factoring bytes are a prefix shared by the list's items, which the Apple Event Manager
// stores once. As with InitList, old contents are overwritten without being disposed, so dispose
// them first.
void CAEList::InitFactoredList(const void* factoringPtr, Size factoredSize) {
    AEInitializeDescInline(&fDesc);
    if (OSErr err = AECreateList(factoringPtr, factoredSize, false, &fDesc))
        RaiseOSErr(CODE_LOCATION, err);
}

long CAEList::CountItems() const {
    // The platform call fails on a 'null' descriptor, which would raise instead of counting as
    // empty.
    if (IsNull())
        return 0;
    long count = 0;
    if (OSErr err = AECountItems(&fDesc, &count))
        RaiseOSErr(CODE_LOCATION, err);
    return count;
}

bool CAEList::IsEmpty() const { return IsNull() || CountItems() == 0; }

void CAEList::EnsureList() {
    if (GetType() != typeAEList)
        SetEmptyList();
}

DescType CAEList::MakeList(AEFlags flags) {
    switch (GetType()) {
    case typeAppleEvent:
    case typeAEList:
    case typeAERecord: return GetType();
    case typeNull:
        InitList(kInitList);
        return GetType();
    // A single value, such as a text, becomes a list holding that one item. Unlike EnsureList,
    // this keeps the old contents.
    default: return CoerceInPlace(typeAEList, flags);
    }
}

CAEList& CAEList::AsList() {
    MakeList(0);
    return *this;
}

// With 3 items, -1 gives 3 and -3 gives 1. Zero and positive indexes pass through without the cost
// of a count.
long CAEList::NormalizedIndex(long index) const { return index < 0 ? index + CountItems() + 1 : index; }

DescType CAEList::GetNthDesc(long index, CAEDesc& out, DescType type, AEFlags flags, AEKeyword* keyOut) const {
    CAETempDesc item;  // out may be this very list
    OSErr err = AEGetNthDesc(&fDesc, NormalizedIndex(index), type, keyOut, item.Ptr());
    // Translate the status before Adopt: when out is this very list, Adopt changes the descriptor
    // type that ItemReadStatus looks at.
    err = ItemReadStatus(err, fDesc);
    // Done on failure too, so out never keeps stale contents, whether the call then answers 0 or
    // raises.
    out.Adopt(item);
    if (err == noErr)
        return out.GetType();
    if ((err == errAECoercionFail && (flags & kAEFlagCoercionQuiet)) ||
        (err == errAEDescNotFound && (flags & kAEFlagQuiet)))
        return 0;
    RaiseExpectedTypeError(CODE_LOCATION, type, nullptr, err);
}

DescType CAEList::GetNthDescCoerced(long index, CAEDesc& out, DescType wanted, AEFlags flags,
                                    AETypeList* requested) const {
    // Fetched with a wildcard so that the item arrives in its own type and CoerceToTypeList makes
    // the whole choice among the requested types.
    if (!GetNthDesc(index, out, typeWildCard, flags) || out.IsNull())
        return 0;
    return out.CoerceToTypeList(wanted, flags, requested);
}

DescType CAEList::GetNthPtr(long index, void* buffer, Size size, DescType type, Size* actual, AEFlags flags,
                            AEKeyword* keyOut) const {
    DescType typeCode = 0;
    Size itemSize = 0;
    OSErr err = AEGetNthPtr(&fDesc, NormalizedIndex(index), type, keyOut, &typeCode, buffer, size, &itemSize);
    err = ItemReadStatus(err, fDesc);
    // This is the item's full size, not the bytes copied: a 20-byte item read into an 8-byte
    // buffer reports 20, and the caller must compare to notice the truncation.
    if (actual)
        *actual = err ? 0 : itemSize;
    if (err == noErr && !actual && itemSize != size)
        RaiseOSErr(CODE_LOCATION, errAECorruptData);
    if (err == noErr)
        return typeCode;
    if (err == errAEDescNotFound && (flags & kAEFlagQuiet))
        return 0;
    RaiseExpectedTypeError(CODE_LOCATION, type, nullptr, err);
}

DescType CAEList::GetNthItemType(long index, Size* sizeOut, DescType typeForError, AEFlags flags) const {
    DescType typeCode = 0;
    // Reads only type and size, copying no data; typeForError serves just the raised error.
    OSErr err = ItemReadStatus(AESizeOfNthItem(&fDesc, NormalizedIndex(index), &typeCode, sizeOut), fDesc);
    if (err == noErr)
        return typeCode;
    if (sizeOut)
        *sizeOut = 0;
    if (err == errAEDescNotFound && (flags & kAEFlagQuiet))
        return 0;
    RaiseExpectedTypeError(CODE_LOCATION, typeForError, nullptr, err);
}

DescType CAEList::PutPtr(long index, const void* data, Size size, DescType type) {
    // Positions 0 and 1 can start a list, so a holder of any other type, even a record, is
    // discarded for an empty list first. Other indexes leave the holder as it is.
    if (index == 0 || index == 1)
        EnsureList();
    if (OSErr err = AEPutPtr(&fDesc, NormalizedIndex(index), type, data, size))
        RaiseOSErr(CODE_LOCATION, err);
    return type;
}

DescType CAEList::PutDesc(long index, const AEDesc& desc) {
    if (index == 0 || index == 1)
        EnsureList();
    if (OSErr err = AEPutDesc(&fDesc, NormalizedIndex(index), &desc))
        RaiseOSErr(CODE_LOCATION, err);
    return desc.descriptorType;
}

DescType CAEList::AppendPtr(const void* data, Size size, DescType type) {
    EnsureList();
    return PutPtr(0, data, size, type);
}

DescType CAEList::AppendDesc(const AEDesc& desc) {
    EnsureList();
    return PutDesc(0, desc);
}

DescType CAEList::AppendCFString(CFStringRef string) {
    CAETempDesc text;
    text.SetCFString(string);
    // The list stores its own copy, so text may be disposed on return.
    return AppendDesc(text);
}

DescType AEListGetNthItemType(const AEDescList* list, long index, AEKeyword* keyOut, Size* sizeOut) {
    if (!list)
        RaiseOSErr(CODE_LOCATION, paramErr);
    DescType typeCode = 0;
    Size size = 0;
    // A null buffer of size 0 asks for type, keyword and size alone. The index goes to the
    // platform as given, without NormalizedIndex.
    OSErr err = AEGetNthPtr(list, index, typeWildCard, keyOut, &typeCode, nullptr, 0, &size);
    if (err == errAENotAEDesc) {
        // The platform refused the descriptor as a list, so the same question is put to a
        // temporary record built from it.
        CAETempRecord record(*list);
        err = AEGetNthPtr(record.Ptr(), index, typeWildCard, keyOut, &typeCode, nullptr, 0, &size);
    }
    err = ItemReadStatus(err, *list);
    if (sizeOut)
        *sizeOut = err ? 0 : size;
    if (err == errAEDescNotFound)
        return 0;
    // Success passes through here as well, with noErr, and goes on to return the type.
    RaiseAEParamError(CODE_LOCATION, err, 0, 0);
    return typeCode;
}
