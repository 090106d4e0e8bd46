/*
 * Runs a window that shows two texts beside or above each other and lists where they differ.
 * ShowPair opens a document and a text view for each side; Compare then copies both texts,
 * compares them and hands the edit records to the highlights and the list. A selection in the list
 * comes back through ListenToMessage to ShowDifference, and ApplyDifference carries text from one
 * side to the other. Two Side records, new and old, hold the document, view and file state that
 * these steps share. FinishCreate has to follow construction, because it makes the bar, the list
 * and the splitters.
 */
#include "compare/DiffWindow.h"

#include "compare/DiffPaneTextView.h"

#include "compare/DiffSourceList.h"

#include "CoreFoundation/NSLog.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/MacWindows.h"
#include "Graphics/NSFont.h"
#include "controls/BigListRec.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CRangeList.h"
#include "foundation/Exception.h"
#include "foundation/CPrefManager.h"
#include "CoreFoundation/CFNumber.h"
#include "scripting/CAEObjectSpecifier.h"
#include "foundation/TextHookBroadcaster.h"
#include "scripting/AEFileRecord.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "textview/CClipboardManager.h"
#include "textview/CTextView.h"
#include "textview/SingleRangeDocumentTextView.h"
#include "textview/TextViewCommands.h"
#include "textview/TextEditAnnouncement.h"
#include "windows/CBigListView.h"
#include "windows/CButton.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>


namespace {

// DiffBarView::Layout puts buttons 20 points high into these 28, with 4 points above and 4 below.
constexpr float kBarHeight = 28;
constexpr float kButtonWidth = 70;
constexpr float kSidebarWidth = 220;  // at first
// The sidebar splitter's range: the sidebar at least 160 points wide, the
// rest at least 256.
constexpr float kMinimumSidebarWidth = 160, kMinimumPairWidth = 256;
// The list splitter's range: the list (below it, with its bar in the side by
// side layout) at least 160 points high, the panes at least 120.
constexpr float kMinimumListHeight = 160, kMinimumPanesHeight = 120;
const CFStringRef kApplyUndoName = CFSTR("Apply Difference");
// Numbers the window titles. It is raised after the platform window was made, so a failed creation
// uses up no number.
int gWindowCounter = 0;

// The text views' display settings the window answers for both views (read
// from the new side's view); any other property is the window's own.
bool IsTextViewProperty(DescType prop) {
    switch (prop) {
        case 'PhBr': case 'TabS': case 'AIbr': case 'AuEx': case 'AuIn': case 'Bal ': case 'Colr': case 'Curs':
        case 'FcnP': case 'Gttr': case 'Lin#': case 'SfWr': case 'ShIn': case 'ShSp': case 0xD2D3D4D5:
        case 'ChWd': case 'TabW': case 'ptps': case 'SplP': case 'NSTF': case 'SoLn': case 'TMAG': case 'WrMd':
        case 'ptxf': case 'txst': case 'ustl': return true;
        default: return false;
    }
}

// The static is built at the first call. The pointers are not retained: the constructor adds a
// window and the destructor takes it out again.
std::vector<DiffWindow*>& OpenWindows() {
    static std::vector<DiffWindow*> windows;
    return windows;
}

// A null URL equals nothing, not even another null. ShowPair and FindForPair rely on this: an
// empty pair does not count as already shown or found.
bool SameURL(CFURLRef a, CFURLRef b) { return a && b && CFEqual(a, b); }

}  // namespace

// An empty path means no usable path: the URL was null, had no file system path, or its
// representation did not fit the buffer. Callers test for it with empty().
std::filesystem::path DiffPathOfURL(CFURLRef url) {
    if (!url)
        return {};
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    char buffer[4096] = {};
    if (!path || !CFStringGetFileSystemRepresentation(path, buffer, sizeof buffer))
        return {};
    return buffer;
}

namespace {

// The caller owns the result in both cases, so the constant is retained to match what the Copy
// function returns.
CFStringRef CopyLastName(CFURLRef url) { return url ? CFURLCopyLastPathComponent(url) : (CFStringRef)CFRetain(CFSTR("")); }

// Returns a copy of the whole text, so a comparison works on characters that do not move while it
// runs.
std::vector<UniChar> CharactersOf(CTextStorage* text) {
    std::vector<UniChar> chars(size_t(text->GetTextLength()));
    SInt32 copied = 0;
    if (!chars.empty())
        text->GetChars(chars.data(), SInt32(chars.size()), 0, SInt32(chars.size()), &copied);
    // GetChars reports how many characters it delivered; the rest of the buffer would be zeros
    // that the text does not hold.
    chars.resize(size_t(copied));
    return chars;
}

}  // namespace

// --- The bar above the list: apply to new, reload, apply to old, and the note.

class DiffBarView : public CView {
public:
    // The number before the last argument comes back to Clicked as value: 1 applies to the new
    // side, 2 to the old side, 0 reloads. The three must stay in step with the tests there.
    explicit DiffBarView(DiffWindow* window) : CView(window), fWindow(window) {
        const QDRect frame = {0, 0, 20, short(kButtonWidth)};
        fApplyToNew = new CButton(kButtonKindPush, kButtonOptionSmall, 0, 0, &frame, this, &Clicked, 1, this);
        fReload = new CButton(kButtonKindPush, kButtonOptionSmall, 0, 0, &frame, this, &Clicked, 0, this);
        fApplyToOld = new CButton(kButtonKindPush, kButtonOptionSmall, 0, 0, &frame, this, &Clicked, 2, this);
        fReload->SetTitle(CFSTR("Reload"));
        UpdateTitles();
    }

    CButton* ApplyToNewButton() const { return fApplyToNew; }
    CButton* ApplyToOldButton() const { return fApplyToOld; }
    CButton* ReloadButton() const { return fReload; }

    // The arrow points at the side that will change. The new side is on the left, or on top in the
    // widescreen layout, so its arrow is left or up and the old side's is right or down.
    void UpdateTitles() {
        const bool wide = fWindow->UsesWidescreenLayout();
        auto toNew = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C Apply"), UniChar(wide ? 0x2191 : 0x2190)));
        auto toOld = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Apply %C"), UniChar(wide ? 0x2193 : 0x2192)));
        fApplyToNew->SetTitle(toNew);
        fApplyToOld->SetTitle(toOld);
    }
    // Apply is enabled for one selected row or all rows; reload with a pair shown.
    void UpdateButtons() {
        DiffList* list = fWindow->GetList();
        const int rows = list ? list->CountRows() : 0;
        const int selected = list ? BigListCountSelectedRows(list->GetRecord()) : 0;
        // With 5 rows, a selection of 1 or 5 enables the buttons and one of 3 does not, since
        // ApplyDifference takes a single difference or the whole text. An empty list has to be
        // ruled out first, as 0 selected of 0 rows would pass for all.
        const bool apply = rows > 0 && (selected == 1 || selected == rows);
        fApplyToNew->SetEnabled(apply);
        fApplyToOld->SetEnabled(apply);
        fReload->SetEnabled(fWindow->GetNewView() && fWindow->GetOldView());
    }

