/*
 * Builds the find window, keeps its two text fields and check boxes in step with the shared find
 * manager, and runs find and replace commands on a text view in another window. A command event
 * reaches the window, which offers it to its view; the view picks the target text, gathers field
 * texts and options, and calls the manager. Texts and options are loaded when the window opens or
 * becomes active, and the texts and search mode are stored when it becomes inactive. The view
 * stops listening while it writes to the manager, so its own changes do not come back to it.
 */
#include "find/CFindWindow.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"
#include "documents/CAEText.h"
#include "documents/DocumentConfirmations.h"
#include "find/CFindManager.h"
#include "find/CFindTextView.h"
#include "find/FindPopUpMenus.h"
#include "find/GrepPattern.h"
#include "find/UseSelectionForFind.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/StringEscaping.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "windows/AlertSheets.h"
#include "windows/CViewManager.h"
#include "windows/XQStringEntryDialogController.h"
#include "windows/WindowReference.h"
#include "scripting/CAERecord.h"

#include <cmath>

namespace {

// The one find window, set by GetFindWindow and cleared when the window closes, is finalized or is
// destroyed. The help tag callback also goes through it, because the callback is given just a
// control.
CFindWindow* gFindWindow = nullptr;

// Platform metrics: the small push-button and check-box heights.
constexpr float kButtonHeight = 20, kCheckBoxHeight = 18;
// The window height that the two fields do not share: 2 * 20 + 57 = 97 points. Layout spends 15
// above the search field, 10 between the fields and 72 below them, where the two rows of check
// boxes go.
constexpr float kFreeBelowFields = 2 * kButtonHeight + 57;
// Paired with a control number to form the ControlID by which Control() finds a control again, so
// MakeControls and Control() must use the same value.
constexpr OSType kControlSignature = 'FndW';

// The nib's control numbers.
enum : int {
    // The check boxes must stay consecutive and in this order, because kBoxWidths is indexed by
    // the number minus kCaseBox.
    kNextButton = 1, kPreviousButton, kFindAllButton, kReplaceButton, kReplaceAllButton, kReplaceAndFindButton,
    kCaseBox = 11, kEntireWordBox, kGrepBox, kSelectionOnlyBox, kWrapAroundBox,
    kRecentPopUp = 21, kPatternsPopUp,
    kFindCaption = 31, kReplaceCaption,
};

// GetCommandStatus treats the numbers from kNextCommand to kPatternsCommand as one range and names
// 433 and 441 separately, so a new command outside that range has to be added there too.
enum : UInt32 {
    kNextCommand = 402, kPreviousCommand = 403, kReplaceCommand = 408, kReplaceAllCommand = 409,
    kReplaceAndFindCommand = 410, kFindAllCommand = 424,
    kCaseCommand = 425, kEntireWordCommand, kGrepCommand, kSelectionOnlyCommand, kWrapAroundCommand,
    kRecentCommand = 430, kPatternsCommand = 431,
    kReplaceAllFromInsertionCommand = 433, kReplaceAllInSelectionCommand = 441,
};

constexpr UInt32 kUpdateButtonsMessage = 'UpdB';
// Seconds between the first change of a field and the refresh of the buttons; further changes
// within that time share the same refresh.
constexpr double kUpdateDelay = 0.05;

struct ButtonPlace {
    int control;
    UInt32 command, flags;
    float topInButtons;  // top = t + topInButtons.first * b + second
    float units, offset;
};
// Layout places a button's top at units * 20 + offset. Next is at 15 and ends at 35, Previous is
// at 20 + 23 = 43, which leaves 8 points between them; Replace is at 80 + 55 = 135, which sets the
// replace group apart.
constexpr ButtonPlace kButtons[] = {
    {kNextButton, kNextCommand, kFindViewFindNext, 0, 0, 15},
    {kPreviousButton, kPreviousCommand, kFindViewFindPrevious, 0, 1, 23},
    {kFindAllButton, kFindAllCommand, kFindViewFindAll, 0, 2, 31},
    {kReplaceButton, kReplaceCommand, kFindViewReplace, 0, 4, 55},
    {kReplaceAllButton, kReplaceAllCommand, kFindViewReplaceAll, 0, 5, 63},
    {kReplaceAndFindButton, kReplaceAndFindCommand, kFindViewReplaceAndFind, 0, 6, 71},
};

// Ties a check box to its command and to the preference that keeps its state between runs.
struct OptionBox {
    int control;
    UInt32 command;
    CFStringRef preference;  // null: none
};

// The controls the view makes: kind, number, title (the key of "SearchWindow"), command.
struct ControlSpec {
    CFStringRef classID;
    int control;
    CFStringRef title;
    UInt32 command;
};
// The title is both the key and the fallback of the lookup, so a missing translation shows the
// text given here. A command of 0 marks a caption: it gets no command ID and no help tag.
const ControlSpec kControls[] = {
    {kHIPushButtonClassID, kNextButton, CFSTR("Next"), kNextCommand},
    {kHIPushButtonClassID, kPreviousButton, CFSTR("Previous"), kPreviousCommand},
    {kHIPushButtonClassID, kFindAllButton, CFSTR("Find All"), kFindAllCommand},
    {kHIPushButtonClassID, kReplaceButton, CFSTR("Replace"), kReplaceCommand},
    {kHIPushButtonClassID, kReplaceAllButton, CFSTR("Replace All"), kReplaceAllCommand},
    {kHIPushButtonClassID, kReplaceAndFindButton, CFSTR("Replace and Find"), kReplaceAndFindCommand},
    {kHICheckBoxClassID, kCaseBox, CFSTR("Case sensitive"), kCaseCommand},
    {kHICheckBoxClassID, kEntireWordBox, CFSTR("Entire word"), kEntireWordCommand},
    {kHICheckBoxClassID, kGrepBox, CFSTR("Grep"), kGrepCommand},
    {kHICheckBoxClassID, kSelectionOnlyBox, CFSTR("Selected text only"), kSelectionOnlyCommand},
    {kHICheckBoxClassID, kWrapAroundBox, CFSTR("Wrap around"), kWrapAroundCommand},
    {kHIBevelButtonClassID, kRecentPopUp, CFSTR("\u25BE"), kRecentCommand},
    {kHIBevelButtonClassID, kPatternsPopUp, CFSTR("\u2731"), kPatternsCommand},
    {kHIStaticTextClassID, kFindCaption, CFSTR("Find:"), 0},
    {kHIStaticTextClassID, kReplaceCaption, CFSTR("Replace:"), 0},
};
// Preferred widths of the check boxes (their titles at the small system font).
constexpr float kBoxWidths[] = {118, 100, 60, 140, 110};

// Makes the controls of kControls inside the window's content view and raises memFullErr if one
// can't be made. They get their final places in Layout, which finds them by control number.
void MakeControls(CWindow* window) {
    HIViewRef content = window->GetContentHIView();
    for (const ControlSpec& spec : kControls) {
        HIObjectRef object = nullptr;
        if (!content || HIObjectCreate(spec.classID, nullptr, &object) != noErr || !object)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        auto* control = reinterpret_cast<ControlRef>(object);
        auto title = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), spec.title, spec.title,
                                                       CFSTR("SearchWindow")));
        // Static text takes its string as control data, passed as the address of a CFStringRef;
        // the other kinds take it as the control title.
        if (spec.classID == kHIStaticTextClassID) {
            CFStringRef text = title.Get();
            SetControlData(control, kControlEntireControl, 'cfst', sizeof text, &text);
        }
        else
            SetControlTitleWithCFString(control, title);
        const ControlID identifier = {kControlSignature, spec.control};
        SetControlID(control, &identifier);
        if (spec.command)
            SetControlCommandID(control, spec.command);
        // A maximum of 1 gives the box its checked value. The width has to be set here because
        // Layout moves the boxes but reads their width from the current frame; the Grep box, 13 -
        // 11 = 2, gets 60 points.
        if (spec.classID == kHICheckBoxClassID) {
            SetControl32BitMaximum(control, 1);
            HIRect frame = {{0, 0}, {kBoxWidths[spec.control - kCaseBox], kCheckBoxHeight}};
            HIViewSetFrame(control, &frame);
        }
        HIViewAddSubview(content, control);
        // A view made with HIObjectCreate starts out hidden.
        HIViewSetVisible(control, true);
    }
}
// Grep has no preference here because ApplyGrepLanguage writes its state as "Search_mode".
const OptionBox kBoxes[] = {
    {kCaseBox, kCaseCommand, CFSTR("Search_CaseSensitive")},
    {kEntireWordBox, kEntireWordCommand, CFSTR("Search_EntireWord")},
    {kGrepBox, kGrepCommand, nullptr},
    {kSelectionOnlyBox, kSelectionOnlyCommand, CFSTR("FindDialog_SelectionOnly")},
    {kWrapAroundBox, kWrapAroundCommand, CFSTR("Search_WrapAround")},
};

