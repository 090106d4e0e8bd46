/*
 * Runs the dialog that searches and replaces across many files, with two text fields, option
 * boxes, a tree of checkable sources, a file filter and a summary. The window class keeps the
 * single instance and its lifetime; the view builds the controls, places them and answers
 * commands, timers and broadcasts. A search gathers fields, boxes, sources and filter into one
 * dictionary, checks it and hands it to the shared find manager. Strings and options also travel
 * back from that manager, so the view stops listening while it writes there. Text fields must
 * exist before the source list, whose place is worked out from them.
 */
#include "find/CFindMultipleWindow.h"

#include "AppKit/NSOpenPanel.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "foundation/AppIdentity.h"
#include "scripting/CAEList.h"
#include "Graphics/CGContext.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/StandardControls.h"
#include "browser/XQRuleEditorWindowController.h"
#include "documents/CAEText.h"
#include "find/CFindManager.h"
#include "find/CFindTextView.h"
#include "find/CHierSourceList.h"
#include "find/FindPopUpMenus.h"
#include "find/UseSelectionForFind.h"
#include "find/XQGrepPatternManager.h"
#include "textview/CTextView.h"
#include "windows/XQStringEntryDialogController.h"
#include "find/GrepPattern.h"
#include "find/MultiFileOptionSheets.h"
#include "find/RememberSourcesController.h"
#include "find/SavedSourcesManager.h"
#include "find/XQSourcePanelDelegate.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "files/FileFilterStorage.h"
#include "CoreFoundation/CFPreferences.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "documents/MAEDocManager.h"
#include "scripting/CAERecord.h"
#include "documents/RecentItems.h"
#include "foundation/FileUtilities.h"
#include "windows/AlertSheets.h"
#include "windows/CWindow.h"
#include "windows/CViewManager.h"
#include "windows/WindowReference.h"

#include <algorithm>
#include <cmath>

namespace {

// The one window of this kind, or null. ShowWithSources sets it and keeps a reference for it,
// which Close gives back; Finalize and the destructor only clear the pointer.
CFindMultipleWindow* gWindow = nullptr;

constexpr OSType kSignature = 'FnMW';
constexpr float kButtonHeight = 20, kCheckBoxHeight = 18, kPopUpHeight = 20;
// The height taken by everything except the growing parts, 175 in all. Layout subtracts it before
// giving each text field a quarter of the rest.
constexpr float kFreeHeight = 2 * kButtonHeight + 135;  // k
constexpr float kLineHeight = 16;
// Seconds. The button update follows a change almost at once, while the rebuilding of source
// groups waits longer for further changes.
constexpr double kUpdateDelay = 0.05, kRefreshDelay = 0.375;
constexpr UInt32 kUpdateMessage = 'UpdB', kRefreshMessage = 'Rfsh';
// PerformSearch answers this error with the sheet about missing sources instead of the general
// error display.
constexpr OSStatus kNoSourcesErr = 20017;
// These tell SheetFinished which question a sheet asked.
constexpr UInt32 kRemoveSelectionSheet = 'DlSl', kRemoveNodeSheet = 'DlNd', kMissingSourcesSheet = 'Miss';

enum : UInt32 {
    kFindAllCommand = 424, kReplaceAllCommand = 409,
    kCaseCommand = 425, kEntireWordCommand = 426, kGrepCommand = 427,
    kRecentCommand = 430, kPatternsCommand = 431,
    kOtherSourceCommand = 'MFOt', kOptionsCommand = 'MFOp', kSaveSetCommand = 'MFSv', kEditFilterCommand = 'MFEd',
};

// One row describes one control for MakeControls. A command of 0 means that none is attached, and
// a width of 0 that Layout alone decides the size.
struct ControlSpec {
    CFStringRef classID;
    int control;
    CFStringRef title;
    UInt32 command;
    float width;  // check boxes: their preferred width
};
const ControlSpec kControls[] = {
    {kHIPushButtonClassID, CFindMultipleView::kFindAllButton, CFSTR("Find All"), kFindAllCommand, 0},
    {kHIPushButtonClassID, CFindMultipleView::kReplaceAllButton, CFSTR("Replace All"), kReplaceAllCommand, 0},
    {kHIPushButtonClassID, CFindMultipleView::kOptionsButton, CFSTR("Options…"), kOptionsCommand, 0},
    {kHIPushButtonClassID, CFindMultipleView::kSaveSetButton, CFSTR("Save Set…"), kSaveSetCommand, 0},
    {kHIPushButtonClassID, CFindMultipleView::kOtherSourceButton, CFSTR("Other…"), kOtherSourceCommand, 0},
    {kHIPushButtonClassID, CFindMultipleView::kEditFilterButton, CFSTR("Edit…"), kEditFilterCommand, 0},
    {kHICheckBoxClassID, CFindMultipleView::kCaseBox, CFSTR("Case sensitive"), kCaseCommand, 118},
    {kHICheckBoxClassID, CFindMultipleView::kEntireWordBox, CFSTR("Entire word"), kEntireWordCommand, 100},
    {kHICheckBoxClassID, CFindMultipleView::kGrepBox, CFSTR("Grep"), kGrepCommand, 60},
    {kHIStaticTextClassID, CFindMultipleView::kFindCaption, CFSTR("Find:"), 0, 0},
    {kHIStaticTextClassID, CFindMultipleView::kReplaceCaption, CFSTR("Replace:"), 0, 0},
    {kHIStaticTextClassID, CFindMultipleView::kMatchingCaption, CFSTR("Matching:"), 0, 0},
    {kHIStaticTextClassID, CFindMultipleView::kSearchInCaption, CFSTR("Search in:"), 0, 0},
    {kHIPopupButtonClassID, CFindMultipleView::kFilterPopUp, CFSTR("Filter:"), 0, 0},
    {kHIBevelButtonClassID, CFindMultipleView::kRecentPopUp, CFSTR("\u25BE"), kRecentCommand, 0},
    {kHIBevelButtonClassID, CFindMultipleView::kPatternsPopUp, CFSTR("\u2731"), kPatternsCommand, 0},
};

// Ties a check box to its command and to the preference that remembers it. Grep has no preference
// here because OptionChanged stores it as a search mode.
struct OptionBox {
    int control;
    UInt32 command;
    CFStringRef preference;
};
const OptionBox kBoxes[] = {
    {CFindMultipleView::kCaseBox, kCaseCommand, CFSTR("Search_CaseSensitive")},
    {CFindMultipleView::kEntireWordBox, kEntireWordCommand, CFSTR("Search_EntireWord")},
    {CFindMultipleView::kGrepBox, kGrepCommand, nullptr},
};

// Finds a row by control or by command; callers pass 0 for the one they lack. A command of 0 is
// never compared, so it cannot match by accident.
const OptionBox* BoxFor(int control, UInt32 command) {
    for (const OptionBox& box : kBoxes)
        if (box.control == control || (command && box.command == command))
            return &box;
    return nullptr;
}

CPrefManager* Preferences() {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    return CPrefManager::Shared();
}

// The key also serves as the fallback value, so text without a translation appears in its original
// wording.
ObjectRef<CFStringRef> Localized(CFStringRef key) {
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
}

// Takes edges and sets a frame: 15, 495, 35, 580 give the origin 495, 15 and a size of 85 by 20. A
// missing control is ignored, and an empty area leaves the control where it was.
void Place(ControlRef control, float top, float left, float bottom, float right) {
    if (!control || top >= bottom || left >= right)
        return;
    HIRect frame = {{left, top}, {right - left, bottom - top}};
    HIViewSetFrame(control, &frame);
}

float WidthOf(ControlRef control) {
    HIRect frame = {};
    if (control)
        HIViewGetFrame(control, &frame);
    return float(frame.size.width);
}

// Blinks the button as a click would and returns whether it could be pressed. Callers use that as
// permission, so a command from the keyboard or a menu cannot start a search while the button is
// disabled.
bool Flash(ControlRef control) {
    if (!control || !IsControlEnabled(control) || !IsControlActive(control))
        return false;
    HiliteControl(control, kControlButtonPart);
    HiliteControl(control, kControlNoPart);
    return true;
}

OSType ModeOf(bool grep) { return grep ? kSearchModeGrep : kSearchModeLiteral; }

CFStringRef CopyText(CTextStorage* storage) { return storage ? storage->CopyText(nullptr) : nullptr; }

// The listening of a listener paused for the life of the object.
class StPausedListening {
public:
    // The former state is kept, so a pause inside another pause does not start the listening too
    // early. The listener must outlive this object.
    explicit StPausedListening(CListener* listener) : fListener(listener), fWas(listener->IsListening()) {
        listener->StopListening();
    }
    ~StPausedListening() {
        if (fWas)
            fListener->StartListening();
    }

private:
    CListener* fListener;
    bool fWas;
};

}  // namespace