    // Reload sits in the middle with the apply buttons 10 points away on both sides. In a bar from
    // 0 to 900 the middle is 450: reload spans 415 to 485, apply to new 335 to 405, apply to old
    // 495 to 565.
    void Layout() override {
        const Rect frame = GetFrame();
        const float middle = (frame.left + frame.right) / 2;
        const float top = frame.top + 4, bottom = frame.top + 24;
        fReload->SetFrame(Rect(top, middle - kButtonWidth / 2, bottom, middle + kButtonWidth / 2));
        fApplyToNew->SetFrame(Rect(top, middle - kButtonWidth / 2 - 10 - kButtonWidth, bottom, middle - kButtonWidth / 2 - 10));
        fApplyToOld->SetFrame(Rect(top, middle + kButtonWidth / 2 + 10, bottom, middle + kButtonWidth / 2 + 10 + kButtonWidth));
        UpdateTitles();
        UpdateButtons();
    }
    void Draw(CGContextRef context) override {
        if (!context)
            return;
        const Rect frame = GetFrame();
        CGContextSetGrayFillColor(context, 0.9, 1);
        CGContextFillRect(context, frame.ToCGRect());
        CFStringRef note = fWindow->GetNote();
        if (!note || CFStringGetLength(note) == 0)
            return;
        HIThemeTextInfo info;
        info.fontID = kThemeSpecifiedFontID;
        info.font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        const float middle = (frame.left + frame.right) / 2;
        // The note starts 10 points right of the last button and ends 5 points before the bar's
        // edge. In a bar from 0 to 900 it starts at 450 + 105 + 20 = 575 and is 900 - 450 - 130 =
        // 320 wide. A bar too narrow for it gives width 0, not a negative one.
        const HIRect box = CGRectMake(middle + kButtonWidth * 1.5f + 20, frame.top + 7,
                                      std::max(0.f, float(frame.right) - middle - kButtonWidth * 1.5f - 25), 16);
        CGContextSetRGBFillColor(context, 0.6, 0, 0, 1);
        HIThemeDrawTextBox(note, &box, &info, context, kHIThemeOrientationNormal);
    }

private:
    // A static function serves as the button callback, so the bar itself arrives as refcon.
    static void Clicked(CButton*, UInt32, SInt32 value, void* refcon) {
        auto* bar = static_cast<DiffBarView*>(refcon);
        OSStatus status = value == 0 ? bar->fWindow->Reload() : bar->fWindow->ApplyDifference(value == 1);
        // Cancelling is the user's choice and is not logged.
        if (status != noErr && status != userCanceledErr)
            NSLog(NSSTR("Applying a difference failed (%d)."), int(status));
        // Applying or reloading can change the rows and the selection, on which the buttons
        // depend.
        bar->UpdateButtons();
    }

    DiffWindow* fWindow;
    CButton* fApplyToNew;
    CButton* fReload;
    CButton* fApplyToOld;
};

// --- Creation and finding ------------------------------------------------------------------------

SmartPtr<DiffWindow> DiffWindow::Create(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, DiffTree tree) {
    // The smart pointer holds the window before FinishCreate registers it as a listener. When the
    // platform window could not be made, the result is a null pointer, which callers have to
    // expect.
    SmartPtr<DiffWindow> window(new DiffWindow(newURL, oldURL, options, std::move(tree)));
    if (!window->GetWindowRef())
        return {};
    window->FinishCreate();
    return window;
}

// Compares the URLs the window was opened with, not the pair it shows at the moment. A window
// opened for (A, B) is found for (B, A) only if exactOrder is false.
DiffWindow* DiffWindow::FindForPair(CFURLRef newURL, CFURLRef oldURL, bool exactOrder) {
    for (WindowRef ref = GetWindowList(); ref; ref = GetNextWindow(ref)) {
        // Windows of other kinds give null here and are passed over.
        auto* window = dynamic_cast<DiffWindow*>(GetCWindowFromWindowRef(ref));
        if (!window || !window->fNewURL || !window->fOldURL)
            continue;
        if (SameURL(window->fNewURL, newURL) && SameURL(window->fOldURL, oldURL))
            return window;
        if (!exactOrder && SameURL(window->fNewURL, oldURL) && SameURL(window->fOldURL, newURL))
            return window;
    }
    return nullptr;
}


DiffWindow::DiffWindow(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, DiffTree tree)
    : fNewURL(newURL), fOldURL(oldURL), fInitialTree(std::move(tree)) {
    // Options are merged before FinishCreate runs, because the first comparison happens there and
    // uses them.
    if (options)
        fCompareOptions.MergeParams(*options, true);
    if (CPrefManager* prefs = CPrefManager::Shared())
        fWidescreen = prefs->GetBooleanWithDefault(CFSTR("DiffWindowsUseWidescreenLayout"), false);
    // QDRect takes top, left, bottom, right: the window opens 900 points wide and 625 high.
    const QDRect bounds = {60, 80, 60 + 625, 80 + 900};
    // Leaves the object without a platform window; Create notices this through GetWindowRef and
    // drops it.
    if (CWindow::Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds) != noErr)
        return;
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Differences %d"), ++gWindowCounter));
    SetName(title);
    OpenWindows().push_back(this);
}

DiffWindow::~DiffWindow() {
    auto& windows = OpenWindows();
    // Also right for a window whose creation failed and which was not added: remove then finds
    // nothing to erase.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void DiffWindow::FinishCreate() {
    // The bar is the first view made, so its presence shows that the work was done; a second call
    // would add all views and listeners again.
    if (fBar)
        return;
    CWindow::FinishCreate();
    CViewManager* views = GetViewManager();
    fBar = new DiffBarView(this);
    views->AddView(fBar, nullptr, nullptr, false);
    fListView = new CHierListView(this, CBigListView::kThemeFrameWithFocus);
    views->AddView(fListView, nullptr, nullptr, true);
    // The splitter above the list: dragged, it shares the height between the
    // panes and the list; the window's resizing keeps the list's height.
    fListSplitter = new CViewResizer(this);
    fListSplitter->SetStyle(1);
    fListSplitter->SetResizeMode(CViewResizerHelper::kFixedSecond);
    views->AddView(fListSplitter, nullptr, nullptr, false);
    fListSplitter->AddListener(this);
    auto* list = new DiffList(Rect(0, 0, 100, 100), fListView->GetGraphicsDelegate());
    // fList is set only when the view accepted the list. That is why other methods test fList even
    // though the list view exists.
    if (fListView->SetList(list, false) == noErr) {
        fList = list;
        fList->AddListener(this);
    }
    AddTextHookListener(this);
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->AddListener(this);
    // Tells a folder comparison from a one-pair tree. A root with a new URL, without children or
    // with two or more children gets the sidebar; a root without a new URL and with a single child
    // does not.
    const bool folders = fInitialTree && (fInitialTree->GetNewURL() || !fInitialTree->GetFirstChildDiffNode() ||
                                          fInitialTree->GetFirstChildDiffNode()->GetNextDiffNode());
    if (folders) {
        fSourceListView = new CHierListView(this, CBigListView::kThemeFrame);
        views->AddView(fSourceListView, nullptr, nullptr, false);
        auto* sources = new DiffSourceList(Rect(0, 0, 100, 100), fSourceListView->GetGraphicsDelegate());
        if (fSourceListView->SetList(sources, false) == noErr) {
            fSourceList = sources;
            fSourceList->Install(*fInitialTree);
            fSourceList->AddListener(this);
            // The splitter right of the sidebar: dragged, it sets the sidebar's width.
            fSidebarSplitter = new CViewResizer(this);
            fSidebarSplitter->SetStyle(1);
            fSidebarSplitter->SetResizeMode(CViewResizerHelper::kFixedFirst);
            fSidebarSplitter->SetFrame(Rect(0, kSidebarWidth - 1, 100, kSidebarWidth));
            views->AddView(fSidebarSplitter, nullptr, nullptr, false);
            fSidebarSplitter->AddListener(this);
            // The action captures this and is kept by the source list, so it must not be called
            // once the window is gone.
            fSourceList->SetCopyAction([this](DiffSourceListNode* item) {
                if (OSStatus status = CopyFileToOtherSide(item); status != noErr && status != userCanceledErr)
                    ShowCopyFailure(status);
            });
        }
    }
    LayoutViews();
    // A two-file comparison shows its pair at once.
    CFURLRef newURL = fNewURL, oldURL = fOldURL;
    // Without a tree the window's own URLs are the pair. With one, its only child is shown if the
    // root has no new URL and the child has both sides; any other tree starts with empty panes
    // until a row is selected.
    if (fInitialTree) {
        if (DiffSourceListNode* pair = fInitialTree->GetFirstChildDiffNode();
            pair && !pair->GetNextDiffNode() && pair->GetNewURL() && pair->GetOldURL() && !fInitialTree->GetNewURL()) {
            newURL = pair->GetNewURL();
            oldURL = pair->GetOldURL();
        } else {
            newURL = oldURL = nullptr;
        }
    }
    if (newURL && oldURL)
        if (OSStatus status = ShowPair(newURL, oldURL, false))
            NSLog(NSSTR("The differences window could not show its files (%d)."), int(status));
}

// --- Layout --------------------------------------------------------------------------------------

void DiffWindow::LayoutViews() {
    // The splitter placing itself on the way is no drag.
    const bool wasFollowing = std::exchange(fFollowingSplitter, true);
    LayOutPanesAndList();
    // Puts back the earlier value instead of false, so a layout started inside another does not
    // end the outer one's protection.
    fFollowingSplitter = wasFollowing;
}

