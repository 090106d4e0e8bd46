/*
 * Runs the dialog that edits one file filter: its name, its any/all choice and a stack of rule
 * rows. fRows holds the rules; the row controls are a throwaway picture of it, disposed and made
 * again after a row command. Handlers therefore copy the typed text back into fRows before they
 * act on the rules, because a rebuild fills the fields from there. When the dialog ends, Finish
 * takes the completion out, stores the filter if the command was OK, and hands over the result.
 */
#include "browser/XQRuleEditorWindowController.h"

#include "controls/XQUUID.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "foundation/ErrorAlerts.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"

#include <memory>

namespace {

// The row geometry, in the rows area.
constexpr double kRowHeight = 30;
// Column positions are absolute, so a wider column means moving those to its right: the field ends
// at 190 and the operator starts at 196, the operator ends at 396 and the value starts at 402.
constexpr double kFieldX = 0, kFieldWidth = 190;
constexpr double kOperatorX = 196, kOperatorWidth = 200;
constexpr double kValueX = 402, kValueWidth = 150;
constexpr double kAddX = 560, kRemoveX = 590, kButtonWidth = 26;
// Must stay below kRowHeight: a pop-up of 24 placed 3 down in a row of 30 leaves 3 free beneath
// it.
constexpr double kPopupHeight = 24, kFieldHeight = 22;

// A plain pointer that owns nothing. It is set before the dialog is shown and cleared by Finish or
// the destructor, whichever comes first.
XQRuleEditorWindowController* gCurrent = nullptr;

struct MenuReleaser {
    void operator()(MenuRef menu) const { ReleaseMenu(menu); }
};

// Packs the command and the row into one ID that HandleCommand splits again: kCommandFieldChosen
// for row 3 gives 0x52460003.
UInt32 RowCommand(UInt32 tag, size_t row) { return tag | UInt32(row & 0xFFFF); }

// Accepts null, so callers can pass the result of a control lookup unchecked. A positive dy moves
// the control down.
void MoveVertically(ControlRef control, double dy) {
    HIRect frame = {};
    if (control && HIViewGetFrame(control, &frame) == noErr) {
        frame.origin.y += dy;
        HIViewSetFrame(control, &frame);
    }
}

}  // namespace

XQRuleEditorWindowController::XQRuleEditorWindowController(CFStringRef windowName, CFDictionaryRef filter,
                                                           Completion completion)
    : XTNibDialogController(CFSTR("RuleEditorWindow"), windowName, kXTNibDialogDeleteWhenDone),
      fInitialFilter(filter),
      fCompletion(std::move(completion)) {
    // The rows are filled here, before any control exists, so SetUpDialog has only to show them.
    fRows.LoadTerms(filter);
}

XQRuleEditorWindowController::~XQRuleEditorWindowController() {
    // The text handlers carry this object as their user data, so they have to be removed before it
    // goes.
    DisposeRowControls();
    // Another editor may have taken the slot since, and its pointer must not be wiped.
    if (gCurrent == this)
        gCurrent = nullptr;
}

OSStatus XQRuleEditorWindowController::BeginSheetForFilter(CFDictionaryRef filter, WindowRef window,
                                                           Completion completion) {
    if (!completion)
        return paramErr;
    // The two nib windows hold the same controls, so only the window name and the way of showing
    // it depend on whether there is a parent window.
    auto* controller =
        new XQRuleEditorWindowController(window ? CFSTR("Sheet") : CFSTR("Panel"), filter, std::move(completion));
    // Set before showing, because the modal call comes back only after the dialog has ended, when
    // the controller may already have deleted itself. For the same reason the controller is not
    // touched after the call.
    gCurrent = controller;
    return window ? controller->BeginSheet(window) : controller->RunModal();
}

XQRuleEditorWindowController* XQRuleEditorWindowController::Current() { return gCurrent; }

CFDictionaryRef XQRuleEditorWindowController::CopyFilterTerms() const { return fRows.CopyFilterTerms(); }

