/*
 * Runs a browser window split into a list and an embedded text editor, side by side or stacked.
 * FinishCreate builds the splitter, the editor container, the placeholder and the list;
 * ShowURLInEditor then lets the shown document go, opens the new one through OpenInEditor and
 * SetDocument, and applies the selection. The editor view exists only while a text document is
 * shown, and the placeholder takes its place otherwise. Layout flows from the splitter's frame to
 * the document area, then the bars, then the editor. The split is kept as a percentage under the
 * window's kind name.
 */
#include "browser/CBrowserWindow.h"

#include "files/TarArchiveReader.h"
#include "files/ZipArchiveReader.h"

#include "browser/CBrowserWindowPlaceholderView.h"
#include "browser/MBrowserEditorBars.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/MAEDocManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/AEFileRecord.h"
#include "textengine/CTextStorage.h"
#include "textview/SingleRangeDocumentTextView.h"
#include "windows/CTextContainerView.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"
#include "windows/ScreenPlacement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>

namespace {

const CFStringRef kSavedSplitPositionPrefix = CFSTR("BrowserWindowSavedSplitPosition");
constexpr OSType kAnyClass = '****';
constexpr SInt16 kLeastEditorWidth = 320;

// Compares by content, so equal strings at different addresses match; a null message matches
// nothing.
bool IsMessage(CFStringRef message, CFStringRef expected) {
    return message && CFStringCompare(message, expected, 0) == kCFCompareEqualTo;
}

ObjectRef<CFStringRef> LocalizedMessage(CFStringRef key) { return Adopt(CFCopyLocalizedString(key, nullptr)); }

}  // namespace

std::pair<SInt32, SInt32> HardLineRange(CTextStorage* storage, long line, bool withBreak) {
    StTextCharacters characters(storage);
    OSErr err = noErr;
    const UniChar* text = characters.GetCharacters(&err);
    const SInt32 length = characters.GetLength();
    SInt32 start = 0;
    for (long current = 1; current < line && start < length; ++start)
        if (text[start] == '\n')
            ++current;
    SInt32 end = start;
    while (end < length && text[end] != '\n')
        ++end;
    // The last line may have no line feed; then there is no break to include and the end stays at
    // the text's length.
    return {start, withBreak && end < length ? end + 1 : end};
}

// The embedded editor: fills the editor side and is the view the document
// and its scripting objects see.
class CBrowserWindow::Editor : public SingleRangeDocumentTextView {
public:
    Editor(CBrowserWindow* window, CTextDocument* document)
        : SingleRangeDocumentTextView(window, document->GetTextStorage(), document, true, true), fBrowser(window) {}

    // The frame is worked out from the browser window at each layout, so the editor follows the
    // splitter and the bars without being told their sizes.
    void Layout() override {
        const Rect area = fBrowser->GetDocumentContentRect();
        if (!(area == GetFrame()))
            SetFrame(area);
        CTextView::Layout();
    }
private:
    CBrowserWindow* fBrowser;
};

CBrowserWindow::CBrowserWindow(UInt32 sideBySide, CFStringRef kindName) : fSideBySide(sideBySide ? 1 : 0) {
    // Without a kind name fKindName stays null, CopyKindKey gives no key, and the split is neither
    // saved nor restored.
    if (kindName && CFStringGetLength(kindName) > 0)
        fKindName = Adopt(CFStringCreateCopy(nullptr, kindName));
    // The window stays open when the shown document closes.
    SetClosesWithLastDocument(false);
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        // These are the starting values for the first editor; DocumentClosed later replaces them
        // with the closing editor's state, so the next one opens looking the same.
        fShowLineNumbers = prefs->GetBooleanWithDefault(CFSTR("EditingWindowShowLineNumbers"), true);
        fShowGutter = prefs->GetBooleanWithDefault(CFSTR("EditingWindowShowGutter"), true);
    }
}

CBrowserWindow::~CBrowserWindow() = default;

CTextView* CBrowserWindow::GetEditorTextView() const { return fEditor; }

float CBrowserWindow::NominalThickness() const { return CViewResizer::ThicknessForStyle(SplitterStyle(), 0); }

// The length the splitter divides: the content's width when side by side, its height when stacked.
float CBrowserWindow::Extent() {
    const Rect bounds = GetContentBounds();
    return fSideBySide ? bounds.right - bounds.left : bounds.bottom - bounds.top;
}

// Turns a percentage of the extent into the splitter's leading edge. An extent that isn't
// positive, as before the window has a size, gives 100; the negated test catches a NaN as well.
SInt16 CBrowserWindow::PercentToSplitPosition(SInt16 percent) {
    const float extent = Extent();
    if (!(extent > 0))
        return 100;
    const float fallback = fSideBySide ? 0.2f : 0.333f;
    // A percentage outside 1 to 100, such as a damaged saved value, is replaced by the default for
    // the orientation.
    if (percent < 1 || percent > 100)
        percent = fSideBySide ? 20 : 33;
    // With an extent of 800 and a thickness of 10, 25 percent gives 200 - 10 = 190, and
    // SplitPositionToPercent(190) gives 200 * 100 / 800 = 25 again. A small share can fall below
    // zero: 1 percent of 100 gives 1 - 10 = -9, so the fallback fraction is used.
    float position = percent / 100.0f * extent - NominalThickness();
    if (position < 0 || position > extent)
        position = extent * fallback;
    return SInt16(std::lround(position));
}

