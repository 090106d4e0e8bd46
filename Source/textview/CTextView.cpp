// CTextView: construction, the first pane, destruction, the active-pane
// accessor and the text engine's host interface.

#include "textview/CTextView.h"

#include "textview/CLiveMatchSearcher.h"
#include "textview/CPEDropItem.h"

#include "Graphics/NSColor.h"
#include "AppKit/NSSpellChecker.h"
#include "textengine/CSpellChecker.h"
#include "Foundation/NSNotification.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/StandardControls.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Builds the editing view in two stages and takes it down again. The constructor reads the
// preferences, creates the scroll bars and registers the view for messages, but makes no pane.
// InitPEView then creates pane 0, fills empty hooks in the storage's record and passes the font,
// colours and wrap on to the pane. Code that needs the active pane goes through GetActivePEView,
// which depends on fActivePEView matching the slots of fPEView. Scrolling state lives in
// fPEViewInfo and fHorizontalOffset: SyncScrollBars copies it to the controls, and user actions
// come back through ScrollBarActionProc, which finds the view by a pointer stored on the bar.
float CTextView::sGuideAlpha = 0;
float CTextView::sStrongGuideAlpha = 0;
bool CTextView::sReportingPaneFault = false;

namespace {

constexpr float kSplitBoxHeight = 6;

CPrefManager* Prefs() { return CPrefManager::Shared(); }

// Without a preference store the answer is false, so a switch read through here or BoolPref falls
// back to off.
bool BooleanFor(OSType language, CFStringRef key) {
    CPrefManager* prefs = Prefs();
    return prefs && prefs->GetBooleanForLanguage(language, key);
}

bool BoolPref(CFStringRef key) {
    CPrefManager* prefs = Prefs();
    return prefs && prefs->GetBoolean(key);
}

}  // namespace

// Values other than 2 and 3, 0 and 1 included, mean the page guide; the constructor passes 1 when
// there is no preference store.
OSType CTextView::WrapStyleOfPreference(SInt16 value) {
    switch (value) {
    case 2:
        return kWrapAtWindow;
    case 3:
        return kWrapAtCharacters;
    default:
        return kWrapAtPageGuide;
    }
}

// Leaves fActivePEView at kNoViewIndex, so GetActivePEView and its callers raise until InitPEView
// has run.
CTextView::CTextView(CWindow* window, CTextStorage* storage, CTextDocument* document, bool modifiable,
                     bool splittable)
    : CView(window), CDragger(window ? window->GetViewManager() : nullptr), fTextStorage(storage), fDocument(document), fModifiable(modifiable), fSplittable(splittable) {
    // Tested before anything else because the Read calls below dereference the storage, and before
    // this view has registered itself anywhere.
    if (!fTextStorage)
        RaiseOSErr(CODE_LOCATION, paramErr);
    ReadTypingSettings();
    ReadDisplaySettings();
    SInt32 width = 0;
    // A failed theme call or a width that is not positive falls back to 15 points; the bar layout
    // subtracts this width, so it must be above zero.
    fScrollBarWidth = GetThemeMetric(kThemeMetricScrollBarWidth, &width) == noErr && width > 0 ? width : 15;
    ReadColors();
    fPEViewInfo[0].scrollBar = NewScrollBar();
    fHorizontalScrollBar = NewScrollBar();
    ObserveColorNotifications();
    RegisterLiveView(true);
    // The initialiser of a function-local static runs once per process, so the first view installs
    // the handler and later views skip it.
    static const bool editEventsHandled = [] {
        InstallEditCommandHandler();
        LoadNumericKeypadPreference();
        return true;
    }();
    (void)editEventsHandled;
    fTextStorage->AddListener(this);
    if (CPrefManager* prefs = Prefs())
        prefs->AddListener(this);
    if (fDocument)
        static_cast<CDocument*>(fDocument)->AddListener(this);

    // Soft wrap, unless the text is at or above the length threshold.
    CPrefManager* prefs = Prefs();
    const UInt32 threshold = prefs ? prefs->GetUInt32(CFSTR("Editor_SoftWrapLengthThreshold")) : 0;
    // A threshold of 0 means no limit. With 100000, a text of 99999 units may still wrap and one
    // of 100000 does not.
    const UInt32 limit = threshold == 0 ? 0x7FFFFFFFu : threshold;
    // Only the wanted settings in slot 0 are filled here; there is no pane to wrap yet, so
    // InitPEView applies them through UpdateSoftWrap.
    fWrapInfo[0].softWrap = BoolPref(CFSTR("EditorSoftWrap")) && UInt32(fTextStorage->GetTextLength()) < limit;
    fWrapInfo[0].style = WrapStyleOfPreference(prefs ? prefs->GetShort(CFSTR("SoftWrapStyle")) : 1);
    fWrapInfo[0].widthInCharacters = prefs ? prefs->GetShort(CFSTR("EditorSoftWrapWidth")) : 0;
}

