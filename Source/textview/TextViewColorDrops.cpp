/*
 * Turns a dragged colour into text to insert. CopyColorDropText refuses drags that carry text,
 * takes the colour from the drag, asks DropLanguage for the language at the offset and has
 * ColorTextForLanguage write it. No state is kept between calls; the document is only read.
 */
#include "textview/TextViewColorDrops.h"

#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "controls/NSColor-XQExtensions.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/ObjectRef.h"

#include <algorithm>

namespace {

bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' ||
           language == 'XML ';
}

// Whether the text at offset of a page lies in a style block: the nearest
// "<style" or "</style" before it (in any case) opens one.
bool InStyleBlock(CTextStorage* storage, SInt32 offset) {
    // Only A to Z are folded, so the words compared must be given in lower case.
    auto lower = [storage](SInt32 at) {
        const UniChar unit = storage->GetCharacter(at);
        return unit >= 'A' && unit <= 'Z' ? UniChar(unit + 32) : unit;
    };
    auto startsWith = [&](SInt32 at, const char* word) {
        for (SInt32 i = 0; word[i]; ++i)
            if (at + i >= storage->GetTextLength() || lower(at + i) != UniChar(word[i]))
                return false;
        return true;
    };
    // The scan starts one unit before the offset, clamped to the text's end; at offset 0 it reads
    // nothing. Without a style tag it runs back to the start of the text.
    for (SInt32 at = std::min(offset, storage->GetTextLength()) - 1; at >= 0; --at) {
        if (storage->GetCharacter(at) != '<')
            continue;
        // The nearest tag decides: after "<style>a{}</style>" the closing one is met first, so the
        // answer is false.
        if (startsWith(at + 1, "/style"))
            return false;
        if (startsWith(at + 1, "style"))
            return true;
    }
    return false;
}

// The language at the offset as the markup tools see it: a style block of
// a page is CSS.
OSType DropLanguage(CTextStorage* storage, SInt32 offset) {
    const OSType language = storage->GetLanguageCodeAtOffset(offset);
    // The backward scan is made only for markup languages; other languages skip its cost.
    return IsMarkupLanguage(language) && InStyleBlock(storage, offset) ? OSType('CSS ') : language;
}

}  // namespace

bool DragCarriesText(DragRef drag) {
    UInt16 items = 0;
    if (!drag || CountDragItems(drag, &items) != noErr)
        return false;
    // Drag items are numbered from 1. One that cannot be read is passed over, and the rest still
    // count.
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr)
            continue;
        FlavorFlags flags = 0;
        if (GetFlavorFlags(drag, item, 'TEXT', &flags) == noErr || GetFlavorFlags(drag, item, 'utxt', &flags) == noErr)
            return true;
    }
    return false;
}

NSString* ColorTextForLanguage(NSColor* color, OSType language) {
    if (language == 'CSS ' || language == 'SCSS') {
        CPrefManager* prefs = CPrefManager::Shared();
        return NSColorXQExtensions::CSSHexString(
            color, prefs && prefs->GetBoolean(CFSTR("CSSMarkup_PreferShortHexColors")));
    }
    if (IsMarkupLanguage(language))
        return NSColorXQExtensions::HTMLHexString(color);
    return NSColorXQExtensions::HSLAString(color);
}

CFStringRef CopyColorDropText(DragRef drag, CTextStorage* storage, SInt32 offset, OSStatus* err) {
    OSStatus ignored = noErr;
    // With err pointing somewhere in every case, the refusal code can be set up front; each early
    // return then reports it, and noErr replaces it only once there is text.
    if (!err)
        err = &ignored;
    *err = kColorDropNotAcceptedErr;
    if (!drag || !storage || DragCarriesText(drag))
        return nullptr;
    ObjectRef<NSColor*> color = Adopt(CopyColorFromDrag(drag));
    if (!color)
        return nullptr;
    NSString* text = ColorTextForLanguage(color.Get(), DropLanguage(storage, offset));
    if (!text || text->length() == 0)
        return nullptr;
    *err = noErr;
    // The text is autoreleased, so this retain provides the reference the caller must release.
    return static_cast<NSString*>(text->retain());
}
