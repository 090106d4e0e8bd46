#pragma once
// CTextStatisticsStatusBarItem ('STXS'): characters / words / lines of the
// view's whole text, or of its selection while one is made (the document
// image is then tinted with the highlight colour). Words, the costly
// figure, are counted only when the user is idle (0.75 s for the whole
// text, 0.1 s for a selection), immediately when a selection changes, and
// never for a range at or above "Editor_AutoWordCountSizeThreshold" (shown
// as U+221E); a figure not counted yet shows U+2026. Typing leaves the
// words figure as it was until the idle recount.
//
// Life: made by the bar (which owns it); its timer lives while it is shown
// and goes with it. Main thread only.

#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "windows/CStatusBarItem.h"

class CTextView;

class CTextStatisticsStatusBarItem : public CStatusBarItem, public CTimerTarget {
public:
    // The counts' special values.
    static constexpr SInt32 kStale = -1;
    static constexpr SInt32 kOverThreshold = -2;

    CTextStatisticsStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    ~CTextStatisticsStatusBarItem() override;

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    float GetWidth() override { return kImageMargin; }
    float GetContentWidth() override;
    CFStringRef CopyHelpText() override;
    // Shows the file information, pointing at the middle of the item's top edge.
    OSStatus PerformAction() override;
    void VisibilityChanged(bool visible) override;
    void IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32 message, void* data) override;

    // The bar text (computed when missing); null without a number formatter.
    CFStringRef GetDisplayText();
    bool IsSelectionMode() const { return fSelectionMode; }
    bool IsIdleTimerRunning() const { return fIdleTimer != nullptr; }

private:
    static constexpr float kImageMargin = 31;
    void ComputeCounts();
    void CountSelection(UInt32 threshold, bool hardLines);
    void CountWholeText(UInt32 threshold, bool hardLines);
    void SetSelectionMode(bool selectionMode);
    void Refresh();
    void StartIdleTimer();
    void StopIdleTimer();
    void ContentsChanged(bool wordsToo);

    CTextView* fView;  // not owned
    bool fSelectionMode = false;
    bool fWordsNeeded = false;
    SInt32 fCharacters = kStale;
    SInt32 fWords = kStale;
    SInt32 fLines = kStale;
    CTimer* fIdleTimer = nullptr;  // owned
    ObjectRef<CFStringRef> fDisplayText;
};

// chars, separator, words, separator, lines in the bar's form (help false:
// "1 / 2 / 3") or the help text's ("1 characters,\n2 words,\n3 lines"),
// U+221E for over-threshold words, U+2026 for words not counted (+1; null
// without a locale number formatter).
CFStringRef CopyTextStatistics(SInt32 characters, SInt32 words, SInt32 lines, bool help);
