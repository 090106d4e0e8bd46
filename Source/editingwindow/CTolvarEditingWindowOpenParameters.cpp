// What an open event may ask of a new untitled document in an editing
// window: the text of a file ('data'), removed afterwards when 'Nuke' asks
// and the file is one of the program's own temporary files, a caret line and
// column ('PSLn', 'PSCh'), the caret at the top ('VTop'), and a clean start
// ('Clen').

#include "editingwindow/CTolvarEditingWindow.h"

#include "CoreServices/Folders.h"
#include "documents/CTextDocument.h"
#include "documents/TextFileReader.h"
#include "editingwindow/CEditingTextView.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

std::string PathOfURL(CFURLRef url) {
    char path[PATH_MAX] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

// The real path, or empty.
std::string Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

bool IsProgramTemporaryFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid())
        return false;
    const std::string folder = Resolved(Folders::TemporaryItemsFolder());
    const std::string file = Resolved(path);
    return !folder.empty() && file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
           file[folder.size()] == '/';
}

void CTolvarEditingWindow::ApplyOpenParameters(CDocument* document, TAEServerEvent* event) {
    if (!document || !event || document->HasFile())
        return;
    const CAERecord& parameters = CAERecord::Over(event->GetEvent());
    CAETempDesc data;
    if (!parameters.GetParamDesc('data', data, typeFileURL, kQuietly))
        return;
    try {
        auto url = Adopt(data.CopyCFURL(kQuietly));
        if (!url)
            return;
        TextFileReadInfo info;
        OSStatus err = noErr;
        std::unique_ptr<UniChar[]> text(ReadTextFileFromURLWithDefaults(url, &info, &err));
        if (!text && err)
            RaiseOSErr(CODE_LOCATION, err);
        if (info.cameFromOpenDocument)
            text.release();  // borrowed from the open document, not ours to delete
        // Only a file the program made itself is removed: a request from
        // elsewhere never deletes the user's files.
        const std::string path = PathOfURL(url);
        if (parameters.GetBoolean('Nuke', false, kQuietly) && IsProgramTemporaryFile(path))
            unlink(path.c_str());
        CEditingTextView* view = GetEditingTextView(document);
        if (!view)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        const SInt32 length = SInt32(info.length);
        if (length > 0) {
            if (auto* textDocument = dynamic_cast<CTextDocument*>(document))
                textDocument->SetTextEncoding(info.encodingFound, true);
            if (OSStatus inserted = view->InsertChars(text ? text.get() : nullptr, length, nullptr, false))
                RaiseOSErr(CODE_LOCATION, inserted);
        }
        const SInt32 line = parameters.GetSInt32('PSLn', 0, kQuietly);
        SInt32 caret = parameters.GetBoolean('VTop', false, kQuietly) ? 0 : length;
        if (line > 0) {
            caret = view->GetHardLineOffset(line - 1);
            const SInt32 column = parameters.GetSInt32('PSCh', 0, kQuietly);
            if (column - 1 > 0)
                caret = std::min(view->GetHardLineEnd(caret), caret + column - 1);
        }
        view->SetSelection(caret, caret, -1, true, true);
        view->ScrollSelectionIntoView(false, false);
        if (parameters.GetBoolean('Clen', false, kQuietly))
            document->SetDirty(false);
    } catch (Exception& e) {
        e.Display();
    }
}
