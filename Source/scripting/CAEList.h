#pragma once
// CAEList: a descriptor holder with indexed access to a list, disposing what it
// holds at scope end.
//
// Indexes are 1-based; a negative index counts from the end (-1 is the last
// item); for puts, 0 appends. A missing item is errAEDescNotFound (quiet with
// kAEFlagQuiet), a failed coercion errAECoercionFail (quiet with kAEFlagCoercionQuiet);
// index failures carry 'errt' with the type asked for. A 'null' holder is an
// empty list to the readers and becomes a list on the first put.

#include "scripting/CAEDesc.h"

class CAEList : public CAEDesc {
public:
    CAEList() = default;
    // A copy of src coerced to 'list', quietly: 'null' when that is impossible.
    explicit CAEList(const AEDesc& src);
    ~CAEList() { DisposeNoThrow(); }

    static CAEList& Over(AEDesc& desc) { return reinterpret_cast<CAEList&>(desc); }
    static const CAEList& Over(const AEDesc& desc) { return reinterpret_cast<const CAEList&>(desc); }

    enum InitKind { kInitNull = 0, kInitList = 1, kInitRecord = 2 };
    // Sets the holder, without disposing what it held, to 'null', an empty list or an empty record.
    void InitList(int kind);
    void InitFactoredList(const void* factoringPtr, Size factoredSize);

    long CountItems() const;
    bool IsEmpty() const;
    // A 'list' stays; anything else is disposed and replaced by an empty list.
    void EnsureList();
    // Lists, records and events stay; 'null' becomes an empty list; anything
    // else is coerced in place to 'list'.
    DescType MakeList(AEFlags flags);
    CAEList& AsList();

    DescType GetNthDesc(long index, CAEDesc& out, DescType type, AEFlags flags, AEKeyword* keyOut = nullptr) const;
    // The item as it is, then coerced in place to the requested types.
    DescType GetNthDescCoerced(long index, CAEDesc& out, DescType wanted, AEFlags flags,
                               AETypeList* requested) const;
    // Without an actual-size pointer the item's size must equal size (errAECorruptData).
    DescType GetNthPtr(long index, void* buffer, Size size, DescType type, Size* actual, AEFlags flags,
                       AEKeyword* keyOut = nullptr) const;
    DescType GetNthItemType(long index, Size* sizeOut, DescType typeForError, AEFlags flags) const;
    DescType GetNthItemType(long index) const { return GetNthItemType(index, nullptr, typeWildCard, 0); }

    DescType PutPtr(long index, const void* data, Size size, DescType type);
    DescType PutDesc(long index, const AEDesc& desc);
    DescType AppendPtr(const void* data, Size size, DescType type);
    DescType AppendDesc(const AEDesc& desc);
    DescType AppendCFString(CFStringRef string);
    DescType AppendNSString(NSString* string) { return AppendCFString(string); }

protected:
    // The 1-based position of index (negative ones counted from the end).
    long NormalizedIndex(long index) const;
};

// The type of item index of any list, record or event (its keyword and size
// when asked); 0 when there is no such item.
DescType AEListGetNthItemType(const AEDescList* list, long index, AEKeyword* keyOut, Size* sizeOut);
