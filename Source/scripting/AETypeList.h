#pragma once
// AETypeList: an ordered list of four-character type codes (the types a request
// wants its answer in, a single type, the property codes of a class), and two
// plain forms of it: CDescType (one type) and CDescTypeList (a zero-terminated
// array). The requested types of an event are a third form (CAETypeList.h).
//
// Indexes are 1-based and -1 is the last entry; an index outside the list
// answers 0, never an error.

#include "scripting/CAEDesc.h"

class AETypeList {
public:
    AETypeList() = default;
    AETypeList(const AETypeList&) = delete;
    AETypeList& operator=(const AETypeList&) = delete;
    virtual ~AETypeList();

    virtual long Count() const = 0;
    virtual bool IsEmpty() const;
    // '****' for an empty list, else entry 1.
    virtual DescType GetFirst() const;
    virtual DescType Get(long index, AEFlags flags) const = 0;
    virtual bool Contains(DescType type) const;
    // An entry is 0, '****' or 'best'.
    virtual bool HasWildcard() const;
    // An entry equals type or is '****' or 'best'; an empty list accepts every type.
    virtual bool Accepts(DescType type) const;
};

class CDescType : public AETypeList {
public:
    explicit CDescType(DescType type) : fType(type) {}

    long Count() const override;
    DescType Get(long index, AEFlags flags) const override;

    DescType fType;
};

// Over an array ended by a 0 entry; the caller keeps the array alive for the
// life of the list. The count is taken on first use.
class CDescTypeList : public AETypeList {
public:
    explicit CDescTypeList(const DescType* entries) : fEntries(entries) {}

    long Count() const override;
    DescType Get(long index, AEFlags flags) const override;

    const DescType* fEntries;
    mutable SInt32 fCount = -1;
};