// Returns an entry of the static table, or null for a command that belongs to no check box;
// ObeyCommand uses that null to tell the option commands from the rest.
const OptionBox* BoxForCommand(UInt32 command) {
    for (const OptionBox& box : kBoxes)
        if (box.command == command)
            return &box;
    return nullptr;
}

// Makes the shared preference manager on first use, so callers need not care whether something
// else has made it yet.
CPrefManager* Preferences() {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    return CPrefManager::Shared();
}

// The caller owns the returned string. A null storage gives null, which callers must check before
// using the text.
CFStringRef CopyText(CTextStorage* storage) { return storage ? storage->CopyText(nullptr) : nullptr; }

// Takes edges in the order top, left, bottom, right and turns them into an origin and a size. A
// missing control or an empty rectangle is skipped, so a control keeps its old frame when the
// window is too small for it. CFindView must call it with :: because its own SetFrame hides this
// one.
void SetFrame(ControlRef control, float top, float left, float bottom, float right) {
    if (!control || top >= bottom || left >= right)
        return;
    HIRect frame = {{left, top}, {right - left, bottom - top}};
    HIViewSetFrame(control, &frame);
}

// A missing control gives an empty frame, so its width counts as 0 in Layout.
HIRect FrameOf(ControlRef control) {
    HIRect frame = {};
    if (control)
        HIViewGetFrame(control, &frame);
    return frame;
}

// Shows a button as pressed and released, and reports whether it could have been clicked. Callers
// go on only when it returns true, so a key or menu command obeys the same enabling as the button
// itself.
bool Flash(ControlRef control) {
    if (!control || !IsControlEnabled(control) || !IsControlActive(control))
        return false;
    HiliteControl(control, kControlButtonPart);
    HiliteControl(control, kControlNoPart);
    return true;
}

OSType ModeOf(bool grep) { return grep ? kSearchModeGrep : kSearchModeLiteral; }

// May be null, in which case no control gets a help tag. The string it returns belongs to the
// caller, and UpdateHelpTags adopts it.
FindKeystrokeProvider gKeystrokeProvider = nullptr;

}  // namespace

// Makes one line of menu text from a stored search or replacement; the caller owns it. Empty text
// becomes a localized "(empty)", so the item is not blank.
CFStringRef CopyHistoryItemText(const std::u16string& units) {
    if (units.empty())
        return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("(empty)"), CFSTR("(empty)"),
                                           CFSTR("SearchWindow"));
    auto text = Adopt(CFStringCreateWithCharacters(nullptr, units.data(), static_cast<CFIndex>(units.size())));
    bool truncated = false;
    // Shortened before escaping, so that the cut can't fall inside an escape sequence. The result
    // may therefore be longer than 64 characters.
    auto shortened = Adopt(CFStringCopyTruncated(nullptr, text, 64, &truncated));
    return CFStringCreateByEscaping(nullptr, shortened, true);
}

// Builds a title such as "Find: cat    Replace: dog", or one starting with "Grep:" for a grep
// entry. An entry with no replacement ends after the search text, while one with an empty
// replacement shows "(empty)" after "Replace:".
CFStringRef CopyHistoryItemTitle(const SearchHistoryEntry& entry) {
    auto label = [](CFStringRef key) {
        return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
    };
    // The adopted temporaries live until the end of the full expression, so the pointers from
    // Get() stay valid throughout the formatting call.
    auto search = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %@"),
                                                 label(entry.grep ? CFSTR("Grep:") : CFSTR("Find:")).Get(),
                                                 Adopt(CopyHistoryItemText(entry.search)).Get()));
    if (!entry.replacement)
        return search.Detach();
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@    %@ %@"), search.Get(),
                                    label(CFSTR("Replace:")).Get(), Adopt(CopyHistoryItemText(*entry.replacement)).Get());
}

