#pragma once
// XQPatternEditorWindowController: the sheet that edits one grep pattern: its
// name, search pattern and replacement. Save stores it in the grep-pattern
// manager (replacing the pattern at its index, or adding a new one) and
// closes the sheet; Cancel closes it unchanged. Save is disabled while the
// name or the search pattern is empty.
//
// Life: at most one runs at a time: asking again while one is up brings it
// to the front and answers it. It keeps itself alive while up. Main thread.

#include "AppKit/NSButton.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindowController.h"

#include <cstddef>
#include <functional>

class XQPatternEditorWindowController : public NSWindowController {
public:
    static constexpr size_t kNewPattern = static_cast<size_t>(-1);
    // The sheet on the window for the pattern at the index (kNewPattern: a
    // new one); `ended` is told whether it saved.
    static XQPatternEditorWindowController* beginSheet(NSWindow* parent, size_t index, std::function<void(bool)> ended);
    static XQPatternEditorWindowController* running();
    const char* className() const override { return "XQPatternEditorWindowController"; }

    NSTextField* nameField() const { return fName; }
    NSTextField* searchField() const { return fSearch; }
    NSTextField* replaceField() const { return fReplace; }
    NSButton* okButton() const { return fOK; }
    NSButton* cancelButton() const { return fCancel; }
    void ok();
    void cancel() { end(false); }

protected:
    XQPatternEditorWindowController(size_t index, std::function<void(bool)> ended);
    ~XQPatternEditorWindowController() override = default;
    NSWindow* loadWindow() override;

private:
    void end(bool saved);
    void updateOK();
    size_t fIndex;
    std::function<void(bool)> fEnded;
    NSTextField *fName = nullptr, *fSearch = nullptr, *fReplace = nullptr;
    NSButton *fOK = nullptr, *fCancel = nullptr;
};