OSStatus XQRuleEditorWindowController::SetUpDialog(XTNibDialog* dialog) {
    dialog->SetControlCFString(kSignature, kNameFieldID, fRows.Name());
    // The radio group counts its buttons from 1, any being 1 and all 2; ReadRowControls reads it
    // back with the same numbers.
    if (ControlRef group = dialog->GetControl(kSignature, kAnyAllGroupID))
        SetControl32BitValue(group, fRows.MatchesAll() ? 2 : 1);
    if (OSStatus status = InstallTextChangedHandler(kSignature, kNameFieldID))
        return status;
    // fShownRowCount is still 0 here, so this first build enlarges the window by the full height
    // of the rows, for example 60 for two rows. The nib therefore has to be laid out with no room
    // for rows.
    RebuildRowControls();
    Revalidate();
    return noErr;
}

// --- Row controls.

ControlRef XQRuleEditorWindowController::MakeControl(CFStringRef classID, const HIRect& frame, UInt32 command,
                                                     size_t row, SInt32 part) {
    XTNibDialog* dialog = GetDialog();
    ControlRef area = dialog ? dialog->GetControl(kSignature, kRowsAreaID) : nullptr;
    HIObjectRef object = nullptr;
    if (!area || HIObjectCreate(classID, nullptr, &object) != noErr || !object)
        return nullptr;
    // The new object is used directly as a control reference; until it has been embedded in the
    // rows area, this method must release it itself on failure.
    auto control = reinterpret_cast<ControlRef>(object);
    if (HIViewAddSubview(area, control) != noErr) {
        CFRelease(object);
        return nullptr;
    }
    // The frame is relative to the rows area, so row positions do not depend on where the area
    // sits in the window.
    HIViewSetFrame(control, &frame);
    // Eight IDs are set aside per row and the parts run from 1 to 5, so rows cannot collide: the
    // operator of row 2 is 2 * 8 + 2 = 18.
    const ControlID id = {kRowSignature, SInt32(row) * 8 + part};
    SetControlID(control, &id);
    // Edit fields and static texts pass 0 and get no command; typing is reported through
    // RowTextChanged instead.
    if (command)
        SetControlCommandID(control, command);
    HIViewSetVisible(control, true);
    return control;
}

// Lists the parent's children as menu items and selects the chosen one. Separators are items too,
// so item number and child index always differ by exactly one: the child at index 3 is item 4, and
// HandleCommand subtracts 1 to get back to 3. Skipping separators here would break that mapping.
ControlRef XQRuleEditorWindowController::MakePopup(const XQRuleDescriptor& parent, const XQRuleDescriptor* chosen,
                                                   const HIRect& frame, UInt32 command, size_t row, SInt32 part) {
    MenuRef created = nullptr;
    if (CreateNewMenu(0, 0, &created) != noErr)
        return nullptr;
    // Gives up the creation reference on every way out, also when the control cannot be made.
    const std::unique_ptr<OpaqueMenuRef, MenuReleaser> menu(created);
    // If chosen is not among the children, the first item stays selected.
    SInt32 value = 1;
    for (size_t i = 0; i < parent.NumberOfChildren(); ++i) {
        const XQRuleDescriptor* child = parent.ChildAtIndex(i);
        // The ignore-meta attribute keeps punctuation in a choice's name from being read as menu
        // formatting; the separator is therefore marked by its attribute and not by the dash
        // alone.
        AppendMenuItemTextWithCFString(menu.get(), child->IsSeparator() ? CFSTR("-") : child->Name(),
                                       kMenuItemAttrIgnoreMeta | (child->IsSeparator() ? MenuItemAttributes(kMenuItemAttrSeparator) : 0u),
                                       0, nullptr);
        if (child == chosen)
            value = SInt32(i) + 1;
    }
    ControlRef popup = MakeControl(kHIPopupButtonClassID, frame, command, row, part);
    if (!popup)
        return nullptr;
    SetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof created, &created);
    SetControl32BitMaximum(popup, SInt32(parent.NumberOfChildren()));
    SetControl32BitValue(popup, value);
    return popup;
}

void XQRuleEditorWindowController::DisposeRowControls() {
    for (RowControls& row : fRowControls) {
        // Removed first, so that disposing of the field cannot call back into a row that is being
        // taken down.
        if (row.textHandler)
            RemoveEventHandler(row.textHandler);
        for (ControlRef control : {row.field, row.op, row.value, row.add, row.remove})
            if (control) {
                // The reference has to be taken before DisposeControl, otherwise the control could
                // be destroyed while its own click is still being handled.
                fRetiredControls.emplace_back(control);
                DisposeControl(control);
            }
    }
    fRowControls.clear();
}