// Rect takes top, left, bottom, right. Everything is measured from the content's corner, so width
// and height also serve as the right and bottom edges.
void DiffWindow::LayOutPanesAndList() {
    const Rect content = GetContentBounds();
    // A hidden or absent sidebar counts as 0 wide, which lets the panes begin at the left edge.
    const float sidebar = fSourceListView && fSidebarVisible ? SidebarWidth(content.right - content.left) : 0;
    if (fSourceListView && fSidebarVisible)
        fSourceListView->SetFrame(Rect(0, 0, content.bottom - content.top, sidebar - 1));
    if (fSidebarSplitter) {
        fSidebarSplitter->SetVisible(fSidebarVisible);
        if (fSidebarVisible)
            fSidebarSplitter->SetFrameAndLayout(
                Rect(0, sidebar - fSidebarSplitter->GetThickness(), content.bottom - content.top, sidebar), false);
    }
    const float left = sidebar;
    const float width = content.right - content.left, height = content.bottom - content.top;
    const float listTop = ListTop(height);
    // The splitter is placed from the clamped position, so one dragged too far comes back to its
    // limit.
    PlaceListSplitter(listTop, left, width);
    if (fWidescreen) {
        // The bar lies between the two panes. With listTop 400 the middle is 200: the new side
        // takes 0 to 186, the bar 186 to 214, the old side 214 to 400, and the list starts at 400.
        const float middle = std::floor(listTop / 2);
        if (fNewView)
            fNewView->SetFrame(Rect(0, left, middle - kBarHeight / 2, width));
        if (fOldView)
            fOldView->SetFrame(Rect(middle + kBarHeight / 2, left, listTop, width));
        if (fBar)
            fBar->SetFrame(Rect(middle - kBarHeight / 2, left, middle + kBarHeight / 2, width));
        if (fListView)
            fListView->SetFrame(Rect(listTop, left, height, width));
    } else {
        // The middle is that of the space right of the sidebar. With a sidebar of 220 in a width
        // of 900 it is (220 + 900) / 2 = 560, which gives both panes 340 points. The bar lies
        // below them, so the list starts kBarHeight lower.
        const float middle = std::floor((left + width) / 2);
        if (fNewView)
            fNewView->SetFrame(Rect(0, left, listTop, middle));
        if (fOldView)
            fOldView->SetFrame(Rect(0, middle, listTop, width));
        if (fBar)
            fBar->SetFrame(Rect(listTop, left, listTop + kBarHeight, width));
        if (fListView)
            fListView->SetFrame(Rect(listTop + kBarHeight, left, height, width));
    }
    CWindow::LayoutViews();
}

// A height set by dragging wins over the proportion; fListHeight 0 means that none is set.
float DiffWindow::ListTop(float height) const {
    const float proposed = fListHeight > 0 ? height - fListHeight : std::floor(height * fListProportion);
    // At height 625 the top may lie between 120 and 625 - 160 = 465. A list height of 225 gives
    // 400; one of 100 would give 525 and is cut to 465. The inner max keeps the upper bound from
    // falling below the lower one in a low window, which std::clamp does not allow.
    return std::floor(std::clamp(proposed, kMinimumPanesHeight, std::max(kMinimumPanesHeight, height - kMinimumListHeight)));
}

float DiffWindow::SidebarWidth(float width) const {
    // At a width of 900 the sidebar may take 160 to 900 - 256 = 644 points. At 300 the difference
    // is 44, so the bound is raised to 160 to keep the range valid for std::clamp.
    const float highest = std::max(kMinimumSidebarWidth, width - kMinimumPairWidth);
    return std::floor(std::clamp(fSidebarWidth, kMinimumSidebarWidth, highest));
}

// The splitter's lower edge is the list's top, and its thickness reaches up into the panes.
// ListSplitterMoved reads the same edge back.
void DiffWindow::PlaceListSplitter(float listTop, float left, float width) {
    if (!fListSplitter)
        return;
    const float thickness = fListSplitter->GetThickness();
    fListSplitter->SetFrameAndLayout(Rect(listTop - thickness, left, listTop, width), false);
}

// The sidebar starts at 0, so the splitter's right edge is its width. The value is stored as
// dragged; SidebarWidth limits it at layout.
void DiffWindow::SidebarSplitterMoved() {
    fSidebarWidth = float(fSidebarSplitter->GetFrame().right);
    LayoutViews();
}

void DiffWindow::ListSplitterMoved() {
    const Rect content = GetContentBounds();
    // The inverse of ListTop: with the content 625 high and the splitter's bottom at 400 the list
    // height is 225, and 625 - 225 puts the top at 400 again.
    fListHeight = float(content.bottom - content.top) - float(fListSplitter->GetFrame().bottom);
    LayoutViews();
}

void DiffWindow::GetMinimumSize(short* width, short* height) {
    *width = 810;
    *height = 625;
}

void DiffWindow::SetSidebarVisible(bool visible) {
    // Does nothing without a sidebar. The test for an unchanged state matters too, because the
    // window's width would otherwise change again with a repeated call.
    if (!fSourceListView || visible == fSidebarVisible)
        return;
    fSidebarVisible = visible;
    fSourceListView->SetVisible(visible);
    // The window narrows (widens) by the sidebar, so the panes keep their width.
    Rect bounds = GetBounds();
    bounds.right = short(bounds.right + (visible ? fSidebarWidth : -fSidebarWidth));
    SetBounds(bounds);
    LayoutViews();
}

void DiffWindow::SetWidescreen(bool widescreen) {
    if (widescreen == fWidescreen)
        return;
    fWidescreen = widescreen;
    LayoutViews();
    if (fBar)
        fBar->UpdateTitles();
}

void DiffWindow::SetSyncScrolling(bool sync) {
    // ShowDifference switches this off and back on; a call that changes nothing must neither
    // record new offsets nor send the message.
    if (sync == fSyncScrolling)
        return;
    fSyncScrolling = sync;
    // Switched on, each side keeps the offset to the other it has now.
    if (sync && fNewView && fOldView) {
        fNewView->RecordSyncScrollOffset(fOldView);
        fOldView->RecordSyncScrollOffset(fNewView);
    }
    // Travels as the message's parameter. The two Boolean constants need no release, so a listener
    // owns nothing.
    CFBooleanRef value = sync ? kCFBooleanTrue : kCFBooleanFalse;
    BroadcastMessageWithTransientData(kMsgDiffWindowToggledSyncScrolling, this, (void*)value);
}

// --- The pair ------------------------------------------------------------------------------------

OSStatus DiffWindow::OpenSide(Side& side, CFURLRef url, bool newSide) {
    // Set before anything can fail, so NoteFileState has its URL and CloseSide can clear it after
    // an error.
    side.url = url;
    AEValue* found = nullptr;
    // A document that is already open is shared, so the comparison includes its unsaved edits.
    // openedHere is not set for it, which keeps this window from closing it.
    if (FindOpenDocumentByURL(url, &found) && found) {
        side.document = SmartPtr<CTextDocument>(dynamic_cast<CTextDocument*>(found));
        // Gives back the reference that came with found, also when the open document is no text
        // document and the cast gave null. A new document is then made below.
        TObjectRelease(found);
    }
    if (!side.document) {
        side.document = CTextDocument::New();
        try {
            AEFileRecord file((NSURL*)url);
            side.document->OpenFromFile(file, nullptr);
        } catch (const Exception& error) {
            // A document that failed to open is let go at once, before openedHere is set, so
            // CloseSide has nothing to close.
            side.document = SmartPtr<CTextDocument>();
            return error.GetOSStatus();
        }
        // From here on this window must close the document, even if a later step of this method
        // fails; ShowPair does so through CloseSide.
        side.openedHere = true;
        if (MAEDocManager* documents = MAEDocManager::Get())
            documents->RegisterDocument(side.document.Get());
    }
    if (!side.document->GetTextStorage())
        return paramErr;
    // Noted at opening, so that a later change on disk can be told from the state the pair started
    // with.
    NoteFileState(side);
    side.view = new DiffPaneTextView(this, side.document->GetTextStorage(), side.document.Get(), newSide);
    side.view->InitPEView();
    GetViewManager()->AddView(side.view, nullptr, nullptr, true);
    return noErr;
}

