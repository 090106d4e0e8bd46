/*
 * Runs a movable modal dialog in which the user picks a new and an old location, comparison
 * options and a file filter, and hands the choice to a sender callback as Apple event descriptors.
 * Locations come from typed paths, drops, the open panel, the menu of open documents or the last
 * run; except for typed paths, they pass through SetLocation, which writes the field and refreshes
 * the controls. A timer reads the fields back, so typed text takes effect without a separate
 * handler. Confirm checks the pair, converts the filter, closes the dialog, saves locations and
 * options, and only then calls the sender. Cancel closes it without saving or sending.
 */
#include "compare/DiffDialog.h"

#include "AppKit/NSOpenPanel.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"
#include "compare/CompareCommands.h"
#include "compare/DiffWindow.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "files/FileFilterFormat.h"
#include "foundation/CTimer.h"
#include "HIToolbox/Drag.h"
#include "controls/DragUtilities.h"
#include "foundation/DrawingUtilities.h"
#include "scripting/CAERecord.h"
#include "scripting/ProcessUtilities.h"
#include "windows/CButton.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

const CFStringRef kDiffDialogCurrentCriteriaID = CFSTR("8B982191-46A9-472E-9AEC-25761B77A89C");

namespace {

// One checkbox: its label, the preference that stores it, the value used when that preference is
// absent, and whether it belongs to the folder column.
struct OptionInfo {
    CFStringRef title;
    CFStringRef pref;
    bool defaultValue;
    bool forFolders;
};
// An Option value indexes this table as well as fValues and fBoxes, so the order here must match
// that enumeration. The folder options must stay together at the end, starting at kShowIdentical:
// the layout and UpdateControls both count from there.
const OptionInfo kOptions[DiffDialog::kOptionCount] = {
    {CFSTR("Case sensitive"), CFSTR("DifferencesDialog_CaseSensitive"), false, false},
    {CFSTR("Ignore all white space"), CFSTR("DifferencesDialog_IgnoreAllSpaces"), false, false},
    {CFSTR("Ignore leading white space"), CFSTR("DifferencesDialog_IgnoreLeadingSpace"), false, false},
    {CFSTR("Ignore trailing white space"), CFSTR("DifferencesDialog_IgnoreTrailingSpace"), false, false},
    {CFSTR("Ignore extra spaces"), CFSTR("DifferencesDialog_IgnoreExtraSpace"), false, false},
    {CFSTR("Ignore curly quotes"), CFSTR("DifferencesDialog_IgnoreCurlyQuotes"), false, false},
    {CFSTR("Ignore blank lines"), CFSTR("DifferencesDialog_IgnoreBlankLines"), false, false},
    {CFSTR("Show identical files"), CFSTR("DifferencesDialog_ShowIdenticalFiles"), false, true},
    {CFSTR("Text files only"), CFSTR("DifferencesDialog_TextFilesOnly"), true, true},
    {CFSTR("Flatten folder hierarchies"), CFSTR("DifferencesDialog_FlattenHierarchies"), false, true},
    {CFSTR("Skip (folders)"), CFSTR("DifferencesDialog_SkipShielded"), false, true},
    {CFSTR("Only files on both sides"), CFSTR("DifferencesDialog_CommonFilesOnly"), false, true},
};
const CFStringRef kNewItemPref = CFSTR("DifferencesDialog_NewItem");
const CFStringRef kOldItemPref = CFSTR("DifferencesDialog_OldItem");
const CFStringRef kFilterIDPref = CFSTR("DifferencesDialog_LastUsedFilterUniqueID");
constexpr UInt32 kUpdateMessage = 'DDup';
// Each button carries one of these values, and ButtonClicked uses it to tell them apart.
enum : SInt32 { kNewRecent = 1, kOldRecent, kSwap, kOK, kCancel, kNewChoose, kOldChoose, kNewReveal, kOldReveal };

// The last good locations of this run of the program.
ObjectRef<CFURLRef>& Remembered(bool newItem) {
    // Returned by reference so that StoreLocations can assign through the result. The two URLs
    // outlive the dialog, which lets the next one start from them.
    static ObjectRef<CFURLRef> newURL, oldURL;
    return newItem ? newURL : oldURL;
}

// Empty for a null URL and for a path that has no file system form or doesn't fit in 4096 bytes
// with its terminator.
std::string PathOfURL(CFURLRef url) {
    char buffer[4096] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return {};
    return buffer;
}

bool IsFileURL(CFURLRef url) {
    if (!url)
        return false;
    auto scheme = Adopt(CFURLCopyScheme(url));
    return scheme && CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// The error_code overload turns a file system error, such as a folder that may not be searched,
// into false instead of an exception. URLs with another scheme count as not existing.
bool Exists(CFURLRef url) {
    std::error_code error;
    return IsFileURL(url) && std::filesystem::exists(PathOfURL(url), error);
}

// Symbolic links are followed, so a link to a folder counts as a folder.
bool IsFolder(CFURLRef url) {
    std::error_code error;
    return IsFileURL(url) && std::filesystem::is_directory(PathOfURL(url), error);
}

ObjectRef<CFURLRef> URLOfPath(const std::string& path) {
    std::error_code error;
    // The folder flag decides whether the URL ends in a slash. TakePathFromField compares URLs
    // with CFEqual, which tells the two forms apart. A path that doesn't exist gets the form for a
    // file.
    const bool folder = std::filesystem::is_directory(path, error);
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), folder));
}

