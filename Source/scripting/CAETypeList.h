#pragma once
// CAETypeList: the types a request wants its result in ('rtyp'), held as an
// Apple-event list of 'type' items ('null' when there are none). It does not
// dispose its list: it is laid over a list the request owns. CAETempTypeList
// owns its list and disposes it.

#include "scripting/AETypeList.h"
#include "scripting/CAEList.h"

class CAETypeList : public AETypeList, public CAEList {
public:
    CAETypeList() = default;
    // Laid over a list owned elsewhere (nothing is copied).
    explicit CAETypeList(const AEDesc& list);
    ~CAETypeList() override;

    long Count() const override;
    bool IsEmpty() const override;
    // Item index as 'type'; 0 for a missing item under kAEFlagQuiet.
    DescType Get(long index, AEFlags flags) const override;
    // The type when an item equals it, else 0.
    DescType Find(DescType type) const;

protected:
    // Forgets the list without disposing it.
    void Forget() { AEInitializeDescInline(&fDesc); }
};

class CAETempTypeList : public CAETypeList {
public:
    CAETempTypeList() = default;
    ~CAETempTypeList() override;
};
