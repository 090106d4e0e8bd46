// CTextView: the entries chosen from the pop-ups of the status bar and the
// navigation bar. The bars hand each choice to their view, which applies it
// to itself and its document; a document's view (CZendrelTextView) answers
// some of them with its own commands.

#include "textview/CTextView.h"

#include "documents/CTextDocument.h"
#include "documents/TextEncodingMenus.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/VArray.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"
#include "textview/CZendrelTextView.h"
#include "textview/StatusBarPopupItems.h"
#include "windows/CStatusBarItem.h"

#include <filesystem>

namespace {

// Turns a choice from a status bar pop-up into an action on the view or its document.
// ObeyPopupChoice matches the message name and passes the item to one handler, which reads what it
// needs from the item's position, title, command ID or attached property. The result then goes to
// the selection, the text storage, the document or the display properties. No handler keeps
// anything between choices, so the menu in the choice must still be the one the user picked from.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

// The file opened as a document; the alert sound for no file.
void OpenFileAtPath(const std::string& path) {
    // An empty path is how IncludedFilePathOfPopup and CounterpartItemPath report that they found
    // no file.
    if (path.empty()) {
        PlayAlertSound();
        return;
    }
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    // A path that yields no URL is reported as a file not found instead of being opened.
    ShowErrorAlert(url ? OpenFileAsDocument(url.Get()) : OSStatus(fnfErr));
}

}  // namespace

// Menu items count from 1 and styles from 0, so item 3 gives style 2. Items 0 and 4 give -1, which
// ObeyPopupChoice takes as no choice.
int LineBreakStyleOfMenuItem(SInt16 item) { return item >= 1 && item <= 3 ? item - 1 : -1; }

// The path is read from a property of the item, so the title can be shortened or decorated freely.
// An item without the property gives an empty string.
std::string CounterpartItemPath(MenuRef menu, MenuItemIndex item) {
    ByteCount size = 0;
    if (GetMenuItemPropertySize(menu, item, kCounterpartItemCreator, kCounterpartItemTag, &size) != noErr)
        return std::string();
    // The string gets its full length first because the second call writes straight into its
    // buffer.
    std::string path(size, '\0');
    GetMenuItemProperty(menu, item, kCounterpartItemCreator, kCounterpartItemTag, size, nullptr, path.data());
    return path;
}

// These names must stay the same as the branches of ObeyPopupChoice. A null message matches none
// of them, since Same needs two strings.
bool CTextView::IsPopupChoiceMessage(CFStringRef message) {
    for (CFStringRef name : {kMsgTextStatusBarFunctionPopupMsg, kMsgTextStatusBarMarkerPopupMsg,
                             kMsgTextStatusBarIncludePopupMsg, kMsgTextStatusBarCounterpartPopupMsg,
                             kMsgTextStatusBarLanguagePopupMsg, kMsgTextStatusBarTextEncodingPopupMsg,
                             kMsgTextStatusBarLineBreakPopupMsg, kMsgTextStatusBarMagnificationPopupMsg})
        if (Same(message, name))
            return true;
    return false;
}

// The result tells whether the message was recognised, not whether the choice changed anything.
bool CTextView::ObeyPopupChoice(CFStringRef message, const StatusBarPopupChoice& choice) {
    if (Same(message, kMsgTextStatusBarFunctionPopupMsg))
        GoToFunctionOfPopup(choice.entry);
    else if (Same(message, kMsgTextStatusBarMarkerPopupMsg))
        ChooseMarkerOfPopup(choice);
    else if (Same(message, kMsgTextStatusBarIncludePopupMsg))
        OpenFileAtPath(IncludedFilePathOfPopup(choice));
    else if (Same(message, kMsgTextStatusBarCounterpartPopupMsg)) {
        // Entry 0 is no item. It is dropped here, before an empty path could sound the alert.
        if (choice.entry > 0)
            OpenFileAtPath(CounterpartItemPath(choice.menu, MenuItemIndex(choice.entry)));
    } else if (Same(message, kMsgTextStatusBarLanguagePopupMsg))
        ApplyChosenLanguage(choice);
    else if (Same(message, kMsgTextStatusBarTextEncodingPopupMsg))
        ApplyChosenEncoding(choice);
    else if (Same(message, kMsgTextStatusBarLineBreakPopupMsg)) {
        // Both the document and the item are tested, so a view without a document ignores the
        // choice.
        if (CTextDocument* document = GetDocument(); document && LineBreakStyleOfMenuItem(choice.entry) >= 0)
            document->SetLineBreakStyle(LineBreakStyleOfMenuItem(choice.entry));
    } else if (Same(message, kMsgTextStatusBarMagnificationPopupMsg))
        ApplyChosenMagnification(choice);
    else
        return false;
    return true;
}

