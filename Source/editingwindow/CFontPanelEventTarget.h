#pragma once
// CFontPanelEventTarget: what the font panel talks to. At most one object is
// the panel's current target at a time: it receives the font the user picks
// and tells the panel which font and tab width to show. Text views and the
// font well are targets; a window becoming active makes its front text
// view's target current.
//
// Life: targets are owned by whoever makes them (the current-target slot
// does not own); a target being destroyed leaves the slot empty when it was
// current. Main thread only.

class CTextView;
class NSFont;

class CFontPanelEventTarget {
public:
    // The first target made in the process takes the shared font manager.
    CFontPanelEventTarget();
    virtual ~CFontPanelEventTarget();
    CFontPanelEventTarget(const CFontPanelEventTarget&) = delete;
    CFontPanelEventTarget& operator=(const CFontPanelEventTarget&) = delete;

    // Shows this target's font and tab width in the panel.
    virtual void UpdateFontPanel() = 0;
    // Applies the font chosen in the panel.
    virtual void ChangeFont(NSFont* font) = 0;
    virtual void ChangeTabWidth(int) {}
    // Whether the panel shows the tab-width field for this target.
    virtual bool WantsFontPanelTabWidth() = 0;
};

// A non-null target becomes current: the tab-width field is shown or removed
// as it wants, then it updates the panel. Null does nothing (see Clear).
void SetFontPanelEventTarget(CFontPanelEventTarget* target);
void ClearFontPanelEventTarget();
CFontPanelEventTarget* GetFontPanelEventTarget();
// The target's UpdateFontPanel when it is the current one.
void UpdateFontPanelIfCurrent(CFontPanelEventTarget* target);

// A text view as a target (TextViewFontPanel.h holds what it does). It
// forgets its view when the view goes ("TextViewGoingAway"), and then gives
// up the current-target slot, so a font picked afterwards is ignored.
class CTextViewFontPanelTarget : public CFontPanelEventTarget {
public:
    explicit CTextViewFontPanelTarget(CTextView* view);
    ~CTextViewFontPanelTarget() override;

    void UpdateFontPanel() override;
    void ChangeFont(NSFont* font) override;
    void ChangeTabWidth(int width) override;
    bool WantsFontPanelTabWidth() override { return true; }
    CTextView* GetTextView() const { return fView; }

private:
    class Watcher;
    CTextView* fView;
    Watcher* fWatcher;  // owned
};

// The text view's target, made on first use and gone with the view; null for
// null.
CFontPanelEventTarget* GetTextViewFontPanelTarget(CTextView* view);
// The target of the front window's front text view, or null.
CFontPanelEventTarget* GetFrontWindowFontPanelTarget();