// Makes the controls of all rows anew from fRows. Whoever calls this must have read the typed text
// into fRows first, since the old fields are gone after the next step. All rows are redone because
// inserting or removing one shifts the position, command and ID of those below.
void XQRuleEditorWindowController::RebuildRowControls() {
    const size_t previous = fShownRowCount;
    DisposeRowControls();
    static const EventTypeSpec kTextChanged[] = {{kEventClassTextField, kEventTextDidChange}};
    for (size_t i = 0; i < fRows.Count(); ++i) {
        const RuleEditorRow& row = fRows.Row(i);
        // Row 2 starts at 2 * 30 + 3 = 63.
        const double top = double(i) * kRowHeight + 3;
        RowControls controls;
        controls.field = MakePopup(XQRuleDescriptor::FieldRules(), row.field, {{kFieldX, top}, {kFieldWidth, kPopupHeight}},
                                   RowCommand(kCommandFieldChosen, i), i, kRowField);
        // The operators offered are the children of the row's field, and the values those of its
        // operator, so a changed field changes everything to its right.
        controls.op = MakePopup(*row.field, row.op, {{kOperatorX, top}, {kOperatorWidth, kPopupHeight}},
                                RowCommand(kCommandOperatorChosen, i), i, kRowOperator);
        if (row.value->IsTypedValue()) {
            // One lower than the pop-ups, as the field is 2 shorter, which centres it on them.
            controls.value = MakeControl(kHIEditTextClassID, {{kValueX, top + 1}, {kValueWidth, kFieldHeight}}, 0, i,
                                         kRowValue);
            if (controls.value) {
                SetControlData(controls.value, 0, kControlEditTextCFStringTag, sizeof(CFStringRef), &row.text);
                if (row.value->GetKind() != XQRuleDescriptor::kTextValue) {
                    CFStringRef hint = row.value->GetKind() == XQRuleDescriptor::kDateValue ? CFSTR("YYYY-MM-DD")
                                                                                         : CFSTR("YYYY-MM-DD HH:MM");
                    SetControlData(controls.value, 0, kControlEditTextPlaceholderCFStringTag, sizeof hint, &hint);
                }
                // Installed after the text and hint are set, so filling the field cannot reach
                // RowTextChanged while fRowControls is only partly rebuilt.
                InstallControlEventHandler(controls.value, RowTextChanged, GetEventTypeCount(kTextChanged),
                                           kTextChanged, this, &controls.textHandler);
            }
        } else if (row.op->NumberOfChildren() > 1) {
            // With several fixed values to pick from, such as the labels, the choice is a pop-up
            // like the others.
            controls.value = MakePopup(*row.op, row.value, {{kValueX, top}, {kValueWidth, kPopupHeight}},
                                       RowCommand(kCommandValueChosen, i), i, kRowValue);
        } else {
            // A flag: the operator's one fixed value, shown as text.
            controls.value = MakeControl(kHIStaticTextClassID, {{kValueX, top + 3}, {kValueWidth, kFieldHeight}}, 0,
                                         i, kRowValue);
            if (controls.value) {
                CFStringRef name = row.value->Name();
                SetControlData(controls.value, 0, kControlStaticTextCFStringTag, sizeof name, &name);
            }
        }
        controls.add = MakeControl(kHIBevelButtonClassID, {{kAddX, top}, {kButtonWidth, kPopupHeight}},
                                   RowCommand(kCommandAddRow, i), i, kRowAdd);
        controls.remove = MakeControl(kHIBevelButtonClassID, {{kRemoveX, top}, {kButtonWidth, kPopupHeight}},
                                      RowCommand(kCommandRemoveRow, i), i, kRowRemove);
        if (controls.add)
            SetControlTitleWithCFString(controls.add, CFSTR("+"));
        if (controls.remove) {
            SetControlTitleWithCFString(controls.remove, CFSTR("\u2212"));
            if (fRows.Count() == 1)
                DisableControl(controls.remove);  // the last row stays
        }
        // Pushed even if some controls could not be made, so that the index in fRowControls stays
        // equal to the row number. Users of the entries check for null.
        fRowControls.push_back(controls);
    }
    ResizeForRows(previous);
}