std::string UTF8(CFStringRef text) {
    if (!text)
        return {};
    // Sized for the longest possible UTF-8 form plus the terminator, then cut back to the length
    // actually written.
    std::string out(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8)) + 1, 0);
    CFStringGetCString(text, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// The path with the home folder written "~".
ObjectRef<CFStringRef> AbbreviatedPath(CFURLRef url) {
    std::string path = PathOfURL(url);
    if (const char* home = std::getenv("HOME"); home && *home && path.rfind(std::string(home) + "/", 0) == 0)
        path = "~" + path.substr(std::string(home).size());
    return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()),
                                         kCFStringEncodingUTF8, false));
}

// Null when the control can't be created, which callers have to allow for. The frame is in the
// coordinates of the content view, the same system that ReceiveDrop uses for its hit test.
ControlRef MakeControl(CFStringRef classID, HIViewRef content, const HIRect& frame) {
    HIObjectRef object = nullptr;
    if (HIObjectCreate(classID, nullptr, &object) != noErr)
        return nullptr;
    auto control = reinterpret_cast<ControlRef>(object);
    HIViewAddSubview(content, control);
    HIViewSetFrame(control, &frame);
    HIViewSetVisible(control, true);
    return control;
}

// The dialog's background with the labels.
class DiffDialogContent : public CView {
public:
    explicit DiffDialogContent(CWindow* window) : CView(window) {}
    // Paints just the gray background; the label texts are controls of their own, added by the
    // dialog's constructor.
    void Draw(CGContextRef context) override {
        if (!context)
            return;
        CGContextSetGrayFillColor(context, 0.93, 1);
        CGContextFillRect(context, GetFrame().ToCGRect());
    }
};

}  // namespace

