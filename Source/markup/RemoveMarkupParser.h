#pragma once
// Markup removal: HTML or XML text made plain by dropping tags, declarations,
// instructions and comments while the text content stays exactly as written
// (character references included; no tag becomes a space or a line break).
// The bodies of script and style stay as text; comments inside them stay in
// a first pass and go in a second one (which RemoveMarkupFromBuffer makes
// when it saw script or style and removes comments). CDATA sections are kept
// whole. One pass each, iterative: any size and depth.
//
// The document title is the trimmed text of the first title element, its
// line feeds made spaces.

#include "markup/SGMLParser.h"

class VBuffer;

class RemoveMarkupParser : public SGMLParser {
public:
    RemoveMarkupParser(const UniChar* text, SInt32 length, bool removeTags, bool removeComments);

    const std::u16string& Output() const { return fOutput; }
    std::u16string TakeOutput() { return std::move(fOutput); }
    bool SawScriptOrStyle() const { return fSawScriptOrStyle; }

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    void Append(const SGMLToken& token);

    bool fRemoveTags, fRemoveComments;
    bool fInScript = false, fInStyle = false, fSawScriptOrStyle = false;
    std::u16string fOutput;
};

// The text without markup (both passes); memFullErr when memory fails.
OSErr RemoveMarkupFromText(std::u16string& text, bool removeTags, bool removeComments);
// The same on a buffer's characters (the buffer holds the result).
OSErr RemoveMarkupFromBuffer(VBuffer& buffer, bool removeTags, bool removeComments);
// A new string of the characters without tags and comments; null with *err on failure.
CFStringRef RemoveMarkupFromCharacters(const UniChar* chars, SInt32 count, OSErr* err);

// The title of an HTML text; none when it has no title element with an end tag.
std::optional<std::u16string> ExtractHTMLTitleText(const UniChar* text, SInt32 length);
// The same as a new string, the application's default title (string 20 of
// list 5009) when there is none; null with *err when no string can be made.
CFStringRef ExtractHTMLTitle(const UniChar* text, SInt32 length, OSErr* err);
