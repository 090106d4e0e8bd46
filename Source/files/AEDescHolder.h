#pragma once
// StAEDesc: the one owner of an Apple-event descriptor inside the files
// layer; the descriptor is disposed when the holder goes. Release hands it
// out to a caller that takes ownership.

#include "AppleEvents/AEDataModel.h"

#include <utility>

class StAEDesc {
public:
    StAEDesc() { AEInitializeDescInline(&fDesc); }
    ~StAEDesc() { AEDisposeDesc(&fDesc); }
    StAEDesc(const StAEDesc&) = delete;
    StAEDesc& operator=(const StAEDesc&) = delete;

    AEDesc* get() { return &fDesc; }
    const AEDesc* get() const { return &fDesc; }
    DescType type() const { return fDesc.descriptorType; }
    AEDesc Release() {
        AEDesc out = fDesc;
        AEInitializeDescInline(&fDesc);
        return out;
    }

private:
    AEDesc fDesc;
};
