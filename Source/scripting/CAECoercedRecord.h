#pragma once
// CAECoercedRecord: a record-shaped descriptor (an object specifier, an
// insertion location, ...) read as a record, and coerced back to the type it
// had before (its target type) when it is used again as itself.

#include "scripting/CAERecord.h"

class CAECoercedRecord : public CAERecord {
public:
    CAECoercedRecord() = default;

    // The holder := src coerced to 'reco' (a failure raises); the target := src's type.
    void Assign(const AEDesc& src);
    // Records and events stay; 'null' becomes an empty record (target 'reco');
    // anything else is coerced in place to 'reco' and remembers its type.
    CAECoercedRecord& AsRecord();
    bool IsRecordLike() const;
    // Back to the target type, quietly (a failure leaves the record).
    CAECoercedRecord& ApplyCoercion();

    DescType GetTargetType() const { return fTargetType; }
    void SetTargetType(DescType type) { fTargetType = type; }

    DescType fTargetType = 0;
};
