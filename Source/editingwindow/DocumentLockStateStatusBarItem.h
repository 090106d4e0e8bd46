#pragma once
// DocumentLockStateStatusBarItem ('DLck'): a closed padlock while the view's
// document is locked, an open one otherwise; a click locks or unlocks a
// document that has a file (unlocking asks first unless Option is held).
// A click without a document, or on a document without a file, does
// nothing. Redrawn on open, save, revert, a change on disk, lock changes
// and redraw requests.

#include "windows/CStatusBarItem.h"

class CTextView;

class DocumentLockStateStatusBarItem : public CStatusBarItem {
public:
    DocumentLockStateStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    float GetContentWidth() override;
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override;
    OSStatus PerformAction() override;

private:
    CTextView* fView;  // not owned
    UInt32 fClickModifiers = 0;
};
