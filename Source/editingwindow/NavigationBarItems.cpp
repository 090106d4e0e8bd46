#include "editingwindow/NavigationBarItems.h"

#include "editingwindow/CCounterpartStatusBarItem.h"
#include "editingwindow/CCurrentFunctionStatusBarItem.h"
#include "editingwindow/CIncludesMenuStatusBarItem.h"
#include "editingwindow/CMarkerMenuStatusBarItem.h"
#include "editingwindow/CNavbarDocumentIconWidget.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/CNavbarView.h"
#include "editingwindow/TextOptionsNavBarItem.h"
#include "documents/CTextDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/VArray.h"
#include "textview/CTextView.h"
#include "textview/CZendrelTextView.h"
#include "windows/CWindow.h"

#include <filesystem>
#include <string>

namespace {

bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

NavigationBarFileOpener& FileOpener() {
    static NavigationBarFileOpener opener;
    return opener;
}

void Check(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

template <class Item, class... Arguments>
void MakeItem(CWindow* window, Arguments... arguments) {
    OSStatus status = noErr;
    auto* item = new Item(&status, arguments...);  // owned by the bar from here on
    Check(status);
    if (window)
        window->AddListener(item);
}

void OpenFile(const std::string& path) {
    if (path.empty() || !FileOpener()) {
        PlayAlertSound();
        return;
    }
    ShowErrorAlert(FileOpener()(path.c_str()));
}

void GoToFunction(CTextView* view, SInt16 entry) {
    VArray<XQLMProcInfo> functions;
    if (view->GetTextStorage()->CopyFunctionListInDisplayOrder(&functions) != noErr || entry < 1 ||
        entry > functions.GetCount())
        return;
    const XQLMProcInfo function = functions.GetItemAt(entry - 1);
    view->SetSelection(SInt32(function.selectionStart), SInt32(function.selectionEnd), -1, true, true);
}

void ChooseMarkerEntry(CTextView* view, const StatusBarPopupChoice& choice) {
    MenuCommand command = 0;
    GetMenuItemCommandID(choice.menu, MenuItemIndex(choice.entry), &command);
    if (command >= kFirstMarkerCommand && command < kFirstMarkerCommand + kMarkerCommandCount) {
        int result = 0;
        view->ObeyCommand(command, &result);
        return;
    }
    SInt32 index = -1, start = 0, end = 0;
    CFStringRef name = nullptr;
    if (GetMenuItemProperty(choice.menu, MenuItemIndex(choice.entry), kMarkerItemCreator, kMarkerItemTag,
                            sizeof index, nullptr, &index) == noErr &&
        view->GetTextStorage()->GetMarker(index, &start, &end, &name))
        view->SetSelection(start, end, -1, true, false);
}

// An include names a file beside the document, or one on an absolute path.
std::string IncludedFilePath(CTextView* view, const StatusBarPopupChoice& choice) {
    CFStringRef title = nullptr;
    CopyMenuItemTextAsCFString(choice.menu, MenuItemIndex(choice.entry), &title);
    auto name = Adopt(title);
    OSErr err = noErr;
    CTextDocument* document = view->GetDocument();
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    if (!name || !url)
        return std::string();
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    const std::filesystem::path included(CFStringGetUTF8(name));
    return (included.is_absolute() ? included : std::filesystem::path(CFStringGetUTF8(path)).parent_path() / included)
        .string();
}

}  // namespace

void SetNavigationBarFileOpener(NavigationBarFileOpener opener) { FileOpener() = std::move(opener); }

void AddNavigationBarItems(CNavbarView* bar, MNavbarDocumentSource* host) {
    CWindow* window = bar->GetWindow();
    MakeItem<TextOptionsNavBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CNavbarDocumentPopupWidget>(nullptr, bar, host);
    MakeItem<CCurrentFunctionStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CMarkerMenuStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CCounterpartStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CIncludesMenuStatusBarItem>(window, bar, static_cast<CTextView*>(nullptr));
    MakeItem<CNavbarDocumentIconWidget>(nullptr, bar);
    bar->LayoutItems(true, nullptr);
}

void NavigationBarChoices::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!param)
        return;
    const auto& choice = *static_cast<const StatusBarPopupChoice*>(param);
    auto* item = dynamic_cast<CNavbarPopupItem*>(choice.item);
    CTextView* view = item ? item->GetTextView() : nullptr;
    if (!view)
        return;
    try {
        auto* documentView = dynamic_cast<CZendrelTextView*>(view);
        if (documentView && Same(message, kMsgTextStatusBarFunctionPopupMsg))
            documentView->SelectFunctionFromPopup(SInt16(choice.entry));
        else if (Same(message, kMsgTextStatusBarFunctionPopupMsg))
            GoToFunction(view, choice.entry);
        else if (documentView && Same(message, kMsgTextStatusBarMarkerPopupMsg))
            documentView->ChooseMarkerPopupItem(MenuItemIndex(choice.entry));
        else if (Same(message, kMsgTextStatusBarMarkerPopupMsg))
            ChooseMarkerEntry(view, choice);
        else if (documentView && Same(message, kMsgTextStatusBarIncludePopupMsg))
            documentView->OpenIncludedFile(SInt16(choice.entry));
        else if (Same(message, kMsgTextStatusBarIncludePopupMsg))
            OpenFile(IncludedFilePath(view, choice));
        else if (Same(message, kMsgTextStatusBarCounterpartPopupMsg))
            OpenFile(CounterpartItemPath(choice.menu, MenuItemIndex(choice.entry)));
    } catch (const Exception& exception) {
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
    }
}