DiffDialog::DiffDialog(CompareRequestSender sender)
    : FileFilterMenuHelper(kOptionCurrentCriteria | kOptionNewItem), fSender(std::move(sender)) {
    // The order is top, left, bottom, right, so the window is 420 high and 560 wide, the same size
    // that GetMinimumSize reports.
    const QDRect bounds = {120, 200, 120 + 420, 200 + 560};
    // If the window can't be created, none of the controls, the timer or the drop handler is set
    // up. The destructor therefore tests for a window before it removes the handler.
    if (Create(kMovableModalWindowClass, kWindowStandardHandlerAttribute, bounds) != noErr)
        return;
    SetName(CFSTR("Find Differences"));
    fContent = new DiffDialogContent(this);
    GetViewManager()->AddView(fContent, nullptr, nullptr, false);
    fContent->SetFrame(Rect(0, 0, 420, 560));
    HIViewRef content = GetContentHIView();
    // HIView frames take x before y and then a size, whereas the button frames below are given as
    // top, left, bottom, right.
    auto label = [&](CFStringRef text, float top, float left, float width) {
        if (ControlRef control = MakeControl(kHIStaticTextClassID, content, {{left, top}, {width, 18}}))
            HIViewSetText(control, text);
    };
    label(CFSTR("New:"), 22, 16, 40);
    label(CFSTR("Old:"), 56, 16, 40);
    fNewField = MakeControl(kHIEditTextClassID, content, {{60, 20}, {185, 22}});
    fOldField = MakeControl(kHIEditTextClassID, content, {{60, 54}, {185, 22}});
    auto button = [&](CFStringRef title, SInt32 value, const QDRect& frame) {
        auto* made = new CButton(kButtonKindPush, kButtonOptionSmall, 0, 0, &frame, fContent, &ButtonClicked, value, this);
        made->SetTitle(title);
        return made;
    };
    fNewReveal = button(CFSTR("Reveal"), kNewReveal, {20, 252, 42, 315});
    fOldReveal = button(CFSTR("Reveal"), kOldReveal, {54, 252, 76, 315});
    fNewChoose = button(CFSTR("Choose\u2026"), kNewChoose, {20, 320, 42, 395});
    fOldChoose = button(CFSTR("Choose\u2026"), kOldChoose, {54, 320, 76, 395});
    fNewRecent = button(CFSTR("Recent"), kNewRecent, {20, 400, 42, 470});
    fOldRecent = button(CFSTR("Recent"), kOldRecent, {54, 400, 76, 470});
    fSwap = button(CFSTR("Swap"), kSwap, {36, 480, 58, 545});
    CPrefManager* prefs = CPrefManager::Shared();
    for (int option = 0; option < kOptionCount; ++option) {
        const bool folders = kOptions[option].forFolders;
        // Both columns start at 100 and step by 24. The first general option sits at top 100, left
        // 20; the second folder option, at kShowIdentical + 1, sits at top 124, left 290.
        const short top = short(100 + 24 * (folders ? option - kShowIdentical : option));
        const short left = folders ? 290 : 20;
        const QDRect frame = {top, left, short(top + 20), short(left + 250)};
        fValues[option] = prefs ? prefs->GetBooleanWithDefault(kOptions[option].pref, kOptions[option].defaultValue)
                                : kOptions[option].defaultValue;
        fBoxes[option] = new CCheckboxButton(1, 0, 0, &frame, fContent, &fValues[option]);
        fBoxes[option]->SetTitle(kOptions[option].title);
    }
    label(CFSTR("File filter:"), 330, 290, 80);
    fFilterPopup = MakeControl(kHIPopupButtonClassID, content, {{370, 326}, {170, 24}});
    if (prefs)
        if (auto id = Adopt(prefs->CopyString(kFilterIDPref, nullptr)); id && CFStringGetLength(id) > 0)
            fFilterID = id;
    if (fFilterPopup)
        AttachPopupButton(fFilterPopup);
    fCancel = button(CFSTR("Cancel"), kCancel, {380, 380, 402, 460});
    fOK = button(CFSTR("Compare"), kOK, {380, 470, 402, 545});
    // The locations of the last run, or of the preferences, while they still exist.
    for (const bool newItem : {true, false}) {
        // The location remembered in this run comes before the one in the preferences. A location
        // that has since vanished is skipped, which leaves its field empty.
        ObjectRef<CFURLRef> url = Remembered(newItem);
        if (!url && prefs)
            if (auto text = Adopt(prefs->CopyString(newItem ? kNewItemPref : kOldItemPref, nullptr)))
                url = Adopt(CFURLCreateWithString(nullptr, text, nullptr));
        if (Exists(url))
            SetLocation(newItem, url);
    }
    // Each firing with this message runs UpdateControls. That is how typed paths, and files that
    // appear or vanish while the dialog is open, come to change the Compare button.
    fTimer = CTimer::NewTimer(this, kUpdateMessage, nullptr, 0.1, true);
    // The dialog is passed as the handler's refcon, so the handler has to be removed before the
    // dialog goes away; the destructor does this.
    InstallReceiveHandler(&DiffDialog::ReceiveDrop, GetWindowRef(), this);
    UpdateControls();
}

DiffDialog::~DiffDialog() {
    if (GetWindowRef())
        RemoveReceiveHandler(&DiffDialog::ReceiveDrop, GetWindowRef());
    delete fTimer;  // the buttons belong to the content view
}