// --- CFindMultipleView ----------------------------------------------------------------------------

CFindMultipleView::CFindMultipleView(CWindow* owner)
    : CView(owner),
      FileFilterMenuHelper(kOptionCurrentCriteria | kOptionNewItem | kOptionManageItem),
      fOwner(owner) {}

CFindMultipleView::~CFindMultipleView() {
    delete fUpdateTimer;
    delete fRefreshTimer;
}

// Controls are looked up by identifier on every call and not stored, so there is no pointer to go
// stale. Null is returned once the window reference is gone; callers have to allow for it.
ControlRef CFindMultipleView::Control(int id) const {
    ControlRef control = nullptr;
    const ControlID identifier = {kSignature, id};
    if (fOwner->GetWindowRef())
        GetControlByID(fOwner->GetWindowRef(), &identifier, &control);
    return control;
}

bool CFindMultipleView::Option(int box) const {
    ControlRef control = Control(box);
    return control && GetControl32BitValue(control) == kControlCheckBoxCheckedValue;
}

// Changes the control and, for Grep, the language of the fields. Neither the find manager nor the
// preferences hear of it; that is the task of OptionChanged.
void CFindMultipleView::SetOption(int box, bool value) {
    if (ControlRef control = Control(box))
        SetControl32BitValue(control, value ? kControlCheckBoxCheckedValue : kControlCheckBoxUncheckedValue);
    if (box == kGrepBox)
        ApplyGrepLanguage(false);
}

// The search field's line height, measured once its display exists.
float CFindMultipleView::LineHeight() const {
    // Once a height has been measured it is kept. Until then callers get the default of 16, which
    // is why SetUpContents lays out again after the displays are set up.
    if (fLineHeight == 0 && fSearchField)
        fLineHeight = fSearchField->GetLineHeight();
    return fLineHeight > 0 ? float(fLineHeight) : kLineHeight;
}

void CFindMultipleView::MakeControls() {
    HIViewRef content = fOwner->GetContentHIView();
    for (const ControlSpec& spec : kControls) {
        HIObjectRef object = nullptr;
        if (!content || HIObjectCreate(spec.classID, nullptr, &object) != noErr || !object)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        auto* control = reinterpret_cast<ControlRef>(object);
        auto title = Localized(spec.title);
        // Static text takes its wording as control data, the other classes as a title.
        if (spec.classID == kHIStaticTextClassID) {
            CFStringRef text = title.Get();
            SetControlData(control, kControlEntireControl, 'cfst', sizeof text, &text);
        } else {
            SetControlTitleWithCFString(control, title);
        }
        const ControlID identifier = {kSignature, spec.control};
        // Control finds a control by this pair of signature and number, so it has to be set before
        // any other method asks for it.
        SetControlID(control, &identifier);
        if (spec.command)
            SetControlCommandID(control, spec.command);
        // The frame set here is only a means to keep the preferred width: Layout reads it back to
        // place the boxes side by side.
        if (spec.classID == kHICheckBoxClassID) {
            SetControl32BitMaximum(control, 1);
            HIRect frame = {{0, 0}, {spec.width, kCheckBoxHeight}};
            HIViewSetFrame(control, &frame);
        }
        HIViewAddSubview(content, control);
        HIViewSetVisible(control, true);
    }
}

// Builds the tree of sources inside its view. The view is added and laid out first, because the
// list is created with a frame taken from it, one unit smaller on each side to leave room for a
// border.
void CFindMultipleView::MakeSourceList() {
    fSourceListView = new CHierSourceListView(fOwner);
    fOwner->GetViewManager()->AddView(fSourceListView, this, nullptr, true);
    Layout();
    const Rect frame = fSourceListView->GetFrame();
    auto* list = new CHierSourceList(Rect(frame.top + 1, frame.left + 1, frame.bottom - 1, frame.right - 1),
                                     fSourceListView->GetGraphicsDelegate(), CFSTR("FindDialog_SelectedSourceNodes"),
                                     CFSTR("FindDialog_NodeTwistedOpen"));
    if (fSourceListView->SetList(list, true) != noErr)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    fSourceList = list;
    fSourceList->BuildSourceTree();
    // Listening starts after the tree is built, so messages sent while it is filled do not reach
    // this view.
    fSourceList->AddListener(this);
    fSourceListView->Layout();
}

// Builds the dialog in the order its parts depend on each other: storages, controls, text fields,
// a first layout, displays, source list, filter. Outside broadcasters are joined near the end,
// when the members their messages touch exist.
void CFindMultipleView::SetUpContents() {
    fSearchStorage = CTextStorage::Create(nullptr);
    fReplaceStorage = CTextStorage::Create(nullptr);
    if (!fSearchStorage || !fReplaceStorage)
        RaiseOSErr(CODE_LOCATION, fnfErr);
    // Only the search text is listened to at this level, since the replacement has no say in
    // whether the buttons are enabled.
    fSearchStorage->AddListener(this);
    MakeControls();
    fSearchField = new CFindTextView(fOwner, fSearchStorage.Get(), 1);
    fReplaceField = new CFindTextView(fOwner, fReplaceStorage.Get(), 2);
    for (CFindTextView* field : {fSearchField, fReplaceField})
        fOwner->GetViewManager()->AddView(field, this, nullptr, true);
    Layout();
    for (CFindTextView* field : {fSearchField, fReplaceField}) {
        field->SetUpDisplay();
        field->AddListener(this);
    }
    CPrefManager* preferences = Preferences();
    SetOption(kCaseBox, preferences->GetBoolean(CFSTR("Search_CaseSensitive")));
    SetOption(kEntireWordBox, preferences->GetBoolean(CFSTR("Search_EntireWord")));
    SetOption(kGrepBox, false);
    MakeSourceList();
    LoadLastUsedFilter();
    if (ControlRef popUp = Control(kFilterPopUp))
        AttachPopupButton(popUp);
    if (ControlRef edit = Control(kEditFilterButton))
        fFilterID ? EnableControl(edit) : DisableControl(edit);
    if (MAEDocManager* documents = MAEDocManager::Get())
        documents->AddListener(this);
    if (gRecentItems)
        gRecentItems->AddListener(this);
    CWindow::AddGlobalWindowListener(this);
    // The grep choice comes from the manager if there is one, replacing the plain default set
    // above.
    if (CFindManager* manager = CFindManager::Shared()) {
        SetOption(kGrepBox, manager->GetSearchMode() == kSearchModeGrep);
        manager->AddListener(this);
    }
    ApplyGrepLanguage(false);
    fOwner->GetViewManager()->SetFocus(fSearchField, false);
    // A second layout is needed because the fields can now report their real line height.
    Layout();
    StartUpdateTimer();
}

// Saves the state and ends the listening. Both Close and Finalize call it, and the flag turns the
// second call into nothing.
void CFindMultipleView::Dispose() {
    if (fDisposed)
        return;
    fDisposed = true;
    // A refresh that is still pending would rebuild source groups of a dialog that is going away.
    delete fRefreshTimer;
    fRefreshTimer = nullptr;
    if (fSourceList)
        fSourceList->SaveCheckedSources();
    // The contents go to the find manager without validation or alerts; this needs both fields
    // still alive.
    if (fSearchField && fReplaceField)
        PerformSearch(kFindMultipleStoreOnly);
    // This comes last because PerformSearch restores the listening when its pause ends.
    StopListening();
}

// Switches both fields between their grep languages and plain text, then redraws them. Each part
// is tested for null, since SetOption may bring the call at a time when not everything exists.
void CFindMultipleView::ApplyGrepLanguage(bool explicitly) {
    const bool grep = Option(kGrepBox);
    if (fSearchStorage)
        fSearchStorage->SetLanguage(grep ? 'GrpS' : 'null', explicitly);
    if (fReplaceStorage)
        fReplaceStorage->SetLanguage(grep ? 'GrpR' : 'null', explicitly);
    for (CFindTextView* field : {fSearchField, fReplaceField})
        if (field)
            field->Invalidate();
}

// Twelve lines are three for each text field and six for the source list. With a line height of 16
// the height is 20 + 18 + 192 + 151 = 381, at which Layout gives the fields 51 each and the list
// exactly 96.
void CFindMultipleView::GetMinimumSize(short* width, short* height) const {
    *width = 626;
    *height = static_cast<short>(kPopUpHeight + kCheckBoxHeight + 12 * LineHeight() + 151);
}

