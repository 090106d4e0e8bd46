/*
 * Keeps no more than one live window for each of two folder-tree palettes. GetPalette returns the
 * window remembered in the palette's slot, or makes a controller and stores its window there. The
 * registered factories give each new floater the address of the slot's window pointer, which ties
 * the slot to the window's life. Lookups by property code and by controller go through the same
 * slots.
 */
#include "app/ScriptPalettes.h"

#include "CoreFoundation/CFBundle.h"
#include "app/ScriptsMenu.h"
#include "app/TextFiltersMenu.h"
#include "app/XQHierFolderTreeWindowController.h"
#include "editingwindow/NavigationPalettes.h"
#include "foundation/ObjectRef.h"
#include "windows/MAEWindowManager.h"

namespace {

constexpr OSType kOldScriptsPaletteCode = 'TFLt', kPilcrowScriptsCode = 0xA6536370;

// The two subclasses differ only in class name and property code; the tree and the title come in
// through the inherited constructor.
class XQScriptsFloaterPane : public XQHierFolderTreeWindowController {
public:
    using XQHierFolderTreeWindowController::XQHierFolderTreeWindowController;
    const char* className() const override { return "XQScriptsFloaterPane"; }
    OSType appPropertyID() const override { return kScriptsPaletteCode; }
};

class XQTextFiltersFloater : public XQHierFolderTreeWindowController {
public:
    using XQHierFolderTreeWindowController::XQHierFolderTreeWindowController;
    const char* className() const override { return "XQTextFiltersFloater"; }
    OSType appPropertyID() const override { return kTextFiltersPaletteCode; }
};

struct PaletteSlot {
    CPaletteFloater* window = nullptr;  // remembered while it lives
    // Can still hold the old controller after the window has gone, until GetPalette stores
    // another. That is why GetScriptPaletteController tests the window before using it.
    ObjectRef<NSObject*> controller;
};

// The slots are allocated once and never deleted, because floaters hold the address of their
// window field and may outlast static destruction. Any code other than the Scripts one gets the
// Text Filters slot.
PaletteSlot& SlotOf(OSType code) {
    static PaletteSlot& scripts = *new PaletteSlot;
    static PaletteSlot& filters = *new PaletteSlot;
    return code == kScriptsPaletteCode ? scripts : filters;
}

ObjectRef<CFStringRef> TitleFor(CFStringRef key) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), CFSTR("WindowNames")));
}

SmartPtr<CWindow> GetPalette(OSType code) {
    PaletteSlot& slot = SlotOf(code);
    if (!slot.window) {
        XQHierFolderTreeWindowController* made = nullptr;
        if (code == kScriptsPaletteCode)
            made = new XQScriptsFloaterPane(GetScriptsFolderTree(), TitleFor(CFSTR("SCRIPTS")));
        else
            made = new XQTextFiltersFloater(GetTextFiltersFolderTree(), TitleFor(CFSTR("TEXT_FILTERS")));
        // Takes over the reference from new, so the controller is released on return if the slot
        // does not keep it.
        ObjectRef<NSObject*> controller = Adopt<NSObject*>(made);
        if (made->window())
            slot.window = dynamic_cast<CPaletteFloater*>(made->maeWindow());
        // Without a CPaletteFloater the slot stays empty, the caller gets a null window and the
        // next request tries again.
        slot.controller = slot.window ? controller : ObjectRef<NSObject*>();
    }
    return SmartPtr<CWindow>(slot.window);
}

// The code is a template argument because a factory is passed only the controller and could not
// otherwise tell which slot to use.
template <OSType Code>
SmartPtr<CWindow> NewFloater(NSObject* controller) {
    return SmartPtr<CWindow>(new CPaletteFloater(controller, Code, &SlotOf(Code).window));
}

}  // namespace

SmartPtr<CWindow> GetScriptsPalette() { return GetPalette(kScriptsPaletteCode); }
SmartPtr<CWindow> GetTextFiltersPalette() { return GetPalette(kTextFiltersPaletteCode); }

SmartPtr<CWindow> GetScriptPaletteForProperty(DescType property) {
    // Three codes lead to the Scripts palette, but only kScriptsPaletteCode is passed on, so all
    // of them share one slot.
    if (property == kOldScriptsPaletteCode || property == kScriptsPaletteCode || property == kPilcrowScriptsCode)
        return GetScriptsPalette();
    if (property == kTextFiltersPaletteCode)
        return GetTextFiltersPalette();
    return SmartPtr<CWindow>();
}

XQHierFolderTreeWindowController* GetScriptPaletteController(OSType code) {
    PaletteSlot& slot = SlotOf(code);
    return slot.window ? dynamic_cast<XQHierFolderTreeWindowController*>(slot.controller.Get()) : nullptr;
}

void RegisterScriptPaletteFactories(MAEWindowManager* manager) {
    if (!manager)
        return;
    manager->RegisterWindowClass(kScriptsPaletteCode, &NewFloater<kScriptsPaletteCode>, 'null');
    manager->RegisterWindowClass(kTextFiltersPaletteCode, &NewFloater<kTextFiltersPaletteCode>, 'null');
}