// A file or folder dropped on a location's field becomes that location.
OSErr DiffDialog::ReceiveDrop(WindowRef window, void* refcon, DragRef drag) {
    auto* dialog = static_cast<DiffDialog*>(refcon);
    Point global = {0, 0};
    DragItemRef item = 0;
    FSRef dropped;
    OSStatus status = noErr;
    if (GetDragMouse(drag, &global, nullptr) != noErr || GetDragItemReferenceNumber(drag, 1, &item) != noErr ||
        !GetDraggedFileRef(drag, item, &dropped, &status))
        return dragNotAcceptedErr;
    const HIPoint where = ConvertScreenPointToContent(window, HIPoint{CGFloat(global.h), CGFloat(global.v)});
    for (const bool newItem : {true, false}) {
        HIRect frame = {};
        if (ControlRef field = dialog->GetField(newItem); field && HIViewGetFrame(field, &frame) == noErr &&
                                                          CGRectContainsPoint(frame, where)) {
            auto url = Adopt(CFURLCreateFromFSRef(nullptr, &dropped));
            if (!url)
                return dragNotAcceptedErr;
            dialog->SetLocation(newItem, url);
            return noErr;
        }
    }
    return dragNotAcceptedErr;
}

// The controls have fixed positions, so a window smaller than the size it was created with would
// cut some of them off.
void DiffDialog::GetMinimumSize(short* width, short* height) {
    *width = 560;
    *height = 420;
}

// Stores the location, shows it in the field and refreshes the controls. A null URL clears both
// the location and the field.
void DiffDialog::SetLocation(bool newItem, CFURLRef url) {
    (newItem ? fNewLocation : fOldLocation) = url;
    // While this is set, TakePathFromField returns at once, so a control update that happens
    // during the text change can't read a half-changed field back into the location. It must be
    // cleared before UpdateControls below.
    fUpdatingField = true;
    ControlRef field = GetField(newItem);
    if (field)
        HIViewSetText(field, url ? AbbreviatedPath(url).Get() : CFSTR(""));
    fUpdatingField = false;
    UpdateControls();
}

// Turns the field's text into the location if it is an absolute path or starts at the home folder.
// Other text, including an empty field, leaves the current location as it was.
void DiffDialog::TakePathFromField(bool newItem) {
    ControlRef field = GetField(newItem);
    if (!field || fUpdatingField)
        return;
    auto text = Adopt(HIViewCopyText(field));
    std::string path = UTF8(text);
    // Dropping only the "~" keeps the slash: with HOME at /home/u, "~/a.txt" becomes
    // /home/u/a.txt, and "~" alone becomes /home/u. A form such as "~name/a.txt" isn't expanded
    // and fails the test for a leading slash.
    if (path.rfind("~/", 0) == 0 || path == "~") {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return;
        path = std::string(home) + path.substr(1);
    }
    if (path.empty() || path.front() != '/')
        return;  // relative paths and anything else are ignored
    auto url = URLOfPath(path);
    // This runs on every timer message, so the stored URL is replaced only when the text names
    // something else.
    CFURLRef current = GetLocation(newItem);
    if (!current || !CFEqual(current, url.Get()))
        (newItem ? fNewLocation : fOldLocation) = url;
}

void DiffDialog::Swap() {
    // Both are held in locals first, because the first SetLocation overwrites one of the members
    // that the second still needs.
    ObjectRef<CFURLRef> newURL = fNewLocation, oldURL = fOldLocation;
    SetLocation(true, oldURL);
    SetLocation(false, newURL);
}

// Both locations must exist, be of the same kind and have different paths; a file against a folder
// is refused. Paths are compared as text, so two different names for one file pass.
bool DiffDialog::IsOKEnabled() {
    CFURLRef newURL = fNewLocation, oldURL = fOldLocation;
    if (!Exists(newURL) || !Exists(oldURL) || IsFolder(newURL) != IsFolder(oldURL))
        return false;
    return PathOfURL(newURL) != PathOfURL(oldURL);
}

// One folder is enough, so these boxes become usable as soon as the first folder is chosen,
// although comparing needs two.
bool DiffDialog::AreFolderOptionsEnabled() { return IsFolder(fNewLocation) || IsFolder(fOldLocation); }

