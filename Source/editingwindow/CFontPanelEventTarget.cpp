// The current font-panel target and the text view's target.

#include "editingwindow/CFontPanelEventTarget.h"

#include "AppKit/NSFontPanel.h"
#include "editingwindow/FontPanel.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "textview/CTextView.h"
#include "textview/TextViewFontPanel.h"
#include "textview/TextViewTargetRegistry.h"
#include "windows/CWindow.h"

namespace {

CFontPanelEventTarget* gCurrentTarget = nullptr;  // not owned

}  // namespace

CFontPanelEventTarget::CFontPanelEventTarget() { (void)NSFontManager::sharedFontManager(); }

CFontPanelEventTarget::~CFontPanelEventTarget() {
    // Another target may have become current since; it must stay, so the slot is emptied only when
    // it points here.
    if (gCurrentTarget == this)
        gCurrentTarget = nullptr;
}

void SetFontPanelEventTarget(CFontPanelEventTarget* target) {
    if (!target)
        return;
    // The slot is filled before the panel is touched, so code that asks for the current target
    // during the two calls below gets this one.
    gCurrentTarget = target;
    ShowFontPanelTabWidthControls(target->WantsFontPanelTabWidth());
    target->UpdateFontPanel();
}

void ClearFontPanelEventTarget() { gCurrentTarget = nullptr; }

CFontPanelEventTarget* GetFontPanelEventTarget() { return gCurrentTarget; }

void UpdateFontPanelIfCurrent(CFontPanelEventTarget* target) {
    if (target && target == gCurrentTarget)
        target->UpdateFontPanel();
}

// Hears the view go.
class CTextViewFontPanelTarget::Watcher : public CListener {
public:
    explicit Watcher(CTextViewFontPanelTarget* owner) : fOwner(owner) {}
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        CTextView* view = fOwner->fView;
        // The two messages carry the view differently: the first passes the view itself, the other
        // the address of a CBroadcaster pointer. Hence the extra dereference, made only once the
        // message has matched, and the cast to the base, whose address may differ from the view's.
        const bool going = CFEqual(message, kMsgTextViewGoingAway) && param == static_cast<void*>(view);
        const auto* dying = static_cast<CBroadcaster* const*>(param);
        const bool dead = CFEqual(message, kMsgBroadcasterDied) && dying && view &&
                          *dying == static_cast<CBroadcaster*>(view);
        if (!going && !dead)
            return;
        // Only a view that announces its going is asked to drop the listener; once the broadcaster
        // has died the view is not touched.
        if (going)
            view->RemoveListener(this);
        // A null view also makes the owner's destructor skip RemoveListener on an object that is
        // gone.
        fOwner->fView = nullptr;
        if (GetFontPanelEventTarget() == fOwner)
            ClearFontPanelEventTarget();
    }

private:
    CTextViewFontPanelTarget* fOwner;
};

CTextViewFontPanelTarget::CTextViewFontPanelTarget(CTextView* view) : fView(view), fWatcher(new Watcher(this)) {
    if (view)
        view->AddListener(fWatcher);
}

CTextViewFontPanelTarget::~CTextViewFontPanelTarget() {
    // The watcher must leave a view that still exists before it is deleted, or the view would go
    // on sending messages to freed memory.
    if (fView)
        fView->RemoveListener(fWatcher);
    delete fWatcher;
}

void CTextViewFontPanelTarget::UpdateFontPanel() { TextViewUpdateFontPanel(fView); }
void CTextViewFontPanelTarget::ChangeFont(NSFont* font) { TextViewChangeFont(fView, font); }
void CTextViewFontPanelTarget::ChangeTabWidth(int width) { TextViewChangeTabWidth(fView, width); }

// --- The text views' targets ----------------------------------------------------------------

namespace {

using TargetRegistry = TextViewTargetRegistry<CTextViewFontPanelTarget>;

TargetRegistry& Registry() {
    // Held through a pointer, the registry is not destroyed by the static destructors at exit.
    static TargetRegistry* registry = new TargetRegistry();  // kept for the process
    return *registry;
}

}  // namespace

CFontPanelEventTarget* GetTextViewFontPanelTarget(CTextView* view) {
    return view ? Registry().TargetFor(view) : nullptr;
}

CFontPanelEventTarget* GetFrontWindowFontPanelTarget() {
    WindowRef ref = GetUserFocusWindow();
    if (!ref)
        ref = FrontNonFloatingWindow();
    // Each step may give null: no window, a window without a CWindow, or a front text view that is
    // not a CTextView. The cast passes null on, and GetTextViewFontPanelTarget answers null with
    // null.
    CWindow* window = ref ? GetCWindowFromWindowRef(ref) : nullptr;
    return window ? GetTextViewFontPanelTarget(dynamic_cast<CTextView*>(window->GetFrontTextView())) : nullptr;
}
