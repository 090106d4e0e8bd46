#pragma once
// CCursorPositionStatusBarItem ('Curs'): "L: %ld C: %ld", the line and the
// visual column (tabs reach the next tab stop) of the selection start, both
// from 1. Lines are hard lines unless the view soft-wraps and
// "UseHardLineNumbersInSoftWrappedViews" is off. Redrawn on every selection
// change; its width leaves room for at least four line digits and three
// column digits, measured once per process.

#include "windows/CStatusBarItem.h"

class CTextView;

class CCursorPositionStatusBarItem : public CStatusBarItem {
public:
    CCursorPositionStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    float GetContentWidth() override;
    // Opens the go-to-line panel, pointing at the middle of the item's top edge.
    OSStatus PerformAction() override;

    // The text drawn now (+1).
    CFStringRef CopyPositionText();

private:
    CTextView* fView;   // not owned
    SInt32 fPosition;   // the offset to report; -1: the selection start
};

// rint(log10(max(n, floor)) + 0.5): the digits the width leaves room for.
int PositionDigits(SInt32 count, SInt32 floor);