// The checkbox is the current state once it exists; without one, the value loaded from the
// preferences or the default is used.
bool DiffDialog::GetOption(Option option) const {
    return fBoxes[option] ? fBoxes[option]->GetValue() != 0 : fValues[option] != 0;
}

void DiffDialog::UpdateControls() {
    // The fields are read first, since the button and the folder options depend on the locations
    // they produce.
    TakePathFromField(true);
    TakePathFromField(false);
    if (fOK)
        fOK->SetEnabled(IsOKEnabled());
    const bool folders = AreFolderOptionsEnabled();
    for (int option = kShowIdentical; option < kOptionCount; ++option)
        if (fBoxes[option])
            fBoxes[option]->SetEnabled(folders);
}

void DiffDialog::TimerFired(CTimer* timer, UInt32 message, void* data) {
    if (message == kUpdateMessage)
        UpdateControls();
    else
        CWindow::TimerFired(timer, message, data);
}

void DiffDialog::SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) {
    fFilterID = uniqueID;
    // Keeps its own copy of the dictionary, so entries the caller later adds or removes don't
    // affect this dialog. A null filter clears the stored one.
    fFilter = filter ? Adopt(CFDictionaryCreateCopy(nullptr, filter)) : ObjectRef<CFDictionaryRef>();
}

// Builds the menu and, alongside it, fRecentURLs with one URL per document item in the same order;
// PopUpRecentMenu relies on that match. The caller releases the menu.
MenuRef DiffDialog::CopyRecentMenu() {
    MenuRef menu = nullptr;
    CreateNewMenu(0, 0, &menu);
    if (!menu)
        return nullptr;
    fRecentURLs.clear();
    std::vector<std::pair<std::string, ObjectRef<CFURLRef>>> documents;
    if (MAEDocManager* manager = MAEDocManager::Get())
        manager->ForEachDocument(
            [&](CDocument* document) {
                OSErr err = noErr;
                auto url = Adopt(document->CopyFileURL(&err));
                // Documents that have no file URL can't be a side of the comparison and are left
                // out.
                if (url && IsFileURL(url))
                    documents.emplace_back(UTF8(AbbreviatedPath(url)), url);
                return true;
            },
            'TxtD');
    // Sorts by the shortened path shown in the menu. The comparison is by bytes, so capital
    // letters come before small ones.
    std::sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!documents.empty()) {
        AppendMenuItemTextWithCFString(menu, CFSTR("Open Text Documents"), kMenuItemAttrSectionHeader, 0, nullptr);
        for (auto& [path, url] : documents) {
            auto title = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                       CFIndex(path.size()), kCFStringEncodingUTF8, false));
            MenuItemIndex item = 0;
            AppendMenuItemTextWithCFString(menu, title, 0, 0, &item);
            SetMenuItemIndent(menu, item, 2);
            fRecentURLs.push_back(url);
        }
    }
    if (fRecentURLs.empty())
        AppendMenuItemTextWithCFString(menu, CFSTR("(no recent items)"), kMenuItemAttrDisabled, 0, nullptr);
    return menu;
}

void DiffDialog::PopUpRecentMenu(bool newItem) {
    MenuRef menu = CopyRecentMenu();
    if (!menu)
        return;
    HIRect frame{};
    HIViewGetFrame(GetRecentButton(newItem)->GetControl(), &frame);
    Rect window = GetContentBounds();
    // Places the menu at the button's lower left corner. With content bounds starting at top 100,
    // left 200 and a button at y 20, x 400 that is 22 high, the point is v 142, h 600.
    const Point where = {short(window.top + frame.origin.y + frame.size.height), short(window.left + frame.origin.x)};
    UInt32 type = 0;
    MenuID menuID = 0;
    MenuItemIndex item = 0;
    if (ContextualMenuSelect(menu, where, false, 0, nullptr, nullptr, &type, &menuID, &item) == noErr && item > 0) {
        // Item 1 is the section header; the documents follow in order.
        const size_t index = size_t(item) - 2;
        // Item 2 gives index 0, the first document. Item 1 would wrap round to a huge unsigned
        // number, so this one test also catches the header and the placeholder item and sounds the
        // alert instead.
        if (index < fRecentURLs.size())
            SetLocation(newItem, fRecentURLs[index]);
        else
            PlayAlertSound();
    }
    ReleaseMenu(menu);
}