// Can be called for a side that is empty or half open, since each step tests for what it removes.
// Afterwards document, view and URL are all empty.
void DiffWindow::CloseSide(Side& side, int savingOption, TAEServerEvent* event) {
    if (side.view) {
        // The view goes first, because it was built on the document's text storage.
        GetViewManager()->DeleteView(side.view);
        side.view = nullptr;
    }
    // A document that was open before stays open: only the reference to it is dropped.
    if (side.document && side.openedHere)
        side.document->Close(savingOption, event);
    side.document = SmartPtr<CTextDocument>();
    side.url.Reset();
}

// Sets the state that SideChangedOnDisk compares with. It has to be called whenever the file
// counts as read, or the change would be reported again.
void DiffWindow::NoteFileState(Side& side) {
    std::error_code error;
    const auto path = DiffPathOfURL(side.url);
    side.readTime = std::filesystem::last_write_time(path, error);
    // When the time could not be read the size is not asked for and counts as 0.
    side.readSize = error ? 0 : std::filesystem::file_size(path, error);
}

bool DiffWindow::SideChangedOnDisk(const Side& side) const {
    std::error_code error;
    const auto path = DiffPathOfURL(side.url);
    // Without a path there is no file to watch, so nothing can have changed.
    if (path.empty())
        return false;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return true;  // gone
    const auto size = std::filesystem::file_size(path, error);
    // Tests for a different time, not a later one, so a file replaced by an older copy is noticed
    // as well. The size catches a change that left the time the same.
    return time != side.readTime || size != side.readSize;
}

bool DiffWindow::ShownPairChangedOnDisk() {
    // Asking also brings the note in the bar up to date, so this call can cause a redraw.
    UpdateNote();
    return SideChangedOnDisk(fNew) || SideChangedOnDisk(fOld);
}

void DiffWindow::UpdateNote() {
    const bool changedNew = fNew.url && SideChangedOnDisk(fNew), changedOld = fOld.url && SideChangedOnDisk(fOld);
    ObjectRef<CFStringRef> note;
    if (changedNew || changedOld) {
        // One file is named even if both changed, and then it is the new side's.
        auto name = Adopt(CopyLastName(changedNew ? fNew.url.Get() : fOld.url.Get()));
        note = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ changed on disk; Reload compares again"),
                                              name.Get()));
    }
    // True when just one of the two notes exists, or when both exist with different texts. CFEqual
    // is reached only if both are there or the new one is null, so it gets no null argument.
    const bool differs = !note != !fNote || (note && !CFEqual(note.Get(), fNote.Get()));
    fNote = note;
    if (differs && fBar)
        fBar->Invalidate();
}

OSStatus DiffWindow::ShowPair(CFURLRef newURL, CFURLRef oldURL, bool reload) {
    // A pair has both URLs or none. Two nulls are valid and empty the panes.
    if (!newURL != !oldURL)
        return paramErr;
    // Selecting the pair that is already shown keeps its documents, views and edits; with reload
    // set it is compared again.
    if (SameURL(newURL, fShownNewURL) && SameURL(oldURL, fShownOldURL)) {
        if (reload)
            BroadcastMessage(kMsgTolvarDiffWindowReload, this, nullptr, 0);
        // Listeners were told first, so they hear of the reload before the list changes.
        return reload ? Reload() : noErr;
    }
    // A changed document of the pair shown so far is saved or given up
    // first, as the user answers; one that stays open keeps its pair shown.
    for (Side* side : {&fNew, &fOld})
        if (side->document && side->openedHere && side->document->IsDirty()) {
            if (!side->document->Close(kAESaveOptionAsk, nullptr))
                return userCanceledErr;
            // Marks the document as closed, so CloseSide below just lets go of it and does not
            // close it a second time.
            side->openedHere = false;
        }
    // The rows describe ranges in the texts of the old pair, so they go before its views and
    // documents.
    if (fList)
        fList->Clear();
    CloseSide(fNew, kAESaveOptionAsk, nullptr);
    CloseSide(fOld, kAESaveOptionAsk, nullptr);
    // Reset before the new pair is opened: if that fails, a later call for the former pair must
    // not take it as still shown.
    fShownNewURL.Reset();
    fShownOldURL.Reset();
    if (!newURL)
        return noErr;
    OSStatus status = OpenSide(fNew, newURL, true);
    if (status == noErr)
        status = OpenSide(fOld, oldURL, false);
    // OpenSide may have failed with one side complete or half made. Both are closed so that no
    // single pane remains, without saving, since the documents were only just opened.
    if (status != noErr) {
        CloseSide(fNew, kAESaveOptionDontSave, nullptr);
        CloseSide(fOld, kAESaveOptionDontSave, nullptr);
        return status;
    }
    // The new views are in place now; they still need frames, which LayoutViews gives them before
    // the texts are compared.
    fShownNewURL = newURL;
    fShownOldURL = oldURL;
    UpdateTitle();
    LayoutViews();
    return Compare();
}

void DiffWindow::UpdateTitle() {
    // Holds when the window was opened for this very pair. In a folder comparison the window's
    // URLs are the folders, so the title follows the pair shown.
    if (SameURL(fShownNewURL, fNewURL) && SameURL(fShownOldURL, fOldURL))
        return;  // a two-file comparison keeps its numbered title
    auto newName = Adopt(CopyLastName(fShownNewURL));
    auto oldName = Adopt(CopyLastName(fShownOldURL));
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ vs. %@"), newName.Get(), oldName.Get()));
    SetName(title);
}

OSStatus DiffWindow::Compare() {
    // Without a pair there is nothing to compare, which is no error. SetProperty relies on this
    // when the options change in an empty window.
    if (!fNewView || !fOldView)
        return noErr;
    CTextStorage* newText = fNew.document->GetTextStorage();
    CTextStorage* oldText = fOld.document->GetTextStorage();
    const std::vector<UniChar> newCopy = CharactersOf(newText), oldCopy = CharactersOf(oldText);
    const SInt32 newLength = SInt32(newCopy.size()), oldLength = SInt32(oldCopy.size());
    const UniChar* oldChars = oldCopy.empty() ? nullptr : oldCopy.data();
    EditRecordList records;
    // Gives CompareTexts a valid pointer for an empty text, whose length is passed as 0; an empty
    // vector's data() may be null.
    const UniChar none = 0;
    // The old text comes first. The order decides which side the records call old and new, and the
    // list and highlights depend on it.
    OSStatus status = CompareTexts(oldChars ? oldChars : &none, UniCharCount(oldLength),
                                   newCopy.empty() ? &none : newCopy.data(), UniCharCount(newLength),
                                   fCompareOptions.Ptr(), records);
    // Leaves before any highlight or row is touched, so a failed comparison keeps the earlier
    // result on screen.
    if (status != noErr)
        return status;
    CRangeList newRanges, oldRanges;
    CollectEditRecordRanges(records, newRanges, oldRanges);
    fNewView->GetDifferenceHighlights()->SetRanges(newRanges);
    fOldView->GetDifferenceHighlights()->SetRanges(oldRanges);
    // Selected differences belong to the earlier comparison. They are cleared before the list is
    // loaded, which may bring a new selection.
    fNewView->GetSelectedDifferenceHighlight()->Clear();
    fOldView->GetSelectedDifferenceHighlight()->Clear();
    fNewView->SetSelectedDifference(CTextView::kNoDifference, CTextView::kNoDifference);
    fOldView->SetSelectedDifference(CTextView::kNoDifference, CTextView::kNoDifference);
    if (fList) {
        fList->Load(fShownNewURL, fShownOldURL, records);
        // Brings the panes in line with whatever row is selected after loading; with none, null
        // clears the marks.
        ShowDifference(fList->GetSelectedNode());
    }
    // Removes the note about a change on disk if the files match their noted state, as after
    // Reload.
    UpdateNote();
    if (fBar)
        fBar->UpdateButtons();
    return noErr;
}

OSStatus DiffWindow::Reload() {
    if (!fNewView || !fOldView) {
        PlayAlertSound();
        return noErr;
    }
    // A changed file is read again unless its document holds unsaved edits.
    for (Side* side : {&fNew, &fOld})
        if (SideChangedOnDisk(*side)) {
            // SideChangedOnDisk also reports a file that is gone, so this is reached for it too.
            if (!side->document->IsDirty())
                side->document->SheetEnded('rlod');
            // Noted also when unsaved edits kept the file from being read again: the user has
            // asked for the reload, and the note in the bar should go.
            NoteFileState(*side);
        }
    // Runs even if neither file changed, since the documents may have been edited in the window.
    return Compare();
}