SInt16 CBrowserWindow::SplitPositionToPercent(SInt16 position) {
    const float extent = Extent();
    if (!(extent > 0))
        return fSideBySide ? 20 : 33;
    // The same thickness as PercentToSplitPosition takes off, so that saving
    // and restoring leave the divider where it was (to a whole percent).
    return SInt16(std::lround((position + NominalThickness()) * 100 / extent));
}

// The caller owns the result and wraps it in Adopt. A kind "Results" gives
// "BrowserWindowSavedSplitPosition:Results", so each kind of browser remembers its own split.
CFStringRef CBrowserWindow::CopyKindKey(CFStringRef prefix) const {
    if (!fKindName)
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@"), prefix, fKindName.Get());
}

// The saved percentage wins over the default of 25 or 33. It is scaled to the present extent, so a
// window of another size gets the same proportion, not the same position.
SInt16 CBrowserWindow::GetInitialSplitPosition() {
    SInt16 percent = fSideBySide ? 25 : 33;
    auto key = Adopt(CopyKindKey(kSavedSplitPositionPrefix));
    if (CPrefManager* prefs = CPrefManager::Shared(); prefs && key && prefs->HasPref(key))
        percent = prefs->GetShort(key);
    return PercentToSplitPosition(percent);
}

void CBrowserWindow::SaveSplitPosition() {
    auto key = Adopt(CopyKindKey(kSavedSplitPositionPrefix));
    // A collapsed editor side has no split worth keeping.
    if (!key || !fSplitter || fSplitter->IsCollapsed())
        return;
    // The preferences may not exist yet; they are made here because the next step uses them
    // without a check.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    const Rect frame = fSplitter->GetFrame();
    CPrefManager::Shared()->SetShort(key, SplitPositionToPercent(SInt16(fSideBySide ? frame.left : frame.top)));
}

Rect CBrowserWindow::GetSplitterFrame() const { return fSplitter ? fSplitter->GetFrame() : Rect(); }

// Visible means that the splitter is not collapsed; the side may still show just the placeholder.
bool CBrowserWindow::IsEditorVisible() const { return fSplitter && !fSplitter->IsCollapsed(); }

// The editor side of the content, before any bars are taken off. Until the splitter exists it is
// estimated at the far two thirds: a width of 900 and a thickness of 10 put the left edge at 0 +
// 10 + 300 + 1 = 311.
Rect CBrowserWindow::GetDocumentAreaBounds() {
    Rect area = GetContentBounds();
    area.left = std::max(area.left, 0.0f);
    const float t = NominalThickness();
    if (fSideBySide) {
        area.left = fSplitter ? std::max(fSplitter->GetFrame().right, 0.0f)
                              : area.left + t + (area.right - area.left) / 3 + 1;
        return area;
    }
    if (!fSplitter) {
        area.top += t + (area.bottom - area.top) / 3 + 1;
        return area;
    }
    const float splitterBottom = fSplitter->GetFrame().bottom;
    // When the splitter reaches below the content, the area is an empty strip at the bottom edge,
    // not one with a negative height.
    if (area.bottom < splitterBottom) {
        area.top = area.bottom;
        return area;
    }
    // The extra 1 can pass the bottom when the splitter ends right at it, so the bottom is raised
    // to the top to keep the height from going negative.
    area.top = splitterBottom + 1;
    area.bottom = std::max(area.top, area.bottom);
    return area;
}

// The list gets the content up to the splitter. In a stacked window with the editor collapsed it
// gets the full height, and without a splitter the whole content.
Rect CBrowserWindow::GetListAreaBounds() {
    Rect area = GetContentBounds();
    const Rect splitter = GetSplitterFrame();
    if (!fSplitter)
        return area;
    if (fSideBySide)
        area.right = splitter.left;
    else
        area.bottom = fSplitter->IsCollapsed() ? area.bottom : splitter.top;
    return area;
}

