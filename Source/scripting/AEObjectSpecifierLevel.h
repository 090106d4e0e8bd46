#pragma once
// AEObjectSpec: one decoded level of an object specifier: its key form and key
// data, the desired class, a context word and the element count when known.
// Whenever the class changes the count goes back to -1 (not counted).

#include "scripting/AEKeyForm.h"
#include "scripting/CAEDesc.h"

#include <cstdint>

struct AEObjectSpec {
    // Form 'all ' (every element), no key data.
    AEObjectSpec(DescType desiredClass_, intptr_t context_, long count_);
    // Form 'indx' with the index as 'long'.
    AEObjectSpec(long index, DescType desiredClass_, intptr_t context_, long count_);
    AEObjectSpec(const AEObjectSpec&) = delete;
    ~AEObjectSpec();

    // All fields copied, the key data duplicated.
    AEObjectSpec& operator=(const AEObjectSpec& other);
    // All fields copied, the key data taken over.
    void Take(AEObjectSpec& other);
    // Key data disposed; context 0, class 0, count -1; the key form stays.
    void Reset();

    // A new class resets the count; the same class takes a count only when it is known (>= 0).
    void SetClassAndCount(DescType desiredClass_, long count_);
    // The container itself ('self'), of class desiredClass_ when that is not 0.
    void SetSelf(DescType desiredClass_);
    void SetSelfForm();
    void SetContext(intptr_t context_, bool reset);
    // Form 'data', class '****', empty key data for the caller to fill.
    CAEDesc& BeginData();
    void SetData(const AEDesc& data);
    void SetData(AEDesc& data, bool adopt);
    void SetIndex(DescType desiredClass_, long index, long count_);
    void SetAbsoluteOrdinal(DescType desiredClass_, OSType ordinal, long count_);
    // Form with no key data; a different class (0 included) resets the count.
    void SetForm(DescType form, DescType desiredClass_);
    // The level a specifier names: 'null' is the application itself, a list is data.
    void SetFromSpecifier(const AEDesc& spec);

    CAEDesc& KeyData() { return CAEDesc::Over(keyData); }
    const CAEDesc& KeyData() const { return CAEDesc::Over(keyData); }

    DescType keyForm = 0;
    AEDesc keyData{typeNull, nullptr};  // owned
    DescType desiredClass = 0;
    intptr_t context = 0;               // not owned: a class code or the value a specifier is made through
    long count = -1;
};
