#pragma once
// DTDTable: what the function scanner needs to know of a document type: for
// an element, whether it has a close tag, whether the close tag is
// required, whether it belongs to the "Transparent" category, and which
// elements it may contain. One built-in table describes HTML; XML texts
// have none. Tables are constants that live for the program's lifetime.

#include "CoreFoundation/CFString.h"

#include <string>

enum : UInt32 {
    kTagCanContainText = 0x1,
    kTagHasCloseTag = 0x2,
    kTagRequiresCloseTag = 0x4,
    kTagIsTransparent = 0x8,
};

class DTDTable {
public:
    // The table for a text of the language (the first 32768 characters are
    // looked at for its document type); null when there is none.
    static const DTDTable* ForText(const UniChar* text, SInt32 length, OSType language);

    bool IsCaseSensitive() const { return false; }
    // Whether the table knows the element; *flags receives its properties.
    bool LookUp(const std::u16string& name, UInt32* flags) const;
    // Whether an element may contain another (unknown elements may contain anything).
    bool MayContain(const std::u16string& outer, const std::u16string& inner) const;
};
