#pragma once
// One Apple-event descriptor owned for a scope: disposed when it goes.

#include "AppleEvents/AEDataModel.h"

class StAEDesc {
public:
    StAEDesc() = default;
    ~StAEDesc() { AEDisposeDesc(&fDesc); }
    StAEDesc(const StAEDesc&) = delete;
    StAEDesc& operator=(const StAEDesc&) = delete;

    AEDesc* Ptr() { return &fDesc; }
    const AEDesc* Ptr() const { return &fDesc; }
    const AEDesc& Get() const { return fDesc; }

private:
    AEDesc fDesc{typeNull, nullptr};
};