// Works out the list's place from the window height and the replace field, so that field must have
// its new frame first. Without the field or the list view the result is empty, and Layout falls
// back to estimates.
Rect CFindMultipleView::GetSourceListFrame() {
    if (!fSourceListView || !fReplaceField)
        return {};
    const Rect frame = GetFrame();
    const float height = frame.bottom - frame.top, lh = LineHeight();
    const Rect replace = fReplaceField->GetFrame();
    const float e = replace.bottom - replace.top;
    const float bottom = height - 20 - kPopUpHeight - 6 - 64 - 14;
    // The list gets what the fixed parts leave, but at least six lines. At a height of 600 with
    // fields of 96, 600 - 192 - 183 leaves 225; the bottom is at 476 and the top at 251.
    const float listHeight = std::max(6 * lh, height - 15 - e - 10 - e - 6 - kCheckBoxHeight - 10 - 6 - kPopUpHeight -
                                                  20 - 64 - 14);
    return Rect(bottom - listHeight, replace.left, bottom, replace.right);
}

// A band 64 high that ends 20 above the bottom edge, as wide as the list: at a height of 600 it
// runs from 516 to 580. The subtractions in GetSourceListFrame count on these two numbers.
Rect CFindMultipleView::SummaryBox() const {
    const Rect frame = GetFrame();
    const Rect list = fSourceListView ? fSourceListView->GetFrame() : Rect();
    return Rect(frame.bottom - 84, list.left, frame.bottom - 20, list.right);
}

// Places everything from the current content size; it can run at any stage of the setup, as absent
// parts are skipped. The text fields must come before the source list, whose frame is derived from
// theirs.
void CFindMultipleView::Layout() {
    const Rect content = fOwner->GetContentBounds();
    const float width = std::ceil(content.right - content.left), height = std::ceil(content.bottom - content.top);
    SetFrame(Rect(0, 0, height, width));
    const float t = 0, l = 0, r = width, lh = LineHeight();
    // Each field gets a quarter of the free height, held between three and six lines. At 600 with
    // lines of 16 the quarter is 106 and is cut to 96; at 381 it is 51 and stays.
    const float e = std::min(6 * lh, std::max(3 * lh, std::floor((height - kFreeHeight) / 4)));
    const Rect search(t + 15, l + 88, t + e + 15, r - 150), replace(t + e + 25, l + 88, t + 2 * e + 25, r - 150);
    if (fSearchField)
        fSearchField->SetFrame(search);
    if (fReplaceField)
        fReplaceField->SetFrame(replace);
    const Rect list = GetSourceListFrame();
    if (fSourceListView && !list.IsEmpty())
        fSourceListView->Layout();
    // While there is no list, its place is assumed to start 30 below the replace field and to be
    // six lines high, so that the controls around it can be placed.
    const float listTop = list.IsEmpty() ? replace.bottom + kCheckBoxHeight + 12 : list.top;
    const float listBottom = list.IsEmpty() ? listTop + 6 * lh : list.bottom;
    Place(Control(kRecentPopUp), search.top, search.right + 8, search.top + 20, search.right + 36);
    Place(Control(kPatternsPopUp), search.top + 26, search.right + 8, search.top + 46, search.right + 36);
    Place(Control(kFindCaption), search.top, 20, search.top + kCheckBoxHeight, 80);
    Place(Control(kReplaceCaption), replace.top, 20, replace.top + kCheckBoxHeight, 80);
    Place(Control(kMatchingCaption), replace.bottom + 7, 20, replace.bottom + 7 + kCheckBoxHeight, 80);
    Place(Control(kSearchInCaption), listTop, 20, listTop + kCheckBoxHeight, 80);
    float left = replace.left;
    // Each box keeps its own width and the next follows 8 further on: with the preferred widths
    // they start at 88, 214 and 322.
    for (int box : {kCaseBox, kEntireWordBox, kGrepBox}) {
        ControlRef control = Control(box);
        const float boxWidth = WidthOf(control);
        Place(control, replace.bottom + 6, left, replace.bottom + 6 + kCheckBoxHeight, left + boxWidth);
        left += boxWidth + 8;
    }
    const float filterTop = listBottom + 10;
    // The pop-up is at most 250 wide. In a window 626 wide the field runs from 88 to 476, half
    // their sum is 282, and so the pop-up ends at 338.
    const float filterRight = replace.left + std::min(250.0f, (replace.left + replace.right) / 2);
    Place(Control(kFilterPopUp), filterTop, replace.left, filterTop + kButtonHeight, filterRight);
    const struct {
        int control;
        float top;
    } buttons[] = {
        {kFindAllButton, t + 15},
        {kReplaceAllButton, t + kButtonHeight + 23},
        {kOtherSourceButton, listTop},
        {kOptionsButton, listTop + kButtonHeight + 16},
        {kSaveSetButton, listTop + 2 * kButtonHeight + 24},
    };
    // The buttons are 85 wide and tied to the right edge, so they move with it when the window is
    // resized.
    for (const auto& button : buttons)
        Place(Control(button.control), button.top, r - 105, button.top + kButtonHeight, r - 20);
    Place(Control(kEditFilterButton), filterTop - 1, filterRight + 11, filterTop - 1 + kButtonHeight, filterRight + 66);
    Invalidate();
}

// The summary's first line when a filter is chosen: the filter's name from
// the filter storage, or the current criteria.
CFStringRef CFindMultipleView::CopyFilterLine() const {
    // Needs a filter identifier; CopySummaryText asks only when there is one. The name stays null
    // for unsaved criteria, without a filter storage and for a name the storage does not supply,
    // and all three use the general wording.
    const bool current = CFStringCompare(fFilterID, kUnsavedFileFilterID, 0) == kCFCompareEqualTo;
    auto name = Adopt(!current && gFileFilterStorage ? gFileFilterStorage->CopyNameForUniqueID(fFilterID) : nullptr);
    if (!name)
        return CFStringCreateCopy(nullptr, Localized(CFSTR("Only files matching the current criteria.")));
    auto format = Localized(CFSTR("Only files matching the filter “%@”."));
    return CFStringCreateWithFormat(nullptr, nullptr, format, name.Get());
}

// The caller owns the text. Without a filter it is the sources alone; with one, the filter's line
// comes first, so a long list of sources is what gets cut off at the end.
CFStringRef CFindMultipleView::CopySummaryText() {
    auto sources = fSourceList ? Adopt(fSourceList->CopySourcesSummary()) : ObjectRef<CFStringRef>();
    if (!sources)
        sources = Localized(CFSTR("No sources are checked."));
    if (!fFilterID)
        return CFStringCreateCopy(nullptr, sources);
    auto filter = Adopt(CopyFilterLine());
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@\n%@"), filter.Get(), sources.Get());
}

void CFindMultipleView::Draw(CGContextRef context) {
    const Rect box = SummaryBox();
    if (!context || box.IsEmpty())
        return;
    CGContextSetGrayFillColor(context, 1, 1);
    // The box is filled white and then grey one unit further in, which leaves a thin white frame.
    CGContextFillRect(context, box.ToCGRect());
    const Rect inset(box.top + 1, box.left + 1, box.bottom - 1, box.right - 1);
    CGContextSetGrayFillColor(context, 0.92, 1);
    CGContextFillRect(context, inset.ToCGRect());
    auto text = Adopt(CopySummaryText());
    if (!text)
        return;
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 4;
    HIThemeSetTextFill(kThemeTextColorPlacardActive, nullptr, context, kHIThemeOrientationNormal);
    const HIRect area = CGRectMake(inset.left + 6, inset.top + 4, inset.right - inset.left - 12,
                                   inset.bottom - inset.top - 8);
    HIThemeDrawTextBox(text, &area, &info, context, kHIThemeOrientationNormal);
}

// The list has to forget its summary before the redraw, so that the next Draw asks for one that
// fits the present checks.
void CFindMultipleView::InvalidateSummary() {
    if (fSourceList)
        fSourceList->ForgetSourcesSummary();
    InvalidateRect(SummaryBox());
}

void CFindMultipleView::ActiveStateChanged(bool active) {
    CView::ActiveStateChanged(active);
    if (ControlRef popUp = Control(kFilterPopUp))
        active ? ActivateControl(popUp) : DeactivateControl(popUp);
    // Documents and sources may have changed while another window was in front, so the buttons are
    // worked out again.
    if (active)
        StartUpdateTimer();
}

// A timer already running is left alone, so a burst of typing leads to one update 0.05 seconds
// after its first change. TimerFired clears the pointer, and only then can another start.
void CFindMultipleView::StartUpdateTimer() {
    if (!fUpdateTimer)
        fUpdateTimer = CTimer::NewTimer(this, kUpdateMessage, nullptr, kUpdateDelay, false);
}