void CBrowserWindow::FinishCreate() {
    CWindow::FinishCreate();
    // Without a window there is nothing to build in, and an existing splitter means the views are
    // already made; a second set would be added otherwise.
    if (!GetWindowRef() || fSplitter)
        return;
    CViewManager* views = GetViewManager();
    const Rect area = GetContentBounds();
    const float t = NominalThickness();
    // Zero means that no position was set. ApplyKindSettings may have stored one before the
    // splitter existed, and that one is kept.
    if (fSplitPosition == 0)
        fSplitPosition = GetInitialSplitPosition();
    // The editor side keeps at least its placeholder's minimum.
    const float editorMinimum = fSideBySide ? 320 : 170;
    // Side by side with an extent of 800 and a thickness of 10, the position is held to at most
    // 800 - 320 - 10 = 470. In a window too small for the minimum the limit is negative, and the
    // outer max puts the splitter at 0.
    const float p = std::max(0.0f, std::min(float(fSplitPosition), Extent() - editorMinimum - t));
    // Rect takes top, left, bottom, right, so the position goes second and fourth when side by
    // side, first and third when stacked.
    const Rect splitterFrame = fSideBySide ? Rect(area.top, p, area.bottom, p + t) : Rect(p, area.left, p + t, area.right);
    Rect listFrame = fSideBySide ? Rect(area.top, 0, area.bottom, p) : Rect(0, area.left, p, area.right);
    if (!std::isfinite(listFrame.top) || !std::isfinite(listFrame.left) || !std::isfinite(listFrame.bottom) ||
        !std::isfinite(listFrame.right))
        listFrame = Rect();
    // Rounded outwards to whole units, so the list has no fractional edge and still covers the
    // computed frame.
    listFrame = Rect(std::floor(listFrame.top), std::floor(listFrame.left), std::ceil(listFrame.bottom),
                     std::ceil(listFrame.right));

    fSplitter = new CViewResizer(this);
    fSplitter->SetStyle(SplitterStyle());
    fSplitter->SetFlags(fSideBySide ? 0u : UInt32(CViewResizer::kThickKnobBar));
    fSplitter->SetCollapseFlags(CViewResizer::kCollapseOnDoubleClick | CViewResizer::kCollapseOnToggle);
    fSplitter->SetFrame(splitterFrame);
    views->AddView(fSplitter, nullptr, nullptr, false);
    fSplitter->AddListener(this);

    // The container and the placeholder both join the splitter's second side and share the same
    // space; SetEditorPresent decides whether the placeholder covers it.
    fEditorContainer = new CTextContainerView(this);
    views->AddView(fEditorContainer, nullptr, nullptr, false);
    fSplitter->AddSecondSideView(fEditorContainer);
    // The maker may be null. The window then has no bars, which is why fBars is tested wherever it
    // is used.
    if (BrowserEditorBarsMaker makeBars = GetBrowserEditorBarsMaker())
        fBars = makeBars(this, fEditorContainer);

    fPlaceholder = new CBrowserWindowPlaceholderView(this);
    views->AddView(fPlaceholder, nullptr, nullptr, false);
    fSplitter->AddSecondSideView(fPlaceholder);

    OSStatus err = noErr;
    // The list is supplied through CreateListView. A null list stops the creation with its error,
    // or with memFullErr when it reported none.
    CView* list = CreateListView(listFrame, fSplitter, &err);
    if (!list)
        RaiseOSErr(CODE_LOCATION, err ? err : OSStatus(memFullErr));
    fSplitter->SetResizeMode(CViewResizerHelper::kFixedFirst);
    // Laid out only now that both sides have their views, so one pass places them all.
    fSplitter->SetFrameAndLayout(splitterFrame, true);
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->AddListener(this);
    UpdateNavigationBarInset();
    ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
    LayoutViews();
}

// Undoes the preference listening begun in FinishCreate; a broadcast after this point would
// otherwise reach a window that is being taken down.
void CBrowserWindow::Finalize() {
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->RemoveListener(this);
    // The bars let go of their views before the view tree goes.
    fBars.reset();
    CWindow::Finalize();
}

// The document area less the bars that are showing, each with 1 unit of separation. A navigation
// bar of 20 and a quick find bar of 30 lower the top by 21 + 31 = 52. In a very short window the
// top stops at the bottom, giving an empty rectangle.
Rect CBrowserWindow::GetDocumentContentRect() {
    Rect area = GetDocumentAreaBounds();
    if (fBars) {
        if (fBars->IsNavigationBarVisible())
            area.top += fBars->GetNavigationBarHeight() + 1;
        if (fBars->IsQuickFindVisible())
            area.top += fBars->GetQuickFindHeight() + 1;
        area.top = std::min(area.top, area.bottom);
    }
    return area;
}

// The order matters: the base class places the views, the bars are then set into the document
// area, and the editor comes last because its rectangle is what the bars leave.
void CBrowserWindow::LayoutViews() {
    CWindow::LayoutViews();
    if (fBars)
        fBars->PlaceBars(GetDocumentAreaBounds());
    if (fEditor)
        fEditor->Layout();
}

bool CBrowserWindow::IsNavigationBarVisible() const { return fBars && fBars->IsNavigationBarVisible(); }

void CBrowserWindow::UpdateNavigationBarInset() {
    if (!fBars || !fEditor)
        return;
    // The inset is the total width of the columns left of the text: line numbers of 30 and a
    // gutter of 12 give 42, and a hidden column counts 0. The max below keeps a negative sum from
    // wrapping to a huge unsigned value.
    const int width = (fEditor->ShowsLineNumbers() ? fEditor->GetLineNumberBarWidth() : 0) +
                      (fEditor->ShowsGutter() ? fEditor->GetGutterWidth() : 0);
    fBars->SetNavigationBarInset(UInt16(std::max(width, 0)));
}

