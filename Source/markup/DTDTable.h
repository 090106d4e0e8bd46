#pragma once
// DTDTable: what the function scanner needs to know of a document type: for
// an element, whether it has a close tag, whether the close tag is
// required, whether it belongs to the "Transparent" category (elements that
// never close an open one implicitly), and which elements it may contain.
//
// Two built-in tables: HTML (HTML 2.0 to 4.01 and HTML5: element names in
// any case, close tags that may be left out) and XHTML (names as written,
// every close tag required). A text's table comes from its document-type
// declaration in the first 32768 characters; without a known one, an HTML
// language's text that has no XML declaration takes the HTML table, and any
// other text none. Tables are constants that live for the program's
// lifetime; any thread.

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
    // The table for a text of the language (see above); null when there is none.
    static const DTDTable* ForText(const UniChar* text, SInt32 length, OSType language);
    static const DTDTable* HTML();
    static const DTDTable* XHTML();

    bool IsCaseSensitive() const { return fCaseSensitive; }
    // Whether the table knows the element (by the table's case rule); *flags
    // receives its properties.
    bool LookUp(const std::u16string& name, UInt32* flags) const;
    // Whether an element may contain another (unknown elements may contain
    // anything; with every close tag required, anything may stand anywhere).
    bool MayContain(const std::u16string& outer, const std::u16string& inner) const;

    explicit constexpr DTDTable(bool caseSensitive) : fCaseSensitive(caseSensitive) {}

private:
    bool fCaseSensitive;
};