void CTextView::GoToFunctionOfPopup(SInt16 entry) {
    VArray<XQLMProcInfo> functions;
    // The list is fetched again for each choice, so the entry is checked against its present
    // length. The order must be the one in which the menu was filled.
    if (GetTextStorage()->CopyFunctionListInDisplayOrder(&functions) != noErr || entry < 1 ||
        entry > functions.GetCount())
        return;
    const XQLMProcInfo function = functions.GetItemAt(entry - 1);
    // With -1 the view stays where it is if the function's start is visible; otherwise that line
    // is placed a quarter of the way down.
    SetSelection(SInt32(function.selectionStart), SInt32(function.selectionEnd), -1, true, true);
}

// The marker commands run as the view's commands; a marker is selected.
void CTextView::ChooseMarkerOfPopup(const StatusBarPopupChoice& choice) {
    MenuCommand command = 0;
    GetMenuItemCommandID(choice.menu, MenuItemIndex(choice.entry), &command);
    // The command range is half-open. An item outside it is tried as a marker below.
    if (command >= kFirstMarkerCommand && command < kFirstMarkerCommand + kMarkerCommandCount) {
        int result = 0;
        ObeyCommand(command, &result);
        return;
    }
    // The marker's index comes from the item's property, not from its position, because the menu
    // also holds the command items.
    SInt32 index = -1, start = 0, end = 0;
    CFStringRef name = nullptr;
    if (GetMenuItemProperty(choice.menu, MenuItemIndex(choice.entry), kMarkerItemCreator, kMarkerItemTag,
                            sizeof index, nullptr, &index) == noErr &&
        GetTextStorage()->GetMarker(index, &start, &end, &name))
        SetSelection(start, end, -1, true, false);
}

// An include names a file beside the document, or one on an absolute path.
std::string CTextView::IncludedFilePathOfPopup(const StatusBarPopupChoice& choice) {
    CFStringRef title = nullptr;
    CopyMenuItemTextAsCFString(choice.menu, MenuItemIndex(choice.entry), &title);
    auto name = Adopt(title);
    OSErr err = noErr;
    CTextDocument* document = GetDocument();
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    // An untitled document has no folder to look in, so the result is empty.
    if (!name || !url)
        return std::string();
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    const std::filesystem::path included(CFStringGetUTF8(name));
    // For /src/a/main.c the include ../b/util.h gives /src/a/../b/util.h; the dots are not
    // resolved here.
    return (included.is_absolute() ? included : std::filesystem::path(CFStringGetUTF8(path)).parent_path() / included)
        .string();
}

// Item 1 hands the choice back to the file name and the text; item 3 is no
// language; the languages' entries carry their code.
void CTextView::ApplyChosenLanguage(const StatusBarPopupChoice& choice) {
    CTextStorage* storage = GetTextStorage();
    OSType code = 0;
    if (choice.entry == kLanguageMenuAutomaticItem) {
        // The false marks a guessed language; the other two branches pass true for one picked by
        // hand.
        storage->SetLanguage(CZendrelTextView::GuessedLanguageOf(this), false);
    } else if (choice.entry == kLanguageMenuNoneItem) {
        storage->SetLanguage('null', true);
    } else if (GetMenuItemProperty(choice.menu, MenuItemIndex(choice.entry), kLanguageItemCreator,
                                   kLanguageItemTag, sizeof code, nullptr, &code) == noErr) {
        storage->SetLanguage(code, true);
    }
}

// Returns true once the item was the chooser's, even if the command failed, so that the caller
// does not go on to look for an encoding in it.
bool CTextView::OpenEncodingChooserIfChosen(const StatusBarPopupChoice& choice) {
    MenuCommand command = 0;
    GetMenuItemCommandID(choice.menu, MenuItemIndex(choice.entry), &command);
    if (command != kOtherEncodingCommand)
        return false;
    int result = 0;
    ObeyCommand(kOtherEncodingCommand, &result);
    ShowErrorAlert(result);
    return true;
}

// The last item opens the encoding chooser through the view's command;
// every other names the document's new encoding.
void CTextView::ApplyChosenEncoding(const StatusBarPopupChoice& choice) {
    if (OpenEncodingChooserIfChosen(choice))
        return;
    UInt32 encoding = 0;
    CTextDocument* document = GetDocument();
    // GetEncodingOfMenuItem must run before the comparison, as it fills in the encoding. Picking
    // the current encoding leaves the document untouched.
    if (document && GetEncodingOfMenuItem(choice.menu, MenuItemIndex(choice.entry), &encoding) &&
        encoding != document->GetTextEncoding())
        document->SetTextEncoding(encoding, true);
}

void CTextView::ApplyChosenMagnification(const StatusBarPopupChoice& choice) {
    float factor = 0;
    // The negated test rejects a NaN as well as zero and negative factors.
    if (GetMenuItemProperty(choice.menu, MenuItemIndex(choice.entry), kMagnificationItemCreator,
                            kMagnificationItemTag, sizeof factor, nullptr, &factor) != noErr ||
        !(factor > 0))
        return;
    CAETempRecord record;
    record.PutDouble(kDisplayMagnification, factor);
    // A failure leaves as an exception, so callers of ObeyPopupChoice must be ready for one.
    if (OSErr err = SetDisplayProperties(&record))
        RaiseOSErr(CODE_LOCATION, err);
}
