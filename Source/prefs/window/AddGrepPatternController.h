#pragma once
// AddGrepPatternController: the sheet that names the grep pattern the find
// windows save: a name field and a pop-up of the saved patterns (choosing one
// takes its name, to replace it). The OK button reads "Replace" while the name
// is that of a saved pattern, else "Add". The sheet only answers the name;
// the caller stores the pattern.
//
// RunAddGrepPatternSheet runs one on the window (null: in front of the
// others) and calls the completion once: with the name after OK, with null
// after Cancel. Life: the controller keeps itself while its sheet is up.
// Main thread.

#include "AppKit/NSButton.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindowController.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

class AddGrepPatternController : public NSWindowController {
public:
    using Completion = std::function<void(CFStringRef name)>;
    static AddGrepPatternController* running();
    const char* className() const override { return "AddGrepPatternController"; }

    NSTextField* patternField() const { return fField; }
    NSPopUpButton* grepPatternsButton() const { return fPatterns; }
    NSButton* okButton() const { return fOK; }
    NSButton* cancelButton() const { return fCancel; }
    // "Replace" when the manager has a pattern of the name, else "Add".
    NSString* okButtonTitle() const;
    void didChooseGrepPattern(NSString* name);
    void ok() { end(1); }
    void cancel() { end(0); }

protected:
    explicit AddGrepPatternController(Completion completion);
    ~AddGrepPatternController() override = default;
    NSWindow* loadWindow() override;

private:
    friend bool RunAddGrepPatternSheet(WindowRef parent, Completion completion);
    void updateOK();
    void fillPatternsMenu();
    void end(int code);
    Completion fCompletion;
    NSTextField* fField = nullptr;
    NSPopUpButton* fPatterns = nullptr;
    NSButton *fOK = nullptr, *fCancel = nullptr;
};

bool RunAddGrepPatternSheet(WindowRef parent, AddGrepPatternController::Completion completion);