void DiffDialog::Choose(bool newItem) {
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    if (CFURLRef current = GetLocation(newItem))
        panel->setDirectoryURL(current);
    // The sheet's handler runs after this method has returned, so it holds a reference that keeps
    // the dialog alive until then. HasEnded stops a late answer from changing a dialog that was
    // already confirmed or cancelled.
    SmartPtr<DiffDialog> self(this);
    panel->beginSheetForWindowRef(GetWindowRef(), [self, panel, newItem](NSOpenPanelResponse response) {
        if (response == NSModalResponseOK && panel->URL() && !self->HasEnded())
            self->SetLocation(newItem, panel->URL());
    });
}

void DiffDialog::StoreLocations() {
    CPrefManager* prefs = CPrefManager::Shared();
    for (const bool newItem : {true, false}) {
        CFURLRef url = GetLocation(newItem);
        CFStringRef key = newItem ? kNewItemPref : kOldItemPref;
        // A location that still exists goes both to this run's memory and to the preferences, as
        // URL text that the constructor parses again. One that has disappeared is cleared from
        // both, so the next dialog doesn't offer it.
        if (Exists(url)) {
            Remembered(newItem) = url;
            if (prefs)
                prefs->SetCFString(key, CFURLGetString(url));
        } else {
            Remembered(newItem) = nullptr;
            if (prefs)
                prefs->RemovePref(key);
        }
    }
}

// Folder options are saved even when their boxes are disabled, so comparing two files doesn't lose
// them.
void DiffDialog::StoreOptions() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return;
    for (int option = 0; option < kOptionCount; ++option)
        prefs->SetBoolean(kOptions[option].pref, GetOption(Option(option)));
    // No filter is stored as an absent preference, not as an empty string, so an earlier choice
    // doesn't come back.
    if (fFilterID && CFStringGetLength(fFilterID) > 0)
        prefs->SetCFString(kFilterIDPref, fFilterID);
    else
        prefs->RemovePref(kFilterIDPref);
}

// Creates the record itself, so the caller passes an empty descriptor. With the default settings,
// a file comparison yields just a false case-sensitivity entry, and a folder comparison adds the
// text-files-only flag.
void DiffDialog::BuildOptionsRecord(AEDesc* record, bool comparingFolders) const {
    AECreateList(nullptr, 0, true, record);
    CAERecord& options = CAERecord::Over(*record);
    auto flag = [&](AEKeyword key) { options.PutParamPtr(key, nullptr, 0, typeTrue, 0); };
    // The one option written when its box is off: it is sent as an explicit false, and a ticked
    // box adds nothing. The other options are sent as true or left out.
    if (!GetOption(kCaseSensitive))
        options.PutParamPtr(kCaseSensitiveKey, nullptr, 0, typeFalse, 0);
    if (GetOption(kIgnoreCurlyQuotes))
        flag(kIgnoreCurlyQuotesKey);
    if (GetOption(kIgnoreBlankLines))
        flag(kIgnoreBlankLinesKey);
    // Ignoring all white space includes the three narrower choices, so they are left out of the
    // record even when their boxes are ticked.
    if (GetOption(kIgnoreAllSpace)) {
        flag(kIgnoreAllSpaceKey);
    } else {
        if (GetOption(kIgnoreLeadingSpace))
            flag(kIgnoreLeadingSpaceKey);
        if (GetOption(kIgnoreTrailingSpace))
            flag(kIgnoreTrailingSpaceKey);
        if (GetOption(kIgnoreSpaceRuns))
            flag(kIgnoreExtraSpaceKey);
    }
    // This setting has no box in the dialog; it is read straight from the preferences.
    if (CPrefManager* prefs = CPrefManager::Shared(); prefs && prefs->GetBooleanWithDefault(CFSTR("Diff_IgnoreRCSKeywords"), false))
        flag(kIgnoreRCSKeywordsKey);
    if (!comparingFolders)
        return;
    if (GetOption(kShowIdentical))
        flag(kCompareIdenticalKey);
    if (GetOption(kTextFilesOnly))
        flag(kCompareTextOnlyKey);
    if (GetOption(kFlattenHierarchy))
        flag(kCompareFlattenKey);
    if (GetOption(kCommonFilesOnly))
        flag(kCompareCommonKey);
    if (GetOption(kSkipShielded))
        flag(kCompareSkipShieldedKey);
}

