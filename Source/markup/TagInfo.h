#pragma once
// TagInfo: the parsed, editable form of one tag. It reads a tag's text
// lazily, as far as a caller asks: level 0 (the end-tag and empty-element
// marks), 1 (the name) or 2 (the attributes with their values, quotes and
// positions); every accessor reads on to the level it needs. Attributes can
// be set and removed, and the tag written back as text with a case change
// and quoting (WriteTagText's flags).
//
// The tag's characters are text[offset, offset + length), normally from "<"
// through ">"; the text is not owned and must outlive the reads. A TagInfo
// built from nothing (a name) has no text. Accessors by attribute name give
// nothing for end tags, and nothing can be set on them. One thread at a time.

#include "CoreFoundation/CFString.h"

#include <optional>
#include <string>
#include <vector>

class VBuffer;

// One attribute. Positions are offsets in the tag's text, -1 when the
// attribute was not read from text.
struct AttributeEntry {
    std::u16string name;
    UInt32 hash = 0;  // of the name in upper case, so that names differing in case hash alike
    SInt32 nameStart = -1, nameEnd = -1;
    std::optional<std::u16string> value;  // none for an attribute written without "="
    SInt32 valueStart = -1, valueEnd = -1;
    char quote = 0;  // the quote around the value in the text: '"', '\'' or none

    void SetName(std::u16string newName);
};

// The old, read-only view of an attribute: its value and where it stands.
struct TagAttribute {
    std::u16string value;
    SInt32 valueStart, valueEnd;  // the value without its quotes
};

// Flags of WriteTagText.
enum : UInt32 {
    kTagWriteUpperCase = 0x1,
    kTagWriteQuoteAll = 0x100,     // every value quoted with its own quote (a double one when none)
    kTagWriteValuesAlways = 0x200, // values written and quoted even when empty
    kTagWriteLowerCase = 0x10000,
    kTagWriteQuoteAllToo = 0x20000, // as kTagWriteQuoteAll
};

class TagInfo {
public:
    // The tag of text [offset, offset + length), read to level (errors: *err).
    TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive, SInt32 level,
            bool encodeValues = false, OSStatus* err = nullptr);
    // The same read to level 2 on demand (names by the case rule).
    TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive);
    // A tag built from nothing.
    TagInfo(std::u16string name, bool isEndTag);
    TagInfo(const TagInfo&) = default;
    TagInfo& operator=(const TagInfo&) = default;

    SInt32 Offset() const { return fOffset; }
    SInt32 Length() const { return fLength; }
    SInt32 End() const { return fOffset + fLength; }
    bool IsEndTag() const { return fEndTag; }
    bool IsEmptyElement() const { return fEmptyElement; }
    bool IsCaseSensitive() const { return fCaseSensitive; }
    void SetEncodeValues(bool encode) { fEncodeValues = encode; }

    const std::u16string& Name() const;
    std::string NameUTF8() const;
    void SetName(std::u16string name);
    // Whether the name is the ASCII name (by the case rule).
    bool NameIs(const char* name) const;

    SInt32 CountAttributes() const;
    const AttributeEntry* GetAttributeAt(SInt32 index) const;
    // The first attribute of the name (by the case rule); index gets its place.
    const AttributeEntry* FindAttribute(const std::u16string& name, UInt32* index = nullptr) const;
    const AttributeEntry* FindAttributeUTF8(const char* name, UInt32* index = nullptr) const;
    // Whether the attribute exists; *hasValue: whether its value is not empty.
    bool HasAttribute(const char* name, bool* hasValue = nullptr) const;
    // The value of the attribute; none when absent or without a value.
    std::optional<std::u16string> AttributeValue(const char* name) const;
    // The value with where it stands; none when absent.
    std::optional<TagAttribute> Attribute(const char* name) const;

    // Sets (or adds) the attribute's value; nothing on an end tag. With
    // encodeValues the value is entity-encoded; a double quote in a value that
    // is not single-quoted becomes "&quot;". A null value: no value ("=" gone).
    OSStatus SetAttributeValue(const std::u16string& name, const UniChar* value, SInt32 length);
    OSStatus SetAttributeString(const std::u16string& name, const std::u16string& value);
    void RemoveAttribute(const std::u16string& name);
    void AddAttribute(AttributeEntry entry);

    // The tag as text (see the flags) appended to out or inserted at insertAt.
    OSStatus WriteTagText(std::u16string& out, UInt32 flags) const;
    OSStatus WriteTagText(VBuffer& out, UInt32 insertAt, UInt32 flags) const;

    // Reads the tag on to the level (0 when read; memFullErr when memory fails).
    OSStatus Parse(SInt32 level) const;

private:
    OSStatus SetValueOf(AttributeEntry& entry, const UniChar* value, SInt32 length) const;
    bool SameName(const std::u16string& a, const std::u16string& b) const;

    const UniChar* fText = nullptr;
    SInt32 fOffset = -1, fLength = 0;
    bool fCaseSensitive = false, fEncodeValues = false;
    bool fEndTag = false, fEmptyElement = false;
    // What has been read (mutable: reading on demand is no change of the tag).
    mutable SInt32 fLevel = 0;
    mutable std::u16string fName;
    mutable std::vector<AttributeEntry> fAttributes;
};

// Whether two names are equal, without case unless caseSensitive.
bool SGMLNamesEqual(const std::u16string& name, const char* ascii, bool caseSensitive);
// Whether a value must stand in quotes when written (certain attributes
// always; values with characters other than letters, digits and "-.:_";
// an empty value).
bool AttributeNeedsQuotes(const std::u16string& tagName, const std::u16string& attributeName,
                          const std::u16string& value);
// The hash of a name in upper case.
UInt32 CaseInsensitiveHash(const std::u16string& name);
std::u16string U16FromASCII(const char* ascii);
