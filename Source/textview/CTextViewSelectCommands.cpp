// CTextView: Select All and Select Line. Both name what they select as a
// text object of the view's window and send 'misc'/'slct' with it to the
// application, so that a script recorder records them; the event comes back
// to the text object, and the view showing its text selects it.

#include "textview/CTextView.h"

#include "documents/CAEText.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CWindow.h"

namespace {

constexpr AEEventClass kAEMiscStandards = 'misc';
constexpr AEEventID kAESelect = 'slct';

// A line as an element ends at its line break; selected, it takes the break.
SInt32 WithLineBreak(CTextStorage* storage, DescType kind, SInt32 end) {
    const bool line = kind == kAETextClassLine || kind == kAETextClassDisplayLine;
    return line && end < storage->GetTextLength() && storage->GetCharacter(end) == u'\n' ? end + 1 : end;
}

}  // namespace

OSErr CTextView::SelectTextObject(DescType kind, long index, SInt32 start, SInt32 end) {
    CWindow* window = CView::GetWindow();
    CAEObjectSpecifier specifier;
    if (!window || !window->MakeSpecifier(specifier, 0, nullptr, nullptr)) {
        SetSelection(start, end, -1, true, false);
        return noErr;
    }
    specifier.SetKeyLong(kind, formAbsolutePosition, index);
    return AESendToSelf(kAEMiscStandards, kAESelect, 0, nullptr, "'----':@", specifier.Ptr());
}

OSErr CTextView::SelectAll() { return SelectTextObject(kAETextClassText, 1, 0, TextLength()); }

OSErr CTextView::SelectLine() {
    fArrowInfo = ArrowInfo();
    SInt32 start = 0, end = 0;
    bool caretFlag = false;
    GetSelection(&start, &end, nullptr, &caretFlag);
    CPrefManager* prefs = CPrefManager::Shared();
    if (prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews"))) {
        const SInt32 line = GetHardLineIndex(start);
        const SInt32 lineEnd = line + 1 < GetHardLineCount() ? GetHardLineOffset(line + 1) : TextLength();
        return SelectTextObject(kAETextClassLine, line + 1, GetHardLineOffset(line), lineEnd);
    }
    const SInt32 line = GetDisplayLineIndex(start, start != end || caretFlag);
    const SInt32 lineEnd = line + 1 < GetLineCount() ? GetLineOffset(line + 1) : TextLength();
    return SelectTextObject(kAETextClassDisplayLine, line + 1, GetLineOffset(line), lineEnd);
}

int CTextView::SelectTextObjectInItsView(CAEText* text) {
    CTextView* view = FindViewShowingStorage(text->GetStorage());
    if (!view)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    long start = 0, end = 0;
    text->GetRange(&start, &end);
    view->SetSelection(SInt32(start), WithLineBreak(text->GetStorage(), text->GetTextKind(), SInt32(end)), -1, true,
                       false);
    return kAEValueStatusDone;
}
