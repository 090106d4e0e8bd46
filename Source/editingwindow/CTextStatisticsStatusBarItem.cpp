/*
 * Shows character, word and line figures for one text view, taken from the whole text or, while
 * something is selected, from the selection. Messages from the view, its storage, its document and
 * the preferences mark figures stale and drop the cached text. GetDisplayText then rebuilds that
 * text through ComputeCounts, which picks the whole-text or the selection count. fWordsNeeded
 * decides whether that pass counts words too, so it has to be set before the text is rebuilt.
 * After an edit an idle timer sets it, refreshes the item and ends itself.
 */
#include "editingwindow/CTextStatisticsStatusBarItem.h"

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFNumberFormatter.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemActions.h"
#include "editingwindow/StatusItemDrawing.h"
#include "documents/CTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/CRangeList.h"
#include "textview/CTextView.h"
#include "windows/CView.h"
#include "windows/MStatusBarItemManager.h"

#include <cmath>
#include <memory>

namespace {

constexpr double kWholeTextIdleDelay = 0.75;
constexpr double kSelectionIdleDelay = 0.1;

// False when either string is null, two nulls included, because CFStringCompare must not be given
// a null string.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

// Made on first use and kept for the life of the process, so a locale changed later does not reach
// it. A failed creation is kept as well, and CopyTextStatistics then returns null on each call.
CFNumberFormatterRef DecimalFormatter() {
    static CFNumberFormatterRef formatter = [] {
        auto locale = Adopt(CFLocaleCopyCurrent());
        return CFNumberFormatterCreate(nullptr, locale, kCFNumberFormatterDecimalStyle);
    }();
    return formatter;
}

CFStringRef CopyCount(CFNumberFormatterRef formatter, SInt32 count) {
    return CFNumberFormatterCreateStringWithValue(nullptr, formatter, kCFNumberSInt32Type, &count);
}

CFStringRef CopyWords(CFNumberFormatterRef formatter, SInt32 words) {
    // This test has to come before the one for negative values: kOverThreshold is -2 and would
    // otherwise be shown as a figure not counted yet.
    if (words == CTextStatisticsStatusBarItem::kOverThreshold)
        return CFSTR("\u221E");
    if (words < 0)
        return CFSTR("\u2026");
    return CopyCount(formatter, words);
}

// The bar and the help text are built by the same code and differ only in these strings. Each of
// the three figure formats must hold exactly one %@, since one string object is passed for it.
struct StatisticsFormat {
    CFStringRef chars, words, lines, separator;
};
const StatisticsFormat kBarFormat = {CFSTR("%@"), CFSTR("%@"), CFSTR("%@"), CFSTR(" / ")};
const StatisticsFormat kHelpFormat = {CFSTR("%@ characters"), CFSTR("%@ words"), CFSTR("%@ lines"),
                                          CFSTR(",\n")};

// The test for 0 comes first so that the character before the start of the text is never asked
// for.
bool EndsWithoutLineFeed(CTextStorage* storage, SInt32 end) {
    return end == 0 || storage->GetCharacter(end - 1) != 0x0A;
}

}  // namespace

CFStringRef CopyTextStatistics(SInt32 characters, SInt32 words, SInt32 lines, bool help) {
    CFNumberFormatterRef formatter = DecimalFormatter();
    if (!formatter)
        return nullptr;
    const StatisticsFormat& format = help ? kHelpFormat : kBarFormat;
    auto chars = Adopt(CopyCount(formatter, characters));
    auto wordText = Adopt(CopyWords(formatter, words));
    auto lineText = Adopt(CopyCount(formatter, lines));
    auto a = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.chars, chars.Get()));
    auto b = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.words, wordText.Get()));
    auto c = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.lines, lineText.Get()));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@%@%@%@"), a.Get(), format.separator, b.Get(),
                                    format.separator, c.Get());
}

CTextStatisticsStatusBarItem::CTextStatisticsStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                           CTextView* view)
    : CStatusBarItem(status, bar, 'STXS', nullptr, true, false, 0), fView(view) {
    if (fView) {
        fView->AddListener(this);
        fView->GetTextStorage()->AddListener(this);
        if (CTextDocument* document = fView->GetDocument())
            document->AddListener(this);
    }
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->AddListener(this);
    // Makes the first GetDisplayText below count the words at once, instead of showing the
    // ellipsis until the timer fires.
    fWordsNeeded = true;
    GetDisplayText();
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_TEXTSTATS"));
    if (IsVisible())
        StartIdleTimer();
}

// The timer holds this item as its target, so it must not outlive it.
CTextStatisticsStatusBarItem::~CTextStatisticsStatusBarItem() { StopIdleTimer(); }

void CTextStatisticsStatusBarItem::ComputeCounts() {
    if (!fView)
        return;
    CPrefManager* prefs = CPrefManager::Shared();
    const bool hardLines = prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews"));
    const UInt32 threshold = prefs ? prefs->GetUInt32(CFSTR("Editor_AutoWordCountSizeThreshold")) : 0;
    if (fSelectionMode)
        CountSelection(threshold, hardLines);
    else
        CountWholeText(threshold, hardLines);
    // Words are counted once per request. Later passes refresh characters and lines but leave
    // fWords alone until something sets the flag again.
    fWordsNeeded = false;
}