// Closes the dialog and sends the comparison, or returns an error with the dialog still open and
// nothing saved.
OSStatus DiffDialog::Confirm() {
    // Picks up a path typed since the last timer message, so the check below judges what the
    // fields show now.
    UpdateControls();
    if (!IsOKEnabled())
        return paramErr;
    // Folders are compared through the chosen filter's own record: a filter
    // that cannot be made one is reported and the dialog stays up.
    CAETempDesc filter;
    // A filter applies only when folders are compared, and only if its dictionary has FilterTerms;
    // otherwise the sender receives a null filter.
    const bool hasFilter = IsFolder(GetLocation(true)) && fFilter && CFDictionaryGetValue(fFilter, CFSTR("FilterTerms"));
    if (hasFilter)
        if (OSErr err = FileFilterRecordFromDictionary(fFilter, filter.Ptr())) {
            ShowErrorAlert(err);
            return err;
        }
    fEnded = true;
    Hide();
    // This only tells the modal loop to end; the rest of the method still runs before the loop
    // gets control back.
    QuitAppModalLoopForWindow(GetWindowRef());
    StoreLocations();
    StoreOptions();
    CAETempDesc newItem, oldItem, options;
    for (auto [url, desc] : {std::pair{GetLocation(true), &newItem}, std::pair{GetLocation(false), &oldItem}}) {
        auto absolute = Adopt(CFURLCopyAbsoluteURL(url));
        const std::string text = UTF8(CFURLGetString(absolute));
        // Each side travels as the UTF-8 text of its absolute URL, with a length and no
        // terminating zero.
        AECreateDesc(typeFileURL, text.data(), Size(text.size()), desc->Ptr());
    }
    const bool folders = IsFolder(GetLocation(true));
    BuildOptionsRecord(options.Ptr(), folders);
    if (fSender)
        fSender(*newItem.Ptr(), *oldItem.Ptr(), *options.Ptr(), hasFilter ? filter.Ptr() : nullptr);
    return noErr;
}

// Nothing is stored, so the next dialog starts from the locations and options of the last
// confirmed one.
void DiffDialog::Cancel() {
    fEnded = true;
    Hide();
    QuitAppModalLoopForWindow(GetWindowRef());
}

void DiffDialog::Reveal(bool newItem) {
    CFURLRef url = GetLocation(newItem);
    // The item may have been deleted since it was chosen, so it is checked again before the file
    // browser is asked to show it.
    if (!url || !Exists(url)) {
        PlayAlertSound();
        return;
    }
    const void* urls[] = {url};
    auto list = Adopt(CFArrayCreate(nullptr, urls, 1, &kCFTypeArrayCallBacks));
    if (OSStatus err = RevealURLsInFileBrowser(const_cast<NSArray*>(static_cast<const NSArray*>(list.Get()))))
        ShowErrorAlert(err);
}

// Shared callback of the push buttons; refcon is the dialog that the constructor passed. Confirm's
// result can be dropped here, because on an error the dialog simply stays open.
void DiffDialog::ButtonClicked(CButton*, UInt32, SInt32 value, void* refcon) {
    auto* dialog = static_cast<DiffDialog*>(refcon);
    switch (value) {
        case kNewRecent: dialog->PopUpRecentMenu(true); break;
        case kOldRecent: dialog->PopUpRecentMenu(false); break;
        case kSwap: dialog->Swap(); break;
        case kNewChoose: dialog->Choose(true); break;
        case kOldChoose: dialog->Choose(false); break;
        case kNewReveal: dialog->Reveal(true); break;
        case kOldReveal: dialog->Reveal(false); break;
        case kOK: dialog->Confirm(); break;
        case kCancel: dialog->Cancel(); break;
        default: break;
    }
}
