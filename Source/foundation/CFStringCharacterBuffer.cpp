/*
 * Serves a string's UTF-16 units from a pointer found on the first request and then cached: the
 * string's own storage when it exposes one, otherwise a copy this object owns. SetString and Clear
 * drop the cache together with the string behind it.
 */
#include "foundation/CFStringCharacterBuffer.h"

#include <algorithm>
#include <new>

CFStringCharacterBuffer::CFStringCharacterBuffer(CFStringRef string) { SetString(string); }

CFStringCharacterBuffer::~CFStringCharacterBuffer() { Clear(); }

void CFStringCharacterBuffer::SetString(CFStringRef string) {
    // Held before Clear lets go of the old string, so setting the string already held cannot free
    // it midway.
    ObjectRef<CFStringRef> held(string);
    Clear();
    fString = std::move(held);
    fLength = string ? CFStringGetLength(string) : 0;
}

void CFStringCharacterBuffer::Clear() {
    fOwnedChars.reset();
    fChars = nullptr;
    fLength = 0;
    fString.Reset();
}

const UniChar* CFStringCharacterBuffer::GetCharacters(OSErr* err) {
    auto report = [&](OSErr status) {
        if (err)
            *err = status;
    };
    if (fChars) {
        report(noErr);
        return fChars;
    }
    if (!fString) {
        report(paramErr);
        return nullptr;
    }
    if (const UniChar* direct = CFStringGetCharactersPtr(fString)) {
        fChars = direct;
        report(noErr);
        return fChars;
    }
    // An empty string still gets one unit, so its pointer is not null.
    std::unique_ptr<UniChar[]> copy(new (std::nothrow) UniChar[static_cast<size_t>(std::max<CFIndex>(fLength, 1))]);
    if (!copy) {
        report(memFullErr);
        return nullptr;
    }
    copy[0] = 0;
    CFStringGetCharacters(fString, CFRangeMake(0, fLength), copy.get());
    fOwnedChars = std::move(copy);
    fChars = fOwnedChars.get();
    report(noErr);
    return fChars;
}
