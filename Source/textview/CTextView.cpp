// CTextView: construction, the first pane, destruction, the active-pane
// accessor and the text engine's host interface.

#include "textview/CTextView.h"

#include "AppKit/NSColor.h"
#include "HIToolbox/HITheme.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <climits>

float CTextView::sGuideAlpha = 0;
float CTextView::sStrongGuideAlpha = 0;
bool CTextView::sReportingPaneFault = false;

namespace {

CPrefManager* Prefs() { return CPrefManager::Shared(); }

bool BooleanFor(OSType language, CFStringRef key) {
    CPrefManager* prefs = Prefs();
    return prefs && prefs->GetBooleanForLanguage(language, key);
}

bool BoolPref(CFStringRef key) {
    CPrefManager* prefs = Prefs();
    return prefs && prefs->GetBoolean(key);
}

OSType WrapStyleOfPreference(SInt16 value) {
    switch (value) {
    case 2:
        return 'WrWn';
    case 3:
        return 'WrCh';
    default:
        return 'WrPh';
    }
}

}  // namespace

CTextView::CTextView(CWindow* window, CTextStorage* storage, CTextDocument* document, bool modifiable,
                     bool splittable)
    : CView(window), fTextStorage(storage), fDocument(document), fModifiable(modifiable), fSplittable(splittable) {
    if (!fTextStorage)
        RaiseOSErr(CODE_LOCATION, paramErr);
    ReadTypingSettings();
    ReadDisplaySettings();
    SInt32 width = 0;
    fScrollBarWidth = GetThemeMetric(kThemeMetricScrollBarWidth, &width) == noErr && width > 0 ? width : 15;
    ReadColors();

    // Soft wrap, unless the text is at or above the length threshold.
    CPrefManager* prefs = Prefs();
    const UInt32 threshold = prefs ? prefs->GetUInt32(CFSTR("Editor_SoftWrapLengthThreshold")) : 0;
    const UInt32 limit = threshold == 0 ? 0x7FFFFFFFu : threshold;
    fWrapInfo[0].softWrap = BoolPref(CFSTR("EditorSoftWrap")) && UInt32(fTextStorage->GetTextLength()) < limit;
    fWrapInfo[0].style = WrapStyleOfPreference(prefs ? prefs->GetShort(CFSTR("SoftWrapStyle")) : 1);
    fWrapInfo[0].widthInCharacters = prefs ? prefs->GetShort(CFSTR("EditorSoftWrapWidth")) : 0;
}

CTextView::~CTextView() {
    delete fBriefTimer;
    fBriefTimer = nullptr;
    PERec* record = fTextStorage ? fTextStorage->GetRecord() : nullptr;
    for (SInt16 index = kMaxPanes - 1; index >= 0; --index) {
        if (!fPEView[index])
            continue;
        PEDisposeView(fPEView[index], record);
        fPEView[index] = nullptr;
        fActivePEView = index == 0 ? kNoViewIndex : 0;
    }
}

void CTextView::ReadTypingSettings() {
    const OSType language = fTextStorage->GetLanguageCode();
    fAutoIndent = BooleanFor(language, CFSTR("EditorAutoIndent"));
    fTrimWhitespaceWhenAutoIndenting = BooleanFor(language, CFSTR("TrimLeadingWhitespaceWhenAutoIndenting"));
    fIndentFromHardLine = true;
    fBalanceWhileTyping = BooleanFor(language, CFSTR("BalanceWhileTyping"));
    fAutoExpandTabs = BooleanFor(language, CFSTR("EditorAutoExpandTabs"));
    fUseTypographersQuotes = BooleanFor(language, CFSTR("EditorUseTypographersQuotes"));
    fDeleteIndentationToTabStop = BoolPref(CFSTR("Editor_DeleteIndentationWhitespaceToTabStop"));
}

void CTextView::ReadDisplaySettings() {
    fShowLineNumbers = BoolPref(CFSTR("EditingWindowShowLineNumbers"));
    fShowGutter = BoolPref(CFSTR("EditingWindowShowGutter"));
    fShowPageGuide = BoolPref(CFSTR("EditingWindowShowPageGuide"));
    fShowTabStops = BoolPref(CFSTR("EditingWindowShowTabStops"));
}

void CTextView::ReadColors() {
    CPrefManager* prefs = Prefs();
    const OSType language = fTextStorage->GetLanguageCode();
    NSColor* background = prefs ? prefs->GetColorForLanguage(language, CFSTR("BackgroundColor")) : nullptr;
    NSColor* text = prefs ? prefs->GetColorForLanguage(language, CFSTR("com.orvane.xqlm.code")) : nullptr;
    fBackgroundColor = ObjectRef<NSColor*>(background ? background : NSColor::colorWithCalibratedWhite(1, 1));
    fTextColor = ObjectRef<NSColor*>(text ? text : NSColor::colorWithCalibratedWhite(0, 1));
}

void CTextView::InitPEView() {
    if (fPEView[0])
        return;
    PERec* record = fTextStorage->GetRecord();
    const Rect area = GetTextAreaRect(0);
    PEView* pane = PENewView(this, &area, record, this);
    if (!pane)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    fPEView[0] = pane;
    fActivePEView = 0;
    PESetActivePane(pane, record);
    if (!record->views.focusPane)
        PESetFocusPane(pane, record);
    ApplyFontPreferences(pane);
    if (fTextColor)
        PESetTextColor(pane, fTextColor.Get());
    PESetBackgroundColor(pane, fBackgroundColor.Get());
    PESetHardLineNumbers(record, BoolPref(CFSTR("UseHardLineNumbersInSoftWrappedViews")));
    UpdateGuideContrast();
    UpdatePageGuideOffset();
    ApplySoftWrapIndentation(false);
    ApplySoftWrap();
    LayoutPanes();
}

// The accessor raises in every build: no caller may go on with a null pane.
PEView* CTextView::GetActivePEView() {
    if (fActivePEView == kNoViewIndex)
        RaiseOSErr(CODE_LOCATION, kTextViewNoActivePaneErr);
    PEView* pane = fActivePEView >= 0 && fActivePEView < kMaxPanes ? fPEView[fActivePEView] : nullptr;
    if (!pane)
        RaiseOSErr(CODE_LOCATION, kTextViewActivePaneMissingErr);
    return pane;
}

PEViewGroup* CTextView::ActiveGroup() { return GetActivePEView()->group; }

SInt32 CTextView::TextLength() const { return fTextStorage->GetTextLength(); }

UniChar CTextView::CharAt(SInt32 offset) { return PEGetCharacter(fTextStorage->GetRecord(), offset); }

bool CTextView::IsSoftWrapped() {
    const SInt16 mode = ActiveGroup()->wrapMode;
    return mode == kPEWrapToWindow || mode == kPEWrapToCharacters;
}

void CTextView::MarkDirty() {
    if (fDocument)
        MarkDocumentDirty();
}

// ---------------------------------------------------------------------------
// PEGraphicsDelegate

Rect CTextView::GetContentBounds() { return GetTextAreaRect(fActivePEView < 0 ? 0 : fActivePEView); }

WindowRef CTextView::GetWindow() { return GetWindowRef(); }

void CTextView::InvalidateShape(HIShapeRef shape, bool renderNow) {
    if (!shape || !GetViewManager())
        return;
    CView::InvalidateShape(shape);
    if (renderNow)
        DrawImmediately();
}

void CTextView::ScrollRect(CGRect rect, CGFloat, CGFloat) {
    if (!GetViewManager())
        return;
    CView::InvalidateRect(Rect(rect));
}
