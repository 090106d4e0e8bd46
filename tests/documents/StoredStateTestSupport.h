/*
 * Builds the Core Foundation values that the state and auto-save tests store or compare, and sets
 * one preference for a scope. The builders fill a mutable container and hand it out under its
 * immutable type, owned by the returned reference. Ranges and markers go through the same
 * CreateStored functions as the documents' own header declares, so the tests do not spell out the
 * stored layout.
 */
#pragma once
// Values and preferences for the document-state and auto-save tests.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <initializer_list>
#include <utility>

namespace statetest {

inline ObjectRef<CFArrayRef> Array(std::initializer_list<CFTypeRef> values) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFTypeRef value : values)
        CFArrayAppendValue(array, value);
    // The adopted array gives up its reference at the return, so the result has to hold one of its
    // own.
    return ObjectRef<CFArrayRef>(array.Get());
}

inline ObjectRef<CFArrayRef> Ranges(std::initializer_list<std::pair<SInt32, SInt32>> ranges) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (auto [start, length] : ranges)
        CFArrayAppendValue(array, Adopt(CreateStoredRange(start, length)).Get());
    // The container's callbacks retain what is appended, so each range may be released right after
    // it went in.
    return ObjectRef<CFArrayRef>(array.Get());
}

// Each marker covers three characters: a start of 6 gives the range 6 to 9.
inline ObjectRef<CFArrayRef> Markers(std::initializer_list<std::pair<SInt32, const char*>> markers) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (auto [start, name] : markers) {
        auto text = Adopt(CFStringCreateWithUTF8(name));
        CFArrayAppendValue(array, Adopt(CreateStoredMarker(start, start + 3, text)).Get());
    }
    return ObjectRef<CFArrayRef>(array.Get());
}

inline ObjectRef<CFNumberRef> Number(SInt64 value) {
    return Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
}

inline ObjectRef<CFDictionaryRef> Dictionary(std::initializer_list<std::pair<CFStringRef, CFTypeRef>> entries) {
    auto dict = Adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // A key given twice keeps its last value.
    for (auto [key, value] : entries)
        CFDictionarySetValue(dict, key, value);
    return ObjectRef<CFDictionaryRef>(dict.Get());
}

// The preference "WriteExtendedAttributes" for the life of the object.
class StAttributeWriting {
public:
    // Makes the shared preferences if no test did so before; they stay after this object is gone.
    explicit StAttributeWriting(CFStringRef mode) {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        Set(mode);
    }
    // Removes the preference and does not bring back a value set earlier, so two of these must not
    // overlap.
    ~StAttributeWriting() { CPrefManager::Shared()->RemovePref(CFSTR("WriteExtendedAttributes")); }
    void Set(CFStringRef mode) { CPrefManager::Shared()->SetValue(CFSTR("WriteExtendedAttributes"), mode); }
};

}  // namespace statetest
