#pragma once
// AEObjectSpec: one decoded level of an object specifier: its key form and key
// data, the desired class, a context word and the element count when known.
// Whenever the class changes the count goes back to -1 (not counted).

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

    DescType keyForm = 0;
    AEDesc keyData{typeNull, nullptr};  // owned
    DescType desiredClass = 0;
    intptr_t context = 0;               // not owned: a class code or the value a specifier is made through
    long count = -1;
};
