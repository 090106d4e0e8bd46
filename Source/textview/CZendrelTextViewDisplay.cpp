// CZendrelTextView: the display properties a document's view adds: the
// navigation bar of its window, the language of its text, and 'Colr'.

#include "textview/CZendrelTextView.h"

#include "documents/CTextDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/LanguageNames.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEValue.h"
#include "scripting/CAERecord.h"
#include "textview/StatusBarPopupItems.h"
#include "windows/CStatusBarItem.h"
#include "windows/CWindow.h"

namespace {

constexpr DescType kNavigationBarProperty = 'NavB';
constexpr DescType kLanguageProperty = 'SoLn';
constexpr DescType kColorsProperty = 'Colr';
constexpr SInt16 kLanguageNameList = 2000;
constexpr SInt16 kNoLanguageName = 16;
constexpr SInt16 kGuessedLanguageName = 17;
constexpr OSType kNoLanguage = 'null';

// Shared by all views and empty until SetLanguageServices fills it, so each use tests its callback
// first. Without codeForName, every name but the two special ones is unknown.
CZendrelTextView::LanguageServices gLanguageServices;

// A list string that is missing or empty matches nothing, so an empty name cannot pass for one of
// the special names. Case is ignored, and name must not be null.
bool IsListString(CFStringRef name, SInt16 index) {
    ObjectRef<CFStringRef> special = Adopt(CFStringCreateFromStringListResource(nullptr, kLanguageNameList, index));
    return special && CFStringGetLength(special.Get()) > 0 &&
           CFStringCompare(name, special.Get(), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Whether the window shows its navigation bar; false for a window without one.
bool NavigationBarShown(CWindow* window) {
    try {
        return window && window->GetBooleanProperty(kNavigationBarProperty, kAEFlagQuiet, false);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

void CZendrelTextView::SetLanguageServices(const LanguageServices& services) { gLanguageServices = services; }

OSType CZendrelTextView::GuessedLanguageOf(CTextView* view) {
    return gLanguageServices.guessForView ? gLanguageServices.guessForView(view) : kNoLanguage;
}

// Item 1 asks for the guessed language, item 3 for none (by the special
// names of string list 2000); any other names the language of its code.
void CZendrelTextView::ChooseLanguageByName(const StatusBarPopupChoice& choice) {
    // Stays empty when the item carries no language code, and the choice is then dropped without
    // touching the document.
    ObjectRef<CFStringRef> name;
    OSType code = 0;
    if (choice.entry == kLanguageMenuAutomaticItem || choice.entry == kLanguageMenuNoneItem)
        name = Adopt(CFStringCreateFromStringListResource(
            nullptr, kLanguageNameList,
            choice.entry == kLanguageMenuAutomaticItem ? kGuessedLanguageName : kNoLanguageName));
    else if (GetMenuItemProperty(choice.menu, MenuItemIndex(choice.entry), kLanguageItemCreator, kLanguageItemTag,
                                 sizeof code, nullptr, &code) == noErr)
        name = LanguageDisplayName(code);
    if (!name || CFStringGetLength(name.Get()) == 0)
        return;
    // The choice travels as a one-key record through SetDisplayProperties, so a menu choice gets
    // the same name lookup, change test and modified mark as a record from elsewhere. The
    // navigation bar key is absent, which leaves the bar alone.
    CAETempRecord record;
    record.PutCFString(kLanguageProperty, name.Get(), 0);
    if (OSErr err = SetDisplayProperties(&record))
        LogErrorAtLocation(CODE_LOCATION, err);
}

void CZendrelTextView::GetDisplayProperties(CAERecord* out) {
    CTextView::GetDisplayProperties(out);
    out->PutBoolean(kNavigationBarProperty, NavigationBarShown(CView::GetWindow()), 0);
    // For 'null' no language entry is written, and SetDisplayProperties leaves the language as it
    // is when the entry is missing.
    const OSType language = GetTextStorage()->GetLanguageCode();
    if (NSString* name = language != kNoLanguage ? LanguageDisplayName(language) : nullptr)
        out->PutCFString(kLanguageProperty, name, 0);
    out->PutBoolean(kColorsProperty, true, 0);
}

bool CZendrelTextView::LanguageForName(NSString* name, OSType* code, bool* explicitFlag) {
    *explicitFlag = true;
    // The special names are tested before the lookup. None gives 'null' as an explicit choice,
    // guessed gives the current guess with the flag off, and other names are explicit.
    if (IsListString(name, kNoLanguageName)) {
        *code = kNoLanguage;
        return true;
    }
    if (IsListString(name, kGuessedLanguageName)) {
        *explicitFlag = false;
        *code = gLanguageServices.guessForView ? gLanguageServices.guessForView(this) : kNoLanguage;
        return true;
    }
    *code = gLanguageServices.codeForName ? gLanguageServices.codeForName(name) : 0;
    // Zero means an unknown name, unlike 'null', which is a valid answer. The outputs are written
    // even when this returns false.
    return *code != 0;
}

OSErr CZendrelTextView::SetDisplayProperties(const CAERecord* record) {
    if (!record)
        return CTextView::SetDisplayProperties(record);
    ObjectRef<CFStringRef> name = Adopt(record->CopyCFString(kLanguageProperty, kAEFlagQuiet));
    OSType code = 0;
    bool explicitFlag = true;
    if (name && LanguageForName(const_cast<NSString*>(name.Get()), &code, &explicitFlag)) {
        CTextStorage* storage = GetTextStorage();
        // Code and flag are both compared: going from a guessed language to the same one chosen by
        // name changes only the flag, yet must be stored.
        if (code != storage->GetLanguageCode() || explicitFlag != storage->IsLanguageExplicit()) {
            storage->SetLanguage(code, explicitFlag);
            if (CTextDocument* document = GetDocument())
                document->SetModified(true);
        }
    }
    CWindow* window = CView::GetWindow();
    // GetBoolean falls back to false, so without the key test a record that says nothing about the
    // bar would hide it.
    if (window && record->HasKey(kNavigationBarProperty)) {
        const bool shown = record->GetBoolean(kNavigationBarProperty, false, kAEFlagQuiet);
        if (shown != NavigationBarShown(window)) {
            const Boolean value = shown;
            try {
                window->SetPropertyPtr(kNavigationBarProperty, &value, sizeof value, typeBoolean, kAEFlagQuiet, nullptr);
            } catch (const Exception&) {
                // a window without a navigation bar: nothing to show or hide
            }
        }
    }
    if (record->HasKey(kDisplaySpelling))
        fSpellingDecided = true;  // the document's state chose; opening and saving no longer do
    // The base class comes last and its result is returned; the language and bar changes above
    // stay even if it reports an error.
    return CTextView::SetDisplayProperties(record);
}