// Notes a group to rebuild and starts the wait anew, so the rebuild comes once changes have paused
// for 0.375 seconds. Groups add up meanwhile: bits 5 and 8 together make 0x120 and are served by
// one firing.
void CFindMultipleView::ScheduleSourceRefresh(int bit) {
    fRefreshBits |= 1u << bit;
    delete fRefreshTimer;
    fRefreshTimer = CTimer::NewTimer(this, kRefreshMessage, nullptr, kRefreshDelay, false);
}

void CFindMultipleView::TimerFired(CTimer* timer, UInt32 message, void*) {
    // The timer is compared as well as the message, so a firing that belongs to a replaced timer
    // does nothing. The pointer is cleared before the work, which may then start a new timer.
    if (message == kUpdateMessage && timer == fUpdateTimer) {
        fUpdateTimer = nullptr;
        delete timer;
        UpdateButtonStates();
    } else if (message == kRefreshMessage && timer == fRefreshTimer) {
        fRefreshTimer = nullptr;
        delete timer;
        RefreshScheduledGroups();
        InvalidateSummary();
        UpdateButtonStates();
    }
}

// Bit 4 recent folders; 5 and 7 documents (text, group); 6 and 8 results
// and disk browsers. Other bits are cleared without action.
void CFindMultipleView::RefreshScheduledGroups() {
    // The bits are taken and cleared before the work, so a request made during the refresh is kept
    // for the next one.
    const UInt32 bits = fRefreshBits;
    fRefreshBits = 0;
    if (!fSourceList)
        return;
    if (bits & (1u << 4))
        fSourceList->RefreshRecentFolders();
    if (bits & ((1u << 5) | (1u << 7))) {
        fSourceList->RefreshOpenDocuments();
        fSourceList->RefreshOpenWindows();
    }
    if (bits & ((1u << 6) | (1u << 8)))
        fSourceList->RefreshResultsBrowsers();
}

// The two search buttons need a search text and at least one checked source. If the sources cannot
// be collected, the answer is assumed to be yes, and PerformSearch does the strict test when it
// runs.
void CFindMultipleView::UpdateButtonStates() {
    bool anySource = true;
    if (fSourceList) {
        SourceNodeDataArray records;
        if (fSourceList->CollectCheckedSources(records, false) == noErr)
            anySource = records.GetCount() > 0;
    }
    const bool enable = fSearchStorage && fSearchStorage->GetTextLength() > 0 && anySource;
    for (int button : {kFindAllButton, kReplaceAllButton})
        if (ControlRef control = Control(button))
            HIViewSetEnabled(control, enable);
}

// Makes a filter current, stores it and brings button and summary up to date. A null identifier
// turns filtering off, but the last criteria stay in memory unless new ones are given.
void CFindMultipleView::SetFilter(CFStringRef uniqueID, CFDictionaryRef criteria) {
    fFilterID = uniqueID ? Adopt(CFStringCreateCopy(nullptr, uniqueID)) : ObjectRef<CFStringRef>();
    if (criteria)
        fFilterCriteria = Adopt(CFDictionaryCreateCopy(nullptr, criteria));
    StoreFilterPreferences();
    if (ControlRef edit = Control(kEditFilterButton))
        fFilterID ? EnableControl(edit) : DisableControl(edit);
    InvalidateSummary();
}

CFDictionaryRef CFindMultipleView::CopyCurrentCriteria() {
    return fFilterCriteria ? CFDictionaryCreateCopy(nullptr, fFilterCriteria) : nullptr;
}

// The same follow-up as in SetFilter, but the filter members are taken as they are and not changed
// here.
void CFindMultipleView::MenuItemChosen(MenuRef, MenuItemIndex) {
    StoreFilterPreferences();
    if (ControlRef edit = Control(kEditFilterButton))
        fFilterID ? EnableControl(edit) : DisableControl(edit);
    InvalidateSummary();
}

namespace {

const CFStringRef kLastFilterIDKey = CFSTR("FindDialog_LastUsedFilterUniqueID");
const CFStringRef kLastFilterDataKey = CFSTR("FindDialog_LastUsedFilterData");

// True for no filter, for terms that are absent or not an array, and for an empty array. Criteria
// of this kind count as no filter when loading and are not written when storing.
bool FilterIsEmpty(CFDictionaryRef filter) {
    auto terms = filter ? static_cast<CFArrayRef>(CFDictionaryGetValue(filter, CFSTR("FilterTerms"))) : nullptr;
    return !terms || CFGetTypeID(terms) != CFArrayGetTypeID() || CFArrayGetCount(terms) == 0;
}

}  // namespace

void CFindMultipleView::StoreFilterPreferences() {
    // Without a filter the identifier is removed from the preferences, so the next dialog starts
    // unfiltered. Stored criteria are only ever replaced by others that have terms.
    if (fFilterID)
        Preferences()->SetString(kLastFilterIDKey, const_cast<NSString*>(fFilterID.Get()));
    else
        CFPreferencesSetAppValue(kLastFilterIDKey, nullptr, kCFPreferencesCurrentApplication);
    if (!FilterIsEmpty(fFilterCriteria))
        Preferences()->SetDictionary(kLastFilterDataKey, fFilterCriteria);
}

// Brings back the filter of the last dialog. Unsaved criteria come from the preferences
// themselves, a named filter from the filter storage, so later edits to a named one are picked up.
void CFindMultipleView::LoadLastUsedFilter() {
    OSErr err = noErr;
    fFilterID = Adopt(Preferences()->CopyString(kLastFilterIDKey, &err));
    if (fFilterID && CFStringCompare(fFilterID, kUnsavedFileFilterID, 0) == kCFCompareEqualTo)
        fFilterCriteria = Adopt(Preferences()->CopyDictionary(kLastFilterDataKey, &err));
    else if (fFilterID)
        fFilterCriteria = gFileFilterStorage ? Adopt(gFileFilterStorage->CopyFilterForUniqueID(fFilterID, &err))
                                             : ObjectRef<CFDictionaryRef>();
    if (fFilterID && FilterIsEmpty(fFilterCriteria)) {
        fFilterID = nullptr;  // a filter that is gone or empty: the dialog starts without one
        // The stored identifier is removed too, or the next dialog would repeat the same vain
        // lookup.
        CFPreferencesSetAppValue(kLastFilterIDKey, nullptr, kCFPreferencesCurrentApplication);
    }
}

void CFindMultipleView::EditFilter() {
    // The callback holds the window, so its pointer is still valid when the sheet ends. A closed
    // window may still exist at that point, hence the test of its view manager.
    SmartPtr<CWindow> window(fOwner);
    const OSStatus err = XQRuleEditorWindowController::BeginSheetForFilter(
        fFilterCriteria, fOwner->GetWindowRef(), [this, window](CFDictionaryRef filter, bool) {
            if (!filter || !window->GetViewManager())
                return;
            auto identifier = static_cast<CFStringRef>(CFDictionaryGetValue(filter, CFSTR("UniqueID")));
            // Criteria without a proper identifier are taken as unsaved ones and stored under the
            // reserved identifier.
            SetFilter(identifier && CFGetTypeID(identifier) == CFStringGetTypeID() ? identifier : kUnsavedFileFilterID,
                      filter);
        });
    if (err)
        ShowErrorAlert(err);
}

// Collects the dialog's state under the keys PerformFindRequest reads; the caller owns the
// dictionary. No key for wrapping or selected text is written, so those read as not given. Text or
// sources that cannot be copied raise an error.
CFDictionaryRef CFindMultipleView::CopySearchSettings() {
    OSStatus err = noErr;
    auto sources = fSourceList ? Adopt(fSourceList->CopyCheckedSourceDictionaries(&err))
                               : Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    if (!sources)
        RaiseOSErr(CODE_LOCATION, err ? err : OSStatus(-4960));
    auto search = Adopt(CopyText(fSearchStorage.Get()));
    auto replacement = Adopt(CopyText(fReplaceStorage.Get()));
    if (!search || !replacement)
        RaiseOSErr(CODE_LOCATION, -4960);
    // The reader accepts CFBoolean values only and takes anything else as false, so the flags must
    // be these constants.
    auto flag = [](bool on) -> const void* { return on ? kCFBooleanTrue : kCFBooleanFalse; };
    const void* keys[] = {CFSTR("SearchString"), CFSTR("ReplaceString"), CFSTR("GrepEnabled"),
                          CFSTR("CaseSensitive"), CFSTR("EntireWord"), CFSTR("SearchSources"),
                          CFSTR("EnableFileFiltering"), CFSTR("UniqueID")};
    // The order has to match the keys above. Without a filter the identifier is an empty string,
    // because a dictionary cannot hold null; the flag before it keeps it from being used.
    const void* values[] = {search.Get(),          replacement.Get(),         flag(Option(kGrepBox)),
                            flag(Option(kCaseBox)), flag(Option(kEntireWordBox)), sources.Get(),
                            flag(fFilterID),        fFilterID ? fFilterID.Get() : CFSTR("")};
    CFDictionaryRef settings = CFDictionaryCreate(nullptr, keys, values, 8, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks);
    if (!settings)
        RaiseOSErr(CODE_LOCATION, -4960);
    return settings;
}