// Background work, notifications and timers are ended before the bars and panes go, so that none
// of them calls into a view that is half gone. The storage is still held throughout, as members
// are released only after this body.
CTextView::~CTextView() {
    WaitForSpeechToStop();
    EndLiveMatch();
    RegisterLiveView(false);
    for (NSObject** observer : {&fColorSettingsObserver, &fColorSchemeObserver}) {
        if (*observer)
            NSNotificationCenter::defaultCenter()->removeObserver(*observer);
        *observer = nullptr;
    }
    // Deleting a null timer does nothing, so timers that were never started need no test.
    delete fBriefTimer;
    fBriefTimer = nullptr;
    delete fScrollBarTimer;
    fScrollBarTimer = nullptr;
    delete fCaretTimer;
    delete fURLCheckTimer;
    delete fSpellingTimer;
    fSpellingTimer = nullptr;
    fSpellChecker.reset();
    // A tag of 0 means no spell document was opened, and there is nothing to close.
    if (fSpellDocumentTag)
        NSSpellChecker::sharedSpellChecker()->closeSpellDocumentWithTag(fSpellDocumentTag);
    fCaretTimer = nullptr;
    DisposeSecondPane();
    // Works on the addresses of the fields so that each is nulled along with its control. The
    // second pane's bar is listed too, in case it still exists here.
    for (ControlRef* bar : {&fHorizontalScrollBar, &fPEViewInfo[0].scrollBar, &fPEViewInfo[1].scrollBar}) {
        if (*bar) {
            // The action is removed before disposal because the bar's property still holds a
            // pointer to this view.
            SetControlAction(*bar, nullptr);
            DisposeControl(*bar);
            *bar = nullptr;
        }
    }
    PERec* record = fTextStorage ? fTextStorage->GetRecord() : nullptr;
    // Goes from the last pane to the first, keeping the active index valid: after pane 1 it is 0,
    // and after pane 0 it is kNoViewIndex, so a late GetActivePEView raises instead of returning a
    // disposed pane.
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
    // Set outright, with no preference read for it.
    fIndentFromHardLine = true;
    fBalanceWhileTyping = BooleanFor(language, CFSTR("BalanceWhileTyping"));
    fAutoExpandTabs = BooleanFor(language, CFSTR("EditorAutoExpandTabs"));
    fUseTypographersQuotes = BooleanFor(language, CFSTR("EditorUseTypographersQuotes"));
    // Read from the general preferences, not per language like the switches above.
    fDeleteIndentationToTabStop = BoolPref(CFSTR("Editor_DeleteIndentationWhitespaceToTabStop"));
}

void CTextView::ReadDisplaySettings() {
    fShowLineNumbers = BoolPref(CFSTR("EditingWindowShowLineNumbers"));
    fShowGutter = BoolPref(CFSTR("EditingWindowShowGutter"));
    fShowPageGuide = BoolPref(CFSTR("EditingWindowShowPageGuide"));
    fShowTabStops = BoolPref(CFSTR("EditingWindowShowTabStops"));
}

void CTextView::ReadColors() { ReadColorsForLanguage(fTextStorage->GetLanguageCode()); }

