// A document that lives on a server, in the editing window's frame: the
// title's path menu (the path's pieces, last first, then the host), the
// proxy icon's drag (the URL without its password) and opening a folder of
// the path chosen from that menu. A local document keeps the frame's own
// behaviour.

#include "editingwindow/CTolvarEditingWindow.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/NSLog.h"
#include "controls/DragUtilities.h"
#include "documents/CDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"

#include <string>
#include <vector>

namespace {

constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;
constexpr DescType kIsRemoteProperty = 'FTP?';
constexpr DescType kConnectionProperty = 'FTPp';
constexpr DescType kPathMenuProperty = 0x465450A5;  // 'FTP' and the byte 0xA5
constexpr AEKeyword kRemotePathKey = 'FTPc';
constexpr AEKeyword kRemoteHostKey = 'FTPh';
constexpr Size kLongestRemotePath = 4096;

RemoteURLMaker gRemoteURLMaker;

std::vector<std::string> PathPieces(const std::string& path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            pieces.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return pieces;
}

CFStringRef CopyUTF8String(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

std::string UTF8OfRecordText(const CAERecord& record, AEKeyword key) {
    auto text = Adopt(record.CopyCFString(key, kQuietly));
    return text ? CFStringGetUTF8(text) : std::string();
}

}  // namespace

void SetRemoteURLMaker(RemoteURLMaker maker) { gRemoteURLMaker = std::move(maker); }

MenuRef NewRemotePathMenu(const std::string& path, const std::string& host) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(0, 0, &menu) != noErr)
        return nullptr;
    const std::vector<std::string> pieces = PathPieces(path);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        auto text = Adopt(CopyUTF8String(*piece));
        AppendMenuItemTextWithCFString(menu, text, 0, kOpenRemoteFolderCommand, nullptr);
    }
    auto hostText = Adopt(CopyUTF8String(host));
    AppendMenuItemTextWithCFString(menu, hostText, 0, 0, nullptr);
    return menu;
}

std::string RemoteFolderOfPathMenuItem(const std::string& path, int pieceCount, int item) {
    if (item < 2 || item > pieceCount)
        return path;
    // The folder of item i ends with the slash after the (n - i + 1)th piece;
    // the path's leading slash is not one of those.
    int slashes = pieceCount - item + 1;
    for (size_t at = path.empty() ? 0 : 1; at < path.size(); ++at)
        if (path[at] == '/' && --slashes == 0)
            return path.substr(0, at + 1);
    return path;
}

bool CTolvarEditingWindow::IsRemoteDocument(CDocument* document) {
    return document && document->GetBooleanProperty(kIsRemoteProperty, kQuietly, false);
}

OSStatus CTolvarEditingWindow::CopyExtraState(MenuRef* out) {
    if (!out)
        return paramErr;
    *out = nullptr;
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    if (!IsRemoteDocument(current.Get()))
        return noErr;
    CAERecord record;
    if (!current->GetPropertyData(kPathMenuProperty, record, typeAERecord, kQuietly, nullptr, nullptr))
        return errAENoSuchObject;
    *out = NewRemotePathMenu(UTF8OfRecordText(record, kRemotePathKey), UTF8OfRecordText(record, kRemoteHostKey));
    return *out ? OSStatus(noErr) : OSStatus(memFullErr);
}

// The URL of the remote document without its password (+1), or null.
static CFURLRef CopyRemoteURLWithoutPassword(CDocument* document) {
    CAERecord connection;
    if (!gRemoteURLMaker || !document->GetPropertyData(kConnectionProperty, connection, typeAERecord, kQuietly,
                                                       nullptr, nullptr))
        return nullptr;
    return gRemoteURLMaker(connection, false);
}

bool CTolvarEditingWindow::ApplyExtraState(DragRef drag) {
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    if (!IsRemoteDocument(current.Get()))
        return false;
    auto url = Adopt(CopyRemoteURLWithoutPassword(current.Get()));
    if (!url)
        return false;
    // The document goes by its id, which outlives nothing: a drop after it
    // closed finds no document instead of a dangling one.
    const UInt32 documentID = current->GetUniqueID();
    if (AddURLFlavorsToDragItem(drag, 1, url) != noErr ||
        AddDragItemFlavor(drag, 1, 'TxtD', &documentID, sizeof documentID,
                          flavorSenderOnly | flavorNotSaved) != noErr) {
        NSLog(NSSTR("The remote document's drag could not be made."));
        return false;
    }
    return true;
}

OSStatus CTolvarEditingWindow::DocumentMatchesURL(DragRef drag, DragItemRef item) {
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    if (!IsRemoteDocument(current.Get()))
        return CTextWindow::DocumentMatchesURL(drag, item);
    auto url = Adopt(CopyRemoteURLWithoutPassword(current.Get()));
    return url ? AddURLFlavorsToDragItem(drag, item, url) : OSStatus(errAENoSuchObject);
}

// The folder goes to the application as a URL event it does not record,
// so that the URL with its password never reaches a script.
void CTolvarEditingWindow::OpenRemoteFolderFromPathMenu(MenuRef menu, MenuItemIndex item) {
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    if (item <= 1 || !menu || !IsRemoteDocument(current.Get()))
        return;
    try {
        CAERecord connection;
        if (!current->GetPropertyData(kConnectionProperty, connection, typeAERecord, kQuietly, nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        UniChar path[kLongestRemotePath / sizeof(UniChar)];
        Size length = 0;
        connection.GetParamPtr(kRemotePathKey, path, sizeof path, typeUnicodeText, &length, 0);
        auto text = Adopt(CFStringCreateWithCharacters(nullptr, path, length / Size(sizeof(UniChar))));
        const int pieces = int(CountMenuItems(menu)) - 1;
        const std::string folder = RemoteFolderOfPathMenuItem(CFStringGetUTF8(text), pieces, item);
        auto folderText = Adopt(CopyUTF8String(folder));
        connection.PutCFString(kRemotePathKey, folderText, 0);
        auto url = Adopt(gRemoteURLMaker ? gRemoteURLMaker(connection, true) : nullptr);
        if (!url)
            RaiseOSErrWithMessage(CODE_LOCATION, unimpErr, CFSTR("Remote folders cannot be opened yet."));
        const std::string urlText = CFStringGetUTF8(CFURLGetString(url));
        CAEDesc urlDesc;
        if (OSErr err = AECreateDesc(typeUTF8Text, urlText.data(), Size(urlText.size()), urlDesc.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
        if (OSErr err = AESendToSelf('GURL', 'GURL', kAENoReply | kAEDontRecord, nullptr, "'----':@", urlDesc.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (Exception& e) {
        e.Display();
    }
}