// The line figure spans the whole selection, from its first start to its last end.
void CTextStatisticsStatusBarItem::CountSelection(UInt32 threshold, bool hardLines) {
    CTextStorage* storage = fView->GetTextStorage();
    fCharacters = 0;
    fLines = 0;
    if (fWordsNeeded)
        fWords = 0;
    SInt32 start = 0, end = 0;
    fView->GetSelection(&start, &end);
    if (fView->HasMultipleSelection()) {
        OSErr err = noErr;
        std::unique_ptr<CRangeList> ranges(fView->CopySelectionRanges(&err));
        SInt32 words = 0;
        for (SInt32 i = 0; ranges && i < ranges->GetCount(); ++i) {
            SInt32 rangeStart = 0, rangeEnd = 0;
            if (!ranges->GetRange(i, &rangeStart, &rangeEnd))
                continue;
            // Adds up the selected stretches only, without the gaps: ranges 0-5 and 10-12 give 7
            // characters.
            fCharacters += rangeEnd - rangeStart;
            if (fWordsNeeded)
                words += storage->CountWords(rangeStart, rangeEnd, nullptr);
        }
        // The limit is held against the sum of the ranges: with a threshold of 1000, two ranges of
        // 600 characters make 1200 and show as over the threshold.
        if (fWordsNeeded)
            fWords = threshold != 0 && UInt32(fCharacters) >= threshold ? kOverThreshold : words;
    } else if (start != end) {
        fCharacters = end - start;
        if (fWordsNeeded)
            fWords = UInt32(end - start) < threshold ? storage->CountWords(start, end, nullptr) : kOverThreshold;
    } else {
        // Nothing is selected, so the zeros set above stand.
        return;
    }
    fLines = hardLines ? fView->GetHardLineIndex(end) - fView->GetHardLineIndex(start)
                       : fView->GetLineIndex(end) - fView->GetLineIndex(start);
    // The difference of line indexes misses a last line that no line feed closes. With "a\nb"
    // selected as a whole the two ends lie one line apart, and this step makes it 2.
    if (end == storage->GetTextLength() && EndsWithoutLineFeed(storage, end))
        ++fLines;
}

void CTextStatisticsStatusBarItem::CountWholeText(UInt32 threshold, bool hardLines) {
    CTextStorage* storage = fView->GetTextStorage();
    const SInt32 length = storage->GetTextLength();
    fCharacters = length;
    if (fWordsNeeded) {
        // The limit itself counts as over: with a threshold of 1000, a text of 999 characters is
        // counted and one of 1000 is not.
        if (UInt32(length) >= threshold)
            fWords = kOverThreshold;
        else
            fWords = length == 0 ? 0 : storage->CountWords(0, length, nullptr);
    }
    // Unlike the length, lines are recounted only after something has set fLines to kStale, so
    // code that changes what a line is must do that first.
    if (fLines == kStale)
        fLines = hardLines ? fView->GetHardLineCount() : fView->GetLineCount();
}

// The string stays owned by the item and lasts until the next Reset of fDisplayText, so a caller
// that keeps it longer must retain it.
CFStringRef CTextStatisticsStatusBarItem::GetDisplayText() {
    if (!fDisplayText) {
        ComputeCounts();
        fDisplayText = Adopt(CopyTextStatistics(fCharacters, fWords, fLines, false));
    }
    return fDisplayText;
}

float CTextStatisticsStatusBarItem::GetContentWidth() { return StatusItemTextWidth(GetDisplayText(), false) + kImageMargin; }

CFStringRef CTextStatisticsStatusBarItem::CopyHelpText() {
    // Called for its effect: it brings the counts up to date if the cached text was dropped, so
    // the help shows the same figures as the bar.
    GetDisplayText();
    return CopyTextStatistics(fCharacters, fWords, fLines, true);
}

OSStatus CTextStatisticsStatusBarItem::PerformAction() {
    const Rect rect = GetManager()->GetItemRect(this);
    // An item without width has no place to point at, so nothing is shown; the result is noErr
    // either way.
    if (rect.right > rect.left && fView && DocumentInfoPresenter())
        DocumentInfoPresenter()(fView, DocumentFilePath(fView).c_str(),
                                CGPointMake((rect.left + rect.right) / 2, rect.top), 1);
    return noErr;
}

// The text is rebuilt even while the item is hidden; visibility of the item and its host view only
// decides whether the layout redraws.
void CTextStatisticsStatusBarItem::Refresh() {
    fDisplayText.Reset();
    GetDisplayText();
    CView* host = GetManager()->GetHostView();
    GetManager()->LayoutItems(IsVisible() && host && host->IsVisible(), this);
}