void CBrowserWindow::GetMinimumSize(short* width, short* height) {
    CWindow::GetMinimumSize(width, height);
    if (width && fBars && fBars->IsQuickFindVisible())
        *width = std::max<short>(*width, 460);
}

SInt16 CBrowserWindow::GetStandardWidth(bool maximal) const {
    constexpr int kListWidth = 225;
    const SInt16 width = CWindow::GetStandardWidth(maximal);
    // Adds room for the list: 700 becomes 925. The sum is made as an int and capped, since 32700 +
    // 225 = 32925 would not fit in an SInt16.
    return maximal ? width : SInt16(std::min(width + kListWidth, 32767));
}

void CBrowserWindow::SetEditorPresent(bool present) {
    // Callers may repeat the present state freely; only a change touches the placeholder and the
    // inset.
    if (present == fEditorPresent)
        return;
    fEditorPresent = present;
    if (fPlaceholder)
        fPlaceholder->SetVisible(!present);
    UpdateNavigationBarInset();
}

void CBrowserWindow::ShowPlaceholder(CFStringRef messageKey) {
    // If the user cancels the closing, the document stays and so does everything else here. The
    // message is set after the release because DocumentClosed writes its own message into the
    // placeholder.
    if (ReleaseEditorDocument() != noErr)
        return;
    if (fPlaceholder) {
        fPlaceholder->SetMessage(LocalizedMessage(messageKey));
        fPlaceholder->Layout();
    }
    SetEditorPresent(false);
    fShownURL.Reset();
}

// Lets the shown document go, asking about unsaved changes only when this is its last window.
// Returns noErr when there is none, userCanceledErr when the user or the document refuses, or the
// error of an exception. Callers must stop on a failure, since the document is then still shown.
OSStatus CBrowserWindow::ReleaseEditorDocument() {
    SmartPtr<CDocument> document;
    {
        CDocument* current = GetCurrentDocument();  // +1
        // The smart pointer takes its own reference before the +1 is given back, so the document
        // outlives its own closing and can still be passed to DocumentClosed below.
        document = current;
        TObjectRelease(current);
    }
    if (!document)
        return noErr;
    try {
        // Another window still shows the document, so it is only detached from this one; no
        // question is asked and nothing is closed.
        if (document->CountWindows(kAnyClass) >= 2) {
            DocumentClosed(document.Get());
            return noErr;
        }
        const int answer = document->ConfirmClose(kAESaveOptionAsk, nullptr, nullptr);
        if (answer == kAEAnswerCancel)
            return userCanceledErr;
        // The answer is turned into a definite option, so the close gets the user's decision and
        // not another request to ask.
        const int option = answer == kAEAnswerSave ? kAESaveOptionSave : kAESaveOptionDontSave;
        MAEDocManager* manager = MAEDocManager::Get();
        const bool closed = manager ? manager->CloseDocument(document.Get(), option, nullptr)
                                    : document->Close(option, nullptr);
        if (!closed)
            return userCanceledErr;
        // A document closed without telling its windows is let go here.
        if (CDocument* still = GetCurrentDocument()) {
            TObjectRelease(still);
            DocumentClosed(document.Get());
        }
    } catch (const Exception& e) {
        return OSStatus(e.GetError());
    }
    return noErr;
}

// Opens the file and leaves it in the embedded editor. Its result picks the placeholder in
// ShowURLInEditor: fnfErr for a missing file, dirNFErr for a missing folder, errAEWrongDataType
// for something that isn't shown as text. The former document must have been released already.
OSStatus CBrowserWindow::OpenInEditor(CFURLRef url) {
    // An archive member is shown from a private copy of its bytes.
    ObjectRef<CFURLRef> extracted;
    if (URLIsTarballURL(url) || URLIsZipFileURL(url)) {
        FSRef copy{};
        const OSStatus status = URLIsTarballURL(url) ? ExtractTarballMemberToTemporaryFile(url, &copy)
                                                     : ExtractZipEntryToTemporaryFile(url, &copy, nullptr);
        if (status != noErr)
            return status == paramErr ? OSStatus(errAEWrongDataType) : OSStatus(fnfErr);
        const std::string copyPath = _FSRefGetPath(&copy);
        extracted = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(copyPath.data()), CFIndex(copyPath.size()), false));
        if (!extracted)
            return fnfErr;
        // Only the local pointer changes; the caller still holds the member's own URL. The
        // extracted reference keeps the copy's URL alive until the method returns.
        url = extracted.Get();
    }
    char path[PATH_MAX] = {};
    struct stat info = {};
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return fnfErr;
    if (stat(path, &info) != 0) {
        // A missing file in a folder that is there, or a missing folder.
        std::string folder(path);
        // Cuts the path at its last slash: "/a/b/c.txt" gives "/a/b", and if that is a directory
        // only the file is missing. "/c.txt" leaves an empty string, which stands for the root and
        // counts as present.
        folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
        struct stat folderInfo = {};
        return folder.empty() || (stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode)) ? fnfErr
                                                                                                       : dirNFErr;
    }
    if (S_ISDIR(info.st_mode))
        return errAEWrongDataType;
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return paramErr;
    // An already open document is reused, so the file isn't opened a second time with separate
    // edits.
    SmartPtr<CDocument> document = manager->LookUpDocumentForURL(url, 'docu');
    if (!document) {
        AEFileRecord file((NSURL*)url);
        document = manager->OpenDocument('TxtD', &file, this, nullptr, nullptr, nullptr, false);
    }
    if (!document)
        return fnfErr;
    // Without a placement that took this window, the document comes here.
    if (CDocument* current = GetCurrentDocument(); current != document.Get()) {
        TObjectRelease(current);
        SetDocument(document.Get());
    } else {
        TObjectRelease(current);
    }
    // SetDocument shows its own errors and does not throw them on, so a missing editor is the sign
    // that the document could not be shown as text.
    return fEditor ? noErr : OSStatus(errAEWrongDataType);
}