namespace {

// Toolbox callback that supplies the keystroke of a control as its help tag. It answers
// kHMContentNotProvided unless the find window exists and has a tag for the control.
OSStatus HelpTagContent(ControlRef control, Point, HMContentRequest request, HMContentProvidedType* provided,
                        HMHelpContentRec* content) {
    *provided = kHMContentNotProvided;
    if (request == kHMDisposeContent) {
        auto release = Adopt(content->content[kHMMinimumContentIndex].tagCFString);  // the retain of the supply
        content->content[kHMMinimumContentIndex].tagCFString = nullptr;
        return noErr;
    }
    CFindView* view = gFindWindow ? gFindWindow->GetFindView() : nullptr;
    CFStringRef tag = view ? view->HelpTag(control) : nullptr;
    if (!tag)
        return noErr;
    content->version = kMacHelpVersion;
    content->content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
    // Retained because UpdateHelpTags may clear the view's map while the tag is showing; the
    // dispose request gives this retain back.
    content->content[kHMMinimumContentIndex].tagCFString = static_cast<CFStringRef>(CFRetain(tag));
    *provided = kHMContentProvided;
    return noErr;
}

}  // namespace

// Takes effect at the next UpdateHelpTags, that is, when the view is set up or next becomes
// active.
void SetFindKeystrokeProvider(FindKeystrokeProvider provider) { gKeystrokeProvider = provider; }

// --- CFindView ---------------------------------------------------------------------------------

CFindView::CFindView(CWindow* owner) : CView(owner), fOwner(owner) {}

// Dispose has normally run from the window's Finalize already. A second call stores nothing,
// because the field pointers are null by then.
CFindView::~CFindView() { Dispose(); }

// Looks the control up in the window at each call, so no control pointer is kept. The result is
// null when there is no window or no control with that number.
ControlRef CFindView::Control(int id) const {
    ControlRef control = nullptr;
    const ControlID identifier = {kControlSignature, id};
    if (fOwner->GetWindowRef())
        GetControlByID(fOwner->GetWindowRef(), &identifier, &control);
    return control;
}

// The check box itself holds the option's state; the view has no copy of it. A command without a
// box, or a missing box, reads as off.
bool CFindView::Option(UInt32 command) const {
    const OptionBox* box = BoxForCommand(command);
    ControlRef control = box ? Control(box->control) : nullptr;
    return control && GetControl32BitValue(control) == kControlCheckBoxCheckedValue;
}

// Sets the box without telling the find manager, which makes it fit for loading values that come
// from there. OptionChanged is the path for a change the user makes. Grep also switches the
// language of both fields.
void CFindView::SetOption(UInt32 command, bool value) {
    if (const OptionBox* box = BoxForCommand(command))
        if (ControlRef control = Control(box->control))
            SetControl32BitValue(control, value ? kControlCheckBoxCheckedValue : kControlCheckBoxUncheckedValue);
    if (command == kGrepCommand)
        ApplyGrepLanguage();
}

// The order matters: the controls must exist before SetOption and Layout look for them, the
// storages before the fields that show them, and the fields must have frames before SetUpDisplay
// lays out their panes.
void CFindView::SetUpContents() {
    MakeControls(fOwner);
    fSearchStorage = CTextStorage::Create(nullptr);
    fReplaceStorage = CTextStorage::Create(nullptr);
    if (!fSearchStorage || !fReplaceStorage)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    // Changes to either storage arrive in ListenToMessage, which schedules a refresh of the
    // buttons.
    fSearchStorage->AddListener(this);
    fReplaceStorage->AddListener(this);
    CPrefManager* preferences = Preferences();
    SetOption(kCaseCommand, preferences->GetBoolean(CFSTR("Search_CaseSensitive")));
    SetOption(kEntireWordCommand, preferences->GetBoolean(CFSTR("Search_EntireWord")));
    SetOption(kSelectionOnlyCommand, preferences->GetBoolean(CFSTR("FindDialog_SelectionOnly")));
    SetOption(kWrapAroundCommand, preferences->GetBoolean(CFSTR("Search_WrapAround")));
    fSearchField = new CFindTextView(fOwner, fSearchStorage.Get(), 1);
    fReplaceField = new CFindTextView(fOwner, fReplaceStorage.Get(), 2);
    // From here on the view manager owns the fields, as children of this view.
    for (CFindTextView* field : {fSearchField, fReplaceField})
        fOwner->GetViewManager()->AddView(field, this, nullptr, true);
    Layout();  // the fields lay their panes out in their frames
    for (CFindTextView* field : {fSearchField, fReplaceField}) {
        field->SetUpDisplay();
        field->AddListener(this);
    }
    if (CFindManager* manager = CFindManager::Shared()) {
        SetOption(kGrepCommand, manager->GetSearchMode() == kSearchModeGrep);
        manager->AddListener(this);
    }
    // Needed when there is no find manager, since SetOption has then not been called for Grep and
    // the storages would have no language set.
    ApplyGrepLanguage();
    fOwner->GetViewManager()->SetFocus(fSearchField, false);
    Layout();
    UpdateHelpTags();
}

// Rebuilds the map from control to keystroke. It runs again at activation, so keystrokes that
// changed in the meantime are picked up.
void CFindView::UpdateHelpTags() {
    fHelpTags.clear();
    for (const ControlSpec& spec : kControls) {
        ControlRef control = spec.command ? Control(spec.control) : nullptr;
        if (!control)
            continue;
        auto keystroke = gKeystrokeProvider ? Adopt(gKeystrokeProvider(spec.command)) : ObjectRef<CFStringRef>();
        if (keystroke && CFStringGetLength(keystroke) > 0)
            fHelpTags[control] = keystroke;
        // Passing null removes a callback installed earlier, for a control that no longer has a
        // keystroke.
        HMInstallControlContentCallback(control, fHelpTags.count(control) ? &HelpTagContent : nullptr);
    }
}

// The string stays owned by the map and is valid until the next UpdateHelpTags, so a caller that
// keeps it must retain it.
CFStringRef CFindView::HelpTag(ControlRef control) const {
    auto found = fHelpTags.find(control);
    return found == fHelpTags.end() ? nullptr : found->second.Get();
}

