/*
 * Keeps a navigation bar pop-up attached to the current text view and shows it only while there is
 * one. Tracking messages reach SetTextView through ListenToMessage, which passes on what the
 * tracking does not use. Listening runs both ways: the item hears the view and its document, and
 * the view hears the item's choices. Subclasses adjust this through IsShownFor and
 * TakesViewFromWindow.
 */
#include "editingwindow/CNavbarPopupItem.h"

#include "documents/CTextDocument.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/NavigationBarTracking.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CLanguageModule.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

bool ViewScansFunctions(CTextView* view) {
    if (!view)
        return false;
    // The language can lack a module, which counts as not scanning functions.
    CPlugInLanguageModule* module =
        XQLanguageMap::sharedLanguageMap()->moduleForCode(view->GetTextStorage()->GetLanguageCode());
    return module && (module->GetFeatures() & kXQLMScansFunctions);
}

CNavbarPopupItem::CNavbarPopupItem(OSStatus* status, MStatusBarItemManager* bar, OSType code, CFStringRef prefKey,
                                   SInt32 arrowFlags, StatusBarPopulateMenu populate, CFStringRef choiceMessage,
                                   UInt32 command)
    : CStatusBarPopupItem(status, bar, code, prefKey, true, arrowFlags, 0, populate, this, choiceMessage, command) {
    // Only a CNavbarView has a choice handler; with another kind of bar none is added.
    if (auto* navbar = dynamic_cast<CNavbarView*>(bar))
        AddListener(navbar->GetChoiceHandler());
    SetVisible(false);
}

CNavbarPopupItem::~CNavbarPopupItem() {
    // The attached view is taken off the item's listeners before the item goes.
    if (fView)
        RemoveListener(fView);
}

bool CNavbarPopupItem::IsShownFor(CTextView*) { return GetManager()->GetItemVisibility(GetVisibilityCode()); }

void CNavbarPopupItem::UpdateVisibility() { SetVisible(fView && IsShownFor(fView)); }

SInt32 CNavbarPopupItem::SelectionStart() const {
    SInt32 start = 0, end = 0;
    if (fView)
        fView->GetSelection(&start, &end);
    return start;
}

void CNavbarPopupItem::SetTextView(CTextView* view) {
    // Both directions of listening to the old view end before fView changes, and both begin again
    // with the new one. Reversing the order would lose the pointer needed to detach.
    ListenToViewAndDocument(this, fView, false);
    if (fView)
        RemoveListener(fView);
    fView = view;
    UpdateVisibility();
    ListenToViewAndDocument(this, fView, true);
    if (fView)
        AddListener(fView);
}

void CNavbarPopupItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    const NavigationBarTrackingStep step =
        NavigationBarTrackingStepFor(message, object, param, fView, TakesViewFromWindow());
    // SetTextView does not redraw, so the redraw is added here for changes that come from
    // tracking.
    auto attach = [this](CTextView* view) {
        SetTextView(view);
        GetManager()->RedrawItem(this);
    };
    if (!FollowNavigationBarTracking(step, this, attach))
        CStatusBarPopupItem::ListenToMessage(message, object, param);
}