// Shows the URL and selects in it, or does nothing while the editor side is collapsed. Failures
// become a placeholder and noErr; only a cancelled close is returned to the caller, with the old
// document still in place.
OSStatus CBrowserWindow::ShowURLInEditor(CFURLRef url, const BrowserSelection* selection) {
    if (!IsEditorVisible())
        return noErr;
    OSStatus status = noErr;
    try {
        // The same item again skips the reopening and only moves the selection, so stepping
        // through results in one file keeps its editor. A null URL goes in to raise fnfErr.
        if (!fShownURL || !url || !CFURLsReferToSameItem(fShownURL.Get(), url)) {
            if (!url)
                RaiseOSErr(CODE_LOCATION, fnfErr);
            if (OSStatus err = ReleaseEditorDocument())
                RaiseOSErr(CODE_LOCATION, err);
            if (OSStatus err = OpenInEditor(url))
                RaiseOSErr(CODE_LOCATION, err);
            // Recorded only after the opening succeeded. For an archive member this is the
            // member's URL, not the temporary copy's, so choosing it again doesn't extract it
            // again.
            fShownURL = Adopt(CFURLCopyAbsoluteURL(url));
        }
        ApplySelection(selection);
    } catch (const Exception& e) {
        status = OSStatus(e.GetError());
    }
    switch (status) {
        case noErr:
        case userCanceledErr:
            return status;
        case fnfErr:
            ShowPlaceholder(CFSTR("BROWSER_FILE_NOTFOUND"));
            return noErr;
        case dirNFErr:
            ShowPlaceholder(CFSTR("BROWSER_FOLDER_NOTFOUND"));
            return noErr;
        default:
            ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
            return noErr;
    }
}

// A character offset wins over a line number, and without either the caret goes to the start of
// the text.
void CBrowserWindow::ApplySelection(const BrowserSelection* selection) {
    if (!fEditor)
        return;
    CTextStorage* storage = fEditor->CTextView::GetTextStorage();
    const SInt32 length = storage ? storage->GetTextLength() : 0;
    SInt32 start = 0, end = 0;
    if (selection && selection->start >= 0) {
        start = selection->start;
        end = selection->start + selection->length;
    } else if (selection && selection->line > 0 && storage) {
        const auto line = HardLineRange(storage, selection->line, true);
        start = line.first;
        end = line.second;
        // A column, counted from 1, gives a caret and not a selection. If the line starts at 20,
        // column 5 puts it at 20 + 5 - 1 = 24; without a column the whole line is selected, break
        // included.
        if (selection->column > 0)
            start = end = std::min(line.first + SInt32(selection->column) - 1, line.second);
    }
    // The text may be shorter than when the selection was recorded. In 100 characters, a start of
    // 90 with a length of 20 becomes 90 to 100; clamping the end against the start also turns a
    // negative length into a caret.
    start = std::clamp(start, SInt32(0), length);
    end = std::clamp(end, start, length);
    fEditor->SetSelection(start, end, -1, true, false);
}