// Ends the view's work while the window still exists. The timer goes first so that it can't fire
// into a dying view, then the texts are stored, and last the view stops listening.
void CFindView::Dispose() {
    delete fUpdateTimer;
    fUpdateTimer = nullptr;
    // Null fields mean that Dispose has run before or that a field has died; storing is then
    // skipped.
    if (fSearchField && fReplaceField)
        PerformFindCommand(kFindViewStoreOnly);
    StopListening();
    // The fields are this view's children: the view manager deletes them.
    fSearchField = fReplaceField = nullptr;
}

// Gives the search and replacement storages their own grep languages, or 'null' when Grep is off,
// and writes the mode to the preferences. The null checks allow a call before the storages or
// fields are made.
void CFindView::ApplyGrepLanguage() {
    const bool grep = Option(kGrepCommand);
    if (fSearchStorage)
        fSearchStorage->SetLanguage(grep ? 'GrpS' : 'null', true);
    if (fReplaceStorage)
        fReplaceStorage->SetLanguage(grep ? 'GrpR' : 'null', true);
    Preferences()->SetString(CFSTR("Search_mode"), const_cast<NSString*>(grep ? CFSTR("Grep") : CFSTR("Ltrl")));
    for (CFindTextView* field : {fSearchField, fReplaceField})
        if (field)
            field->Invalidate();
}

void CFindView::Layout() {
    const Rect content = fOwner->GetContentBounds();
    const float width = std::ceil(content.right - content.left), height = std::ceil(content.bottom - content.top);
    SetFrame(Rect(0, 0, height, width));
    const float t = 0, l = 0, r = width;
    // The two fields share what is left of the height equally. At a height of 231, h is (231 - 97)
    // / 2 = 67: the search field runs from 15 to 82 and the replacement field from 92 to 159.
    const float h = std::floor((height - kFreeBelowFields) / 2);
    // At a width of 626 the fields run from 92 to 456. The 170 points to their right hold the
    // pop-up buttons, 464 to 492, and the push buttons, 501 to 606.
    const Rect search(t + 15, l + 92, t + h + 15, r - 170), replace(t + h + 25, l + 92, t + 2 * h + 25, r - 170);
    if (fSearchField)
        fSearchField->SetFrame(search);
    if (fReplaceField)
        fReplaceField->SetFrame(replace);
    ::SetFrame(Control(kFindCaption), search.top, 20, search.top + kCheckBoxHeight, 84);
    ::SetFrame(Control(kReplaceCaption), replace.top, 20, replace.top + kCheckBoxHeight, 84);
    for (const ButtonPlace& button : kButtons) {
        const float top = t + button.units * kButtonHeight + button.offset;
        ::SetFrame(Control(button.control), top, r - 125, top + kButtonHeight, r - 20);
    }
    ::SetFrame(Control(kRecentPopUp), search.top, search.right + 8, search.top + 20, search.right + 36);
    ::SetFrame(Control(kPatternsPopUp), search.top + 26, search.right + 8, search.top + 46, search.right + 36);
    // Each box right of another reads that box's frame, so the order matters.
    auto place = [&](int control, float top, float left) {
        // Moves a box without changing its width and returns where the next box in the row starts,
        // 8 points after this one.
        ControlRef box = Control(control);
        const float boxWidth = FrameOf(box).size.width;
        ::SetFrame(box, top, left, top + kCheckBoxHeight, left + boxWidth);
        return left + boxWidth + 8;
    };
    // With the replacement field ending at 159, the rows start at 165 and 189, which leaves 6
    // points between the 18-point boxes.
    const float row1 = replace.bottom + 6, row2 = replace.bottom + kCheckBoxHeight + 12;
    place(kWrapAroundBox, row2, place(kSelectionOnlyBox, row2, replace.left));
    // The innermost call runs first, so the row is read from the inside out: Case sensitive at 92,
    // Entire word at 92 + 118 + 8 = 218, Grep at 218 + 100 + 8 = 326.
    place(kGrepBox, row1, place(kEntireWordBox, row1, place(kCaseBox, row1, replace.left)));
    Invalidate();
}

// While this window was inactive, the target text and the keystrokes may have changed, so both the
// buttons and the help tags are brought up to date.
void CFindView::ActiveStateChanged(bool active) {
    CView::ActiveStateChanged(active);
    if (!active)
        return;
    StartUpdateTimer();
    UpdateHelpTags();
}

// Does nothing while a timer is pending, so a burst of typing leads to one refresh rather than one
// for each change.
void CFindView::StartUpdateTimer() {
    if (!fUpdateTimer)
        fUpdateTimer = CTimer::NewTimer(this, kUpdateButtonsMessage, nullptr, kUpdateDelay, false);
}

void CFindView::TimerFired(CTimer* timer, UInt32 message, void*) {
    if (message != kUpdateButtonsMessage || timer != fUpdateTimer)
        return;
    // Cleared before the update, so that a later change can start a new timer.
    fUpdateTimer = nullptr;
    delete timer;
    UpdateButtonStates();
}

// Finds the text view that the commands act on, walking the windows from front to back. The first
// visible program window behind the find window that isn't a find window itself decides: if its
// focus view fails a condition, the result is null and windows further back are not tried.
CTextView* CFindView::FindTargetText(bool noSheet, bool needsSelection, bool needsModifiable,
                                     bool noMultipleSelection) {
    WindowRef mine = fOwner->GetWindowRef();
    WindowRef window = GetWindowList();
    // While the find window is hidden there is nothing to be behind, so the frontmost suitable
    // window counts.
    bool behind = !IsWindowVisible(mine);
    for (; window; window = GetNextWindow(window)) {
        if (window == mine) {
            behind = true;
            continue;
        }
        CWindow* candidate = GetCWindowFromWindowRef(window);
        // Windows that don't belong to a CWindow, and hidden ones, are passed over and do not end
        // the search.
        if (!candidate || !IsWindowVisible(window))
            continue;
        const OSType kind = candidate->GetWindowKind();
        if (kind == 'FndW' || kind == 'FnMW')
            continue;
        if (!behind)
            return nullptr;  // a window in front of the find window is never the target
        auto* view = dynamic_cast<CTextView*>(candidate->GetViewManager()->GetFocusView());
        if (!view || !view->IsVisible())
            return nullptr;
        const Rect frame = view->GetFrame();
        // A view collapsed to less than half a point in either direction can't show a result, so
        // it is no target.
        if (std::round(frame.right - frame.left) <= 0 || std::round(frame.bottom - frame.top) <= 0)
            return nullptr;
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        // An insertion point has equal start and end and does not count as a selection.
        if (needsSelection && end <= start)
            return nullptr;
        if (needsModifiable && !view->CanModifyText())
            return nullptr;
        // A window with a sheet attached is refused only for callers that ask for this, such as
        // those about to change the text.
        if (noSheet && candidate->IsDocumentModalTarget())
            return nullptr;
        (void)noMultipleSelection;  // a text view here holds one selection range
        return view;
    }
    return nullptr;
}