// Compiles the pattern once just to find errors and throws the result away. Returns true if Grep
// is off or the pattern compiles; otherwise the user has been told and the search must not go on.
bool CFindMultipleView::ValidateGrepPattern() {
    if (!Option(kGrepBox))
        return true;
    auto text = Adopt(CopyText(fSearchStorage.Get()));
    if (!text)
        return true;
    std::u16string pattern(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), pattern.data());
    RECntx scratch;
    return GrepPatternCompileWithReporter(false, false, pattern, &scratch,
                                          [this](OSStatus status, int offset, const char* message) {
                                              PlayAlertSound();
                                              // If the error has a position, the caret is put
                                              // there, so the user can correct the pattern on the
                                              // spot.
                                              if (offset > 0 && fSearchField)
                                                  fSearchField->SetSelection(offset, offset, -1, true, true);
                                              auto detail = Adopt(CFStringCreateWithFormat(
                                                  nullptr, nullptr, CFSTR("%s (error %d)"),
                                                  message && *message ? message : "no description",
                                                  int(status - kGrepCompileErrBase)));
                                              BeginAlertSheet(kAlertCautionAlert,
                                                              CFSTR("The grep pattern is not valid."),
                                                              kAlertDefaultTitle, nullptr, nullptr, fOwner, nullptr,
                                                              0, nullptr, detail);
                                          }) == noErr;
}

// Returns the names of checked files and folders that no longer exist, as “A”, “B”, or null if
// there are none or the sources cannot be read. The caller owns the string.
CFStringRef CFindMultipleView::CopyMissingSourceNames() {
    SourceNodeDataArray records;
    if (!fSourceList || fSourceList->CollectCheckedSources(records, true) != noErr)
        return nullptr;
    auto names = Adopt(CFStringCreateMutable(nullptr, 0));
    for (SInt32 i = 0; i < records.GetCount(); ++i) {
        const SourceNodeData& record = records.GetItemAt(i);
        // The group flag is masked out, so an entry is judged by its kind alone. Other kinds have
        // no path to test and are passed over, as are items that still resolve to a file system
        // reference.
        const UInt32 kind = record.kind & ~kSourceNodeGroupFlag;
        FSRef ref;
        if ((kind != kSourceNodeFile && kind != kSourceNodeFolder) || !record.location ||
            CFURLGetFSRef(record.location, &ref))
            continue;
        if (CFStringGetLength(names) > 0)
            CFStringAppend(names, CFSTR(", "));
        CFStringAppendFormat(names, nullptr, CFSTR("“%@”"), record.detail ? record.detail : CFSTR(""));
    }
    return CFStringGetLength(names) > 0 ? CFStringCreateCopy(nullptr, names) : nullptr;
}

void CFindMultipleView::ReportNoSources() {
    BeginAlertSheet(kAlertCautionAlert, Localized(CFSTR("There is nothing to search.")), kAlertDefaultTitle, nullptr,
                    nullptr, fOwner, nullptr, 0, nullptr,
                    Localized(CFSTR("Check at least one source, or add a folder with Other….")));
}

// Passes on the request with no text view as target. Errors are raised, so a caller needs its own
// handler; PerformSearch has one, and so has the callback of its options sheet.
void CFindMultipleView::RunRequest(UInt32 flags, CFDictionaryRef settings) {
    CFindManager* manager = CFindManager::Shared();
    if (!manager)
        return;
    bool found = false;
    if (OSErr err = manager->PerformFindRequest(flags, settings, nullptr, fFilterCriteria.Get(), &found))
        RaiseOSErr(CODE_LOCATION, err);
}

// Checks the input, records it in the find manager and starts the search, or first shows the
// options sheet for a replace. Store-only calls skip the checks, the history and the alerts,
// because Dispose makes them while the dialog closes.
void CFindMultipleView::PerformSearch(UInt32 flags) {
    try {
        const bool storeOnly = flags == kFindMultipleStoreOnly;
        if (!storeOnly && !ValidateGrepPattern())
            return;
        auto settings = Adopt(CopySearchSettings());
        if (!storeOnly) {
            // One missing source stops the whole search, before anything enters the history, so
            // the user is not left with results that silently lack a part.
            if (auto missing = Adopt(CopyMissingSourceNames())) {
                auto message = Adopt(CFStringCreateWithFormat(
                    nullptr, nullptr, Localized(CFSTR("These sources no longer exist: %@")), missing.Get()));
                BeginAlertSheet(kAlertCautionAlert, message, kAlertDefaultTitle, nullptr, nullptr, fOwner, nullptr,
                                kMissingSourcesSheet, nullptr,
                                Localized(CFSTR("Nothing was searched. Uncheck them, or add them again with Other….")));
                return;
            }
            auto sources = static_cast<CFArrayRef>(CFDictionaryGetValue(settings, CFSTR("SearchSources")));
            CAEList places;
            places.SetEmptyList();
            // The descriptors are built here only to see whether any come out; the find manager
            // converts the sources again. Checked groups may contain nothing, so the list of
            // sources being filled is not enough.
            if (!sources || CFArrayGetCount(sources) == 0 || AppendSourceDescriptors(sources, places.Ptr()) != noErr ||
                places.CountItems() == 0) {
                ReportNoSources();
                return;
            }
            CFindManager* manager = CFindManager::Shared();
            const bool replace = flags & kFindRequestReplace;
            auto search = static_cast<CFStringRef>(CFDictionaryGetValue(settings, CFSTR("SearchString")));
            auto replacement = static_cast<CFStringRef>(CFDictionaryGetValue(settings, CFSTR("ReplaceString")));
            if (manager) {
                const OSType mode = ModeOf(Option(kGrepBox));
                manager->AddToSearchHistory(search, replace ? replacement : nullptr, mode);
                // Setting the strings makes the manager broadcast, and this view would answer by
                // loading them back into its own fields.
                StPausedListening paused(this);
                manager->SetSearchStrings(search, replace ? replacement : nullptr, mode, true);
            }
        }
        if (flags & kFindRequestReplace) {
            // The sheet ends long after this method has returned, so the settings are held as they
            // were at the click. Edits made later do not alter what is replaced.
            ObjectRef<CFDictionaryRef> held = settings;
            SmartPtr<CWindow> window(fOwner);
            const OSStatus err = RunMultiFileReplaceAllOptionsSheet(fOwner, [this, window, held, flags](bool ok) {
                if (!ok || !window->GetViewManager())
                    return;
                // The handler around this method is no longer active when the sheet calls back, so
                // errors have to be caught here.
                try {
                    RunRequest(flags, held);
                } catch (Exception& e) {
                    e.Display();
                }
            });
            if (err)
                RaiseOSErr(CODE_LOCATION, err);
            return;
        }
        StPausedListening paused(this);
        RunRequest(flags, settings);
    } catch (Exception& e) {
        // Having no sources gets its own sheet, a cancel is silent, and so is a failure while only
        // storing.
        if (e.GetError() == kNoSourcesErr)
            ReportNoSources();
        else if (e.GetError() != userCanceledErr && flags != kFindMultipleStoreOnly)
            e.Display();
    }
}

// Replaces the checks with the given sources; null leaves them as they are, while an empty array
// clears them. Must run after the source list exists.
void CFindMultipleView::SetSources(CFArrayRef sources) {
    if (!sources || !fSourceList)
        return;
    fSourceList->Root()->SetCheckedState(kCheckboxUnchecked);
    for (CFIndex i = 0; i < CFArrayGetCount(sources); ++i) {
        auto url = static_cast<CFURLRef>(CFArrayGetValueAtIndex(sources, i));
        FSRef ref;
        // Items that are not URLs, or that no longer exist on disk, are skipped without a message.
        if (url && CFGetTypeID(url) == CFURLGetTypeID() && CFURLGetFSRef(url, &ref))
            fSourceList->AddOrCheckFileSource(url, false);
    }
    InvalidateSummary();
    StartUpdateTimer();
}

