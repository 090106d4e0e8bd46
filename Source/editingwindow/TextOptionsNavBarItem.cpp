/*
 * Shows the text options button and, on a click, hands the current view and a point below the
 * button to the installed presenter. The item keeps listening to its view and that view's
 * document; messages that mean a change of view come back through SetTextView, and the rest go to
 * the base class.
 */
#include "editingwindow/TextOptionsNavBarItem.h"

#include "documents/CTextDocument.h"
#include "editingwindow/NavigationBarTracking.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/AppIdentity.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

#include <cmath>

namespace {

TextOptionsPresenter& Presenter() {
    // A function's static is built on first use, so a presenter can be set even during static
    // initialization.
    static TextOptionsPresenter presenter;
    return presenter;
}

constexpr float kImageSize = 12;

}  // namespace

void SetTextOptionsPresenter(TextOptionsPresenter presenter) { Presenter() = std::move(presenter); }

TextOptionsNavBarItem::TextOptionsNavBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CStatusBarItem(status, bar, 'TxOp', CFSTR("ToolbarShowTextOptionsMenu"), true, false, 0) {
    // A failed base construction leaves the item without a view.
    if (*status == noErr)
        SetTextView(view);
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_TEXTOPTS"));
}

void TextOptionsNavBarItem::SetTextView(CTextView* view) {
    // Must run before fView changes, since it needs the old view to end the listening there.
    ListenToViewAndDocument(this, fView, false);
    fView = view;
    SetVisible(fView && GetManager()->GetItemVisibility('TxOp'));
    ListenToViewAndDocument(this, fView, true);
}

void TextOptionsNavBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    const NavigationBarTrackingStep step = NavigationBarTrackingStepFor(message, object, param, fView, false);
    if (!FollowNavigationBarTracking(step, this, [this](CTextView* attached) { SetTextView(attached); }))
        CStatusBarItem::ListenToMessage(message, object, param);
}

void TextOptionsNavBarItem::Draw(Rect rect, bool pressed, CGContextRef context) {
    const bool active = GetManager()->GetActiveState() != 0;
    // Whole coordinates keep the image sharp: an item from 0 to 26 puts it at (26 - 12) / 2 = 7.
    const float left = std::round((rect.left + rect.right - kImageSize) / 2);
    const float top = std::round((rect.top + rect.bottom - kImageSize) / 2);
    DrawTextOptionsImage(left, top, pressed ? StatusImageState::pressed : StatusImageState::normal,
                         pressed ? 1.0f : StatusImageFraction(active), context);
}

OSStatus TextOptionsNavBarItem::PerformAction() {
    if (!fView) {
        PlayAlertSound();
        return noErr;
    }
    const Rect rect = GetManager()->GetItemRect(this);
    // An item without width has no place to point at, so the click does nothing.
    if (!(rect.right > rect.left) || !Presenter())
        return noErr;
    Presenter()(fView, CGPointMake((rect.left + rect.right) / 2, rect.bottom));
    return noErr;
}
