/*
 * Turns two menu commands into showing or hiding a shared panel. No state is kept here: each call
 * asks the panel whether it is visible, and the toggle and the menu text both rest on that answer,
 * so they agree as long as the panel does not change in between.
 */
#include "app/PanelCommands.h"

#include "editingwindow/CFontPanelEventTarget.h"
#include "editingwindow/FontPanel.h"
#include "editingwindow/SpellingPanel.h"
#include "foundation/CFStringUtilities.h"

namespace {

// Items of string list 205: show and hide each panel.
constexpr SInt16 kShowFontPanelText = 44, kHideFontPanelText = 45;
constexpr SInt16 kShowSpellingPanelText = 46, kHideSpellingPanelText = 47;
constexpr SInt16 kMenuTextList = 205;

void ToggleFontPanel() {
    // Fetched before the panel is shown, because ShowFontPanel has to be told whether this target
    // wants the tab width.
    CFontPanelEventTarget* target = GetFrontWindowFontPanelTarget();
    const bool wantsTabWidth = target && target->WantsFontPanelTabWidth();
    // On false the panel's target stays as it was. Otherwise it is set or cleared, so that a view
    // from an earlier window does not remain the target.
    if (!ShowFontPanel(!IsFontPanelVisible(), wantsTabWidth))
        return;
    if (target)
        SetFontPanelEventTarget(target);
    else
        ClearFontPanelEventTarget();
}

void ToggleSpellingPanel() {
    if (IsSpellingPanelVisible())
        HideSpellingPanel();
    else
        ShowSpellingPanel();
}

}  // namespace

bool IsPanelCommand(uint32_t command) {
    return command == kCommandToggleFontPanel || command == kCommandToggleSpellingPanel;
}

void TogglePanel(uint32_t command) {
    if (command == kCommandToggleFontPanel)
        ToggleFontPanel();
    else if (command == kCommandToggleSpellingPanel)
        ToggleSpellingPanel();
}

ObjectRef<CFStringRef> CopyPanelCommandText(uint32_t command) {
    SInt16 item = 0;
    if (command == kCommandToggleFontPanel)
        item = IsFontPanelVisible() ? kHideFontPanelText : kShowFontPanelText;
    else if (command == kCommandToggleSpellingPanel)
        item = IsSpellingPanelVisible() ? kHideSpellingPanelText : kShowSpellingPanelText;
    // The items in use are 44 to 47, which leaves 0 free to mean that the command belongs to
    // neither panel.
    if (item == 0)
        return ObjectRef<CFStringRef>();
    return Adopt(CFStringCreateFromStringListResource(nullptr, kMenuTextList, item));
}