// Enables the six push buttons according to the target and the search text. The pop-up buttons and
// check boxes are left as they are.
void CFindView::UpdateButtonStates() {
    CTextView* target = FindTargetText(false, false, false, false);
    CTextView* single = FindTargetText(false, false, false, true);
    CTextView* modifiable = FindTargetText(true, false, true, false);
    const bool empty = !fSearchStorage || fSearchStorage->GetTextLength() == 0;
    const bool only = Option(kSelectionOnlyCommand);
    auto enable = [&](int control, bool on) {
        if (ControlRef button = Control(control))
            HIViewSetEnabled(button, on);
    };
    // Next, Previous and the single Replace commands are off while "Selected text only" is on;
    // Find All and Replace All stay available with it.
    enable(kNextButton, target && !empty && !only);
    enable(kPreviousButton, target && !empty && !only);
    enable(kFindAllButton, target && !empty);
    enable(kReplaceButton, !empty && modifiable && !only);
    enable(kReplaceAndFindButton, !empty && modifiable && !only);
    enable(kReplaceAllButton, !empty && modifiable && (single || !only));
}

// Gathers both texts and the five options into a dictionary that the caller owns. It raises an
// error if a text can't be copied, so a search can't run with half its settings.
CFDictionaryRef CFindView::CopySearchSettings() {
    auto search = Adopt(CopyText(fSearchStorage.Get()));
    auto replacement = Adopt(CopyText(fReplaceStorage.Get()));
    if (!search || !replacement)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    // Keys and values are matched by position, and both arrays must hold the 7 entries passed to
    // CFDictionaryCreate. The dictionary retains the values, so the adopted strings may be
    // released on return.
    const void* keys[] = {CFSTR("SearchString"), CFSTR("ReplaceString"), CFSTR("SelectedTextOnly"),
                          CFSTR("WrapAround"),   CFSTR("GrepEnabled"),   CFSTR("CaseSensitive"),
                          CFSTR("EntireWord")};
    auto flag = [&](UInt32 command) -> const void* { return Option(command) ? kCFBooleanTrue : kCFBooleanFalse; };
    const void* values[] = {search.Get(),          replacement.Get(),     flag(kSelectionOnlyCommand),
                            flag(kWrapAroundCommand), flag(kGrepCommand), flag(kCaseCommand),
                            flag(kEntireWordCommand)};
    CFDictionaryRef settings = CFDictionaryCreate(nullptr, keys, values, 7, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks);
    if (!settings)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return settings;
}

// Beeps, puts the insertion point where compiling stopped if the offset is above 0, and shows a
// sheet. The number shown counts from kGrepCompileErrBase, so a status of that base plus 3 reads
// "error 3".
void CFindView::ReportGrepPatternError(OSStatus status, int offset, const char* message) {
    PlayAlertSound();
    if (offset > 0 && fSearchField)
        fSearchField->SetSelection(offset, offset, -1, true, true);
    auto detail = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s (error %d)"),
                                                 message && *message ? message : "no description",
                                                 int(status - kGrepCompileErrBase)));
    BeginAlertSheet(kAlertCautionAlert, CFSTR("The grep pattern is not valid."), kAlertDefaultTitle, nullptr,
                    nullptr, fOwner, nullptr, 0, nullptr, detail);
}

// Compiles the search text as a trial and throws the result away; what counts is whether an error
// is reported. With Grep off there is nothing to compile, and the answer is true.
bool CFindView::ValidateGrepPattern() {
    if (!Option(kGrepCommand))
        return true;
    auto text = Adopt(CopyText(fSearchStorage.Get()));
    if (!text)
        return true;
    std::u16string pattern(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), pattern.data());
    RECntx scratch;
    return GrepPatternCompileWithReporter(false, false, pattern, &scratch,
                                          [this](OSStatus status, int offset, const char* message) {
                                              ReportGrepPatternError(status, offset, message);
                                          }) == noErr;
}

// Writes to the find manager with listening switched off. Otherwise the manager's update message
// would reach LoadFromFindManager, which would replace the user's text with itself, select it and
// add an undo step.
OSErr CFindView::SetSearchStringsQuietly(CFStringRef search, CFStringRef replacement, OSType mode,
                                         bool exportPasteboard) {
    CFindManager* manager = CFindManager::Shared();
    if (!manager)
        return noErr;
    const bool listening = IsListening();
    StopListening();
    const OSErr err = manager->SetSearchStrings(search, replacement, mode, exportPasteboard);
    // Restored only if the view was listening before, so nested calls leave the outer state alone.
    if (listening)
        StartListening();
    return err;
}

