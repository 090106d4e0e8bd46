/*
 * Registers the program's view classes and connects the shared font and spelling panels to text
 * views.
 */
#include "app/StartupRegistrations.h"

#include "controls/CActionGearHIView.h"
#include "controls/CBigListHIView.h"
#include "controls/XTFileWellView.h"
#include "editingwindow/CFontPanelEventTarget.h"
#include "editingwindow/FontPanel.h"
#include "editingwindow/SpellingPanel.h"
#include "editingwindow/XTRoundRectButton.h"
#include "foundation/Exception.h"
#include "textview/TextViewFontPanel.h"
#include "windows/CViewManager.h"

void RegisterViewClasses() {
    // Filling the array calls each registration before any status is looked at, so a failed one
    // does not stop those after it. The loop then raises the first failure in this order.
    const OSStatus statuses[] = {
        CActionGearHIView::RegisterClass(),      CBigListHIView::RegisterClass(),
        CViewManager::RegisterContainerClass(), XTFileWellView::RegisterClass(),
        RegisterXTRoundRectButtonClass(),
    };
    for (OSStatus status : statuses)
        if (status != noErr)
            RaiseOSErr(CODE_LOCATION, status);
}

void InitSharedPanels() {
    InitFontPanelBridge();
    InitSpellingPanelRouting();
    // Moves the font panel's target along each time a text view becomes active.
    SetTextViewActivatedHook([](CTextView* view) { SetFontPanelEventTarget(GetTextViewFontPanelTarget(view)); });
}
