// Coerced records: read as records, turned back into what they were.

#include "scripting/CAECoercedRecord.h"

void CAECoercedRecord::Assign(const AEDesc& src) {
    if (&src == &fDesc)
        return;
    fTargetType = src.descriptorType;
    CoerceTo(src, fDesc, typeAERecord, 0);
}

CAECoercedRecord& CAECoercedRecord::AsRecord() {
    switch (GetType()) {
    case typeAppleEvent:
    case typeAERecord:
        // A second call must not overwrite the remembered type: after an object specifier has
        // become a record, the target has to stay the specifier's type, not 'reco'.
        if (fTargetType == 0)
            fTargetType = GetType();
        break;
    case typeNull:
        SetEmptyRecord();
        fTargetType = typeAERecord;
        break;
    default: {
        // Read before MakeRecord, which changes the type.
        DescType had = GetType();
        MakeRecord(0);
        fTargetType = had;
        break;
    }
    }
    return *this;
}

bool CAECoercedRecord::IsRecordLike() const { return fTargetType != 0 || IsRecord(); }

CAECoercedRecord& CAECoercedRecord::ApplyCoercion() {
    // The target is kept afterwards, so the value can go back and forth repeatedly.
    if (fTargetType != 0)
        CoerceInPlace(fTargetType, kAEFlagQuiet | kAEFlagCoercionQuiet);
    return *this;
}
