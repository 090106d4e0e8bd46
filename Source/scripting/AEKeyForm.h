#pragma once
// AEKeyForm: the key form and key data at the head of a decoded specifier
// level (AEObjectSpec): setting them, classifying a key form, resolving
// ordinals to an index, recognising "every element" and test keys.
//
// The setters work on the two fields (form, key data) of any holder; the key
// data is owned by that holder.

#include "scripting/AEObjectModelCodes.h"
#include "scripting/CAEDesc.h"

#include <cstdint>

struct AEObjectSpec;

// What ClassifyKeyForm answers.
enum AEKeyFormKind : int {
    kAEKeyFormOneElement = 1,
    kAEKeyFormSeveralElements = 2,
    kAEKeyFormValue = 3,  // 'data' and 'prop'
    kAEKeyFormOther = 5,
    kAEKeyFormBadIndex = 6,
};

struct AEKeyForm {
    // Counts the elements for an ordinal: (context, argument) -> count.
    using CountProc = long (*)(intptr_t context, void* argument);

    // Null data: key data cleared; adopt: taken over (data left empty); else copied.
    static DescType SetFormAndData(DescType& form, AEDesc& keyData, DescType newForm, AEDesc* data, bool adopt);
    static DescType SetForm(DescType& form, AEDesc& keyData, DescType newForm);
    static DescType SetIndex(DescType& form, AEDesc& keyData, long index);
    static DescType SetAbsoluteOrdinal(DescType& form, AEDesc& keyData, OSType ordinal);
    static DescType SetID(DescType& form, AEDesc& keyData, long id);
    // The comparison record "property of the examined object <operator> value"
    // (with the flag as '1obj'); form 'test'. With disposeValue the value is
    // cleared afterwards, unless it is the key data itself.
    static DescType SetPropertyTest(DescType& form, AEDesc& keyData, DescType property, AEDesc* value,
                                    DescType comparison, bool flag, bool disposeValue);

    static int ClassifyKeyForm(DescType form, const AEDesc& keyData);
    static bool IsAllElements(DescType form, const AEDesc& keyData);
    // The property code of a 'prop' key; 0 for other forms or an unreadable key.
    static DescType GetPropertyCode(DescType form, const AEDesc& keyData);
    // The index an ordinal key names: 1 for 'firs', -1 for 'last' (from the
    // end), the middle or a random element, the index of an 'indx' key; 0 when
    // there is none. count is asked of the callback at most once and stored
    // back into *inOutCount.
    static long ResolveOrdinal(DescType form, const AEDesc& keyData, intptr_t context, CountProc countProc,
                               void* argument, long* inOutCount);
    static long ResolveOrdinal(DescType form, const AEDesc& keyData, long count);
    static long ResolveOrdinal(const AEObjectSpec& spec, CountProc countProc, void* argument);
    static long ResolveOrdinal(const AEObjectSpec& spec, long count);
    // True for a test key with a condition for every element; the condition
    // (the 'ktst' of a whose key, a copy of a test key) into testOut.
    static bool GetTest(DescType form, const AEDesc& keyData, AEDesc* testOut);
};

// A uniformly drawn number from low to high inclusive.
long RandomInRange(long low, long high);

// The index a boundary of a range key names ('star' or 'stop': an object
// specifier whose key data reads as a 'long'); 0 when it names none.
SInt32 ReadRangeBoundaryIndex(const AEDesc& rangeKeyData, AEKeyword boundary);
