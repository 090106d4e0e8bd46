#include "textview/TextViewColorDrops.h"

#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "controls/NSColor-XQExtensions.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/ObjectRef.h"

namespace {

bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' ||
           language == 'XML ';
}

}  // namespace

bool DragCarriesText(DragRef drag) {
    UInt16 items = 0;
    if (!drag || CountDragItems(drag, &items) != noErr)
        return false;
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
    if (!err)
        err = &ignored;
    *err = kColorDropNotAcceptedErr;
    if (!drag || !storage || DragCarriesText(drag))
        return nullptr;
    ObjectRef<NSColor*> color = Adopt(CopyColorFromDrag(drag));
    if (!color)
        return nullptr;
    NSString* text = ColorTextForLanguage(color.Get(), storage->GetLanguageCodeAtOffset(offset));
    if (!text || text->length() == 0)
        return nullptr;
    *err = noErr;
    return static_cast<NSString*>(text->retain());
}
