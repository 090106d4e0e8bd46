// The text view's side of the font panel.

#include "textview/TextViewFontPanel.h"

#include "Graphics/NSFont.h"
#include "AppKit/NSFontPanel.h"
#include "documents/CTextDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/ErrorAlerts.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

TextViewActivatedHook gActivatedHook = nullptr;

// Each caller changes one setting and passes null or 0 for the other. The document is marked only
// after the view accepted the change, so a refusal leaves it unmarked.
void ApplyAndMarkDocument(CTextView* view, NSFont* font, SInt16 tabWidth) {
    const OSStatus status = view->SetFontAndTabWidth(font, tabWidth, 0);
    if (status != noErr) {
        ShowErrorAlert(status);
        return;
    }
    if (CTextDocument* document = view->GetDocument())
        document->SetModified(true);
}

}  // namespace

void TextViewUpdateFontPanel(CTextView* view) {
    CWindow* window = view ? static_cast<CView*>(view)->GetWindow() : nullptr;
    if (!window || !window->IsKeyWindow())
        return;
    NSFontManager* manager = NSFontManager::sharedFontManager();
    manager->setSelectedFont(view->GetFont(), false);
    // Passing false asks only for a panel that already exists, so null is an ordinary answer here.
    NSFontPanel* panel = manager->fontPanel(false);
    if (!panel || !panel->isVisible())
        return;
    panel->setTabWidthAccessoryInstalled(true);
    panel->setTabWidthEnabled(true);
    panel->setTabWidthValue(view->GetTabWidth());
}

void TextViewChangeFont(CTextView* view, NSFont* font) {
    if (!view || !font)
        return;
    // Choosing the font already in use returns early, which keeps the document from being marked
    // as changed.
    if (NSFont* current = view->GetFont(); current && current->isEqual(font))
        return;
    ApplyAndMarkDocument(view, font, 0);
}

void TextViewChangeTabWidth(CTextView* view, int width) {
    if (!view)
        return;
    if (width <= 0) {
        PlayAlertSound();
        // The refused number may still stand in the panel's field, so the view's width is written
        // back, provided the panel exists and has its accessory.
        if (NSFontPanel* panel = NSFontManager::sharedFontManager()->fontPanel(false); panel && panel->hasAccessoryView())
            panel->setTabWidthValue(view->GetTabWidth());
        return;
    }
    if (width == view->GetTabWidth())
        return;
    // The limit is applied before narrowing to 16 bits: 40000 becomes 32767, where a bare cast
    // would give -25536.
    ApplyAndMarkDocument(view, nullptr, SInt16(std::min(width, 0x7FFF)));
}

void SetTextViewActivatedHook(TextViewActivatedHook hook) { gActivatedHook = hook; }

void TellTextViewActivated(CTextView* view) {
    if (gActivatedHook && view)
        gActivatedHook(view);
}