// --- Differences ---------------------------------------------------------------------------------

void DiffWindow::ShowDifference(DiffListNode* node) {
    if (!fNewView || !fOldView)
        return;
    // No selected row: the marks are taken off both panes and neither is scrolled.
    if (!node) {
        fNewView->SetSelectedDifference(CTextView::kNoDifference, CTextView::kNoDifference);
        fOldView->SetSelectedDifference(CTextView::kNoDifference, CTextView::kNoDifference);
        return;
    }
    // Both sides scroll to the difference on their own; the panes then stay
    // aligned there.
    const bool syncing = fSyncScrolling;
    // With syncing on, scrolling the first pane would drag the other along and then be undone by
    // the second. The setter is used, not the field, so that switching it on again records new
    // offsets.
    SetSyncScrolling(false);
    for (const bool newSide : {true, false}) {
        CTextView* view = newSide ? fNewView : fOldView;
        auto [start, end] = node->GetRange(newSide);
        // INT_MAX as the start means that the difference has no range on this side, so there is
        // nothing to mark or scroll to.
        if (start == INT_MAX) {
            view->SetSelectedDifference(CTextView::kNoDifference, CTextView::kNoDifference);
            continue;
        }
        const SInt32 length = view->GetTextStorage()->GetTextLength();
        // The text may have become shorter than the recorded range. With length 50, a range of 40
        // to 60 becomes 40 to 50, and one of 70 to 80 becomes 50 to 50. Start has to be limited
        // first, as it is the lower bound for end.
        start = std::clamp(start, SInt32(0), length);
        end = std::clamp(end, start, length);
        // A character-level row marks a piece within its line-level difference, so it uses the
        // separate highlight and leaves the selected lines as they are.
        if (node->IsCharacterLevel())
            view->GetSelectedDifferenceHighlight()->SetSingleRange(start, end);
        else
            view->SetSelectedDifference(start, end);
        // An empty selection at the start puts the caret there without selecting the difference's
        // text.
        view->SetSelection(start, start, -1, true, false);
    }
    // Goes back to the state found at the start, so a window that was not syncing stays that way.
    SetSyncScrolling(syncing);
    // Character-level rows belong to one selected line-level row; a wider
    // selection (all rows, to apply the whole text) keeps the rows it names.
    if (BigListCountSelectedRows(fList->GetRecord()) > 1)
        fList->CollapseCharacterDifferences();
    else if (node->GetParentNode() == fList->GetRoot())
        ComputeCharacterDifferences(node);
}

// Compares the two blocks of one changed difference token by token. Both blocks are turned into
// texts with a token on each line, so the line comparison can do the work; its line numbers are
// then mapped back to characters.
void DiffWindow::ComputeCharacterDifferences(DiffListNode* node) {
    // Only a change has text on both sides to compare in detail. Another kind is shown with empty
    // lists, so it gets no character rows. The node that is already expanded is left alone, which
    // avoids the same work at every selection.
    if (!node || node->GetRecord().kind != kEditChange || node == fList->GetExpandedNode()) {
        if (node && node != fList->GetExpandedNode())
            fList->ShowCharacterDifferences(node, {}, {});
        return;
    }
    auto [newStart, newEnd] = node->GetRange(true);
    auto [oldStart, oldEnd] = node->GetRange(false);
    auto blockOf = [](CTextView* view, SInt32 start, SInt32 end) {
        std::vector<UniChar> chars(size_t(std::max(0, end - start)));
        SInt32 copied = 0;
        if (!chars.empty())
            view->GetTextStorage()->GetChars(chars.data(), SInt32(chars.size()), start, end, &copied);
        // If fewer characters came than asked for, the block ends with the last one delivered.
        chars.resize(size_t(copied));
        return chars;
    };
    const std::vector<UniChar> newBlock = blockOf(fNewView, newStart, newEnd);
    const std::vector<UniChar> oldBlock = blockOf(fOldView, oldStart, oldEnd);
    std::vector<TokenRange> newTokens, oldTokens;
    OSStatus status = noErr;
    const UniChar none = 0;
    auto newTokenText = Adopt(CopyTokenizedText(newBlock.empty() ? &none : newBlock.data(), newBlock.size(),
                                                newTokens, &status));
    auto oldTokenText = Adopt(CopyTokenizedText(oldBlock.empty() ? &none : oldBlock.data(), oldBlock.size(),
                                                oldTokens, &status));
    if (!newTokenText || !oldTokenText)
        return;
    auto charsOf = [](CFStringRef text) {
        std::vector<UniChar> chars(size_t(CFStringGetLength(text)));
        CFStringGetCharacters(text, CFRangeMake(0, CFIndex(chars.size())), chars.data());
        return chars;
    };
    const std::vector<UniChar> newTokenChars = charsOf(newTokenText), oldTokenChars = charsOf(oldTokenText);
    EditRecordList tokenRecords;
    // Old before new, as in Compare, so that the old and new fields of the records keep their
    // meaning.
    status = CompareTexts(oldTokenChars.empty() ? &none : oldTokenChars.data(), oldTokenChars.size(),
                          newTokenChars.empty() ? &none : newTokenChars.data(), newTokenChars.size(),
                          fCompareOptions.Ptr(), tokenRecords);
    // The line-level difference stays selected and marked; only the finer rows are missing.
    if (status != noErr) {
        NSLog(NSSTR("The character-level comparison failed (%d)."), int(status));
        return;
    }
    // Token lines back to character ranges of the block, then of the text.
    auto toChars = [](const std::vector<TokenRange>& tokens, SInt32 first, SInt32 count, SInt32 base) {
        // Line numbers start at 1 and tokens at 0. With first 3 and count 2, head is tokens[2] and
        // last is 3 + 2 - 2 = 3, so the range runs from the start of tokens[2] to the end of
        // tokens[3]. A token at 5 in a block that begins at 100 starts at 105 in the text.
        const SInt32 tokenCount = SInt32(tokens.size());
        if (first - 1 < 0 || first - 1 >= tokenCount)
            return std::pair<SInt32, SInt32>{base, base};
        const TokenRange& head = tokens[size_t(first - 1)];
        SInt32 start = head.location + base, end = start;
        // With a count of 0 end stays equal to start: this side has a place for the difference but
        // no characters.
        if (count > 0) {
            const SInt32 last = first + count - 2;
            const TokenRange& tail = last < tokenCount ? tokens[size_t(last)] : head;
            end = tail.location + tail.length + base;
        }
        return std::pair<SInt32, SInt32>{start, end};
    };
    // Both lists get one entry per record, so entries with the same index belong to the same
    // difference.
    DiffRanges newRanges, oldRanges;
    for (SInt32 index = 0; index < tokenRecords.GetCount(); ++index) {
        const EditRecord record = tokenRecords.GetItemAt(index);
        newRanges.push_back(toChars(newTokens, record.newFirstLine, record.newLineCount, newStart));
        oldRanges.push_back(toChars(oldTokens, record.oldFirstLine, record.oldLineCount, oldStart));
    }
    // Adds the rows and makes this node the expanded one that the test at the top looks for.
    fList->ShowCharacterDifferences(node, newRanges, oldRanges);
    CRangeList newList, oldList;
    for (const auto& [start, end] : newRanges)
        newList.AddRange(start, end);
    for (const auto& [start, end] : oldRanges)
        oldList.AddRange(start, end);
    // Marks all the pieces at once; choosing one of the character rows later narrows the mark to
    // that piece in ShowDifference.
    fNewView->GetSelectedDifferenceHighlight()->SetRanges(newList);
    fOldView->GetSelectedDifferenceHighlight()->SetRanges(oldList);
}