// Archive URLs are judged by the archive readers, since a member has no path of its own to stat.
// Otherwise only a regular file qualifies; stat follows links, so a link to such a file does too.
bool CBrowserWindow::CanShowURLInEditor(CFURLRef url) {
    if (URLIsTarballURL(url))
        return TarballURLIsMemberFile(url);
    if (URLIsZipFileURL(url))
        return ZipFileURLNamesFile(url);
    char path[PATH_MAX] = {};
    struct stat info = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return false;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The text view of another window that shows the document, or null.
CTextView* CBrowserWindow::ViewShowingElsewhere(CDocument* document) {
    // The active view is preferred because its state is the one copied into a new editor; the
    // search through the document's windows, numbered from 1, is the fallback.
    if (auto* text = dynamic_cast<CTextDocument*>(document))
        if (auto* active = dynamic_cast<CTextView*>(text->GetActiveView()); active && active->CView::GetWindow() != this)
            return active;
    const long count = document->CountWindows(kAnyClass);
    for (long n = 1; n <= count; ++n) {
        SmartPtr<AEValue> shown = document->GetNthWindow(kAnyClass, n);
        auto* window = dynamic_cast<CWindow*>(shown.Get());
        if (!window || window == this)
            continue;
        if (auto* view = dynamic_cast<CTextView*>(window->GetTextViewForDocument(document)))
            return view;
    }
    return nullptr;
}

// Makes the document current in the window and builds an editor for it. With an editor already
// there only the base class's part is done, so an old document has to be released first. Errors
// are displayed here, leaving fEditor null.
void CBrowserWindow::SetDocument(CDocument* document) {
    CWindow::ShowDocument(document, false);
    if (fEditor)
        return;
    try {
        auto* text = dynamic_cast<CTextDocument*>(document);
        if (!text || !text->GetTextStorage())
            RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
        // Looked up before the new editor exists, so the view found belongs to another window. It
        // decides below whether the editor copies a live view's state or starts from the
        // document's own lock.
        CTextView* elsewhere = ViewShowingElsewhere(text);
        auto editor = std::make_unique<Editor>(this, text);
        editor->SetFrame(GetDocumentContentRect());
        editor->InitPEView();
        const OSType language = text->GetTextStorage()->GetLanguageCode();
        editor->ApplyLanguagePreferences(language, elsewhere == nullptr, false);
        if (elsewhere) {
            editor->CopyStateFrom(elsewhere, false);
            editor->SetModifiable(elsewhere->IsModifiable());
        } else {
            editor->SetModifiable(text->IsUnlocked());
        }
        editor->SetShowLineNumbers(fShowLineNumbers);
        editor->SetShowGutter(fShowGutter);
        // Listening goes both ways between editor and document, and the window listens to the
        // editor too. DocumentClosed takes the editor off the document's listeners before deleting
        // it.
        text->AddListener(editor.get());
        editor->AddListener(text);
        editor->AddListener(this);
        // The smart pointer gives the editor up just before it joins the view tree; from then on
        // DocumentClosed removes it through the view manager.
        fEditor = editor.release();
        GetViewManager()->AddView(fEditor, fEditorContainer, nullptr, true);
        if (fBars)
            fBars->AddStatusBarItems(fEditor);
        UpdateNavigationBarInset();
        // The editor is laid out after the status items and the inset are set, and only then is
        // the placeholder hidden.
        fEditor->Layout();
        SetEditorPresent(true);
        UpdateTitleForDocument(document);
        BroadcastMessage(kMsgTolvarEditingWindowDidSelectDocument, this, document, kBroadcastParamPointer);
    } catch (Exception& e) {
        e.Display();
    }
}

// Takes the editor down when its document goes, whether the closing began here or elsewhere. For a
// document other than the current one only the base class acts.
void CBrowserWindow::DocumentClosed(CDocument* document) {
    CDocument* current = GetCurrentDocument();
    // The reference is given back at once because current is used only as an address to compare,
    // also after the base class has forgotten the document.
    TObjectRelease(current);
    if (document && document == current) {
        if (fEditor) {
            // Read before the view is deleted, so the next editor starts with the columns as the
            // user left them.
            fShowLineNumbers = fEditor->ShowsLineNumbers();
            fShowGutter = fEditor->ShowsGutter();
            if (fBars)
                fBars->RemoveStatusBarItems();
            Editor* editor = fEditor;
            // Cleared before the deletion, so a layout or query that runs meanwhile finds no
            // editor and not one being destroyed.
            fEditor = nullptr;
            if (auto* text = dynamic_cast<CTextDocument*>(document))
                text->RemoveListener(editor);
            GetViewManager()->DeleteView(editor);
        }
        if (fPlaceholder)
            fPlaceholder->SetMessage(LocalizedMessage(CFSTR("BROWSER_NO_EDITOR")));
        SetEditorPresent(false);
        fShownURL.Reset();
    }
    CWindow::DocumentClosed(document);
    if (document && document == current) {
        UpdateTitleForDocument(nullptr);
        BroadcastMessage(kMsgTolvarEditingWindowDidSelectDocument, this, nullptr, kBroadcastParamPointer);
    }
}

DocumentTextView* CBrowserWindow::GetFocusTextView() { return fEditor; }

DocumentTextView* CBrowserWindow::GetTextViewForDocument(CDocument* document) {
    CDocument* current = GetCurrentDocument();
    TObjectRelease(current);
    // The embedded editor stands for the current document only; it may still be null when that
    // document isn't shown as text.
    return document && document == current ? fEditor : nullptr;
}

// Moves the splitter to its other state and lays the window out again. If the editor side is open
// afterwards, the list's selection is shown in it.
OSStatus CBrowserWindow::FlipEditorSide() {
    if (!fSplitter || !fSplitter->GetStrategy())
        return noErr;
    fSplitter->GetStrategy()->MoveToEdge(fSplitter, CViewResizerHelper::kTriggerToggle);
    LayoutViews();
    return IsEditorVisible() ? ShowSelectionInEditor() : noErr;
}

// The window's content grown to the right by width, kept on its screen:
// moved left as far as the screen's left edge, then no wider than the screen.
Rect CBrowserWindow::WidenedWithinScreen(float width) {
    const Rect bounds = GetBounds();
    Rect grown(std::floor(bounds.top), std::floor(bounds.left), std::ceil(bounds.bottom),
               std::ceil(bounds.right) + width);
    NSScreen* screen = GetPlacementScreen(kScreenNearestWindow, GetWindowRef(), false, false, nullptr);
    if (!screen)
        return grown;
    // The structure's sides stay on the screen too.
    QDRect widths{};
    GetWindowStructureWidthsOf(*this, &widths);
    Rect area = GetScreenAvailableRect(screen, false);
    area.left += widths.left;
    area.right -= widths.right;
    // A window from 800 to 1300 widened by 320 ends at 1620. On an area from 0 to 1440 it moves
    // left by 180, to 620 and 1440. Starting at 100 it can move only 100, so it spans 0 to 1520
    // and its right edge is cut to 1440.
    if (grown.right > area.right) {
        const float shift = std::min(grown.right - area.right, std::max(0.0f, grown.left - area.left));
        grown.left -= shift;
        grown.right -= shift;
        grown.right = std::min(grown.right, area.right);
    }
    return grown;
}

// The side-by-side editor comes back beside the list: the window grows by
// the editor's remembered width and the splitter takes its place before it.
OSStatus CBrowserWindow::ShowSideBySideEditor() {
    // The width is 0 or small when nothing useful has been remembered, so the editor gets at least
    // 320.
    if (fRememberedEditorWidth <= kLeastEditorWidth)
        fRememberedEditorWidth = kLeastEditorWidth;
    const Rect grown = WidenedWithinScreen(fRememberedEditorWidth);
    MoveAndResize(grown);
    // Measured again after the resize, since the screen may have allowed less than was asked. A
    // window now 1400 wide with an editor of 500 puts the splitter at 900; a narrower window than
    // the editor puts it at 0.
    const float width = GetBounds().right - GetBounds().left;
    Rect frame = fSplitter->GetFrame();
    const float edge = std::max(0.0f, width - fRememberedEditorWidth);
    frame.left = frame.right = edge;
    fSplitter->SetFrameAndLayout(frame, true);
    LayoutViews();
    return IsEditorVisible() ? ShowSelectionInEditor() : noErr;
}

OSStatus CBrowserWindow::ToggleEmbeddedEditor() {
    if (!fSplitter)
        return noErr;
    // Only the side-by-side editor changes the window's width on its return; the stacked one
    // shares the present height and goes through FlipEditorSide.
    if (fSplitter->IsCollapsed() && fSplitter->IsVertical())
        return ShowSideBySideEditor();
    if (IsEditorVisible()) {
        // The document goes before the side collapses, so a cancelled close leaves the editor open
        // with its document.
        if (OSStatus err = ReleaseEditorDocument())
            return err;
        // Forgotten even if no document was shown, so the next ShowURLInEditor opens the file
        // afresh.
        fShownURL.Reset();
    }
    return FlipEditorSide();
}

// Keeps the window in step with its splitter, its editor and the preferences. The base class hears
// each message first.
void CBrowserWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    CWindow::ListenToMessage(message, object, param);
    if (IsMessage(message, kMsgViewResizerWillToggleCollapseState) && IsEditorVisible() && fEditorContainer) {
        // The width is taken before the toggle, while the container still has it, for use when the
        // editor comes back. Edges at 480.5 and 1000.2 give 1001 - 480 = 521.
        const Rect frame = fEditorContainer->GetFrame();
        fRememberedEditorWidth = SInt16(std::ceil(frame.right) - std::floor(frame.left));
    } else if (IsMessage(message, kMsgViewResizerDidToggleCollapseState) && fSplitter && fSplitter->IsVertical()) {
        // The window gives up the editor's width, or takes it back.
        Rect bounds = GetBounds();
        // The splitter has already changed state here: collapsed means the window shrinks by the
        // remembered width, open means it grows by it. The list keeps its size either way.
        bounds.right += fSplitter->IsCollapsed() ? -float(fRememberedEditorWidth) : float(fRememberedEditorWidth);
        MoveAndResize(bounds);
    } else if (IsMessage(message, kMsgViewResizerDidHandleDoubleClick) && fSplitter && !fSplitter->IsVertical()) {
        // The double click collapsed or restored the editor side.
        if (fSplitter->IsCollapsed())
            ReleaseEditorDocument();
        else
            ShowSelectionInEditor();
    } else if (IsMessage(message, kMsgTextStatusBarTextViewLineBarChanged)) {
        UpdateNavigationBarInset();
    } else if (IsMessage(message, kMsgPrefChanged) || IsMessage(message, kMsgPrefRemoved)) {
        if (const auto* change = static_cast<const PrefChangeParam*>(param))
            FollowPreference(change->key);
    } else if (IsMessage(message, kMsgViewResizerDidChangeBounds) && !fFollowingSplitter) {
        // Both sides follow the splitter (which places itself again on the way).
        fFollowingSplitter = true;
        LayoutViews();
        fFollowingSplitter = false;
    }
}