void CTextStatisticsStatusBarItem::SetSelectionMode(bool selectionMode) {
    if (fSelectionMode == selectionMode)
        return;
    fSelectionMode = selectionMode;
    // The old figures belong to the other mode. Without this, CountWholeText would keep the
    // selection's line count after the selection is dropped.
    fCharacters = fWords = fLines = kStale;
    fWordsNeeded = true;
    Refresh();
}

void CTextStatisticsStatusBarItem::ContentsChanged(bool wordsToo) {
    // fWords keeps its last value after an ordinary edit, so the figure does not flicker to an
    // ellipsis while typing; replaced contents make it stale as well.
    fCharacters = fLines = kStale;
    if (wordsToo)
        fWords = kStale;
    fDisplayText.Reset();
    if (IsVisible())
        GetManager()->LayoutItems(true, this);
    StartIdleTimer();
}

void CTextStatisticsStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // Has to come first: the branches below use fView, and StartIdleTimer makes no new timer once
    // it is null.
    if (ForgetViewGoingAway(message, param, fView)) {
        StopIdleTimer();
        return;
    }
    if (message == kMsgTextStorageContentsChanged) {
        ContentsChanged(false);
    } else if (message == kMsgTextStorageContentsReplaced || message == kMsgDocumentOpenComplete) {
        ContentsChanged(true);
    } else if (message == kMsgTextViewSelChange || message == kMsgTextViewDragSelChange ||
               message == kMsgTextViewDragSelChangeDone) {
        if (!fView)
            return;
        SInt32 start = 0, end = 0;
        fView->GetSelection(&start, &end);
        SetSelectionMode(start != end || fView->HasMultipleSelection());
        // Going from one selection to another leaves the mode unchanged, and SetSelectionMode then
        // returns early, so the new word count has to be requested here.
        if (fSelectionMode) {
            fWordsNeeded = true;
            fDisplayText.Reset();
            StartIdleTimer();
        }
        Refresh();
    } else if (message == kMsgPrefChanged && param) {
        CFStringRef key = static_cast<const PrefChangeParam*>(param)->key;
        if (Same(key, CFSTR("UseHardLineNumbersInSoftWrappedViews"))) {
            // Only the line figure depends on this preference; the word count stays valid and is
            // not repeated.
            fLines = kStale;
            Refresh();
        } else if (key && CFStringHasSuffix(key, CFSTR("Color"))) {
            GetManager()->RedrawItem(this);
        }
        CStatusBarItem::ListenToMessage(message, object, param);
    } else if (message == kMsgAppleColorPreferencesChanged) {
        GetManager()->RedrawItem(this);
    } else {
        CStatusBarItem::ListenToMessage(message, object, param);
    }
}

// Does nothing while a timer exists, so a timer keeps the delay of the mode it was started in.
void CTextStatisticsStatusBarItem::StartIdleTimer() {
    if (!fIdleTimer && fView)
        fIdleTimer = CTimer::NewIdleTimer(this, 0, nullptr,
                                          fSelectionMode ? kSelectionIdleDelay : kWholeTextIdleDelay, true);
}

void CTextStatisticsStatusBarItem::StopIdleTimer() {
    delete fIdleTimer;
    fIdleTimer = nullptr;
}

void CTextStatisticsStatusBarItem::IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32, void*) {
    if (timer != fIdleTimer || state != kEventLoopIdleTimerStarted)
        return;
    fWordsNeeded = true;
    Refresh();
    // The timer serves one recount. Clearing fIdleTimer is what lets StartIdleTimer make another
    // after the next change.
    StopIdleTimer();
}

void CTextStatisticsStatusBarItem::VisibilityChanged(bool visible) {
    // Words may have gone out of date while no timer ran, so showing the item schedules a recount.
    if (visible)
        StartIdleTimer();
    else
        StopIdleTimer();
}

void CTextStatisticsStatusBarItem::Draw(Rect rect, bool pressed, CGContextRef context) {
    const bool active = GetManager()->GetActiveState() != 0;
    // The insets 26 and 5 add up to kImageMargin (31), which GetContentWidth adds to the text
    // width. Change them together, or the text no longer fits its item.
    DrawStatusItemText(GetDisplayText(), rect.left + 26, rect.right - 5, rect.top + 12, active, context);
    float tint[3] = {0, 0, 0};
    if (fSelectionMode) {
        CGFloat red = 0, green = 0, blue = 0, alpha = 0;
        NSColor::selectedTextBackgroundColor()->getRed(&red, &green, &blue, &alpha);
        tint[0] = float(red), tint[1] = float(green), tint[2] = float(blue);
    }
    const StatusImageState state = StatusImageStateFor(pressed, active);
    // Always lands on a half coordinate: spare heights of 4 and 5 both give floor 2 and a top of
    // 2.5.
    const float top = std::floor((rect.top + rect.bottom - kDocumentImageWidth) / 2) + 0.5f;
    DrawDocumentImage(rect.left + 5, top, state, 1.0f, fSelectionMode ? tint : nullptr, context);
}
