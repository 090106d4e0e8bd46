/*
 * Lays out, draws and operates the area around a results list. On layout the panel takes the size
 * of the window's content, then has the list view place itself inside the panel's frame. Check box
 * clicks arrive in ListenToMessage and go on through SyncFilters to the list's filters; changes in
 * the list arrive there too and update the box titles and the Open button. The panel is built
 * before it knows a list, so the list view must already hold its list when AttachListView is
 * called, or the panel does not start listening.
 */
#include "find/CResultsPanelView.h"

#include "browser/CBrowserWindow.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/Menus.h"
#include "controls/CBigList.h"
#include "find/CResultsList.h"
#include "find/ResultsStringLists.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "textview/CClipboardManager.h"
#include "windows/CButton.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr SInt16 kBoxTitles[3] = {10, 12, 14};  // errors, warnings, notes: singular, the next plural
constexpr float kMargin = 10, kBoxGap = 5;

ObjectRef<CFStringRef> BoxTitle(int box, long count) {
    // For errors (box 0) a count of 1 takes string 10, while 0 and 3 both take string 11.
    const SInt16 index = SInt16(count == 1 ? kBoxTitles[box] : kBoxTitles[box] + 1);
    return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kResultStrings, index, count));
}

// The widest title a box may get: "99999 Warnings" and the box itself.
float BoxWidth() {
    auto widest = Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kResultStrings, 13, 99999L));
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    CGFloat width = 0, height = 0, baseline = 0;
    HIThemeGetTextDimensions(widest.Get(), 0, &info, &width, &height, &baseline);
    SInt32 box = 0;
    GetThemeMetric(kThemeMetricSmallCheckBoxWidth, &box);
    // Rounded up to whole points, so the constructor's casts to short cut nothing off.
    return std::ceil(float(width) + float(box) + 4);
}

}  // namespace

// --- CResultsListView --------------------------------------------------------------------------

CResultsListView::CResultsListView(CWindow* window, CResultsPanelView* panel)
    : CHierListView(window, kThemeFrameWithFocus), fPanel(panel) {}

// Null both when there is no list and when the list is of another class, so callers test the
// result.
CResultsList* CResultsListView::GetResultsList() const { return dynamic_cast<CResultsList*>(fList); }

void CResultsListView::Layout() {
    const Rect panel = fPanel->GetFrame();
    // Worked out from the panel's frame, which must be up to date first. A panel 500 wide and 600
    // high with a 33 point header gives top 38, left 10, bottom 595, right 490.
    const Rect frame(panel.top + fPanel->HeaderHeight() + 5, panel.left + kMargin, panel.bottom - 5,
                     panel.right - kMargin);
    if (!(frame == GetFrame()))
        SetFrame(frame);
    CHierListView::Layout();
}

OSStatus CResultsListView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers,
                                            bool windowIsUserFocus) {
    const UInt32 id = command ? command->commandID : 0;
    if (id != kCommandCopy && id != kCommandAppendCopy && id != kCommandClear)
        return CHierListView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    const bool enable = fList && BigListHasSelection(fList->GetRecord());
    // Only a command that names a menu has an item to enable or dim; for others the returned
    // status is the whole answer.
    if (command->source.menu.menuRef)
        enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
               : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return enable ? noErr : OSStatus(eventNotHandledErr);
}

bool CResultsListView::ObeyCommand(UInt32 command, int* result) {
    CResultsList* list = GetResultsList();
    if (!list || (command != kCommandCopy && command != kCommandAppendCopy && command != kCommandClear))
        return CHierListView::ObeyCommand(command, result);
    OSErr err = noErr;
    if (command == kCommandClear)
        list->RemoveSelectedEntries();
    else
        err = CopySelection(command == kCommandAppendCopy);
    // A failed copy still counts as a handled command: the error travels in result, which may be
    // null, and the return value stays true.
    if (result)
        *result = err;
    return true;
}

OSErr CResultsListView::CopySelection(bool append) {
    CResultsList* list = GetResultsList();
    if (!list)
        return paramErr;
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    // The text is complete before the clipboard is touched, so an error from the list leaves the
    // clipboard's contents as they were.
    if (OSErr err = list->AppendEntriesText(text, true, '\n'))
        return err;
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!clipboards)
        return CClipboardManager::PutTextOnShared(text) ? OSErr(noErr) : OSErr(paramErr);
    return clipboards->PutText(append, text);
}

OSStatus CResultsListView::AddContextualMenuItems(MenuRef menu) {
    auto title = Adopt(CFCopyLocalizedString(CFSTR("COPY"), nullptr));
    return AppendMenuItemTextWithCFString(menu, title, 0, kCommandCopy, nullptr);
}

// --- CResultsPanelView -------------------------------------------------------------------------

CResultsPanelView::CResultsPanelView(CWindow* window, int flags) : CView(window), fFlags(flags) {
    // The three boxes are made together or not at all, which is why other methods test fBoxes[0]
    // alone.
    if (!(flags & kResultsNoKindFilters)) {
        const float width = BoxWidth();
        for (int box = 0; box < 3; ++box) {
            // These places are provisional, spaced for the widest title; RetitleBoxes closes the
            // boxes up once a list is attached.
            const float left = kMargin + float(box) * (width + kBoxGap);
            const QDRect frame = {short(kMargin), short(left), short(kMargin + 18), short(left + width)};
            fBoxes[box] = new CCheckboxButton(1, 0, 0, &frame, this, &fBoxValues[box]);
            fBoxes[box]->SetTitle(BoxTitle(box, 0));
            fBoxes[box]->AddListener(this);
        }
    }
    if (!(flags & kResultsNoOpenButton)) {
        const QDRect frame = {8, 0, 26, 70};
        fOpenButton = new CButton(kButtonKindPush, kButtonOptionSmall, 205, 11, &frame, this, &OpenClicked, 0, this);
        fOpenButton->SetEnabled(false);
    }
}