// Background and text fall back to white and black, so both are always set. The other colours may
// stay null, and the flags that rely on them are then switched off.
void CTextView::ReadColorsForLanguage(OSType language) {
    CPrefManager* prefs = Prefs();
    auto color = [&](CFStringRef key) { return prefs ? prefs->GetColorForLanguage(language, key) : nullptr; };
    NSColor* background = color(CFSTR("BackgroundColor"));
    NSColor* text = color(CFSTR("com.orvane.xqlm.code"));
    fBackgroundColor = ObjectRef<NSColor*>(background ? background : NSColor::colorWithCalibratedWhite(1, 1));
    fTextColor = ObjectRef<NSColor*>(text ? text : NSColor::colorWithCalibratedWhite(0, 1));
    fPrimaryHighlightColor = ObjectRef<NSColor*>(color(CFSTR("PrimaryHighlightColor")));
    fSecondaryHighlightColor = ObjectRef<NSColor*>(color(CFSTR("SecondaryHighlightColor")));
    // Needs both highlight colours; with one missing the custom highlight stays off even when the
    // preference asks for it.
    fUseCustomHighlightColor =
        BoolPref(CFSTR("UseCustomHighlightColor")) && fPrimaryHighlightColor && fSecondaryHighlightColor;
    fInsertionPointLineColor = ObjectRef<NSColor*>(color(CFSTR("InsertionPointLineHighlightColor")));
    fHighlightInsertionPoint = BoolPref(CFSTR("HighlightInsertionPoint")) && fInsertionPointLineColor;
    fDifferenceColor = ObjectRef<NSColor*>(color(CFSTR("DifferenceHighlightColor")));
    // The flag goes into the storage's record, not into a pane, so it can be set before InitPEView
    // has made one.
    PERecViewState& state = fTextStorage->GetRecord()->views;
    state.highlightInsertionPoint = fHighlightInsertionPoint;
}

// A second call returns at once, so the pane and its settings are set up only once.
void CTextView::InitPEView() {
    if (fPEView[0])
        return;
    PERec* record = fTextStorage->GetRecord();
    const Rect area = GetTextAreaRect(0);
    PEView* pane = PENewView(this, &area, record, this);
    if (!pane)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    // Stored only after the null test, so a failed creation leaves the view without a pane and
    // with no active index.
    fPEView[0] = pane;
    fActivePEView = 0;
    // The record belongs to the storage, so a hook that is already there is kept. The hooks are
    // static functions and are handed the pane they concern, from which the view can be found.
    if (!record->views.hooks.drawBackground)
        record->views.hooks.drawBackground = &CTextView::DrawBackgroundHook;
    if (!record->views.hooks.scrollPane)
        record->views.hooks.scrollPane = &CTextView::ScrollPaneHook;
    if (!record->views.hooks.drawCurrentLineHighlight)
        record->views.hooks.drawCurrentLineHighlight = &CTextView::DrawCurrentLineHighlightHook;
    if (!record->views.hooks.selectionWillChange)
        record->views.hooks.selectionWillChange = &CTextView::SelectionWillChangeHook;
    if (!record->views.hooks.selectionDidChange)
        record->views.hooks.selectionDidChange = &CTextView::SelectionDidChangeHook;
    if (!record->views.hooks.balanceForDoubleClick)
        record->views.hooks.balanceForDoubleClick = &CTextView::BalanceForDoubleClickHook;
    InstallInlineInput();
    PESetActivePane(pane, record);
    // Focus is taken only when no pane of the record has it, so opening another view on the same
    // storage does not steal it.
    if (!record->views.focusPane)
        PESetFocusPane(pane, record);
    ApplyFontPreferences(pane);
    ReadHighlightSettings();
    ReadExtraSpaceMode();
    InstallHighlightBlocks(pane);
    ApplyColorsToPane(pane);
    PESetHardLineNumbers(record, BoolPref(CFSTR("UseHardLineNumbersInSoftWrappedViews")));
    UpdateGuideContrast();
    UpdatePageGuideOffset();
    ApplySoftWrapIndentation(false);
    UpdateSoftWrap(false);
    // Comes last so that the layout sees the pane with its final font, guide and wrap settings.
    Layout();
}