// Copies one difference, or the whole text if all rows are selected, to the side named by toNew.
// The rows are marked as applied only after the text was replaced, so a failed edit leaves them
// unmarked.
OSStatus DiffWindow::ApplyDifference(bool toNew) {
    if (!fNewView || !fOldView || !fList)
        return noErr;
    const int selected = BigListCountSelectedRows(fList->GetRecord());
    DiffListNode* node = fList->GetSelectedNode();
    if (!node)
        return userCanceledErr;
    // Applying the same row twice is no error and does nothing.
    if (node->IsApplied())
        return noErr;
    // Text flows into the side that toNew names: true reads from the old view and writes to the
    // new one.
    CTextView* source = toNew ? fOldView : fNewView;
    CTextView* destination = toNew ? fNewView : fOldView;
    CTextDocument* document = (toNew ? fNew : fOld).document.Get();
    if (!document)
        return -10003;
    // Comes before any text is changed, so an error here ends the call with both texts as they
    // were.
    if (OSErr err = document->Unlock(true))
        return err;
    const int rows = fList->CountRows();
    if (selected > 1) {
        // A selection of some rows has no single meaning here, so it is refused with a sound.
        // Menus and buttons can be bypassed, for instance by a direct call, so the test is needed
        // here as well.
        if (selected != rows) {
            PlayAlertSound();
            return userCanceledErr;
        }
        OSStatus err = noErr;
        // Made without copying, so the string depends on the source's storage, which must not
        // change until the replacement is done.
        auto whole = Adopt(source->GetTextStorage()->CreateTextStringNoCopy(&err));
        if (!whole)
            return err ? err : memFullErr;
        // Collected before the text changes, because the edit is announced back to this window and
        // its list while ReplaceRange runs. The marks then go to the rows that were listed at the
        // start.
        std::vector<DiffListNode*> nodes;
        for (int row = 0; row < rows; ++row)
            nodes.push_back(fList->GetDiffNode(row));
        if (OSStatus status = destination->ReplaceRange(whole, 0, destination->GetTextStorage()->GetTextLength(),
                                                        kApplyUndoName, false))
            return status;
        for (DiffListNode* each : nodes)
            if (each)
                each->SetApplied();
        return noErr;
    }
    // Scrolls both panes to the difference first, so the user sees what is being replaced.
    ShowDifference(node);
    // GetRange(true) gives the new side. When applying to the new side, the source range is thus
    // GetRange(false), the old one, and the destination is GetRange(true).
    const auto [sourceStart, sourceEnd] = node->GetRange(!toNew);
    const auto [destStart, destEnd] = node->GetRange(toNew);
    // INT_MAX marks a side without a range: there would be nothing to copy or no place to put it.
    if (sourceStart == INT_MAX || destStart == INT_MAX)
        return paramErr;
    // The source's selection is what CopySelectedText reads below, and the destination's is what
    // InsertText replaces. Both must be set before the copy and the insertion.
    source->SetSelection(sourceStart, sourceEnd, -1, true, false);
    destination->SetSelection(destStart, destEnd, -1, true, false);
    OSErr err = noErr;
    auto text = Adopt(source->CopySelectedText(&err));
    // InsertText is given a string even if the source range yields none, as when the difference
    // exists on the other side only. The constant is retained because Adopt takes over a
    // reference.
    if (!text)
        text = Adopt((CFStringRef)CFRetain(CFSTR("")));
    if (OSStatus status = destination->InsertText(text, kApplyUndoName, true))
        return status;
    node->SetApplied();
    return noErr;
}

// Null until FinishCreate has made the bar.
CButton* DiffWindow::GetApplyButton(bool toNew) const {
    return fBar ? (toNew ? fBar->ApplyToNewButton() : fBar->ApplyToOldButton()) : nullptr;
}

CButton* DiffWindow::GetReloadButton() const { return fBar ? fBar->ReloadButton() : nullptr; }

// Called when the source list's selection changes. A row that is no pair of files goes to ShowPair
// as two nulls, which closes the pair shown before.
void DiffWindow::ShowSelectedSourceRow() {
    const int row = BigListGetFirstSelectedRow(fSourceList->GetRecord());
    DiffSourceListNode* node = row >= 0 ? fSourceList->GetSourceNode(row) : nullptr;
    // A pair of files is shown; a folder or a one-sided item shows nothing.
    const bool pair = node && node->GetNewURL() && node->GetOldURL() && !node->HasChildren() &&
                      !std::filesystem::is_directory(DiffPathOfURL(node->GetNewURL()));
    if (OSStatus status = pair ? ShowPair(node->GetNewURL(), node->GetOldURL(), false) : ShowPair(nullptr, nullptr, false))
        NSLog(NSSTR("The pair could not be shown (%d)."), int(status));
    // ShowPair lays out the views only when it opens a pair; after the panes were closed or a
    // document refused, it has to be done here.
    LayoutViews();
}

void DiffWindow::ShowCopyFailure(OSStatus status) {
    auto note = Adopt(CFStringCreateWithFormat(nullptr, nullptr, status == dupFNErr
                                                                     ? CFSTR("The other side already has an item of that name")
                                                                     : CFSTR("The item could not be copied (%d)"),
                                               int(status)));
    // Shares the bar's note with the message about changed files, so the next UpdateNote, for
    // example when the window becomes active, replaces it.
    fNote = note;
    if (fBar)
        fBar->Invalidate();
    PlayAlertSound();
}

int DiffWindow::GetSideOfTextView(const CTextView* view) const {
    // The numbers match the text indexes in MakeTextObject. The test for null comes first, as an
    // empty window has null views and null would otherwise count as the new side.
    return view && view == fNewView ? 1 : view && view == fOldView ? 2 : 0;
}

// --- Messages and commands ------------------------------------------------------------------------

void DiffWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (CFEqual(message, kMsgViewResizerDidChangeBounds) && param && (param == fListSplitter || param == fSidebarSplitter)) {
        // While LayoutViews runs, the splitters report the frames it gives them. Taking these for
        // drags would start another layout from within and overwrite the user's sizes.
        if (!fFollowingSplitter)
            param == fListSplitter ? ListSplitterMoved() : SidebarSplitterMoved();
        return;
    }
    if (CFEqual(message, kMsgTextHook) && param) {
        const auto& edit = *static_cast<const TextEditAnnouncement*>(param);
        // An edit whose stamp is not higher than the last one handled is skipped. Handling the
        // same edit twice would shift the rows' ranges twice.
        if (edit.stamp > fLastTextChange && fList) {
            fLastTextChange = edit.stamp;
            // Edits are announced for other texts too, so the storage decides which side, if
            // either, was edited.
            const bool newSide = fNewView && edit.text == fNewView->GetTextStorage();
            const bool oldSide = fOldView && edit.text == fOldView->GetTextStorage();
            if (newSide || oldSide)
                fList->ForEachNode(fList->GetRoot(), [&](CHierNode* each) {
                    auto* node = static_cast<DiffListNode*>(each);
                    // The root is passed over as it stands for no difference. A row is redrawn
                    // only if the edit changed it.
                    if (each != fList->GetRoot() &&
                        node->AdjustForEdit(newSide, edit.position, edit.deleted, edit.inserted, edit.lineDelta))
                        node->RedrawRow();
                    return noErr;
                });
        }
        return;
    }
    if (CFEqual(message, kMsgPrefChanged) && param) {
        const auto* change = static_cast<const PrefChangeParam*>(param);
        // A value that is missing or no Boolean counts as off.
        const bool on = change->value && CFGetTypeID(change->value) == CFBooleanGetTypeID() &&
                        CFBooleanGetValue(static_cast<CFBooleanRef>(change->value));
        if (change->key && CFStringCompare(change->key, CFSTR("DiffWindowsUseWidescreenLayout"),
                                           kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            SetWidescreen(on);
        else if (change->key && CFEqual(change->key, CFSTR("DiffWindowsSyncScrolling")))
            SetSyncScrolling(on);
    }
    // The parameter carries no type, so the list is converted to its CBigList base before the
    // addresses are compared; a base can lie at another address than the whole object.
    if (fSourceList && CFEqual(message, kMsgBigListDidChangeSelectedItems) &&
        param == static_cast<CBigList*>(fSourceList)) {
        ShowSelectedSourceRow();
        return;
    }
    // Selecting another difference moves both panes and can change whether applying is possible,
    // so the buttons follow.
    if (fList && CFEqual(message, kMsgBigListDidChangeSelectedItems) && param == static_cast<CBigList*>(fList)) {
        ShowDifference(fList->GetSelectedNode());
        if (fBar)
            fBar->UpdateButtons();
        return;
    }
    CWindow::ListenToMessage(message, object, param);
}

void DiffWindow::SetActive(bool active) {
    CWindow::SetActive(active);
    // Files are usually changed by other programs, so coming back to the window is the time to
    // look at them again.
    if (active)
        UpdateNote();
}

OSStatus DiffWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    // A null command becomes 0 and goes to the default case, so the code after the switch can use
    // command without a test.
    const UInt32 id = command ? command->commandID : 0;
    bool enable = false;
    switch (id) {
        case kCmdApplyToNew:
        case kCmdApplyToOld: {
            const int rows = fList ? fList->CountRows() : 0;
            const int selected = fList ? BigListCountSelectedRows(fList->GetRecord()) : 0;
            enable = selected == 1 || selected == rows;
            break;
        }
        case kCmdPreviousDifference:
        case kCmdNextDifference: enable = fList && fList->CountRows() > 0; break;
        case kCmdReloadDifferences: enable = fShownNewURL && fShownOldURL; break;
        case kCmdCopyDifferences:
        case kCmdAppendCopyDifferences:
            // Copying and saving concern the list only while it has the focus; otherwise the base
            // class answers for the text.
            if (!ListHasFocus())
                return CWindow::GetCommandStatus(command, modifiers);
            enable = fList && fList->CountRows() > 0;
            break;
        case kHICommandSave:
            if (!ListHasFocus())
                return CWindow::GetCommandStatus(command, modifiers);
            enable = fList && fList->CountRows() > 0;
            // The title is changed only for a menu item, and not when the caller wants just the
            // enabled state.
            if (command->source.menu.menuRef && !(modifiers & kCommandStatusEnableOnly))
                if (auto title = Adopt(CFStringCreateFromStringListResource(nullptr, 2000, 39)))
                    SetMenuItemTextWithCFString(command->source.menu.menuRef, command->source.menu.menuItemIndex, title);
            break;
        case kCmdToggleSidebar: enable = fSourceListView != nullptr; break;
        case 118:
        case 125: enable = false; break;
        default: return CWindow::GetCommandStatus(command, modifiers);
    }
    // The item is set here, besides the status returned, but only if the command came from a menu.
    if (command->source.menu.menuRef)
        enable ? EnableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex)
               : DisableMenuItem(command->source.menu.menuRef, command->source.menu.menuItemIndex);
    return enable ? noErr : OSStatus(eventNotHandledErr);
}

