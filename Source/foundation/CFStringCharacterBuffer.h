#pragma once
// CFStringCharacterBuffer: scoped access to a string's UTF-16 characters. It
// holds the string (retained) and hands out its own character pointer, or a
// copy when the string does not expose one. The pointer stays valid until the
// buffer gets another string, is cleared or goes away.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <memory>

class CFStringCharacterBuffer {
public:
    CFStringCharacterBuffer() = default;
    explicit CFStringCharacterBuffer(CFStringRef string);
    ~CFStringCharacterBuffer();
    CFStringCharacterBuffer(const CFStringCharacterBuffer&) = delete;
    CFStringCharacterBuffer& operator=(const CFStringCharacterBuffer&) = delete;

    // Holds `string` (null is allowed) in place of the current one.
    void SetString(CFStringRef string);
    void Clear();

    // The characters: paramErr and null without a string, memFullErr and null when a copy
    // cannot be made. An empty string gives a valid pointer.
    const UniChar* GetCharacters(OSErr* err);

    CFStringRef GetString() const { return fString; }
    CFIndex GetLength() const { return fLength; }
    bool OwnsCharacters() const { return fOwnedChars != nullptr; }

private:
    ObjectRef<CFStringRef> fString;
    CFIndex fLength = 0;
    const UniChar* fChars = nullptr;  // cached, null until asked for
    std::unique_ptr<UniChar[]> fOwnedChars;
};
