#pragma once
// XQMenusAndShortcutsPreferenceModule: the Menus & Shortcuts pane. A pop-up
// names the menus of the menu bar; beside it a check box hides or shows the
// whole menu; below, the chosen menu's commands, each with a check box and
// its shortcut. Clicking a shortcut starts editing it in the hotkey field
// (XQHotkeyTextView): the next keystroke becomes the command's shortcut (a
// shortcut another command holds is taken from it once the user agrees),
// Delete removes it, Escape or Return ends editing unchanged.
//
// The menu tree, the key-binding table, the hidden-items preferences and
// the conflict question belong to the menu manager above this library: it
// installs them as XQMenuShortcutsServices at start-up. Hidden states are
// saved 0.1 s after the last click (several clicks, one save); shortcuts are
// stored by the menu manager when it assigns them.
//
// Life: as its base. Main thread only.

#include "AppKit/NSButton.h"
#include "AppKit/NSView.h"
#include "foundation/ObjectRef.h"
#include "prefs/XQPreferenceModule.h"

#include <functional>

#include <string>
#include <vector>

// A keystroke as the menu manager keeps it: Carbon modifier bits, the
// character (upper-case Mac Roman; 0: none; 16 a function key) and, for a
// function key, its Mac virtual key code.
struct XQKeystroke {
    UInt16 modifiers = 0;
    UInt8 character = 0;
    UInt16 keyCode = 0;
    bool IsEmpty() const { return character == 0 && keyCode == 0; }
};

struct XQShortcutEntry {
    std::string title;
    UInt32 command = 0;  // a menu's: its menu ID
    bool isMenu = false;
    XQKeystroke keystroke;
    std::string shortcut;  // display form, "" for none
    bool hidden = false, disabled = false;
    std::vector<XQShortcutEntry> children;
};

struct XQMenuShortcutsServices {
    std::vector<XQShortcutEntry> (*buildTree)() = nullptr;
    void (*saveHidden)(const std::vector<XQShortcutEntry>& roots) = nullptr;
    // Factory key bindings, nothing hidden.
    void (*restoreDefaults)() = nullptr;
    // Gives the command the keystroke (asking before taking it from another
    // command); *conflicted tells whether another command held it.
    bool (*assign)(UInt32 command, NSString* title, const XQKeystroke& keystroke, bool* conflicted) = nullptr;
    // Takes the keystroke from whichever command holds it.
    void (*remove)(const XQKeystroke& keystroke) = nullptr;
    // The keystroke a key press stands for; false when no shortcut can be made of it.
    bool (*keystrokeFromKey)(UInt16 macKeyCode, UniChar character, UInt32 modifiers, XQKeystroke* out) = nullptr;
    std::string (*displayString)(const XQKeystroke& keystroke) = nullptr;
};
void SetMenuShortcutsServices(const XQMenuShortcutsServices& services);
const XQMenuShortcutsServices& MenuShortcutsServices();

class XQMenusAndShortcutsPreferenceModule;

// The field editor of a shortcut: it shows the shortcut's display form and
// turns the next keystroke into the command's shortcut.
class XQHotkeyTextView : public NSView {
public:
    explicit XQHotkeyTextView(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "XQHotkeyTextView"; }

    using Changed = std::function<void(const XQKeystroke&, bool wasConflicted)>;
    void setKeystrokeRecord(const XQKeystroke& keystroke, UInt32 command, NSString* title);
    const XQKeystroke& keystrokeRecord() const { return fKeystroke; }
    std::string shortcut() const { return fShortcut; }
    void setShortcutChangedCallback(Changed callback) { fChanged = std::move(callback); }
    void setEndEditing(std::function<void()> end) { fEnd = std::move(end); }
    bool isConfirmingReassign() const { return fConfirmingReassign; }

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;

protected:
    ~XQHotkeyTextView() override = default;

private:
    bool takeKeystroke(NSEvent* event);
    XQKeystroke fKeystroke;
    UInt32 fCommand = 0;
    ObjectRef<NSString*> fTitle;
    std::string fShortcut;
    Changed fChanged;
    std::function<void()> fEnd;
    bool fConfirmingReassign = false;
};

class XQMenusAndShortcutsPreferenceModule : public XQPreferenceModule {
public:
    static const XQPreferenceModuleClass& Class();
    const char* className() const override { return "XQMenusAndShortcutsPreferenceModule"; }

    std::vector<XQShortcutEntry>& rootMenus() { return fRootMenus; }
    // 0 hidden, -1 shown with a hidden child, 1 shown.
    static int stateForItem(const XQShortcutEntry& entry);
    NSInteger selectedMenu() const { return fSelectedMenu; }
    void selectMenu(NSInteger index);
    XQShortcutEntry* selectedMenuEntry();
    // The commands shown for the selected menu: its children, depth first.
    std::vector<XQShortcutEntry*> commandRows();

    // A click on a check box: of the selected menu, or of one command row.
    void toggleMenu();
    void toggleCommand(size_t row);
    // Editing a row's shortcut in the hotkey field.
    void beginEditingShortcut(size_t row);
    void endEditing();
    XQHotkeyTextView* hotkeyTextView() const { return fHotkeyView; }
    NSInteger rowBeingEdited() const { return fRowBeingEdited; }
    void reloadShortcuts();

    void scheduleSave();
    bool hasPendingSave() const { return fSaveGeneration != fSavedGeneration; }
    // The pane's parts (set by the pane; its subviews).
    void setViews(NSPopUpButton* menus, NSButton* menuCheck, NSView* list) {
        fMenusPopUp = menus;
        fMenuCheck = menuCheck;
        fList = list;
    }
    void reloadViews();

    static NSView* BuildPane(XQPreferenceModule* module);

protected:
    explicit XQMenusAndShortcutsPreferenceModule(NSDictionary* configuration);
    ~XQMenusAndShortcutsPreferenceModule() override;
    void didConfirmReset() override;
    void viewDidLoad() override;

private:
    friend XQPreferenceModule* MakeMenusModule(NSDictionary*);
    void delayedSave(unsigned generation);

    std::vector<XQShortcutEntry> fRootMenus;
    NSInteger fSelectedMenu = 0;
    NSInteger fRowBeingEdited = -1;
    XQHotkeyTextView* fHotkeyView = nullptr;  // a subview of the list while editing, retained
    NSPopUpButton* fMenusPopUp = nullptr;
    NSButton* fMenuCheck = nullptr;
    NSView* fList = nullptr;
    unsigned fSaveGeneration = 0, fSavedGeneration = 0;
};
