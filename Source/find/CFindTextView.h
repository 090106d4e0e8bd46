#pragma once
// CFindTextView: a search or replacement field of the find window — a text
// view over a private storage, soft-wrapped to its width, without gutter or
// line numbers. Return and Enter confirm ("FindTextFieldConfirm"), Esc and
// Command-period dismiss ("FindTextFieldDismiss"), both broadcast with the
// field as parameter and never typed; Tab moves to the other field; with
// Option held, Return and Tab are typed. The find commands are left to the
// owning view. The field draws a square text-field frame around itself and
// shows whole lines only. Text dropped into it becomes the find manager's
// search or replacement string at once.
//
// Life: made and owned like any view (the window's view manager deletes it);
// the storage is shared with the owning view. Main thread.

#include "textview/CTextView.h"

#include <memory>

extern const CFStringRef kFindTextFieldConfirm;
extern const CFStringRef kFindTextFieldDismiss;

class CFindTextView : public CTextView {
public:
    // index: 1 for the search field, 2 for the replacement field.
    CFindTextView(CWindow* window, CTextStorage* storage, int index);

    // One pane, no gutter or line numbers, wrapped at the view's width.
    void SetUpDisplay();
    int GetIndex() const { return fIndex; }
    // The height of one line of the field's text; 0 before SetUpDisplay.
    int GetLineHeight();

    bool FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) override;
    void GetWidthLimits(short* outMin, short* outMax) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    // The text, then a square text-field frame around it, darker while the
    // window is active.
    void Draw(CGContextRef context) override;
    // The same frame around the focus rectangle; false, so the standard ring is drawn too.
    bool DrawCustomFocusRing(CGContextRef context, bool focused, Rect frame) override;
    // The pane shows whole lines only: from 6 points below the top down to
    // as many lines as fit above 6 points from the bottom, 2 points in from
    // the left and clear of the small vertical scroll bar at the right.
    void Layout() override;
    // After the text view has queued the drop: one more step on the main
    // queue, which runs once the dropped text is in, stores the field's whole
    // text in the find manager as the search (field 1) or the replacement
    // (field 2), the other string and the mode kept, the find pasteboard
    // not written.
    OSErr ProcessDropItemsLater() override;

private:
    void StoreTextInFindManager();

    int fIndex;
    bool fDisplaySetUp = false;
    std::shared_ptr<CFindTextView*> fLifeToken = std::make_shared<CFindTextView*>(this);
};