void CFindMultipleView::ChooseOtherSources(bool showHidden) {
    try {
        NSOpenPanel* panel = NSOpenPanel::openPanel();
        if (!panel)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        panel->setAllowsMultipleSelection(true);
        panel->setCanChooseDirectories(true);
        panel->setCanChooseFiles(true);
        panel->setTreatsFilePackagesAsDirectories(!showHidden);
        auto chooser = std::make_shared<XQSourcePanelDelegate>();
        // The closure shares ownership of the delegate, so it lives as long as the panel may ask
        // it. The callback at the end clears the closure and with it the delegate.
        panel->setShouldEnableURL([chooser](CFURLRef url) { return chooser->ShouldEnableURL(url); });
        SmartPtr<CWindow> window(fOwner);
        // The sheet runs on after this method returns, so the panel is kept until the callback
        // releases it, whatever the answer was.
        panel->retain();
        panel->beginSheetForWindowRef(fOwner->GetWindowRef(), [this, panel, window](NSOpenPanelResponse response) {
            if (response == NSModalResponseOK && fSourceList && window->GetViewManager()) {
                bool first = true;
                for (const std::string& path : panel->paths()) {
                    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
                        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false));
                    FSRef ref;
                    if (!url || !CFURLGetFSRef(url, &ref))
                        continue;
                    // A URL made from the item on disk does not depend on how the panel spelled
                    // the path, so the list can compare it with sources it already has.
                    auto canonical = Adopt(CFURLCreateFromFSRef(nullptr, &ref));
                    // Only the first item that resolves is passed with true; skipped ones do not
                    // use it up.
                    fSourceList->AddOrCheckFileSource(canonical ? canonical.Get() : url.Get(), first);
                    first = false;
                    InvalidateSummary();
                }
                StartUpdateTimer();
            }
            panel->setShouldEnableURL(nullptr);
            panel->release();
        });
    } catch (Exception& e) {
        e.Display();
    }
}

// Only asks; the removal happens in SheetFinished, which gets the kind and data back. With three
// nodes the question names the first and says 2 more. An empty choice just beeps.
void CFindMultipleView::ConfirmRemoval(const std::vector<CHierSourceNode*>& nodes, UInt32 sheetKind, void* data) {
    if (nodes.empty()) {
        PlayAlertSound();
        return;
    }
    auto name = Adopt(nodes.front()->CopyName());
    auto message = Adopt(
        nodes.size() == 1
            ? CFStringCreateWithFormat(nullptr, nullptr, Localized(CFSTR("Remove “%@” from the sources?")), name.Get())
            : CFStringCreateWithFormat(nullptr, nullptr, Localized(CFSTR("Remove “%@” and %ld more from the sources?")),
                                       name.Get(), long(nodes.size() - 1)));
    BeginAlertSheet(kAlertStopAlert, message, Localized(CFSTR("Remove")), kAlertDefaultTitle, nullptr, fOwner, this,
                    sheetKind, data, Localized(CFSTR("A removed saved search set is deleted.")));
}

void CFindMultipleView::RemoveSourceNode(CHierSourceNode* node) {
    if (!node || !fSourceList)
        return;
    // A saved set is also deleted from its storage. This comes before the node leaves the list,
    // because the name used for it belongs to the node.
    if (node->GetKind() == kSourceNodeSavedSearchSet && node->Record().name)
        if (SavedSourcesManager* sets = SavedSourcesManager::GetInstance())
            sets->DeleteEntry(node->Record().name);
    fSourceList->RemoveNode(node);
}

void CFindMultipleView::SheetFinished(OSType button, UInt32 sheetKind, void* data) {
    if (button != 'ok  ' || !fSourceList)
        return;
    if (sheetKind == kRemoveNodeSheet) {
        // The node may have gone while the sheet was up: only a node still in the list is removed.
        CHierSourceNode* wanted = static_cast<CHierSourceNode*>(data);
        // The pointer is compared with the rows and not followed, so a node deleted in the
        // meantime does no harm.
        for (int row = 0; row < fSourceList->CountRows(); ++row)
            if (fSourceList->SourceNodeOfRow(row) == wanted) {
                RemoveSourceNode(wanted);
                break;
            }
    } else if (sheetKind == kRemoveSelectionSheet) {
        // The nodes are collected before the first is removed, since each removal changes the row
        // numbers the loop runs over.
        std::vector<CHierSourceNode*> removable;
        for (int row = 0; row < fSourceList->CountRows(); ++row)
            if (CHierSourceNode* node = fSourceList->SourceNodeOfRow(row);
                node && node->IsRemovable() && BigListIsRowSelected(fSourceList->GetRecord(), row))
                removable.push_back(node);
        for (CHierSourceNode* node : removable)
            RemoveSourceNode(node);
    }
    InvalidateSummary();
    StartUpdateTimer();
}

// Replaces the whole text of a field as one undoable step and selects the result. Null leaves the
// field alone, whereas an empty string clears it. If the undo cannot be prepared, the text is not
// changed.
void CFindMultipleView::SetFieldText(CFindTextView* field, CFStringRef text) {
    if (!field || !text || !field->GetTextStorage())
        return;
    CTextStorage* storage = field->GetTextStorage();
    const SInt32 length = storage->GetTextLength();
    if (!storage->PrepareUndo(CFSTR("Paste"), 0, length, 0, length))
        return;
    storage->SetText(text);
    // The undo step was prepared for the old length, so it is widened to the new one: 5 units
    // replaced by 12 need a range of 12.
    storage->ExtendUndoRange(storage->GetTextLength());
    field->SetSelection(0, storage->GetTextLength(), -1, false, true);
}

// With a record, only the keys in it are applied and the rest of the dialog stays. With null, the
// strings, the mode and both options are all fetched from the manager.
void CFindMultipleView::LoadFromFindManager(const AEDesc* changes) {
    CFindManager* manager = CFindManager::Shared();
    if (!fSearchField || !fReplaceField || !manager)
        return;
    if (changes) {
        const CAERecord& record = CAERecord::Over(*changes);
        if (auto search = Adopt(record.CopyCFString(keyDirectObject, kAEFlagQuiet)))
            SetFieldText(fSearchField, search);
        if (auto replacement = Adopt(record.CopyCFString('Repl', kAEFlagQuiet)))
            SetFieldText(fReplaceField, replacement);
        if (record.HasKey('SMod'))
            SetOption(kGrepBox, record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet) == kSearchModeGrep);
        if (record.HasKey('Case'))
            SetOption(kCaseBox, record.GetBoolean('Case', false, kAEFlagQuiet));
        if (record.HasKey('Wrds'))
            SetOption(kEntireWordBox, record.GetBoolean('Wrds', false, kAEFlagQuiet));
    } else {
        CFStringRef search = nullptr, replacement = nullptr;
        OSType mode = 0;
        if (manager->CopySearchStrings(&search, &replacement, &mode) != noErr)
            return;
        // The copies belong to this method; adopting them releases them on leaving the block,
        // while the plain pointers are still used below.
        auto heldSearch = Adopt(search), heldReplacement = Adopt(replacement);
        SetFieldText(fSearchField, search);
        SetFieldText(fReplaceField, replacement);
        SetOption(kGrepBox, mode == kSearchModeGrep);
        SetOption(kCaseBox, manager->GetBooleanOption('Case'));
        SetOption(kEntireWordBox, manager->GetBooleanOption('Wrds'));
    }
    UpdateButtonStates();
}

// Hands the strings and mode to the manager when the window loses its active state. Having no
// manager counts as success; text that cannot be copied is an error.
OSErr CFindMultipleView::StoreStringsInFindManager() {
    CFindManager* manager = CFindManager::Shared();
    auto search = Adopt(CopyText(fSearchStorage.Get()));
    auto replacement = Adopt(CopyText(fReplaceStorage.Get()));
    if (!manager || !search || !replacement)
        return manager ? OSErr(-4960) : OSErr(noErr);
    StPausedListening paused(this);
    return manager->SetSearchStrings(search, replacement, ModeOf(Option(kGrepBox)), false);
}

// Follows a click on a check box, whose control already shows the new value. It passes the value
// to the find manager and the preferences, which SetOption does not do.
void CFindMultipleView::OptionChanged(int box) {
    CFindManager* manager = CFindManager::Shared();
    const bool value = Option(box);
    {
        StPausedListening paused(this);
        if (box == kGrepBox) {
            ApplyGrepLanguage(true);
            Preferences()->SetString(CFSTR("Search_mode"),
                                     const_cast<NSString*>(value ? CFSTR("Grep") : CFSTR("Ltrl")));
            if (manager)
                manager->SetSearchMode(ModeOf(value));
        } else if (manager) {
            manager->SetBooleanOption(box == kCaseBox ? 'Case' : 'Wrds', value);
        }
    }
    // Grep is left out because its row has no preference; its mode was stored above.
    if (const OptionBox* option = BoxFor(box, 0); option && option->preference)
        Preferences()->SetBoolean(option->preference, value);
    StartUpdateTimer();
}