// The sheet grows or shrinks by one row height a row, keeping its top edge;
// what lies below the rows moves with it.
void XQRuleEditorWindowController::ResizeForRows(size_t previousCount) {
    XTNibDialog* dialog = GetDialog();
    if (!dialog || previousCount == fRows.Count())
        return;
    // Converted to double before subtracting, since the counts are unsigned: going from 3 rows to
    // 2 gives -30 and not a huge number.
    const double dy = (double(fRows.Count()) - double(previousCount)) * kRowHeight;
    // Recorded only once the dialog is known to exist, so the next rebuild measures its change
    // from what is really on screen.
    fShownRowCount = fRows.Count();
    if (ControlRef area = dialog->GetControl(kSignature, kRowsAreaID)) {
        HIRect frame = {};
        HIViewGetFrame(area, &frame);
        // The area's height is set outright, whereas the controls below it and the window are
        // shifted by dy. Those shifts add up correctly only if each change of the count is applied
        // once.
        frame.size.height = double(fRows.Count()) * kRowHeight;
        HIViewSetFrame(area, &frame);
    }
    for (SInt32 id : {kProblemLineID, kOKButtonID, kCancelButtonID})
        MoveVertically(dialog->GetControl(kSignature, id), dy);
    QDRect bounds = {};
    if (GetWindowBounds(dialog->GetWindow(), kWindowContentRgn, &bounds) == noErr) {
        // Only the bottom edge moves, which leaves the title bar or the sheet's attachment in
        // place.
        bounds.bottom = SInt16(bounds.bottom + SInt16(dy));
        SetWindowBounds(dialog->GetWindow(), kWindowContentRgn, &bounds);
    }
}

void XQRuleEditorWindowController::ReadRow(size_t row) {
    // Both lists are checked, as the controls can be absent while rows exist.
    if (row >= fRowControls.size() || row >= fRows.Count())
        return;
    ControlRef value = fRowControls[row].value;
    // Pop-ups and fixed values are skipped: pop-up choices reach fRows through their own commands.
    if (value && fRows.Row(row).value->IsTypedValue()) {
        CFStringRef text = nullptr;
        if (GetControlData(value, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) == noErr && text) {
            fRows.SetText(row, text);
            // The control hands out a string that the caller owns, so it is released after
            // SetText.
            CFRelease(text);
        }
    }
}

void XQRuleEditorWindowController::ReadRowControls() {
    for (size_t i = 0; i < fRowControls.size(); ++i)
        ReadRow(i);
    XTNibDialog* dialog = GetDialog();
    if (!dialog)
        return;
    // If no string comes back, the name already in fRows is kept.
    auto name = Adopt(dialog->CopyControlCFString(kSignature, kNameFieldID));
    if (name)
        fRows.SetName(name);
    if (ControlRef group = dialog->GetControl(kSignature, kAnyAllGroupID))
        fRows.SetMatchesAll(GetControl32BitValue(group) == 2);
}

// Names the first rule that cannot work and keeps Save disabled while there is one.
void XQRuleEditorWindowController::Revalidate() {
    XTNibDialog* dialog = GetDialog();
    if (!dialog)
        return;
    const auto problem = fRows.FirstProblem();
    // An empty string clears the message of a problem that has since been put right.
    dialog->SetControlCFString(kSignature, kProblemLineID, problem ? problem->message.Get() : CFSTR(""));
    dialog->SetControlEnabled(kSignature, kOKButtonID, !problem);
}

// The user data is the controller given when the handler was installed. All rows are read and not
// just the one typed in, so the handler needs no row number and stays correct when rows shift.
OSStatus XQRuleEditorWindowController::RowTextChanged(EventHandlerCallRef, EventRef, void* controller) {
    auto* self = static_cast<XQRuleEditorWindowController*>(controller);
    self->ReadRowControls();
    self->Revalidate();
    return noErr;
}

void XQRuleEditorWindowController::ControlEvent(XTNibDialog*, OSType signature, SInt32 id, ControlRef) {
    if (signature == kSignature && id == kNameFieldID) {
        ReadRowControls();
        Revalidate();
    }
}

