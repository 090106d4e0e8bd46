/*
 * Draws the lock state of the view's document as a padlock and toggles that state on a click.
 * Messages from the view or document only ask for a new layout; Draw and PerformAction each query
 * the document afresh, so no copy of the lock state is kept here that could go stale. Click saves
 * the modifier keys in a field because PerformAction has no parameter for them.
 */
#include "editingwindow/DocumentLockStateStatusBarItem.h"

#include "CoreServices/Events.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

#include <cmath>

namespace {

constexpr float kMargins = 20;
constexpr float kPadlockHeight = 16;

// Compares string pointers, not characters, so a message matches only when the sender passes these
// same constants.
bool IsLockRedrawMessage(CFStringRef message) {
    return message == kMsgDocumentOpenComplete || message == kMsgDocumentSaved || message == kMsgDocumentReverted ||
           message == kMsgDocumentDiskFileChanged || message == kMsgDocNeedsStatusBarRedraw ||
           message == kMsgDocumentLockChanged;
}

}  // namespace

DocumentLockStateStatusBarItem::DocumentLockStateStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                               CTextView* view)
    : CStatusBarItem(status, bar, 'DLck', nullptr, true, false, 0), fView(view) {
    // The view and its document may each be null. The document registered with is the one the view
    // has at construction.
    if (fView) {
        fView->AddListener(this);
        if (CTextDocument* document = fView->GetDocument())
            document->AddListener(this);
    }
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_DOCLOCK"));
}

void DocumentLockStateStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (ForgetViewGoingAway(message, param, fView)) {
        return;
    }
    if (IsLockRedrawMessage(message)) {
        if (IsVisible())
            GetManager()->LayoutItems(true, this);
        return;
    }
    CStatusBarItem::ListenToMessage(message, object, param);
}

float DocumentLockStateStatusBarItem::GetContentWidth() { return kPadlockImageWidth + kMargins; }

void DocumentLockStateStatusBarItem::Draw(Rect rect, bool pressed, CGContextRef context) {
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    // Without a view or document the padlock is drawn open.
    const bool closed = document && !document->IsUnlocked();
    const bool active = GetManager()->GetActiveState() != 0;
    const StatusImageState state = StatusImageStateFor(pressed, active);
    const float left = std::round((rect.left + rect.right - kPadlockImageWidth) / 2);
    // Rounding keeps the image on whole coordinates: top 0 and bottom 23 give (23 - 16) / 2 = 3.5,
    // drawn at 4.
    const float top = std::round((rect.top + rect.bottom - kPadlockHeight) / 2);
    DrawPadlockImage(left, top, closed, state, StatusImageFraction(active), context);
}

void DocumentLockStateStatusBarItem::Click(Rect rect, FloatPoint where, UInt32 modifiers) {
    // Stored before the inherited Click, so that an action it starts sees the keys of this click
    // and not those of the one before.
    fClickModifiers = modifiers;
    CStatusBarItem::Click(rect, where, modifiers);
}

OSStatus DocumentLockStateStatusBarItem::PerformAction() {
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    // A document without a file locks only when it says it stands for one ('Fake').
    if (!document || (!document->HasFile() && !document->GetBooleanProperty('Fake', kAEFlagQuiet, false)))
        return noErr;
    if (document->IsUnlocked())
        return document->Lock();
    const bool ask = !(fClickModifiers & optionKey);
    return document->Unlock(ask);
}
