/*
 * Controls a window's navigation bar through a pointer that may be null, in which case the bar
 * counts as hidden and the requests do nothing. The preferences decide the bar's visibility once,
 * when it is stored; later changes come through SetNavigationBarVisible.
 */
#include "editingwindow/MNavigationBarHost.h"

#include "editingwindow/CNavbarView.h"
#include "foundation/CPrefManager.h"

namespace {

const CFStringRef kNavigationBarSwitches[] = {
    CFSTR("NavbarShowDocumentNavigation"), CFSTR("NavbarShowFunctionMenu"),      CFSTR("NavbarShowMarkerMenu"),
    CFSTR("NavbarShowCounterpartButton"),  CFSTR("NavbarShowIncludedFilesMenu"), CFSTR("NavbarShowDocumentIcon"),
};

}  // namespace

bool IsNavigationBarWanted() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return false;
    // One switch that is on is enough; without preferences the bar is not wanted.
    for (CFStringRef key : kNavigationBarSwitches)
        if (prefs->GetBoolean(key))
            return true;
    return false;
}

void MNavigationBarHost::SetNavigationBarView(CNavbarView* bar) {
    fNavigationBar = bar;
    if (fNavigationBar)
        fNavigationBar->SetVisible(IsNavigationBarWanted());
}

bool MNavigationBarHost::IsNavigationBarVisible() const { return fNavigationBar && fNavigationBar->IsVisible(); }

UInt16 MNavigationBarHost::GetNavigationBarHeight() const {
    return IsNavigationBarVisible() ? kNavigationBarHeight : 0;
}

void MNavigationBarHost::SetNavigationBarInset(UInt16 width) {
    if (fNavigationBar)
        fNavigationBar->SetLeadingInset(width);
}

void MNavigationBarHost::InvalidateNavigationBar() {
    // The qualified call runs CView's own version, bypassing any override in the bar's class.
    if (fNavigationBar)
        fNavigationBar->CView::Invalidate();
}

void MNavigationBarHost::SetNavigationBarVisible(bool visible) {
    if (fNavigationBar)
        fNavigationBar->SetVisible(visible);
}