// Gives the caller an owned dictionary of the split, the editor's width and its visibility, in the
// form ApplyKindSettings reads. The result is null with noErr before the splitter exists, and null
// with an error if a value can't be made.
OSStatus CBrowserWindow::CopyKindSettings(CFDictionaryRef* out) {
    *out = nullptr;
    if (!fSplitter)
        return noErr;
    const Rect splitter = fSplitter->GetFrame();
    const SInt16 percent = SplitPositionToPercent(SInt16(std::floor(fSideBySide ? splitter.left : splitter.top)));
    SInt16 width = fRememberedEditorWidth;
    // An open editor is measured as it stands; a collapsed one has no useful width, so the
    // remembered one is stored.
    if (!fSplitter->IsCollapsed() && fEditorContainer) {
        const Rect frame = fEditorContainer->GetFrame();
        width = SInt16(std::ceil(frame.right) - std::floor(frame.left));
    }
    auto position = Adopt(CFNumberCreate(nullptr, kCFNumberSInt16Type, &percent));
    auto expanded = Adopt(CFNumberCreate(nullptr, kCFNumberSInt16Type, &width));
    auto settings = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    if (!position || !expanded || !settings)
        return -4960;
    CFDictionarySetValue(settings, CFSTR("SplitterPosition"), position.Get());
    CFDictionarySetValue(settings, CFSTR("ExpandedEditorWidth"), expanded.Get());
    CFDictionarySetValue(settings, CFSTR("EditorVisible"), fSplitter->IsCollapsed() ? kCFBooleanFalse : kCFBooleanTrue);
    *out = settings.Detach();
    return noErr;
}