OSStatus CFindMultipleView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers,
                                             bool windowIsUserFocus) {
    switch (command->commandID) {
        case kFindAllCommand:
        case kReplaceAllCommand:
        case kCaseCommand:
        case kEntireWordCommand:
        case kGrepCommand:
        case kOtherSourceCommand:
        case kOptionsCommand:
        case kSaveSetCommand:
        case kEditFilterCommand:
        case kRecentCommand:
        case kPatternsCommand:
        case kSaveGrepPatternCommand:
            // The dialog's own commands are reported as available at all times. Whether a search
            // can run is checked later, when Flash looks at the button.
            return noErr;
        default:
            break;
    }
    if (IsUseSelectionCommand(command->commandID)) {
        const bool enable = UseSelectionTarget() != nullptr;
        // The command may come from something other than a menu, in which case there is no item to
        // enable.
        if (command->source.menu.menuRef)
            enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
                   : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
        return enable ? noErr : OSStatus(eventNotHandledErr);
    }
    return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
}

// The text view whose selection the use-selection commands take: the
// focused text view of the first window behind this one that is no find
// window, when it is visible, has a frame and a non-empty selection.
CTextView* CFindMultipleView::UseSelectionTarget() const {
    WindowRef mine = fOwner->GetWindowRef();
    bool behind = false;
    // The window list runs from front to back, so everything before this window is skipped until
    // it has been passed.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        if (window == mine) {
            behind = true;
            continue;
        }
        CWindow* candidate = GetCWindowFromWindowRef(window);
        if (!behind || !candidate || !IsWindowVisible(window))
            continue;
        const OSType kind = candidate->GetWindowKind();
        if (kind == 'FnMW' || kind == 'FndW')
            continue;
        // The first suitable window decides. If its focused view does not qualify, the result is
        // null, and windows further back are not tried.
        auto* view = dynamic_cast<CTextView*>(candidate->GetViewManager()->GetFocusView());
        if (!view || !view->IsVisible())
            return nullptr;
        const Rect frame = view->GetFrame();
        if (std::round(frame.right - frame.left) <= 0 || std::round(frame.bottom - frame.top) <= 0)
            return nullptr;
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        return end > start ? view : nullptr;
    }
    return nullptr;
}

void CFindMultipleView::ChooseRecentSearch() {
    ChosenRecentSearch chosen;
    // The global function of the same name shows the menu. If it returns false nothing was chosen,
    // and the dialog stays as it is.
    if (!::ChooseRecentSearch(Control(kRecentPopUp), &chosen))
        return;
    SetFieldText(fSearchField, chosen.search);
    SetFieldText(fReplaceField, chosen.replacement);
    SetOption(kGrepBox, chosen.grep);
    SetOption(kCaseBox, chosen.caseSensitive);
    SetOption(kEntireWordBox, chosen.entireWord);
    StartUpdateTimer();
}

// A chosen pattern fills the fields, and a command from the same menu saves or manages patterns. A
// pattern with just one of the two strings leaves the other field untouched.
void CFindMultipleView::ChooseSavedPattern() {
    const ChosenGrepPattern chosen = ChooseGrepPattern(Control(kPatternsPopUp));
    if (chosen.search || chosen.replacement) {
        SetFieldText(fSearchField, chosen.search);
        SetFieldText(fReplaceField, chosen.replacement);
        SetOption(kGrepBox, true);
        // SetOption only changed the control; this call makes the choice known to the find manager
        // and the preferences.
        OptionChanged(kGrepBox);
    } else if (chosen.command == kSaveGrepPatternCommand) {
        if (OSStatus err = SaveAsGrepPattern())
            ShowErrorAlert(err);
    } else if (chosen.command == kManageGrepPatternsCommand) {
        HICommand manage = {};
        manage.commandID = kManageGrepPatternsCommand;
        ProcessHICommand(&manage);
    }
}

// Asks for a name and stores both fields under it, through a registered asker if there is one and
// the built-in sheet if not. Success means the question was shown; errors while saving appear
// later, from the callback.
OSStatus CFindMultipleView::SaveAsGrepPattern() {
    if (GrepPatternNameAsker asker = GetGrepPatternNameAsker()) {
        // The storages are held for the sheet: the window may close before it ends.
        const bool shown = asker(fOwner ? fOwner->GetWindowRef() : nullptr,
                                 [search = fSearchStorage, replacement = fReplaceStorage](CFStringRef name) {
                                     if (!name || CFStringGetLength(name) == 0)
                                         return;
                                     if (OSStatus err = SaveFindStringsAsGrepPattern(name, search.Get(), replacement.Get()))
                                         ShowErrorAlert(err);
                                 });
        return shown ? noErr : OSStatus(userCanceledErr);
    }
    XQStringEntryDialogController* sheet = XQStringEntryDialogController::stringEntryDialogController(
        Localized(CFSTR("Save the search and replacement as the grep pattern:")), Localized(CFSTR("Save")), nullptr,
        nullptr);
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

// Returns true for a command the dialog has dealt with, even if it failed or its button was
// disabled; result holds the error. Unknown commands go on to the base class.
bool CFindMultipleView::ObeyCommand(UInt32 command, int* result) {
    *result = noErr;
    switch (command) {
        case kFindAllCommand:
            if (Flash(Control(kFindAllButton)))
                PerformSearch(kFindMultipleFindAll);
            return true;
        case kReplaceAllCommand:
            if (Flash(Control(kReplaceAllButton)))
                PerformSearch(kFindMultipleReplaceAll);
            return true;
        case kOtherSourceCommand:
            ChooseOtherSources((GetCurrentKeyModifiers() & optionKey) != 0);
            return true;
        case kOptionsCommand:
            *result = RunMultiFileSearchOptionsSheet(fOwner);
            return true;
        case kSaveSetCommand:
            *result = ShowRememberSourcesSheet(fSourceList, fOwner);
            return true;
        case kEditFilterCommand:
            EditFilter();
            return true;
        case kRecentCommand:
            ChooseRecentSearch();
            return true;
        case kPatternsCommand:
            ChooseSavedPattern();
            return true;
        case kSaveGrepPatternCommand:
            *result = SaveAsGrepPattern();
            if (*result)
                ShowErrorAlert(*result);
            return true;
        default:
            break;
    }
    if (IsUseSelectionCommand(command)) {
        if (CTextView* source = UseSelectionTarget())
            *result = UseSelectionForFind(source, command);
        else
            PlayAlertSound();
        return true;
    }
    // A click on a check box arrives here as its command, after the control has switched.
    if (const OptionBox* box = BoxFor(0, command)) {
        OptionChanged(box->control);
        return true;
    }
    return CView::ObeyCommand(command, result);
}

// Sorts incoming broadcasts into three kinds of reaction: searching or closing for keys pressed in
// a field or the list, a delayed refresh for changes outside, and a reload for changes in the find
// manager.
void CFindMultipleView::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kFindTextFieldConfirm) || CFEqual(message, kMsgSourceListConfirm)) {
        if (!Flash(Control(kFindAllButton)))
            return;
        fOwner->GetViewManager()->EnsureFocus();
        PerformSearch(kFindMultipleFindAll);
    } else if (CFEqual(message, kFindTextFieldDismiss) || CFEqual(message, kMsgSourceListDismiss)) {
        fOwner->Close(kAESaveOptionAsk, nullptr);
    } else if (CFEqual(message, kMsgCheckboxListCheckedStateChanged)) {
        InvalidateSummary();
        StartUpdateTimer();
    } else if (CFEqual(message, kMsgSourceListDeletedSelection)) {
        std::vector<CHierSourceNode*> removable;
        // Rows that are selected but cannot be removed are left out, so the question counts only
        // what will really go.
        for (int row = 0; fSourceList && row < fSourceList->CountRows(); ++row)
            if (CHierSourceNode* node = fSourceList->SourceNodeOfRow(row);
                node && node->IsRemovable() && BigListIsRowSelected(fSourceList->GetRecord(), row))
                removable.push_back(node);
        ConfirmRemoval(removable, kRemoveSelectionSheet, nullptr);
    } else if (CFEqual(message, kMsgBigListHoverItemClicked) && param) {
        auto* click = static_cast<BigListHoverClick*>(param);
        CHierSourceNode* node = fSourceList ? fSourceList->SourceNodeOfRow(click->row) : nullptr;
        if (node && node->IsRemovable())
            ConfirmRemoval({node}, kRemoveNodeSheet, node);
    } else if (CFEqual(message, kMsgMAEDocManagerRegistered) || CFEqual(message, kMsgMAEDocManagerUnregistered)) {
        ScheduleSourceRefresh(5);
    } else if ((CFEqual(message, kMsgRecentFileAdded) || CFEqual(message, kMsgRecentFileRemoved)) && param) {
        // The group of recent items shows folders, so files added or removed there need no
        // refresh.
        if (FSRefIsFolder(static_cast<const FSRef*>(param)))
            ScheduleSourceRefresh(4);
    } else if (CFEqual(message, kMsgWindowDidOpen) || CFEqual(message, kMsgWindowWillClose)) {
        auto* window = dynamic_cast<CWindow*>(object);
        const OSType kind = window ? window->GetWindowKind() : 0;
        if (kind == 'DskB')
            ScheduleSourceRefresh(8);
        else if (CFEqual(message, kMsgWindowDidOpen) && (kind == 'RslW' || kind == 'SRsl'))
            ScheduleSourceRefresh(6);
        else if (CFEqual(message, kMsgWindowWillClose) && window && fSourceList) {
            fSourceList->RemoveWindowSource(window);
            InvalidateSummary();
            StartUpdateTimer();
        }
    } else if (CFEqual(message, kFindManagerUpdatedSearchState) ||
               (CFEqual(message, kFindManagerChangedSearchOption) && param)) {
        LoadFromFindManager(static_cast<const AEDesc*>(param));
    } else if (CFEqual(message, kMsgTextStorageContentsChanged) ||
               CFEqual(message, CFSTR("TextStorageContentsReplaced")) || CFEqual(message, CFSTR("TextHook"))) {
        StartUpdateTimer();
    } else if (CFEqual(message, kMsgBroadcasterDied) && param) {
        // The parameter points to the address of the object that is ending. It is only compared,
        // and losing either field clears both, so later code never works with half a pair.
        CBroadcaster* gone = *static_cast<CBroadcaster* const*>(param);
        if (gone == static_cast<CBroadcaster*>(fSearchField) || gone == static_cast<CBroadcaster*>(fReplaceField))
            fSearchField = fReplaceField = nullptr;
        if (fSourceList && gone == static_cast<CBroadcaster*>(fSourceList))
            fSourceList = nullptr;
    }
    (void)object;
}