// The accessor raises in every build: no caller may go on with a null pane.
PEView* CTextView::GetActivePEView() {
    // Two faults are told apart: no active index at all gives 13101, while an index with an empty
    // slot, or one outside the array, gives 13102.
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

// Asks the engine's current mode rather than the wanted fWrapInfo, and raises when there is no
// active pane.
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

// Hides CView's method of the same name, which returns a CWindow; code here that needs that one
// must write CView::GetWindow.
WindowRef CTextView::GetWindow() { return GetWindowRef(); }

// Does nothing for a null shape or a view without a view manager. The area is marked first so that
// an immediate drawing includes it.
void CTextView::InvalidateShape(HIShapeRef shape, bool renderNow) {
    if (!shape || !GetViewManager())
        return;
    CView::InvalidateShape(shape);
    if (renderNow)
        DrawImmediately();
}

// Ignores the distances: no pixels are moved, the whole rectangle is marked for redrawing instead.
void CTextView::ScrollRect(CGRect rect, CGFloat, CGFloat) {
    if (!GetViewManager())
        return;
    CView::InvalidateRect(Rect(rect));
}

// ---------------------------------------------------------------------------
// Scroll bars

// A scroll bar in the window's content view that finds this view through its
// control property; hidden until the layout shows it.
ControlRef CTextView::NewScrollBar() {
    CWindow* window = CView::GetWindow();
    HIViewRef content = window ? window->GetContentHIView() : nullptr;
    HIObjectRef object = nullptr;
    // Without a window's content view, or when creation fails, there is no bar; users of the bar
    // fields therefore test for null.
    if (!content || HIObjectCreate(kHIScrollBarClassID, nullptr, &object) != noErr || !object)
        return nullptr;
    auto* bar = reinterpret_cast<ControlRef>(object);
    CTextView* self = this;
    // Stores the pointer itself, not a copy of the view. ScrollBarActionProc reads it with the
    // same two codes, so they must change together.
    SetControlProperty(bar, '!Qlt', 'TVwI', sizeof self, &self);
    SetControl32BitMinimum(bar, 0);
    // An empty range leaves nothing to scroll until SyncScrollBars sets the real one.
    SetControl32BitMaximum(bar, 0);
    SetControl32BitValue(bar, 0);
    SetControlViewSize(bar, 0);
    SetControlAction(bar, &CTextView::ScrollBarActionProc);
    const EventTypeSpec draw[] = {{kEventClassControl, kEventControlDraw}};
    InstallControlEventHandler(bar, NewEventHandlerUPP(&CTextView::ScrollBarDrawHandler), 1, draw, nullptr, nullptr);
    HIViewAddSubview(content, bar);
    return bar;
}

void CTextView::ScrollBarActionProc(ControlRef bar, ControlPartCode part) {
    CTextView* view = nullptr;
    if (!bar || GetControlProperty(bar, '!Qlt', 'TVwI', sizeof view, nullptr, &view) != noErr || !view)
        return;
    // The toolbox calls this function, and an exception must not pass through its frames, so
    // errors are logged and end here.
    try {
        if (bar == view->fHorizontalScrollBar) {
            view->HorizontalScrollBarAction(part);
            return;
        }
        for (SInt16 index = 0; index < kMaxPanes; ++index)
            if (bar == view->fPEViewInfo[index].scrollBar)
                view->ScrollBarAction(index, part);
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
    }
}

// Limited by the panes that exist now, whereas GetVerticalScrollBar accepts any slot up to
// kMaxPanes.
ControlRef CTextView::GetPaneScrollBar(SInt16 paneIndex) const {
    return paneIndex >= 0 && paneIndex < CountPanes() ? fPEViewInfo[paneIndex].scrollBar : nullptr;
}

bool CTextView::HorizontalBarShown() const {
    return fHorizontalScrollBar && HIViewIsVisible(fHorizontalScrollBar);
}

bool CTextView::FullWidthStatusBar() {
    return !GetStatusBarRect().IsEmpty();
}

// The scroll bars stand above the full-width status bar, which is one point
// below the horizontal bar.
float CTextView::ScrollBarsBottom() {
    const Rect frame = GetFrame();
    // With a frame bottom of 400 and bars 15 wide, the bars end at 384 above a status bar and at
    // 400 without one.
    return frame.bottom - (FullWidthStatusBar() ? float(fScrollBarWidth) + 1 : 0);
}

// The square where the vertical column and the horizontal row meet. With the bars ending at 384
// and a right edge of 600 it spans 369 to 384 down and 585 to 600 across.
Rect CTextView::ScrollBarCornerBox() {
    const float width = float(fScrollBarWidth), bottom = ScrollBarsBottom();
    const float right = GetFrame().right;
    return Rect(bottom - width, right - width, bottom, right);
}

void CTextView::LayoutScrollBars() {
    const Rect frame = GetFrame();
    const float width = float(fScrollBarWidth);
    const bool horizontal = HorizontalBarShown();
    const float barsBottom = ScrollBarsBottom();
    for (SInt16 index = 0; index < kMaxPanes; ++index) {
        ControlRef bar = fPEViewInfo[index].scrollBar;
        if (!bar)
            continue;
        // Unsplit, the split box takes the top of the first pane's column.
        float top = frame.top + (index == 0 && fSplittable && !fPEView[1] ? kSplitBoxHeight : 0);
        // Leaves the horizontal bar's row free: bars ending at 384 with a width of 15 give 369.
        float bottom = barsBottom - (horizontal ? width : 0);
        GetPaneBand(index, &top, &bottom);
        // GetPaneBand may have moved the bottom, so it is held above the horizontal bar again.
        bottom = std::min(bottom, barsBottom - (horizontal ? width : 0));
        // In a very low view the top can lie below the bottom; the height is then 0, not negative,
        // and the bar is hidden below.
        const HIRect box = CGRectMake(frame.right - width, top, width, std::max(0.0f, bottom - top));
        HIViewSetFrame(bar, &box);
        // Also hides the bar of a slot without a pane, such as the second one after unsplitting.
        HIViewSetVisible(bar, IsVisible() && box.size.height > 0 && fPEView[index] != nullptr);
    }
    if (fHorizontalScrollBar) {
        const Rect area = GetTextAreaRect(0);
        // One more point of width when the status bar has its own row.
        const float reach = FullWidthStatusBar() ? 1 : 0;
        const HIRect box =
            CGRectMake(area.left, barsBottom - width, std::max(0.0f, area.right - area.left + reach), width);
        HIViewSetFrame(fHorizontalScrollBar, &box);
    }
}

// The bars follow the stored top lines and the horizontal offset.
void CTextView::SyncScrollBars() {
    ForEachPane([this](SInt16 index, PEView* pane, bool*) {
        ControlRef bar = fPEViewInfo[index].scrollBar;
        if (!bar)
            return;
        const SInt32 v = GetVisibleLineCount(index);
        const SInt32 extra = fPEViewInfo[index].extraLines + ExtraLinesPastEnd(index);
        // The highest top line: 100 lines with 30 visible and no extra give 70, 16 extra lines
        // give 86, and a text shorter than the pane gives 0.
        const SInt32 maximum = std::max<SInt32>(PEGetLineCount(pane) - v + extra, 0);
        // Set before the value, because a control limits its value to the current range and would
        // cut off a top line beyond the old maximum.
        SetControl32BitMaximum(bar, maximum);
        SetControlViewSize(bar, v);
        SetControl32BitValue(bar, fPEViewInfo[index].topLine);
    });
    if (fHorizontalScrollBar) {
        SetControl32BitMaximum(fHorizontalScrollBar, fHorizontalMaximum);
        // The offset starts at -5, so adding 5 makes the bar read 0 at the far left; an offset of
        // 20 shows as 25.
        SetControl32BitValue(fHorizontalScrollBar, SInt32(std::lround(fHorizontalOffset + 5)));
    }
}