OSStatus XQRuleEditorWindowController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    // Splits the ID made by RowCommand: 0x52460003 gives the tag 0x52460000 and row 3. The tag is
    // compared before the row is used, since other commands have unrelated low halves.
    const UInt32 tag = command->commandID & 0xFFFF0000u;
    const size_t row = command->commandID & 0xFFFFu;
    const bool rowCommand = tag == kCommandAddRow || tag == kCommandRemoveRow || tag == kCommandFieldChosen ||
                            tag == kCommandOperatorChosen || tag == kCommandValueChosen;
    if (!rowCommand) {
        if (command->commandID == kHICommandOK) {
            // Read once more, because OK may arrive without a preceding text event. With a problem
            // left, the command is swallowed here and never reaches the base class, so the dialog
            // stays open.
            ReadRowControls();
            Revalidate();
            if (fRows.FirstProblem())
                return noErr;  // Save stays disabled until the rules can work
        }
        return XTNibDialogController::HandleCommand(dialog, command);
    }
    // Has to come before the change: the fields still match the rows by index now, and would be
    // read into the wrong rows after an insertion or removal.
    ReadRowControls();
    if (row < fRowControls.size()) {
        // The reference stays valid through the switch, since only the rebuild below clears
        // fRowControls.
        const RowControls& controls = fRowControls[row];
        switch (tag) {
            case kCommandAddRow:
                fRows.InsertRow(row);
                break;
            case kCommandRemoveRow:
                fRows.RemoveRow(row);
                break;
            case kCommandFieldChosen:
                fRows.SetField(row, size_t(GetControl32BitValue(controls.field) - 1));
                break;
            case kCommandOperatorChosen:
                fRows.SetOperator(row, size_t(GetControl32BitValue(controls.op) - 1));
                break;
            default:
                // The only tag left after the check above is kCommandValueChosen.
                fRows.SetValueChoice(row, size_t(GetControl32BitValue(controls.value) - 1));
                break;
        }
    }
    RebuildRowControls();
    Revalidate();
    return noErr;
}

// --- Ending.

OSStatus XQRuleEditorWindowController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus XQRuleEditorWindowController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

// Returns the filter (+1) with its identity filled in. After a failed save the filter still comes
// back along with the error; null comes back only when the dictionary or the UUID could not be
// made, and then created stays false.
CFDictionaryRef XQRuleEditorWindowController::StoreFilter(bool* created, OSErr* err) {
    *created = false;
    *err = noErr;
    auto terms = Adopt(fRows.CopyFilterTerms());
    auto filter = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, terms.Get()));
    if (!filter) {
        *err = -4960;
        return nullptr;
    }
    CFTypeRef initialID = fInitialFilter ? CFDictionaryGetValue(fInitialFilter, kFilterUniqueIDKey) : nullptr;
    // A filter counts as an existing one only if its unique ID is a string; otherwise it is added
    // as new.
    if (initialID && CFGetTypeID(initialID) == CFStringGetTypeID()) {
        // The terms are built from the rows, so both IDs are carried over from the initial filter
        // to let the update find the stored entry.
        CFDictionarySetValue(filter, kFilterUniqueIDKey, initialID);
        if (CFTypeRef numericID = CFDictionaryGetValue(fInitialFilter, kFilterNumericIDKey))
            CFDictionarySetValue(filter, kFilterNumericIDKey, numericID);
        if (gFileFilterStorage)
            *err = gFileFilterStorage->UpdateFilter(filter);
    } else {
        // created becomes true even if adding fails, since it tells that the filter is new and not
        // that it was saved.
        NSString* uuid = XQUUID::UUIDString();
        if (!uuid) {
            *err = -4960;
            return nullptr;
        }
        CFDictionarySetValue(filter, kFilterUniqueIDKey, static_cast<CFStringRef>(uuid));
        *err = gFileFilterStorage ? gFileFilterStorage->AddFilter(filter) : OSErr(-50);
        *created = true;
    }
    return filter.Detach();
}

void XQRuleEditorWindowController::Finish(const HICommand* command) {
    // Cleared before the completion runs, so an editor opened from within it keeps its place as
    // the current one.
    if (gCurrent == this)
        gCurrent = nullptr;
    // Taken out of the member before use, so a second ending finds none and returns. The member is
    // set to null explicitly because a moved-from function has no guaranteed state.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion)
        return;
    // An ending without a command counts as a cancel.
    if (!command || command->commandID != kHICommandOK) {
        completion(nullptr, false);
        return;
    }
    ReadRowControls();
    bool created = false;
    OSErr err = noErr;
    auto filter = Adopt(StoreFilter(&created, &err));
    if (err != noErr)
        ShowErrorAlertWithMessage(err, NSSTR("The file filter could not be saved."));
    // Runs after the alert, and while the local reference still holds the filter; a receiver that
    // wants to keep it must retain it.
    completion(filter, created);
}
