#pragma once
// XQSaveColorSetController: the sheet in which the user names a colour
// scheme and saves the current colour set as "<name>.xqColorScheme" in the
// "Color Schemes" support folder. A pop-up offers the existing schemes'
// names; while the typed name is that of another existing scheme a warning
// shows, and OK asks before overwriting it. Keys that need not be stored are
// trimmed before the set is written.
//
// The name becomes a file name safely: '/', ':' and control characters
// become '-', leading dots go, and "" (or what is left of "." and "..")
// saves nothing, so the file always lands directly in the folder. The file
// is replaced atomically: a write that fails leaves an existing scheme as it
// was.
//
// Life: beginSaveColorSetSheet makes a controller that keeps itself alive
// while its sheet is up; the completion is called exactly once, with the
// written file's URL, or nil after Cancel or a failed write; then the
// controller goes. Main thread only.
//
// The sheet stands on its parent window's top edge, in front of it (this
// platform has no attached sheets); the overwrite question is an alert
// sheet on it (NSAlert, so tests answer it through the modal answers).

#include "AppKit/NSButton.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindowController.h"
#include "controls/XQActionButton.h"
#include "foundation/ObjectRef.h"

#include <functional>

class NSURL;

// The user's colour schemes as references ({"name": ..., "path": ...}),
// autoreleased; the language host's LoadColorSchemesFromSupportFolder, which
// the application installs. Without a loader no names are offered.
using ColorSchemeListLoader = NSArray* (*)();
void SetColorSchemeListLoader(ColorSchemeListLoader loader);

class XQSaveColorSetController : public NSWindowController, public XQActionButtonDelegate, public NSActionTarget {
public:
    // The URL is valid for the call (retain it to keep it); nil: nothing written.
    using Completion = std::function<void(NSURL* written)>;

    // Runs the sheet on the window. An empty or nil colour set is the
    // caller's fault: NSInternalInconsistencyException ("Must pass a
    // populated colorSet dictionary.").
    static XQSaveColorSetController* beginSaveColorSetSheet(NSWindow* parent, NSDictionary* colorSet,
                                                             NSString* initialName, Completion completion);

    // initWithColorSet:initialName: (+1): resolves (and makes) the folder and
    // collects the existing names.
    XQSaveColorSetController(NSDictionary* colorSet, NSString* initialName);
    const char* className() const override { return "XQSaveColorSetController"; }

    // Keeps the controller alive and puts the sheet up.
    void runSheetOnWindow(NSWindow* parent, Completion completion);

    // The name in the field, and what hangs on it.
    NSString* colorSetName() const { return _colorSetName.Get(); }
    void setColorSetName(NSString* name);
    bool shouldEnableOKButton() const;
    bool shouldShowWarningIcon() const { return newColorSetNameExists(); }
    // "A color scheme with this name already exists." while the warning shows, else nil.
    NSString* warningText() const;
    bool newColorSetNameExists() const;

    // The existing names (nil: none) and the folder.
    NSArray* colorSets() const { return _colorSets.Get(); }
    NSURL* colorSetsRoot() const { return _colorSetsRoot.Get(); }
    // The file a name is saved as, or nil for a name that makes none.
    NSURL* fileURLForName(NSString* name) const;
    // The set as it is written: the default insertion-point highlight
    // colour, the highlight colours without a custom highlight, and the
    // custom-highlight flag left out (autoreleased).
    static NSDictionary* trimmedColorSet(NSDictionary* colorSet);
    // The same with the factory insertion-point colour given (nil: none).
    static NSDictionary* trimmedColorSet(NSDictionary* colorSet, NSObject* factoryInsertionPointColor);

    // Actions.
    void ok(NSObject* sender);
    void cancel(NSObject* sender);
    void didChooseColorSet(NSObject* sender);
    void performAction(SEL action, NSObject* sender) override;
    NSMenu* actionButtonWillPopUpMenu(XQActionButton* button, NSMenu* menu) override;

    // The sheet's controls (nil before it loaded).
    NSTextField* nameField() const { return _nameField; }
    NSButton* okButton() const { return _okButton; }
    NSButton* cancelButton() const { return _cancelButton; }
    XQActionButton* colorSetsPopup() const { return _colorSetsPopup; }
    NSImageView* warningIcon() const { return _warningIcon; }
    NSTextField* warningLabel() const { return _warningLabel; }

protected:
    ~XQSaveColorSetController() override;
    NSWindow* loadWindow() override;

private:
    void updateBindings();
    void endSheet(NSInteger code);
    NSURL* writeColorSet();

    ObjectRef<NSDictionary*> _colorSet;
    ObjectRef<NSString*> _initialName;
    ObjectRef<NSURL*> _colorSetsRoot;
    ObjectRef<NSArray*> _colorSets;
    ObjectRef<NSString*> _colorSetName;
    XQActionButton* _colorSetsPopup = nullptr;  // the sheet's views hold the controls
    NSTextField* _nameField = nullptr;
    NSButton* _okButton = nullptr;
    NSButton* _cancelButton = nullptr;
    NSImageView* _warningIcon = nullptr;
    NSTextField* _warningLabel = nullptr;
    Completion _completion;
    bool _running = false;
};

// The same as the class method.
XQSaveColorSetController* XQBeginSaveColorSetSheet(NSWindow* parent, NSDictionary* colorSet, NSString* initialName,
                                                   XQSaveColorSetController::Completion completion);