// Runs a find or replace request, or with kFindViewStoreOnly just hands the texts to the manager.
// The result tells whether something was found, so storing returns false even when it succeeds. An
// Exception is caught here, which lets Dispose and the command handlers call it without a handler
// of their own.
bool CFindView::PerformFindCommand(UInt32 flags) {
    try {
        const bool storeOnly = flags == kFindViewStoreOnly;
        const bool replace = flags & kFindRequestReplace;
        CTextView* target = FindTargetText(false, false, replace, false);
        // Storing needs no target; a real request without one just beeps.
        if (!target && !storeOnly) {
            PlayAlertSound();
            return false;
        }
        // This option is saved when a command is used, not when its box is clicked; OptionChanged
        // leaves it out for that reason.
        Preferences()->SetBoolean(CFSTR("FindDialog_SelectionOnly"), Option(kSelectionOnlyCommand));
        // The sheet about the bad pattern is already up, so the error raised is the one that the
        // handler below keeps quiet about.
        if (!storeOnly && !ValidateGrepPattern())
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        auto settings = Adopt(CopySearchSettings());
        CFindManager* manager = CFindManager::Shared();
        if (!manager)
            return false;
        const OSType mode = ModeOf(Option(kGrepCommand));
        // Both strings are borrowed from the settings dictionary and are valid as long as it is
        // held.
        auto search = static_cast<CFStringRef>(CFDictionaryGetValue(settings, CFSTR("SearchString")));
        auto replacement = static_cast<CFStringRef>(CFDictionaryGetValue(settings, CFSTR("ReplaceString")));
        if (storeOnly) {
            SetSearchStringsQuietly(search, replacement, mode, false);
            return false;
        }
        // A plain find passes no replacement, so its history entry has none and its title shows
        // just the search.
        manager->AddToSearchHistory(search, replace ? replacement : nullptr, mode);
        // A request also writes the find pasteboard, whereas merely storing the texts does not.
        SetSearchStringsQuietly(search, replace ? replacement : nullptr, mode, true);
        bool found = false;
        if (OSErr err = manager->PerformFindRequest(flags, settings, target, &found))
            RaiseOSErr(CODE_LOCATION, err);
        UpdateButtonStates();
        return found;
    } catch (Exception& e) {
        if (e.GetError() != userCanceledErr)
            e.Display();
        return false;
    }
}

// Replaces the whole text of a field as one undoable step and selects it, so that typing replaces
// it. A null text leaves the field as it is, which lets callers pass on a string that may be
// missing.
void CFindView::SetFieldText(CFindTextView* field, CFStringRef text) {
    if (!field || !text || !field->GetTextStorage())
        return;
    CTextStorage* storage = field->GetTextStorage();
    // The old length has to be read before SetText, since the undo record covers the old text.
    // Replacing 3 characters with 10 records the range 0 to 3, then extends it to 10.
    const SInt32 length = storage->GetTextLength();
    if (!storage->PrepareUndo(CFSTR("Paste"), 0, length, 0, length))
        return;
    storage->SetText(text);
    storage->ExtendUndoRange(storage->GetTextLength());
    field->SetSelection(0, storage->GetTextLength(), -1, false, true);
}

// With a change record, just the values it contains are applied; with null, both texts, the mode
// and the two options are read from the manager.
void CFindView::LoadFromFindManager(const AEDesc* changes) {
    CFindManager* manager = CFindManager::Shared();
    if (!fSearchField || !fReplaceField || !manager)
        return;
    if (changes) {
        const CAERecord& record = CAERecord::Over(*changes);
        if (auto search = Adopt(record.CopyCFString(keyDirectObject, kAEFlagQuiet)))
            SetFieldText(fSearchField, search);
        if (auto replacement = Adopt(record.CopyCFString('Repl', kAEFlagQuiet)))
            SetFieldText(fReplaceField, replacement);
        // The keys are tested first because the getters need a default value; without the test, a
        // record that lacks the key would switch the option off.
        if (record.HasKey('SMod'))
            SetOption(kGrepCommand, record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet) == kSearchModeGrep);
        if (record.HasKey('Case'))
            SetOption(kCaseCommand, record.GetBoolean('Case', false, kAEFlagQuiet));
        if (record.HasKey('Wrds'))
            SetOption(kEntireWordCommand, record.GetBoolean('Wrds', false, kAEFlagQuiet));
        return;
    }
    CFStringRef search = nullptr, replacement = nullptr;
    OSType mode = 0;
    if (manager->CopySearchStrings(&search, &replacement, &mode) != noErr)
        return;
    // The manager returned copies, and these holders release them when the method ends.
    auto heldSearch = Adopt(search), heldReplacement = Adopt(replacement);
    SetFieldText(fSearchField, search);
    SetFieldText(fReplaceField, replacement);
    SetOption(kGrepCommand, mode == kSearchModeGrep);
    SetOption(kCaseCommand, manager->GetBooleanOption('Case'));
    SetOption(kEntireWordCommand, manager->GetBooleanOption('Wrds'));
}

// Passes the two texts and the mode to the manager without touching the find pasteboard. The
// window calls it on becoming inactive, so that find commands given elsewhere use what is in the
// fields.
OSErr CFindView::StoreStringsInFindManager() {
    auto search = Adopt(CopyText(fSearchStorage.Get()));
    auto replacement = Adopt(CopyText(fReplaceStorage.Get()));
    if (!search || !replacement)
        return coreFoundationUnknownErr;
    return SetSearchStringsQuietly(search, replacement, ModeOf(Option(kGrepCommand)), false);
}

// Carries a new check box state to the manager and the preferences. It reads the value the box
// already shows and does not toggle it, so the box must be set before the call.
void CFindView::OptionChanged(UInt32 command) {
    CFindManager* manager = CFindManager::Shared();
    const bool value = Option(command);
    const bool listening = IsListening();
    // Keeps the manager's messages about this change from being loaded back into the fields.
    StopListening();
    switch (command) {
        case kGrepCommand:
            ApplyGrepLanguage();
            if (manager)
                manager->SetSearchMode(ModeOf(value));
            break;
        case kCaseCommand:
            if (manager)
                manager->SetBooleanOption('Case', value);
            break;
        case kEntireWordCommand:
            if (manager)
                manager->SetBooleanOption('Wrds', value);
            break;
        // The manager is not told about "Wrap around" and "Selected text only"; they reach it in
        // the settings of each request.
        default:
            break;
    }
    if (listening)
        StartListening();
    if (const OptionBox* box = BoxForCommand(command); box && box->preference && command != kSelectionOnlyCommand)
        Preferences()->SetBoolean(box->preference, value);
    UpdateButtonStates();
}

// Fills the fields and options from the history menu; a dismissed menu changes nothing. The ::
// picks the free function with the same name.
void CFindView::ChooseRecentSearch() {
    ChosenRecentSearch chosen;
    if (!::ChooseRecentSearch(Control(kRecentPopUp), &chosen))
        return;
    SetFieldText(fSearchField, chosen.search);
    SetFieldText(fReplaceField, chosen.replacement);
    SetOption(kGrepCommand, chosen.grep);
    SetOption(kCaseCommand, chosen.caseSensitive);
    SetOption(kEntireWordCommand, chosen.entireWord);
    UpdateButtonStates();
}

