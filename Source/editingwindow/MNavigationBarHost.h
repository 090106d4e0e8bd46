#pragma once
// MNavigationBarHost: how a window holds and controls its navigation bar, a
// CNavbarView 16 points high across the top of its text area. The bar is
// shown only while at least one of the navigation bar's switches is on
// (IsNavigationBarWanted); windows take its height off their document area.
//
// Life: mixed into the window; the bar belongs to the window's view tree,
// the host only points at it (null until SetNavigationBarView). Main thread.

#include <CoreFoundation/CFBase.h>

class CNavbarView;

class MNavigationBarHost {
public:
    MNavigationBarHost() = default;
    virtual ~MNavigationBarHost() = default;
    MNavigationBarHost(const MNavigationBarHost&) = delete;
    MNavigationBarHost& operator=(const MNavigationBarHost&) = delete;

    // Stores the bar and shows it when it is wanted, hides it otherwise.
    void SetNavigationBarView(CNavbarView* bar);
    CNavbarView* GetNavigationBarView() const { return fNavigationBar; }
    // The bar exists and it and its ancestors are visible.
    bool IsNavigationBarVisible() const;
    // 16 while the bar is visible, else 0.
    UInt16 GetNavigationBarHeight() const;
    // The room at the bar's left end (the text view's line-number bar and gutter).
    void SetNavigationBarInset(UInt16 width);
    void InvalidateNavigationBar();
    void SetNavigationBarVisible(bool visible);

private:
    CNavbarView* fNavigationBar = nullptr;  // not owned
};

// Whether any of "NavbarShowDocumentNavigation", "NavbarShowFunctionMenu",
// "NavbarShowMarkerMenu", "NavbarShowCounterpartButton",
// "NavbarShowIncludedFilesMenu", "NavbarShowDocumentIcon" is on (the text
// options button's switch does not count).
bool IsNavigationBarWanted();
