/*
 * Merges along one of two paths: a dest that already holds something takes the source's items one
 * by one, while a typeNull dest receives a whole descriptor. Whatever is neither a typeAERecord
 * nor a typeAppleEvent is first coerced to a record, dest in place and source into a local
 * descriptor. When an item fails, those put before it stay in dest.
 */
#include "foundation/AEMergeRecords.h"

namespace {

bool IsUsedDirectly(const AEDesc& desc) {
    return desc.descriptorType == typeAppleEvent || desc.descriptorType == typeAERecord;
}

OSErr MergeItems(const AEDesc& source, long count, AEDesc& dest, bool replaceExisting) {
    for (long index = 1; index <= count; ++index) {
        AEKeyword keyword = 0;
        AEDesc item{typeNull, nullptr};
        OSErr err = AEGetNthDesc(&source, index, typeWildCard, &keyword, &item);
        // A size query tests for presence; only errAEDescNotFound lets the item in when existing
        // parameters are to stay.
        if (!err && (replaceExisting || AESizeOfParam(&dest, keyword, nullptr, nullptr) == errAEDescNotFound))
            err = AEPutParamDesc(&dest, keyword, &item);
        AEDisposeDesc(&item);
        if (err)
            return err;
    }
    return noErr;
}

}  // namespace

OSErr AEMergeRecords(const AEDesc& source, AEDesc& dest, bool replaceExisting) {
    bool destWasNull = dest.descriptorType == typeNull;
    if (!destWasNull && !IsUsedDirectly(dest)) {
        AEDesc coerced{typeNull, nullptr};
        if (OSErr err = AECoerceDesc(&dest, typeAERecord, &coerced))
            return err;
        // Given up only after the coercion has succeeded, so a failure above leaves dest
        // untouched.
        AEDisposeDesc(&dest);
        dest = coerced;
    }

    AEDesc coercedSource{typeNull, nullptr};
    const AEDesc* items = &source;
    long count = 0;
    if (source.descriptorType != typeNull) {
        if (!IsUsedDirectly(source)) {
            if (OSErr err = AECoerceDesc(&source, typeAERecord, &coercedSource))
                return err;
            items = &coercedSource;
        }
        if (OSErr err = AECountItems(items, &count)) {
            AEDisposeDesc(&coercedSource);
            return err;
        }
    }

    OSErr err = noErr;
    if (!destWasNull) {
        err = MergeItems(*items, count, dest, replaceExisting);
    } else if (count == 0) {
        err = AECreateList(nullptr, 0, true, &dest);
    } else if (items == &coercedSource) {
        dest = coercedSource;
        // dest now owns this data, and the dispose below must not free it.
        AEInitializeDescInline(&coercedSource);
    } else {
        err = AEDuplicateDesc(&source, &dest);
    }
    AEDisposeDesc(&coercedSource);
    return err;
}