void CFindView::ChooseSavedPattern() {
    const ChosenGrepPattern chosen = ChooseGrepPattern(Control(kPatternsPopUp));
    if (chosen.search || chosen.replacement) {
        SetFieldText(fSearchField, chosen.search);
        SetFieldText(fReplaceField, chosen.replacement);
        // A saved pattern makes sense only as grep. SetOption ticks the box, and OptionChanged
        // then tells the manager, which SetOption alone would not do.
        SetOption(kGrepCommand, true);
        OptionChanged(kGrepCommand);
    } else if (chosen.command == kSaveGrepPatternCommand) {
        if (OSStatus err = SaveAsGrepPattern())
            ShowErrorAlert(err);
    } else if (chosen.command == kManageGrepPatternsCommand) {
        // Sent on as an ordinary command, since this view does not handle it in ObeyCommand.
        HICommand manage = {};
        manage.commandID = kManageGrepPatternsCommand;
        ProcessHICommand(&manage);
    }
}

// Asks for a name and saves the current texts under it. An installed name asker takes precedence;
// otherwise the standard entry sheet is used. The save itself happens in the callback, so its
// errors are shown there and are not part of this result.
OSStatus CFindView::SaveAsGrepPattern() {
    if (GrepPatternNameAsker asker = GetGrepPatternNameAsker()) {
        // The storages are held for the sheet: the window may close before it ends.
        const bool shown = asker(fOwner ? fOwner->GetWindowRef() : nullptr,
                                 [search = fSearchStorage, replacement = fReplaceStorage](CFStringRef name) {
                                     // A missing or empty name means that nothing is saved.
                                     if (!name || CFStringGetLength(name) == 0)
                                         return;
                                     if (OSStatus err = SaveFindStringsAsGrepPattern(name, search.Get(), replacement.Get()))
                                         ShowErrorAlert(err);
                                 });
        return shown ? noErr : OSStatus(userCanceledErr);
    }
    auto text = [](CFStringRef key) {
        return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
    };
    XQStringEntryDialogController* sheet = XQStringEntryDialogController::stringEntryDialogController(
        text(CFSTR("Save the search and replacement as the grep pattern:")), text(CFSTR("Save")), nullptr, nullptr);
    if (!sheet)
        return memFullErr;
    // The storages are held for the sheet: the window may close before it ends.
    return sheet->runModalForCWindow(fOwner, [search = fSearchStorage, replacement = fReplaceStorage](CFStringRef name) {
        if (!name)
            return;
        if (OSStatus err = SaveFindStringsAsGrepPattern(name, search.Get(), replacement.Get()))
            ShowErrorAlert(err);
    });
}

// Serves the two replace-all commands that have no button. The field texts are stored first
// because ReplaceAllInView gets no strings and relies on those the manager holds.
int CFindView::ReplaceAllWithoutDialog(bool inSelection) {
    PerformFindCommand(kFindViewStoreOnly);
    CTextView* target = FindTargetText(true, inSelection, true, true);
    CFindManager* manager = CFindManager::Shared();
    // Reported to the caller as a cancelled command, with no beep or alert from here.
    if (!target || !manager)
        return userCanceledErr;
    try {
        manager->ReplaceAllInView(target, inSelection, false);
    } catch (const Exception& e) {
        // The error becomes the command's result instead of an alert.
        return static_cast<int>(e.GetError());
    }
    return noErr;
}

OSStatus CFindView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) {
    const UInt32 id = command->commandID;
    // These commands need selected text in the target window, so they are available just while
    // FindTargetText finds a selection. If the command comes from a menu, the item is switched to
    // match.
    if (IsUseSelectionCommand(id)) {
        const bool enable = FindTargetText(false, true, false, true) != nullptr;
        if (command->source.menu.menuRef)
            enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
                   : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
        return enable ? noErr : OSStatus(eventNotHandledErr);
    }
    // The real enabling is done on the buttons; asking for the status of one of these commands
    // serves as the moment to refresh them.
    if ((id >= kNextCommand && id <= kPatternsCommand) || id == 433 || id == 441 || id == kSaveGrepPatternCommand) {
        UpdateButtonStates();
        return noErr;
    }
    return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
}

// Returns true when the command belongs to this view, even if it failed or was disabled; the
// outcome goes into the result. Returning false would let the command travel on to other handlers.
bool CFindView::ObeyCommand(UInt32 command, int* result) {
    *result = noErr;
    for (const ButtonPlace& button : kButtons) {
        if (button.command != command)
            continue;
        // A disabled button blocks its command but still counts as handled.
        if (Flash(Control(button.control)))
            PerformFindCommand(button.flags);
        return true;
    }
    if (BoxForCommand(command)) {
        OptionChanged(command);
        return true;
    }
    if (command == kRecentCommand) {
        ChooseRecentSearch();
        return true;
    }
    if (command == kPatternsCommand) {
        ChooseSavedPattern();
        return true;
    }
    if (command == kSaveGrepPatternCommand) {
        *result = SaveAsGrepPattern();
        if (*result)
            ShowErrorAlert(*result);
        return true;
    }
    // The target must have a selection; without one the command beeps and leaves the result at
    // noErr.
    if (IsUseSelectionCommand(command)) {
        if (CTextView* source = FindTargetText(false, true, false, false))
            *result = UseSelectionForFind(source, command);
        else
            PlayAlertSound();
        return true;
    }
    if (command == kReplaceAllFromInsertionCommand || command == kReplaceAllInSelectionCommand) {
        *result = ReplaceAllWithoutDialog(command == kReplaceAllInSelectionCommand);
        return true;
    }
    return CView::ObeyCommand(command, result);
}