float CResultsPanelView::HeaderHeight() const { return fFlags & kResultsSummaryLine ? 51 : 33; }

void CResultsPanelView::GetHeightLimits(short* outMin, short* outMax) {
    *outMin = 125;
    *outMax = 32767;
}

void CResultsPanelView::Layout() {
    CWindow* window = GetWindow();
    if (!window)
        return;
    // Above the browser's splitter, or the whole content.
    auto* browser = dynamic_cast<CBrowserWindow*>(window);
    const Rect content = browser ? browser->GetListAreaBounds() : window->GetContentBounds();
    const Rect frame(0, 0, content.bottom - content.top, content.right - content.left);
    if (!(frame == GetFrame()))
        SetFrame(frame);
    // Keeps the button at the right margin when the width changes: in a frame 500 wide it runs
    // from 420 to 490.
    if (fOpenButton)
        fOpenButton->SetFrame(Rect(frame.top + 8, frame.right - kMargin - 70, frame.top + 26, frame.right - kMargin));
    if (fListView)
        fListView->Layout();
}

void CResultsPanelView::Draw(CGContextRef context) {
    if (!context)
        return;
    CGContextSetGrayFillColor(context, 0.93, 1);
    CGContextFillRect(context, GetFrame().ToCGRect());
    if ((fFlags & kResultsSummaryLine) && fListView)
        DrawSummary(context);
}

void CResultsPanelView::AttachListView(CResultsListView* listView) {
    fListView = listView;
    CResultsList* list = listView ? listView->GetResultsList() : nullptr;
    if (!list)
        return;
    // The panel hears only of changes from here on, so the button and boxes are brought up to date
    // by hand for what the list already holds.
    list->AddListener(this);
    EnableOpenButton();
    if (fBoxes[0])
        RetitleBoxes(true);
}

void CResultsPanelView::EnableOpenButton() {
    CBigList* list = fListView ? fListView->GetList() : nullptr;
    if (fOpenButton)
        fOpenButton->SetEnabled(list && BigListHasSelection(list->GetRecord()));
}

// With setValues, each box is switched on exactly when its kind has entries. Without it, a box
// keeps the user's choice unless its count is 0, which turns it off. Counts of 0, 3 and 1 give a
// dimmed errors box and live warnings and notes boxes.
void CResultsPanelView::RetitleBoxes(bool setValues) {
    CResultsList* list = fListView ? fListView->GetResultsList() : nullptr;
    if (!list || !fBoxes[0])
        return;
    const long counts[3] = {list->ErrorCount(), list->WarningCount(), list->NoteCount()};
    // Keeps ListenToMessage from passing half-updated box values to the list if setting a value
    // here sends a state message.
    fSyncing = true;
    float left = kMargin;
    for (int box = 0; box < 3; ++box) {
        CCheckboxButton* button = fBoxes[box];
        button->SetTitle(BoxTitle(box, counts[box]));
        button->SetEnabled(counts[box] > 0);
        if (setValues || counts[box] == 0)
            button->SetValue(counts[box] > 0);
        // Measured after the title is set, since the width depends on it. Widths of 60 and 90 put
        // the boxes at 10, 80 and 180.
        const float width = float(button->GetIdealWidth());
        button->SetFrame(Rect(kMargin, left, kMargin + 18, left + width));
        left += width + kMargin;
    }
    fSyncing = false;
}

void CResultsPanelView::SyncFilters() {
    CResultsList* list = fListView ? fListView->GetResultsList() : nullptr;
    if (!list || !fBoxes[0])
        return;
    list->SetShowErrors(fBoxes[0]->GetValue() != 0);
    list->SetShowWarnings(fBoxes[1]->GetValue() != 0);
    list->SetShowNotes(fBoxes[2]->GetValue() != 0);
}

void CResultsPanelView::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (CFStringCompare(message, kMsgBigListDidChangeSelectedItems, 0) == kCFCompareEqualTo) {
        EnableOpenButton();
    } else if (CFStringCompare(message, kMsgResultsListChanged, 0) == kCFCompareEqualTo) {
        // A non-null param marks a first load: the boxes are reset from the counts and the list's
        // filters follow them. Later changes leave the filters alone, so kinds the user has hidden
        // stay hidden.
        const bool firstLoad = param != nullptr;
        RetitleBoxes(firstLoad);
        if (firstLoad)
            SyncFilters();
        EnableOpenButton();
        if (fFlags & kResultsSummaryLine)
            Invalidate();
    } else if (CFStringCompare(message, kMsgCheckboxDidChangeState, 0) == kCFCompareEqualTo && !fSyncing) {
        SyncFilters();
    }
}

void CResultsPanelView::OpenClicked(CButton*, UInt32 modifiers, SInt32, void* refcon) {
    // The refcon is the panel itself, handed over when the constructor made the button.
    auto* panel = static_cast<CResultsPanelView*>(refcon);
    if (CResultsList* list = panel->fListView ? panel->fListView->GetResultsList() : nullptr)
        list->OpenSelection(modifiers & optionKey);
}
