#pragma once
// CNamedPopupStatusItem: a pop-up item of a text view's status bar that
// shows one text (a language, an encoding, a line-break or magnification
// name) and whose menu changes what it names. The text and its width are
// kept until the subclass sets them again; a null text draws nothing and
// leaves the item as wide as its two margins of 10.
//
// Life: made by the bar (which owns it) for one text view; it listens to
// the view's broadcaster while both live. Main thread only.

#include "foundation/ObjectRef.h"
#include "windows/CStatusBarItem.h"

class CTextDocument;
class CTextView;

class CNamedPopupStatusItem : public CStatusBarPopupItem {
public:
    // menuID: the menu resource each pop-up starts from; narrowest: the
    // least width shown is the margins instead of the whole text.
    CNamedPopupStatusItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view, OSType code,
                          SInt16 menuID, StatusBarPopulateMenu populate, CFStringRef choiceMessage, UInt32 command,
                          CFStringRef helpKey, bool narrowest);
    ~CNamedPopupStatusItem() override;

    // Forgets the view when it goes away.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    float GetWidth() override;
    float GetContentWidth() override { return fTextWidth + kMargins; }
    float GetTitleWidth() override { return fTextWidth; }
    void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) override;

    CFStringRef GetText() const { return fText; }
    CTextView* GetTextView() const { return fView; }
    // The view's document, or null.
    CTextDocument* GetDocument() const;

protected:
    // Takes the text (+1, or null), measures it (cached) and lays the bar
    // out again with redraw when asked.
    void SetText(CFStringRef text, bool layout);

private:
    static constexpr float kMargins = 20;
    CTextView* fView;  // not owned
    ObjectRef<CFStringRef> fText;
    float fTextWidth = 0;
    bool fNarrowest;
};