// Receives the messages of the fields, their storages and the find manager.
void CFindView::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kFindTextFieldConfirm)) {
        // Return in a field acts like a click on Next, so it does nothing while that button is
        // disabled.
        if (!Flash(Control(kNextButton)))
            return;
        // The parameter is the field that was confirmed; its text is selected so that the next
        // typing replaces it.
        if (auto* field = static_cast<CFindTextView*>(param))
            field->SetSelection(0, field->GetTextStorage()->GetTextLength(), -1, false, true);
        PerformFindCommand(kFindViewFindNext);
    } else if (CFEqual(message, kFindTextFieldDismiss)) {
        fOwner->Close(kAESaveOptionAsk, nullptr);
    } else if (CFEqual(message, kFindManagerUpdatedSearchState)) {
        LoadFromFindManager(static_cast<const AEDesc*>(param));
    } else if (CFEqual(message, kFindManagerChangedSearchOption)) {
        // A message without a record is ignored here, because a null would make
        // LoadFromFindManager reload both texts over what the user has typed.
        if (param)
            LoadFromFindManager(static_cast<const AEDesc*>(param));
    } else if (CFEqual(message, kMsgBroadcasterDied) && param) {
        // A field goes before this view when the view manager deletes the tree.
        CBroadcaster* gone = *static_cast<CBroadcaster* const*>(param);
        // The pointers are compared as CBroadcaster because the dying object is no longer a
        // complete field. Both are cleared when either goes, since Dispose needs the pair.
        if (gone == static_cast<CBroadcaster*>(fSearchField) || gone == static_cast<CBroadcaster*>(fReplaceField))
            fSearchField = fReplaceField = nullptr;
    } else if (CFEqual(message, kMsgTextStorageContentsChanged) ||
               CFEqual(message, CFSTR("TextStorageContentsReplaced"))) {
        // Refreshing is put off by the timer rather than done within the storage's own change
        // message.
        StartUpdateTimer();
    }
    (void)object;
}

// --- CFindWindow -------------------------------------------------------------------------------

CFindWindow* GetFindWindow() {
    // Makes the window on first use and again after it was closed, since Close clears the global.
    // The caller gets a borrowed pointer and must retain it to keep it beyond a close.
    if (!gFindWindow) {
        auto* window = new CFindWindow();
        TObjectRetain(window);  // the first retain finishes it; the global holds it until it closes
        gFindWindow = window;
    }
    return gFindWindow;
}

// Titled by the nib ("Find"): the program has no "WindowNames" string table for the key "FIND" yet.
CFindWindow::CFindWindow() : CWindow(CFSTR("FindWindow"), CFSTR("FindWindow"), false, nullptr) {}

CFindWindow::~CFindWindow() {
    // The test matters because a new find window may already have taken the global's place when an
    // older one is destroyed.
    if (gFindWindow == this)
        gFindWindow = nullptr;
}

void CFindWindow::FinishCreate() {
    CWindow::FinishCreate();
    // Without a window the view isn't made and fView stays null, which is why the other methods
    // test it.
    if (!GetWindowRef())
        return;
    fView = new CFindView(this);
    // The view must be in the view manager before SetUpContents adds the two fields as its
    // children.
    GetViewManager()->AddView(fView, nullptr, nullptr, false);
    fView->SetUpContents();
    fView->LoadFromFindManager(nullptr);
}

// The view is disposed of before the base class finalizes, because storing the texts still reads
// the check boxes through the window.
void CFindWindow::Finalize() {
    if (fView)
        fView->Dispose();
    if (gFindWindow == this)
        gFindWindow = nullptr;
    CWindow::Finalize();
}

bool CFindWindow::Open(TAEServerEvent* event) {
    const bool wasOpen = IsOpened();
    // Puts the typing focus in the search field even when the window was already open.
    if (fView && fView->SearchField())
        GetViewManager()->SetFocus(fView->SearchField(), false);
    // An open window keeps its texts, so calling Open again does not overwrite what the user has
    // typed.
    if (!wasOpen && fView)
        fView->LoadFromFindManager(nullptr);
    return CWindow::Open(event);
}

bool CFindWindow::Close(int savingOption, TAEServerEvent* event) {
    // Keeps the object alive to the end of the method, since releasing the global's reference
    // below may drop the last other one.
    SmartPtr<CFindWindow> hold(this);
    if (!CWindow::Close(savingOption, event))
        return false;
    if (gFindWindow == this) {
        // Cleared before the release, so that code run by the release can't reach this window
        // through the global.
        gFindWindow = nullptr;
        TObjectRelease(this);  // the reference GetFindWindow kept
    }
    return true;
}

// On activation the base class goes first and the fields are then loaded. On deactivation the
// texts are stored first, so they are in the manager before the base class makes the change.
void CFindWindow::SetActive(bool active) {
    if (active) {
        CWindow::SetActive(active);
        if (fView)
            fView->LoadFromFindManager(nullptr);
        return;
    }
    if (fView)
        fView->StoreStringsInFindManager();
    CWindow::SetActive(active);
}

// Gives scripts the search field as text 1 and the replacement field as text 2. Other indexes
// raise errAENoSuchObject, even with the quiet flag.
SmartPtr<AEValue> CFindWindow::MakeTextObjectForDocument(CDocument* document, DescType cls, long index,
                                                        AEFlags flags) {
    if (cls != kAETextClassText)
        return CWindow::MakeTextObjectForDocument(document, cls, index, flags);
    CFindTextView* field = !fView ? nullptr : index == 1 ? fView->SearchField() : index == 2 ? fView->ReplaceField()
                                                                                            : nullptr;
    if (!field) {
        if ((index == 1 || index == 2) && (flags & kAEFlagQuiet))
            return {};  // a field not made yet, for a caller that allows a missing object
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return SmartPtr<AEValue>(CAEText::Create(field->GetTextStorage(), nullptr, kAETextClassText, 1).Get());
}

long CFindWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    // The count is fixed at 2 and does not depend on whether the fields have been made.
    return cls == kAETextClassText ? 2 : CWindow::CountElements(cls, flags, containerClass);
}

void CFindWindow::GetMinimumSize(short* width, short* height) {
    // The minimum is 626 by 7 * 20 + 91 = 231 points. The lowest button, Replace and Find, ends at
    // 6 * 20 + 71 + 20 = 211, which leaves 20 points below it.
    if (!fView)
        return CWindow::GetMinimumSize(width, height);
    *width = 626;
    *height = static_cast<short>(7 * kButtonHeight + 91);
}

// Offers command events to the view first; what the view does not handle goes to the base class.
OSStatus CFindWindow::HandleEvent(EventHandlerCallRef call, EventRef event) {
    if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess && fView) {
        HICommandExtended command;
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command) == noErr) {
            int result = noErr;
            // Holds the window during the command, which may close it.
            StWindowReference hold(this);
            // A command ID of 0 stands for no particular command, so such an event is passed on in
            // either case.
            if (fView->ObeyCommand(command.commandID, &result) && command.commandID != 0)
                return noErr;
        }
    }
    return CWindow::HandleEvent(call, event);
}