// Returns true for the commands handled here even if they fail; the outcome goes to result.
// Commands passed to the base class return before the shared ending.
bool DiffWindow::ObeyCommand(UInt32 command, int* result) {
    OSStatus status = noErr;
    switch (command) {
        case kCmdApplyToNew: status = ApplyDifference(true); break;
        case kCmdApplyToOld: status = ApplyDifference(false); break;
        case kCmdPreviousDifference: SelectAdjacentDifference(-1); break;
        case kCmdNextDifference: SelectAdjacentDifference(+1); break;
        case kCmdReloadDifferences: status = Reload(); break;
        case kCmdCopyDifferences:
        case kCmdAppendCopyDifferences:
            if (!ListHasFocus())
                return CWindow::ObeyCommand(command, result);
            status = CopyListText(command == kCmdAppendCopyDifferences);
            break;
        case kHICommandSave:
            if (!ListHasFocus())
                return CWindow::ObeyCommand(command, result);
            status = SaveListText();
            break;
        case kCmdSynchronizedScrolling: SetSyncScrolling(!fSyncScrolling); break;
        case kCmdToggleSidebar: SetSidebarVisible(!fSidebarVisible); break;
        default: return CWindow::ObeyCommand(command, result);
    }
    // Callers may pass null if they do not need the status.
    if (result)
        *result = int(status);
    // Most of these commands change the text, the selection or the rows, so the buttons are
    // checked once here instead of in each case.
    if (fBar)
        fBar->UpdateButtons();
    return true;
}

bool DiffWindow::ListHasFocus() { return fListView && GetViewManager()->GetFocusView() == fListView; }

OSStatus DiffWindow::CopyListText(bool append) {
    // Null, with or without a list, ends in the error below instead of emptying the clipboard.
    auto text = Adopt(fList ? fList->CopyListText() : nullptr);
    if (!text)
        return -4960;
    if (CClipboardManager* clipboards = CClipboardManager::Shared())
        return clipboards->PutText(append, text);
    return CClipboardManager::PutTextOnShared(text) ? OSStatus(noErr) : OSStatus(-4960);
}

OSStatus DiffWindow::SaveListText() {
    if (!fList || fList->CountRows() == 0)
        return noErr;
    Retain();  // for the panel's completion, which comes after the sheet ended
    // The function has no captures, so it can serve as a plain callback; the window travels in the
    // context argument. An answer other than 1 writes nothing but still releases the window.
    const OSStatus status = RunSavePanel(
        [](int answer, const AEFileRecord* file, const AERecord*, void* context) {
            auto* window = static_cast<DiffWindow*>(context);
            if (answer == 1 && file)
                if (OSStatus err = window->WriteListText(file->GetURL()))
                    ShowErrorAlert(err);
            window->Release();
        },
        this);
    // If the panel could not be run, the reference taken above is given back here.
    if (status != noErr)
        Release();
    return status;
}

OSStatus DiffWindow::WriteListText(CFURLRef location) const {
    auto text = Adopt(fList ? fList->CopyListText() : nullptr);
    const std::filesystem::path path = location ? DiffPathOfURL(location) : std::filesystem::path();
    // A missing path is reported ahead of a missing text, so the caller sees fnfErr if both are
    // absent.
    if (!text || path.empty())
        return path.empty() ? OSStatus(fnfErr) : OSStatus(-4960);
    // Written beside the chosen file and renamed over it: a failed write
    // leaves whatever was there whole and no half-written list.
    std::filesystem::path partial = path;
    partial += ".partial";
    const std::string bytes = CFStringGetUTF8(text.Get());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may reach the disk only then and a full
        // disk would show up here.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return ioErr;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    // Covers the rename only. The partial file is removed so that nothing is left beside the
    // chosen one.
    if (error) {
        std::filesystem::remove(partial, error);
        return ioErr;
    }
    return noErr;
}

// Tells which side's document a pane stands for; other views are left to the base class.
CDocument* DiffWindow::GetDocumentForView(CView* view) {
    if (view && view == fNewView)
        return fNew.document.Get();
    if (view && view == fOldView)
        return fOld.document.Get();
    return CWindow::GetDocumentForView(view);
}

// --- The layout kept for the kind ---------------------------------------------------------------

