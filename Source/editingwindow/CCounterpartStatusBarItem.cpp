/*
 * Fills a popup with files related to the current document. PopulateMenu takes the path from the
 * view's document, lists the counterparts, then the folder's files, and stops at the first menu
 * error. Both sections draw on FolderFiles, so they share the same filtering and order. The path
 * attached to each file item, not its title, identifies the file, since titles are shortened for
 * display.
 */
#include "editingwindow/CCounterpartStatusBarItem.h"

#include "documents/CTextDocument.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ObjectRef.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr SInt16 kBelowTheItem = -1;

CFStringRef MakeText(const std::string& utf8) { return CFStringCreateWithUTF8(utf8); }

// A backup ("name~") whose file lies beside it is left out.
bool IsBackupOfPresentFile(const fs::path& file) {
    // For "a.c~" this looks for "a.c" in the same folder. A file named just "~" has no original
    // and is kept.
    const std::string name = file.filename().string();
    if (name.size() < 2 || name.back() != '~')
        return false;
    std::error_code err;
    return fs::is_regular_file(file.parent_path() / name.substr(0, name.size() - 1), err);
}

std::vector<fs::path> FolderFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code err;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop ends at the
    // first error and what was gathered so far is returned.
    for (fs::directory_iterator it(folder, err), end; !err && it != end; it.increment(err)) {
        const fs::path& file = it->path();
        // Kept apart from err, so one entry whose type cannot be read is skipped without ending
        // the whole listing.
        std::error_code typeErr;
        if (file.filename().string().front() == '.' || !it->is_regular_file(typeErr) || IsBackupOfPresentFile(file))
            continue;
        files.push_back(file);
    }
    // Directory iteration has no defined order; sorting keeps the menu the same from one opening
    // to the next.
    std::sort(files.begin(), files.end());
    return files;
}

OSStatus AppendFileItem(MenuRef menu, const std::string& title, const std::string& path, UInt32 indent) {
    auto text = Adopt(MakeText(title));
    MenuItemIndex item = 0;
    // File names may hold characters that the Menu Manager reads as commands, such as "(" or "/";
    // this attribute has them shown as they are.
    if (OSStatus err = AppendMenuItemTextWithCFString(menu, text, kMenuItemAttrIgnoreMeta, 0, &item))
        return err;
    if (indent)
        SetMenuItemIndent(menu, item, indent);
    if (CGImageRef icon = CreateDocumentIconImage()) {
        SetMenuItemIconImage(menu, item, icon);
        CGImageRelease(icon);
    }
    // The bytes are stored without a terminating zero, so a reader must go by the property's size.
    return SetMenuItemProperty(menu, item, kCounterpartItemCreator, kCounterpartItemTag, path.size(), path.data());
}

// Display only: with HOME as "/Users/me", "/Users/me/src/a.c" becomes "~/src/a.c". Without HOME
// the path is returned unchanged.
std::string HomeAbbreviated(const std::string& path) {
    const char* home = getenv("HOME");
    if (home && *home && path.rfind(home, 0) == 0)
        return "~" + path.substr(strlen(home));
    return path;
}

}  // namespace

std::vector<std::string> FindCounterpartFiles(const std::string& path) {
    const fs::path file(path);
    std::vector<std::string> found;
    // The stem drops only the last extension: for "view.cpp" it is "view", so "view.h" matches,
    // while "view.test.cpp" has the stem "view.test" and does not. The file itself is left out by
    // its full name.
    for (const fs::path& other : FolderFiles(file.parent_path()))
        if (other.stem() == file.stem() && other.filename() != file.filename())
            found.push_back(other.string());
    return found;
}

CCounterpartStatusBarItem::CCounterpartStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CNavbarPopupItem(status, bar, 'CntP', nullptr, 1, PopulateMenu, kMsgTextStatusBarCounterpartPopupMsg, 11364) {
    // The view is attached only once the base constructor has reported success.
    if (*status == noErr)
        SetTextView(view);
    SetStatusItemHelpText(this, CFSTR("NAVBAR_COUNTERPARTS"));
}

void CCounterpartStatusBarItem::DrawTitle(Rect rect, float left, float, bool pressed, CGContextRef context) {
    if (!GetTextView())
        return;
    const StatusImageState state = StatusImageStateFor(pressed, GetManager()->GetActiveState() != 0);
    DrawCounterpartImage(left, rect.bottom - 2 - 12, state, context);
}

OSStatus CCounterpartStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                 void*) {
    CTextView* view = static_cast<CCounterpartStatusBarItem*>(popup)->GetTextView();
    // Without a view the menu stays empty and popupItem keeps the caller's value.
    if (!view)
        return noErr;
    *popupItem = kBelowTheItem;
    CTextDocument* document = view->GetDocument();
    OSErr urlErr = noErr;
    auto url = Adopt(document ? document->CopyFileURL(&urlErr) : nullptr);
    std::string path;
    if (url) {
        auto text = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
        path = text ? CFStringGetUTF8(text) : std::string();
    }
    // An untitled document has an empty path, which must not reach the folder search; it falls
    // through to the disabled note below.
    const std::vector<std::string> counterparts = path.empty() ? std::vector<std::string>() : FindCounterpartFiles(path);
    for (const std::string& counterpart : counterparts)
        if (OSStatus err = AppendFileItem(menu, HomeAbbreviated(counterpart), counterpart, 0))
            return err;
    if (counterparts.empty()) {
        MenuItemIndex item = 0;
        if (OSStatus err = AppendStatusMenuItem(menu, CFSTR("(no counterparts)"), 0, &item))
            return err;
        DisableMenuItem(menu, item);
    }
    // Without a path there is no folder to list, so the menu ends after the note.
    if (path.empty())
        return noErr;
    const fs::path folder = fs::path(path).parent_path();
    // Unlike the counterparts, this list includes the document's own file.
    const std::vector<fs::path> files = FolderFiles(folder);
    if (files.empty())
        return noErr;
    if (OSStatus err = AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr))
        return err;
    auto header = Adopt(MakeText("Also in " + folder.filename().string() + ":"));
    MenuItemIndex headerItem = 0;
    if (OSStatus err = AppendMenuItemTextWithCFString(menu, header, kMenuItemAttrIgnoreMeta, 0, &headerItem))
        return err;
    // The header is a caption for the indented items below it and cannot be chosen.
    DisableMenuItem(menu, headerItem);
    for (size_t i = 0; i < files.size() && i < kMaxFolderEntries; ++i)
        if (OSStatus err = AppendFileItem(menu, files[i].filename().string(), files[i].string(), 1))
            return err;
    // With 301 files, 300 are listed and the note stands for the last; with exactly 300 there is
    // no note.
    if (files.size() > kMaxFolderEntries) {
        MenuItemIndex more = 0;
        if (OSStatus err = AppendStatusMenuItem(menu, CFSTR("…"), 0, &more))
            return err;
        DisableMenuItem(menu, more);
    }
    return noErr;
}
