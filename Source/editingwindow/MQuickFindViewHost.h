#pragma once
// MQuickFindViewHost: the mix-in of a window that has a quick-find bar (the
// editing window, browser windows, the reference window). The host answers
// the text view the bar searches; the bar is a view of the host's view tree.
//
// A host window, in its FinishCreate, makes the bar (QuickFindView with the
// host and the window), adds it to its view manager as a non-focusable child
// of its text container, then AttachQuickFindView. The host subtracts
// GetQuickFindHeight at the top of its document area.
//
// Life: the bar is owned by the window's view tree; fQuickFindView is not
// owned and is null until attached; the bar lays out its own window.
// Main thread only.

class CTextView;
class QuickFindView;

class MQuickFindViewHost {
public:
    MQuickFindViewHost() = default;
    virtual ~MQuickFindViewHost() = default;
    MQuickFindViewHost(const MQuickFindViewHost&) = delete;
    MQuickFindViewHost& operator=(const MQuickFindViewHost&) = delete;

    // The text view the bar searches; null when there is none.
    virtual CTextView* GetSearchTextView() = 0;
    // Whether the host shows a navigation bar right below the bar (then the
    // bar draws no bottom border of its own).
    virtual bool IsNavigationBarVisible() { return false; }

    // Stores the bar, builds its subviews and hides it.
    void AttachQuickFindView(QuickFindView* view);
    QuickFindView* GetQuickFindView() const { return fQuickFindView; }
    bool IsQuickFindVisible() const;
    // 30 while the bar is attached and visible, else 0.
    float GetQuickFindHeight() const;
    // Shows or hides the bar and lays the window out; shown in a window that
    // is not being opened, the search field takes the keyboard focus.
    void ShowQuickFind(bool show);
    void InvalidateQuickFind();

protected:
    QuickFindView* fQuickFindView = nullptr;
};