// --- CFindMultipleWindow --------------------------------------------------------------------------

CFindMultipleWindow* CFindMultipleWindow::Existing() { return gWindow; }

// Returns the window with a reference the caller must release. If it is already open, only its
// sources change; a null array leaves them alone.
CFindMultipleWindow* CFindMultipleWindow::ShowWithSources(CFArrayRef sources) {
    if (gWindow) {
        if (gWindow->fView)
            gWindow->fView->SetSources(sources);
        TObjectRetain(gWindow);
        return gWindow;
    }
    auto* window = new CFindMultipleWindow(sources);
    // The global is set before the first retain, which completes the window, so code running
    // during that time already finds it.
    gWindow = window;
    TObjectRetain(window);  // the first retain finishes it; the global keeps this one until it closes
    TObjectRetain(window);  // the caller's
    return window;
}

// The sources are copied because the view that needs them is not created until FinishCreate.
CFindMultipleWindow::CFindMultipleWindow(CFArrayRef sources)
    : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), false, CFSTR("FIND_MULTIPLE")),
      fInitialSources(sources ? Adopt(CFArrayCreateCopy(nullptr, sources)) : ObjectRef<CFArrayRef>()) {}

CFindMultipleWindow::~CFindMultipleWindow() {
    if (gWindow == this)
        gWindow = nullptr;
}

// Creates the view once the base class has made the window; without a window reference there is no
// view, and the other methods test for that. The contents are set up before the sources, which
// need the list to go into.
void CFindMultipleWindow::FinishCreate() {
    CWindow::FinishCreate();
    if (!GetWindowRef())
        return;
    fView = new CFindMultipleView(this);
    GetViewManager()->AddView(fView, nullptr, nullptr, false);
    fView->SetUpContents();
    fView->SetSources(fInitialSources);
    short width = 0, height = 0;
    GetMinimumSize(&width, &height);
    QDRect bounds = {};
    GetWindowBounds(GetWindowRef(), kWindowContentRgn, &bounds);
    // The window is only ever enlarged. With a minimum of 626 by 381, bounds of 500 by 400 become
    // 626 by 441, as the height is raised to the minimum plus 60 whenever either side is too
    // small.
    if (bounds.right - bounds.left < width || bounds.bottom - bounds.top < height) {
        bounds.right = short(bounds.left + std::max<int>(width, bounds.right - bounds.left));
        bounds.bottom = short(bounds.top + std::max<int>(height + 60, bounds.bottom - bounds.top));
        SetWindowBounds(GetWindowRef(), kWindowContentRgn, &bounds);
    }
    fView->Layout();
}

// Covers a window that goes away without Close; after a Close the call to Dispose has no effect.
void CFindMultipleWindow::Finalize() {
    if (fView)
        fView->Dispose();
    if (gWindow == this)
        gWindow = nullptr;
    CWindow::Finalize();
}

bool CFindMultipleWindow::Open(TAEServerEvent* event) {
    const bool wasOpen = IsOpened();
    if (fView && fView->SearchField())
        GetViewManager()->SetFocus(fView->SearchField(), false);
    // Strings are loaded on the first opening only, before the window is shown. Later changes
    // arrive by broadcast and on activation.
    if (!wasOpen && fView)
        fView->LoadFromFindManager(nullptr);
    return CWindow::Open(event);
}

bool CFindMultipleWindow::Close(int savingOption, TAEServerEvent* event) {
    // Releasing the global's reference below may drop the last one, so this holds the object until
    // the method has returned.
    SmartPtr<CFindMultipleWindow> hold(this);
    // The view saves its state while the controls it reads still exist, which may not be so after
    // the base class has closed the window.
    if (fView)
        fView->Dispose();
    if (!CWindow::Close(savingOption, event))
        return false;
    if (gWindow == this) {
        gWindow = nullptr;
        TObjectRelease(this);  // the reference ShowWithSources kept
    }
    return true;
}

// Exchanges strings with the find manager as the window gains or loses focus, so other windows and
// this one work on the same search. On leaving, they are stored before the base class acts, so
// they are ready for whatever becomes active next.
void CFindMultipleWindow::SetActive(bool active) {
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

void CFindMultipleWindow::GetMinimumSize(short* width, short* height) {
    // The base class may ask before the view exists, and then gets its own answer.
    if (!fView)
        return CWindow::GetMinimumSize(width, height);
    fView->GetMinimumSize(width, height);
}

// Lets scripts reach the fields as text 1, the search string, and text 2, the replacement. Any
// other index is an error.
SmartPtr<AEValue> CFindMultipleWindow::MakeTextObjectForDocument(CDocument* document, DescType cls, long index,
                                                                 AEFlags flags) {
    if (cls != kAETextClassText)
        return CWindow::MakeTextObjectForDocument(document, cls, index, flags);
    CFindTextView* field = !fView ? nullptr : index == 1 ? fView->SearchField() : index == 2 ? fView->ReplaceField()
                                                                                            : nullptr;
    if (!field) {
        // With this flag, a valid index whose field does not exist gives an empty result instead
        // of an error.
        if ((index == 1 || index == 2) && (flags & 0x10000000))
            return {};
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return SmartPtr<AEValue>(CAEText::Create(field->GetTextStorage(), nullptr, kAETextClassText, 1).Get());
}

// The count of 2 must agree with the indexes MakeTextObjectForDocument accepts.
long CFindMultipleWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    return cls == kAETextClassText ? 2 : CWindow::CountElements(cls, flags, containerClass);
}

// Offers each command to the view before the base class. A command the view has dealt with ends
// here as handled, also when its result is an error, since the view reports its own.
OSStatus CFindMultipleWindow::HandleEvent(EventHandlerCallRef call, EventRef event) {
    if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess && fView) {
        HICommandExtended command;
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command) == noErr) {
            int result = noErr;
            // A command can close the window, so it is held until the view has returned.
            StWindowReference hold(this);
            if (command.commandID != 0 && fView->ObeyCommand(command.commandID, &result))
                return noErr;
        }
    }
    return CWindow::HandleEvent(call, event);
}
