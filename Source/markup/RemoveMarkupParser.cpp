/*
 * Copies the wanted tokens of a text to an output string, skips the others, and offers the result
 * for strings, buffers and character arrays. RemoveOnce runs one parser over the text and puts
 * fOutput in its place; RemoveMarkupFromText may do so twice, and the buffer and character forms
 * go through it. fInScript and fInStyle carry over from a tag to the tokens after it, so
 * ProcessTag relies on tokens coming in text order. The title functions search with FindTag and
 * use no parser state.
 */
#include "markup/RemoveMarkupParser.h"

#include "foundation/CFStringUtilities.h"
#include "foundation/VBuffer.h"
#include "markup/TagFinding.h"

namespace {

constexpr SInt16 kTitleStrings = 5009;
constexpr SInt16 kDefaultTitleItem = 20;

bool IsCSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

RemoveMarkupParser::RemoveMarkupParser(const UniChar* text, SInt32 length, bool removeTags, bool removeComments)
    : SGMLParser(text, length), fRemoveTags(removeTags), fRemoveComments(removeComments) {}

void RemoveMarkupParser::Append(const SGMLToken& token) {
    fOutput.append(reinterpret_cast<const char16_t*>(Text()) + token.offset, size_t(token.length));
}

short RemoveMarkupParser::ProcessTag(SGMLToken& token) {
    try {
        switch (token.kind) {
        case 'Cont':
        case 'CDat':
            Append(token);
            return 0;
        case 'Decl':
        case 'Inst': {
            // Only "<!--" marks a comment here; a doctype or an instruction stays or goes with the
            // tags. Inside an open script or style the comment is kept in this pass.
            const bool comment = TextBeginsWithNoCase(Text(), Length(), token.offset, "<!--");
            const bool drop = comment ? fRemoveComments && !fInScript && !fInStyle : fRemoveTags;
            if (!drop)
                Append(token);
            return 0;
        }
        case 'Tag ': {
            if (!fRemoveTags)
                Append(token);
            // Bit 0x20 lowers a letter and leaves '/' unchanged, so "<S" passes on first and "</S"
            // on second. Other tags skip the cost of a TagInfo; "<strong>" gets one and fails the
            // name test.
            const UniChar first = At(token.offset + 1) | 0x20, second = At(token.offset + 2) | 0x20;
            if (first != 's' && second != 's')
                return 0;
            OSStatus err = noErr;
            const TagInfo tag(Text(), token.offset, token.length, false, 1, false, &err);
            if (err)
                return short(err);
            const bool script = tag.NameIs("script"), style = tag.NameIs("style");
            if (!script && !style)
                return 0;
            if (tag.IsEndTag()) {
                (script ? fInScript : fInStyle) = false;
            } else {
                (script ? fInScript : fInStyle) = true;
                fSawScriptOrStyle = true;
            }
            return 0;
        }
        default:
            return 0;
        }
    } catch (const std::bad_alloc&) {
        // A failed append becomes an error code, which ends the scan and is what Parse returns.
        return memFullErr;
    }
}

namespace {

OSErr RemoveOnce(std::u16string& text, bool removeTags, bool removeComments, bool* sawScriptOrStyle) {
    RemoveMarkupParser parser(reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), removeTags,
                              removeComments);
    if (short result = parser.Parse(0))
        return result;
    *sawScriptOrStyle = parser.SawScriptOrStyle();
    // The parser reads the characters of text itself, so text may be replaced only after the scan
    // has ended.
    text = parser.TakeOutput();
    return noErr;
}

}  // namespace

OSErr RemoveMarkupFromText(std::u16string& text, bool removeTags, bool removeComments) {
    try {
        bool saw = false;
        if (OSErr err = RemoveOnce(text, removeTags, removeComments, &saw))
            return err;
        // When the first pass took the tags out, script bodies are now scanned as ordinary text
        // and their comments dropped. Tags are kept this time, because code such as "a<b && c>d"
        // would lose "<b && c>" as a tag.
        if (saw && removeComments) {
            bool again = false;
            return RemoveOnce(text, false, true, &again);
        }
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSErr RemoveMarkupFromBuffer(VBuffer& buffer, bool removeTags, bool removeComments) {
    std::u16string text;
    try {
        text.resize(buffer.GetLength());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    for (UInt32 i = 0; i < buffer.GetLength(); ++i)
        text[i] = char16_t(buffer.GetCharAt(SInt32(i)));
    if (OSErr err = RemoveMarkupFromText(text, removeTags, removeComments))
        return err;
    // The buffer is emptied only once the new text is ready, so an earlier failure leaves it
    // unchanged.
    if (OSErr err = buffer.RemoveAll())
        return err;
    return buffer.AppendChars(reinterpret_cast<const UniChar*>(text.data()), UInt32(text.size()));
}

CFStringRef RemoveMarkupFromCharacters(const UniChar* chars, SInt32 count, OSErr* err) {
    std::u16string text(reinterpret_cast<const char16_t*>(chars), chars ? size_t(count) : 0);
    *err = RemoveMarkupFromText(text, true, true);
    if (*err)
        return nullptr;
    CFStringRef result = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                      CFIndex(text.size()));
    if (!result)
        *err = memFullErr;
    return result;
}

std::optional<std::u16string> ExtractHTMLTitleText(const UniChar* text, SInt32 length) {
    if (!text || length <= 0)
        return std::nullopt;
    std::unique_ptr<TagInfo> open, close;
    // A failed search counts as no title, and so does a start tag that ends the text.
    if (FindTag(text, length, 0, false, "title", &open) || !open || open->End() >= length)
        return std::nullopt;
    if (FindTag(text, length, open->End(), true, "title", &close) || !close)
        return std::nullopt;
    SInt32 start = open->End(), end = close->Offset();
    // With "<title> A B </title>" the range 7 to 12 shrinks to 8 to 11, which leaves "A B".
    while (start < end && IsCSpace(text[start]))
        ++start;
    while (end > start && IsCSpace(text[end - 1]))
        --end;
    std::u16string title(reinterpret_cast<const char16_t*>(text) + start, size_t(end - start));
    for (char16_t& c : title)
        if (c == '\n')
            c = ' ';
    return title;
}

CFStringRef ExtractHTMLTitle(const UniChar* text, SInt32 length, OSErr* err) {
    *err = noErr;
    // This tests for a title, not for text in it: an empty title element gives an empty string,
    // not the default.
    if (auto title = ExtractHTMLTitleText(text, length)) {
        CFStringRef result = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(title->data()),
                                                          CFIndex(title->size()));
        if (!result)
            *err = coreFoundationUnknownErr;
        return result;
    }
    CFStringRef fallback = CFStringCreateFromStringListResource(nullptr, kTitleStrings, kDefaultTitleItem);
    if (!fallback)
        *err = coreFoundationUnknownErr;
    return fallback;
}