// Restores what CopyKindSettings stored. Every entry is optional and checked for its type, so an
// incomplete or mistyped dictionary changes only what it validly names.
OSStatus CBrowserWindow::ApplyKindSettings(CFDictionaryRef settings) {
    if (!settings)
        return noErr;
    SInt16 value = 0;
    // CFNumberGetValue also fails when the number doesn't fit, so 70000 is ignored like a missing
    // entry. Zero is ignored because fSplitPosition uses it for "not set".
    if (auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(settings, CFSTR("SplitterPosition")));
        number && CFGetTypeID(number) == CFNumberGetTypeID() && CFNumberGetValue(number, kCFNumberSInt16Type, &value) &&
        value != 0) {
        // Without a splitter the position is just stored, and FinishCreate picks it up when it
        // builds the views.
        fSplitPosition = PercentToSplitPosition(value);
        if (fSplitter) {
            Rect frame = fSplitter->GetFrame();
            fSplitter->SetSpan(&frame, fSplitPosition, fSplitPosition + fSplitter->GetThickness());
            fSplitter->SetFrameAndLayout(frame, true);
            fSplitter->SetResizeMode(CViewResizerHelper::kFixedFirst);
        }
    }
    // The width is restored before the visibility is applied, because ToggleEmbeddedEditor may
    // reopen the side with this width. Widths under 320 are ignored, and so are all widths in a
    // stacked window.
    if (auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(settings, CFSTR("ExpandedEditorWidth")));
        number && CFGetTypeID(number) == CFNumberGetTypeID() && CFNumberGetValue(number, kCFNumberSInt16Type, &value) &&
        value >= kLeastEditorWidth && fSplitPosition >= 100 && fSideBySide)
        fRememberedEditorWidth = value;
    auto visible = static_cast<CFBooleanRef>(CFDictionaryGetValue(settings, CFSTR("EditorVisible")));
    // A missing or mistyped entry counts as visible. The toggle below runs only when the wish
    // differs from the present state, since it would otherwise reverse a state that is already
    // right.
    const bool wantsVisible = !visible || CFGetTypeID(visible) != CFBooleanGetTypeID() || CFBooleanGetValue(visible);
    if (fSplitter && wantsVisible != IsEditorVisible())
        ToggleEmbeddedEditor();
    return noErr;
}

bool CBrowserWindow::Close(int savingOption, TAEServerEvent* event) {
    // Closing may drop the last other reference to the window; this one keeps it alive until the
    // method returns.
    SmartPtr<CWindow> hold(this);
    // Saved first, while the splitter still exists; so the split is stored even if the close is
    // then cancelled.
    SaveSplitPosition();
    return CWindow::Close(savingOption, event);
}
