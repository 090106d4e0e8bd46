#pragma once
// The setup window: the editor of the program's stored lists (bookmarks,
// file filters, grep patterns). A bar of buttons across its top, one an
// editor, in the order of the resource "XQSetupEditorRegistry.plist"
// (entries {Classname, NibName, Name, Identifier, Icon}); the chosen
// editor's view fills the rest and the window is titled "Setup: <name>".
//
// XQSetupEditor is the base of the editors: a name, an identifier and a
// view built on first use, and the hooks around showing and hiding it.
// Editor classes are found by name: a library registers its classes
// (registerEditorClass) before the window is first made; an entry naming a
// class the program does not have is skipped. Editors keep their lists in
// the support data folder: without one (canLoadEditor) none is loaded.
//
// Life: one controller, made on first use and kept for the process; its
// editors live as long as it. Escape closes the window. Main thread only.

#include "AppKit/NSButton.h"
#include "AppKit/NSWindowController.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <string>
#include <vector>

class XQSetupEditor : public NSObject {
public:
    const char* className() const override { return "XQSetupEditor"; }
    NSString* title() const { return fTitle.Get(); }
    NSString* identifier() const { return fIdentifier.Get(); }
    // Whether the editors' folder is there (the program installs the test).
    static bool canLoadEditor();
    static void setSupportFolderTest(bool (*available)());

    // The view, built on first use (+0; the editor keeps it).
    NSView* view();
    virtual void willSelectEditor() {}
    virtual void didSelectEditor() {}
    virtual void willUnselectEditor() {}
    virtual void didUnselectEditor() {}
    // The view that takes the keys when the editor is shown (nil: none).
    virtual NSView* initialFirstResponder() const { return nullptr; }

    struct Class {
        const char* name;
        XQSetupEditor* (*make)();  // +1
    };
    static void registerEditorClass(const Class& editorClass);

protected:
    XQSetupEditor() = default;
    ~XQSetupEditor() override = default;
    virtual NSView* loadView() = 0;  // +1
    virtual void viewDidLoad() {}

private:
    friend class XQSetupWindowController;
    ObjectRef<NSString*> fTitle, fIdentifier;
    ObjectRef<NSView*> fView;
};

class XQSetupWindowController : public NSWindowController {
public:
    static XQSetupWindowController* sharedSetupWindowController();
    const char* className() const override { return "XQSetupWindowController"; }

    void selectModuleWithIdentifier(NSString* identifier);
    NSString* selectedModuleIdentifier() const;
    XQSetupEditor* currentModule() const { return fCurrent.Get(); }
    XQSetupEditor* moduleWithIdentifier(NSString* identifier) const;
    const std::vector<ObjectRef<NSString*>>& toolbarItemIdentifiers() const { return fIdentifiers; }
    NSButton* toolbarButton(NSString* identifier) const;

    // The menu commands: the editor chosen and the window shown in front.
    void selectBookmarksEditor();
    void selectFiltersEditor();
    void selectPatternsEditor();
    bool isBookmarksEditorSelected() const;
    bool isFiltersEditorSelected() const;
    bool isPatternsEditorSelected() const;
    void cancel() { close(); }

protected:
    XQSetupWindowController();
    ~XQSetupWindowController() override = default;
    NSWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    void loadModules();
    void selectAndShow(NSString* identifier);
    void switchToModule(NSString* identifier) { selectModuleWithIdentifier(identifier); }

    std::map<std::string, ObjectRef<XQSetupEditor*>> fModules;
    std::vector<ObjectRef<NSString*>> fIdentifiers;
    std::vector<ObjectRef<NSButton*>> fButtons;
    ObjectRef<XQSetupEditor*> fCurrent;
    ObjectRef<NSView*> fEditorArea;
};
