#pragma once
// XQRuleEditorWindowController: the sheet in which the user makes or edits a
// file filter: a name, "any" or "all" of the rules, and a list of rows, each
// reading field, operator, value (File name, Ends with, a text field). The
// choices a row offers are the fixed rule tree of RuleEditorRules.h; the
// rows themselves are RuleEditorRows. Rows are added after a row with its
// "+" button and removed with "−" (the last row stays); the sheet grows and
// shrinks by one row height with them.
//
// A rule that cannot work (a grep pattern that does not compile, a date that
// does not read, an empty name) is named under the rows and OK is disabled
// until it is put right. OK stores the filter (an edited filter keeps its
// UniqueID and NumericID and is updated; a new one gets a fresh UUID and is
// added; "(current criteria)" is never stored, only announced) and hands it
// to the completion with whether it was created; a store that cannot save
// is told in an alert (the filter stays in the store for this session and
// still goes to the completion). Cancel hands null.
//
// Nib "RuleEditorWindow": windows "Sheet" and "Panel" (signature 'RulE':
// 1 the name field, 2 the any/all radio group (1 any, 2 all), 3 the rows
// area, 4 the problem line, 5 OK, 6 Cancel).
//
// Life: made by BeginSheetForFilter, deletes itself after its sheet ended.
// The completion runs exactly once after a sheet that began. Main thread.

#include "browser/RuleEditorRows.h"
#include "windows/XTNibDialogController.h"

#include <functional>
#include <memory>
#include <vector>

class XQRuleEditorWindowController : public XTNibDialogController {
public:
    // (the filter as stored, or null; whether it was added as a new filter)
    using Completion = std::function<void(CFDictionaryRef filter, bool created)>;
    enum : OSType { kSignature = 'RulE' };
    enum : SInt32 {
        kNameFieldID = 1,
        kAnyAllGroupID = 2,
        kRowsAreaID = 3,
        kProblemLineID = 4,
        kOKButtonID = 5,
        kCancelButtonID = 6,
    };
    // The commands of a row's controls: the tag in the high half, the row
    // (from 0) in the low half.
    enum : UInt32 {
        kCommandAddRow = 0x52410000,         // 'RA' "+"
        kCommandRemoveRow = 0x52440000,      // 'RD' "−"
        kCommandFieldChosen = 0x52460000,    // 'RF'
        kCommandOperatorChosen = 0x524F0000, // 'RO'
        kCommandValueChosen = 0x52560000,    // 'RV'
    };
    // The ControlID signature of a row's controls; the ID is row * 8 + the part.
    enum : OSType { kRowSignature = 'RulR' };
    enum : SInt32 { kRowField = 1, kRowOperator = 2, kRowValue = 3, kRowAdd = 4, kRowRemove = 5 };

    // Opens the editor on the filter (may be null or empty: a new filter) as
    // a sheet on the window (null: an application-modal panel). paramErr
    // without a completion; otherwise the status of showing it (the
    // completion is not called when that fails).
    static OSStatus BeginSheetForFilter(CFDictionaryRef filter, WindowRef window, Completion completion);

    // The editor now showing, if any (for tests and the screen).
    static XQRuleEditorWindowController* Current();
    const RuleEditorRows& Rows() const { return fRows; }
    // The filter dictionary of what the sheet shows now (+1).
    CFDictionaryRef CopyFilterTerms() const;

private:
    XQRuleEditorWindowController(CFStringRef windowName, CFDictionaryRef filter, Completion completion);
    ~XQRuleEditorWindowController() override;

    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void Finish(const HICommand* command);
    CFDictionaryRef StoreFilter(bool* created, OSErr* err);

    struct RowControls {
        ControlRef field = nullptr;
        ControlRef op = nullptr;
        ControlRef value = nullptr;  // an edit field or a pop-up; null when the operator fixes the value
        ControlRef add = nullptr;
        ControlRef remove = nullptr;
        EventHandlerRef textHandler = nullptr;
    };
    void RebuildRowControls();
    void DisposeRowControls();
    void ResizeForRows(size_t previousCount);
    void ReadRowControls();
    void ReadRow(size_t row);
    void Revalidate();
    ControlRef MakeControl(CFStringRef classID, const HIRect& frame, UInt32 command, size_t row, SInt32 part);
    ControlRef MakePopup(const XQRuleDescriptor& parent, const XQRuleDescriptor* chosen, const HIRect& frame,
                         UInt32 command, size_t row, SInt32 part);
    static OSStatus RowTextChanged(EventHandlerCallRef call, EventRef event, void* controller);

    RuleEditorRows fRows;
    // Row controls taken out of the sheet stay alive until the editor goes:
    // the control whose click changed the rows is still handling it.
    std::vector<ObjectRef<HIViewRef>> fRetiredControls;
    ObjectRef<CFDictionaryRef> fInitialFilter;
    Completion fCompletion;
    std::vector<RowControls> fRowControls;
    size_t fShownRowCount = 0;
};