OSStatus DiffWindow::CopyKindSettings(CFDictionaryRef* out) {
    // The dictionary passes to the caller through out, and the caller has to release it.
    CFMutableDictionaryRef settings =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const Rect content = GetContentBounds();
    const float width = std::max(1.f, float(content.right - content.left));
    // Saved as a share of the window's width, limited as on screen. A hidden sidebar gives 0,
    // which ApplyKindSettings does not accept, so it leaves the width as it is.
    const float sidebar = fSourceListView && fSourceListView->IsVisible() ? SidebarWidth(width) / width : 0;
    // The result lives until the end of the statement that uses it, which is enough because the
    // dictionary retains its values.
    auto number = [](float value) { return Adopt(CFNumberCreate(nullptr, kCFNumberFloatType, &value)); };
    CFDictionarySetValue(settings, CFSTR("SidebarVisible"),
                         fSourceListView && fSourceListView->IsVisible() ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(settings, CFSTR("SidebarProportion"), number(sidebar).Get());
    const float height = std::max(1.f, float(content.bottom - content.top));
    // This is the share above the list, not the list's own. At height 800 with the list's top at
    // 600 it is 0.75, and 0.75 times 800 gives 600 again.
    CFDictionarySetValue(settings, CFSTR("DiffListProportion"), number(ListTop(height) / height).Get());
    CFDictionarySetValue(settings, CFSTR("UseWidescreenLayout"), fWidescreen ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(settings, CFSTR("SyncScrolling"), fSyncScrolling ? kCFBooleanTrue : kCFBooleanFalse);
    *out = settings;
    return noErr;
}

OSStatus DiffWindow::ApplyKindSettings(CFDictionaryRef settings) {
    if (!settings)
        return noErr;
    // A missing key or a value of another type leaves out as it was, so callers put the current
    // setting there first.
    auto flag = [&](CFStringRef key, bool* out) {
        const void* value = CFDictionaryGetValue(settings, key);
        if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
            *out = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    };
    // Accepts shares strictly between 0 and 1. The number may be written to out even if it is then
    // refused, so out counts only when true is returned.
    auto share = [&](CFStringRef key, float* out) {
        const void* value = CFDictionaryGetValue(settings, key);
        return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
               CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberFloatType, out) && *out > 0 && *out < 1;
    };
    float listShare = 0, sidebarShare = 0;
    if (share(CFSTR("DiffListProportion"), &listShare)) {
        fListProportion = listShare;
        // A dragged height would win over the proportion in ListTop, so it is cleared.
        fListHeight = 0;
    }
    if (share(CFSTR("SidebarProportion"), &sidebarShare)) {
        const Rect content = GetContentBounds();
        // The share is turned into points at the present width: 0.25 gives 250 in a window 1000
        // wide. A later resize keeps the points, not the share.
        fSidebarWidth = sidebarShare * float(content.right - content.left);
    }
    LayoutViews();
    // Starting from the present values makes the setters below do nothing for settings that are
    // missing.
    bool widescreen = fWidescreen, sync = fSyncScrolling;
    flag(CFSTR("UseWidescreenLayout"), &widescreen);
    flag(CFSTR("SyncScrolling"), &sync);
    SetWidescreen(widescreen);
    SetSyncScrolling(sync);
    return noErr;
}

// --- Closing ------------------------------------------------------------------------------------

bool DiffWindow::Close(int savingOption, TAEServerEvent* event) {
    // The documents opened here go first; one that refuses keeps the window open.
    for (Side* side : {&fNew, &fOld})
        if (side->document && side->openedHere) {
            // Runs before anything is taken apart, so a refusal can still leave the window as a
            // working one.
            if (!side->document->Close(savingOption, event))
                return false;
            // Keeps CloseSide below, or a second call after the other document refused, from
            // closing it again.
            side->openedHere = false;
        }
    // The list lets go of its rows before the panes they refer to are deleted.
    if (fList)
        fList->Clear();
    CloseSide(fNew, savingOption, event);
    CloseSide(fOld, savingOption, event);
    return CWindow::Close(savingOption, event);
}

// Listeners and dispose actions run before the base class is finalized, so they still find a whole
// window.
void DiffWindow::Finalize() {
    // Done first, so an edit announced during the rest no longer reaches this window.
    RemoveTextHookListener(this);
    BroadcastMessage(kMsgTolvarDiffWindowWillFinalize, this, nullptr, 0);
    if (fHeldReply) {
        // An error in finishing the reply is logged and goes no further, since the dispose actions
        // and the base class must still have their turn.
        try {
            fHeldReply->Finish();
        } catch (const Exception& error) {
            error.Log(true);
        }
        fHeldReply = SmartPtr<TAEServerEvent>();
    }
    for (auto& action : fDisposeActions)
        action();
    fDisposeActions.clear();
    CWindow::Finalize();
}

// --- Scripting ------------------------------------------------------------------------------------

DescType DiffWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                     AETypeList* requested) {
    switch (prop) {
        // Both codes are accepted for the comparison options, and the answer has the type of the
        // first in either case.
        case 'DifO':
        case 'CmpO':
            CAEDesc::AssignCopy(*fCompareOptions.Ptr(), *out.Ptr());
            return 'DifO';
        case 'SySc': return out.SetBoolean(fSyncScrolling);
        case 'WDSC': return out.SetBoolean(fWidescreen);
        case 'SSta': return out.SetBoolean(false);
        case 'Stat': return out.SetBoolean(true);
        default: break;
    }
    // With no pair shown, these properties go to the base class instead.
    if (fNewView && IsTextViewProperty(prop)) {
        CAETempRecord display;
        fNewView->GetDisplayProperties(&display);
        // These two codes share one entry in the display record, so the request is translated
        // before the lookup.
        const DescType key = prop == 'ustl' ? DescType('txst') : prop;
        // A setting the view does not report is answered as a missing value; one property raises
        // an error instead.
        if (!display.HasKey(key)) {
            if (prop == 'WrMd')
                RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
            DescType missing = 'msng';
            AECreateDesc(typeType, &missing, sizeof missing, out.Ptr());
            return typeType;
        }
        display.GetParamDesc(key, out, typeWildCard, flags);
        return out.GetType();
    }
    return CWindow::GetPropertyData(prop, out, desired, flags, context, requested);
}

// Returns true once a property has been dealt with here; unknown ones go to the base class.
bool DiffWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    switch (prop) {
        case 'DifO':
        case 'CmpO':
            fCompareOptions.MergeParams(value, true);
            BroadcastMessage(kMsgTolvarDiffWindowReload, this, nullptr, 0);
            // Compares the texts as they are, without reading files again, because only the
            // options changed.
            Compare();
            return true;
        case 'SySc': SetSyncScrolling(CAEDesc::Over(value).GetBoolean()); return true;
        case 'WDSC': SetWidescreen(CAEDesc::Over(value).GetBoolean()); return true;
        default: break;
    }
    if (IsTextViewProperty(prop)) {
        CAETempRecord record;
        // The views take their settings as a record, so the single value is wrapped in one.
        record.PutParamDesc(prop, value, 0);
        SetTextViewProperty(prop, record);
        return true;
    }
    return CWindow::SetProperty(prop, value, flags, context);
}

void DiffWindow::SetTextViewProperty(DescType prop, const AERecord& record) {
    // One view is enough to go on. The error comes before the test below, so an empty window
    // refuses that property too.
    if (!fNewView && !fOldView)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (prop == 'Curs')
        return;
    // Both sides get the setting, which keeps the panes alike and makes it enough to read the new
    // side in GetPropertyData.
    for (CTextView* view : {fNewView, fOldView})
        if (view)
            view->SetDisplayProperties(&CAERecord::Over(record));
}

long DiffWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    // The two panes count as the window's texts, but only when both are there; otherwise the base
    // class counts.
    if (cls == kAETextClassText && fNewView && fOldView)
        return 2;
    return CWindow::CountElements(cls, flags, containerClass);
}

SmartPtr<AEValue> DiffWindow::MakeTextObject(DescType cls, long index, AEFlags flags) {
    if (cls != kAETextClassText)
        return CWindow::MakeTextObject(cls, index, flags);
    // Indexes start at 1: the new side is 1, the old side 2. Any other index, or a side without a
    // view, finds nothing.
    CTextView* view = index == 1 ? fNewView : index == 2 ? fOldView : nullptr;
    if (!view) {
        // A quiet request gets an empty result, others an error.
        if (flags & kAEFlagQuiet)
            return {};
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return SmartPtr<AEValue>(CAEText::Create(view->GetTextStorage(), static_cast<SingleRangeDocumentTextView*>(view), kAETextClassText, 1).Get());
}

// New side first, then old. A side without a document is left out, so the old one comes first if
// it is alone. The pointers are not retained.
std::vector<CDocument*> DiffWindow::Documents() const {
    std::vector<CDocument*> documents;
    for (const Side* side : {&fNew, &fOld})
        if (side->document)
            documents.push_back(side->document.Get());
    return documents;
}

// The general document class and the wildcard match both sides; a special class counts just the
// documents of that kind.
long DiffWindow::CountDocumentsOfClass(OSType docClass) {
    long count = 0;
    for (CDocument* document : Documents())
        if (docClass == 'docu' || docClass == typeWildCard || document->IsKindOfClass(docClass))
            ++count;
    return count;
}

SmartPtr<AEValue> DiffWindow::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    MAEDocManager* manager = MAEDocManager::Get();
    // Without a manager, only the general class is known to be a document class.
    if (!(manager ? manager->IsDocumentClass(cls) : cls == 'docu'))
        return CWindow::GetElement(index, cls, flags, containerClass);
    long count = 0;
    // The index starts at 1 and counts matching documents only. If just the old side is of the
    // class asked for, it has index 1. An index of 0 or below matches nothing.
    for (CDocument* document : Documents())
        if (cls == 'docu' || cls == typeWildCard || document->IsKindOfClass(cls))
            if (++count == index)
                return SmartPtr<AEValue>(document);
    if (flags & kAEFlagQuiet)
        return {};
    RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
}

// Counts as GetElement does but has no quiet mode: an index that finds nothing raises an error.
SmartPtr<MAEDocument> DiffWindow::GetDocument(OSType docClass, long index) {
    long count = 0;
    for (CDocument* document : Documents())
        if (docClass == 'docu' || docClass == typeWildCard || document->IsKindOfClass(docClass))
            if (++count == index)
                return SmartPtr<MAEDocument>(document);
    RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return {};
}
