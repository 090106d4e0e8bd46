// CApplication: the application's own share of the scripting object model:
// its selection and clipboards (the six clipboards are its elements) and the
// edit commands that reach it, which the focus window's text carries out.

#include "app/CApplication.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "editingwindow/NavigationPalettes.h"
#include "windows/CWindowListFloater.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CAEClipboard.h"
#include "windows/CWindow.h"

namespace {

constexpr DescType kPropCurrentClipboard = 'ACli';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropSelection = 'sele';

bool IsEditCommand(const TAEServerEvent& event) {
    const DescType cls = event.GetEventClass();
    const DescType id = event.GetEventID();
    if (cls == 'misc')
        return id == 'PstC' || id == 'copy' || id == 'cut ' || id == 'past' || id == 'redo' || id == 'undo';
    return cls == 'Q*lt' && (id == 'ClrU' || id == 'ECpy');
}

}  // namespace

CWindow* CApplication::GetFocusWindow() {
    WindowRef window = IsInBackground() ? GetFrontWindowOfClass(kDocumentWindowClass, true) : GetUserFocusWindow();
    return window ? GetCWindowFromWindowRef(window) : nullptr;
}

SmartPtr<AEValue> CApplication::GetSelection() {
    CWindow* window = GetFocusWindow();
    return window ? window->GetSelection() : SmartPtr<AEValue>();
}

SmartPtr<AEValue> CApplication::GetClipboard() { return SmartPtr<AEValue>(new CAEClipboard()); }

int CApplication::ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) {
    if (prop == kPropCurrentClipboard)
        return state.SetValue(GetClipboard().Get(), 23);
    if (prop == kPropUserSelection || prop == kPropSelection) {
        SmartPtr<AEValue> selection = GetSelection();
        return state.SetValue(selection ? selection.Get() : GetClipboard().Get(), 23);
    }
    // The navigation palettes and the character inspector, made on first use.
    if (SmartPtr<CWindow> palette = GetPaletteFloater(prop))
        return state.SetValue(palette.Get(), 23);
    if (prop == 'Wlst') {
        // The windows palette, made on first use (+1 from the maker).
        CWindowListFloater* made = GetWindowListFloater();
        SmartPtr<CWindow> windows(made);
        if (made)
            TObjectRelease(made);
        return state.SetValue(windows.Get(), 23);
    }
    if (IsWindowProperty(prop) || prop == '!Qlt')
        return ResolveWindowProperty(prop, state, flags);
    return MAEApplication::ResolvePropertyKey(prop, state, flags);
}

int CApplication::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                  TAEServerEvent* event) {
    if (state.key.desiredClass == CAEClipboard::kClass) {
        SmartPtr<AEValue> clipboard(new CAEClipboard(index));  // -1728 outside 1-6
        return state.SetValue(clipboard.Get(), kAEKindObject | kAEKindSingle);
    }
    return MAEApplication::ResolveIndexKey(index, state, flags, location, event);
}

int CApplication::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                     TAEServerEvent* event) {
    if (state.key.desiredClass == CAEClipboard::kClass)
        return state.SetValue(CAEClipboard::MakeAllClipboardsList().Get(), kAEKindObject | kAEKindList);
    return MAEApplication::ResolveAllElements(state, flags, location, event);
}

int CApplication::HandleEditCommandEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                         AEResolveState* location) {
    if (!IsEditCommand(event) || !target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    CWindow* window = GetCWindowFromWindowRef(GetUserFocusWindow());
    if (!window)
        return kAEValueStatusNotHandled;
    SmartPtr<AEValue> text = window->GetTextObject(kAEFlagQuiet);
    return text ? text->HandleEvent(event, target, flags, location) : kAEValueStatusNotHandled;
}
