// CZendrelTextView: the document's counterpart files (a header for an
// implementation file and the reverse), the files its include lines name,
// and Open Selection, the file or URL the selected text names.
// Names from the text are only ever looked up as files and opened as
// documents; nothing in them is run.

#include "textview/CZendrelTextView.h"

#include "Foundation/NSArray.h"
#include "HIToolbox/Menus.h"
#include "documents/CTextDocument.h"
#include "documents/EmacsVariables.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/ProcessUtilities.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr UInt32 kGoToCounterpartFlags = 3;
constexpr UInt32 kSystemIncludeKind = 4;
constexpr UInt32 kURLIncludeKind = 11;
// Stands for "no position known". GoToCounterpart turns it into the first entry.
constexpr int kNoCounterpartIndex = INT_MAX;

// One finder shared by all views, built on first use. It starts out empty, which makes
// CopyCounterparts use FindSiblingCounterparts.
CZendrelTextView::CounterpartFinder& InstalledFinder() {
    static CZendrelTextView::CounterpartFinder finder;
    return finder;
}

// The error_code form gives false for a missing or unreadable path instead of throwing. Folders
// give false as well.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The document's file as a path, or "" for a document without one.
std::string DocumentPath(CTextDocument* document) {
    OSErr err = noErr;
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    if (!url)
        return std::string();
    auto path = Adopt(CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle));
    return path ? CFStringGetUTF8(path.Get()) : std::string();
}

// The caller owns the result. The final false says that the path is not a folder.
CFURLRef CreateFileURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), false);
}

// "/..." or a home path ("~/...", "~user/..."), expanded; else "".
std::string AbsoluteOrHomePath(const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    if (name.empty() || name[0] != '~')
        return std::string();
    auto text = Adopt(CFStringCreateWithUTF8(name));
    auto expanded = Adopt(text ? CFStringCreateByExpandingTildeInPath(nullptr, text.Get()) : nullptr);
    const std::string path = expanded ? CFStringGetUTF8(expanded.Get()) : std::string();
    // A "~" name that did not expand to a path from the root counts as no path, so callers go on
    // to their other readings of the name.
    return !path.empty() && path[0] == '/' ? path : std::string();
}

// Where an include line's name may be, in the order they are tried.
std::vector<fs::path> IncludeCandidates(const std::string& name, UInt32 kind, const std::string& documentPath) {
    // An absolute or home path is the only candidate, whatever kind of include line it came from.
    if (const std::string absolute = AbsoluteOrHomePath(name); !absolute.empty())
        return {fs::path(absolute)};
    if (kind == kSystemIncludeKind)
        return {fs::path("/usr/local/include") / name, fs::path("/usr/include") / name};
    // Without a file there is no folder to start from, so the list is empty and OpenIncludedFile
    // ends in the alert sound.
    if (documentPath.empty())
        return {};
    // For "b/util.h" in /p/a/main.c this gives /p/a/b/util.h.
    return {fs::path(documentPath).parent_path() / name};
}

// The Open File by Name window, with the text to search for (or none).
OSStatus OpenFileByNameWindow(CFStringRef searchText) {
    constexpr AESendMode kWaitAndInteract = kAEWaitReply | kAECanInteract;
    const char* window = "'----':obj {form:prop, want:type(prop), seld:type('OFBN'), from:'null'()}";
    if (!searchText || CFStringGetLength(searchText) == 0)
        return AESendToSelf('aevt', 'odoc', kWaitAndInteract, nullptr, window);
    CAEDesc text;
    text.SetCFString(searchText);
    return AESendToSelf('aevt', 'odoc', kWaitAndInteract, nullptr,
                        "'----':obj {form:prop, want:type(prop), seld:type('OFBN'), from:'null'()}, "
                        "'prdt':{ 'SPst':@ }",
                        text.Ptr());
}

// Takes a trailing ":line" or ":line:column" (decimal digits) off the name.
void SplitLineReference(std::string* name, SInt32* line, SInt32* column) {
    SInt32 numbers[2] = {0, 0};
    int found = 0;
    while (found < 2) {
        const size_t colon = name->rfind(':');
        // Stops when no name would be left before the colon or no digits follow it. The last test
        // allows at most nine digits, so the value fits an SInt32 and std::stol cannot overflow.
        if (colon == std::string::npos || colon == 0 || colon + 1 == name->size() || colon + 10 < name->size())
            break;
        const std::string digits = name->substr(colon + 1);
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            break;
        numbers[found++] = SInt32(std::stol(digits));
        name->erase(colon);
    }
    *line = found == 2 ? numbers[1] : numbers[0];
    *column = found == 2 ? numbers[0] : 0;
}

// A name taken relative to a folder: "./" or "../" first, or a first
// component that is not empty or white space.
bool IsRelativePathName(const std::string& name) {
    if (name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0)
        return true;
    // Without a slash the whole name is the first component, so a plain "a.c" counts as relative.
    // "/a.c" has an empty first component and does not.
    const std::string first = name.substr(0, name.find('/'));
    return first.find_first_not_of("\t\f \n") != std::string::npos;
}

// The include entry the pop-up's item names: the pop-up is the storage's
// include menu, so its item's title is the entry's name.
bool FindIncludeOfPopupItem(CTextStorage* storage, SInt16 item, SInt32* index) {
    // Builds the include menu afresh in a temporary menu, just to learn the title at the item's
    // position. The item number must therefore come from a pop-up built from the same text.
    MenuRef menu = nullptr;
    if (CreateNewMenu(1, 0, &menu) != noErr || !menu)
        return false;
    SInt16 current = 0;
    CFStringRef title = nullptr;
    // When building fails or the item is past the end, the title stays null, the loop below does
    // not run and the result is false.
    if (storage->BuildFunctionMenu(true, false, menu, &current, 0) == noErr && item <= CountMenuItems(menu))
        CopyMenuItemTextAsCFString(menu, MenuItemIndex(item), &title);
    // The title is a copy with its own reference, so it outlives the menu.
    ReleaseMenu(menu);
    auto chosen = Adopt(title);
    // If several entries share a name, the first is taken. The index is written only when one
    // matches.
    for (SInt32 i = 0; chosen && i < storage->GetIncludeList().GetCount(); ++i) {
        auto name = Adopt(storage->CopyIncludeName(i));
        if (name && CFStringCompare(name.Get(), chosen.Get(), 0) == kCFCompareEqualTo) {
            *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// Tries the selected text as an absolute or home path, then as a path from the document's folder,
// then as a URL. Whatever does not open ends in the Open File by Name window.
OSStatus CZendrelTextView::OpenSelection() {
    OSErr err = noErr;
    // A name followed by ":line" or ":line:column" takes them in.
    auto selected = Adopt(ExtendSelectionOverLineReference(&err));
    if (!selected)
        selected = Adopt(CopySelectedText(&err));
    // Trimming changes the string in place, so it needs a mutable copy.
    auto text = Adopt(selected ? CFStringCreateMutableCopy(nullptr, 0, selected.Get()) : nullptr);
    if (text)
        CFStringTrimWhitespace(text.Get());
    if (!text || CFStringGetLength(text.Get()) == 0)
        return OpenFileByNameWindow(nullptr);
    // The line reference is cut from this copy only; the text itself stays whole for the URL event
    // and the window.
    std::string name = CFStringGetUTF8(text.Get());
    SInt32 line = 0, column = 0;
    SplitLineReference(&name, &line, &column);
    const std::string documentPath = DocumentPath(GetDocument());
    fs::path target;
    if (const std::string absolute = AbsoluteOrHomePath(name); !absolute.empty()) {
        target = absolute;
    } else if (IsRelativePathName(name) && !documentPath.empty()) {
        // Folds ".." by text alone, without reading the disk: "../inc/a.h" from /p/src becomes
        // /p/inc/a.h.
        target = (fs::path(documentPath).parent_path() / name).lexically_normal();
    } else if (name.find("://") != std::string::npos) {
        CAEDesc url;
        url.SetCFString(text.Get());
        if (AESendToSelf('GURL', 'GURL', kAEWaitReply | kAECanInteract, nullptr, "'----':@, 'Rcnt':true()",
                         url.Ptr()) == noErr)
            return noErr;
    }
    // Needs both an existing file and a successful open; if either is lacking, control drops to
    // the window below.
    if (!target.empty() && IsRegularFile(target))
        if (auto url = Adopt(CreateFileURL(target.string()));
            url && OpenFileAsDocument(url.Get(), line, column) == noErr)
            return noErr;
    return OpenFileByNameWindow(text.Get());
}

// Replaces the finder for all views. Passing an empty one brings back the sibling search.
void CZendrelTextView::SetCounterpartFinder(CounterpartFinder finder) { InstalledFinder() = std::move(finder); }

// Lists the files in the same folder that share the name up to the last extension, sorted, with
// the file itself among them. The flags and the hint are not used. A file with no siblings gives
// an empty list.
std::vector<std::string> CZendrelTextView::FindSiblingCounterparts(const std::string& path, UInt32, CFStringRef,
                                                                   int* index) {
    const fs::path file(path);
    std::vector<std::string> found;
    std::error_code error;
    // A folder that cannot be read ends the loop instead of throwing, and the list is then treated
    // like one without siblings.
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const fs::path& other = it->path();
        // Only the last extension is dropped: "a.test.cpp" has the stem "a.test" and does not
        // match "a.h". Names without an extension are passed over, as are folders such as "a.d".
        if (other.stem() == file.stem() && !other.extension().empty() &&
            (other.filename() == file.filename() || IsRegularFile(other)))
            found.push_back(other.string());
    }
    // The loop can miss the file itself, for instance when it has no extension. It must be in the
    // list for the position below to be right.
    if (std::find(found.begin(), found.end(), file.string()) == found.end())
        found.push_back(file.string());
    // A directory is read in no set order, so sorting is what keeps the positions the same from
    // one call to the next.
    std::sort(found.begin(), found.end());
    // One past the file's own place, which is the place of the next file. With a.cpp and a.h,
    // a.cpp gets 1, pointing to a.h, and a.h gets 2, which GoToCounterpart wraps to 0.
    if (index)
        *index = found.size() < 2 ? kNoCounterpartIndex
                                  : int(std::find(found.begin(), found.end(), file.string()) - found.begin()) + 1;
    if (found.size() < 2)
        found.clear();
    return found;
}

// Despite the name, the array is autoreleased and the caller must not release it. Null with noErr
// means there is no document, a scratch document or one without a file; null with an error means
// that the text could not be read.
NSArray* CZendrelTextView::CopyCounterparts(UInt32 flags, int* index, OSStatus* err) {
    // Both outputs are set before the first early return, so callers can read them whatever the
    // result.
    if (index)
        *index = kNoCounterpartIndex;
    if (err)
        *err = noErr;
    CTextDocument* document = GetDocument();
    if (!document || document->IsScratch())
        return nullptr;
    const std::string path = DocumentPath(document);
    if (path.empty())
        return nullptr;
    OSStatus textErr = noErr;
    auto text = Adopt(GetTextStorage()->CopyText(&textErr));
    if (!text) {
        if (err)
            *err = textErr;
        return nullptr;
    }
    auto hint = Adopt(CopyEmacsVariable(text.Get(), CFSTR("x-counterpart")));
    std::vector<std::string> files;
    if (hint) {
        // Joining with an absolute name replaces the folder, so the variable may hold either a
        // relative or a full path.
        const fs::path named = fs::path(path).parent_path() / CFStringGetUTF8(hint.Get());
        // A named file that exists is the whole answer, and the index keeps its "no position"
        // value. One that does not exist leaves the list empty, and the finder is asked instead.
        if (IsRegularFile(named))
            files.push_back(named.lexically_normal().string());
    }
    if (files.empty()) {
        const CounterpartFinder& finder = InstalledFinder();
        // The hint is null when the text has no such variable, so an installed finder has to allow
        // for that.
        files = finder ? finder(path, flags, hint.Get(), index) : FindSiblingCounterparts(path, flags, hint.Get(), index);
    }
    auto urls = Adopt(CFArrayCreateMutable(nullptr, CFIndex(files.size()), &kCFTypeArrayCallBacks));
    for (const std::string& file : files)
        if (auto url = Adopt(CreateFileURL(file)))
            CFArrayAppendValue(urls.Get(), url.Get());
    // Detach gives up this function's reference and CFAutorelease takes it over. The cast works
    // because CFArray and NSArray are toll-free bridged.
    return reinterpret_cast<NSArray*>(const_cast<void*>(CFAutorelease(urls.Detach())));
}

void CZendrelTextView::GoToCounterpart() {
    int index = kNoCounterpartIndex;
    OSStatus status = noErr;
    CFArrayRef counterparts = reinterpret_cast<CFArrayRef>(CopyCounterparts(kGoToCounterpartFlags, &index, &status));
    const CFIndex count = counterparts ? CFArrayGetCount(counterparts) : 0;
    if (status == noErr && count > 0) {
        // Wraps from the last file to the first, so that repeated calls go round the whole set. An
        // unknown position also starts at the first entry.
        if (index == kNoCounterpartIndex || index >= count)
            index = 0;
        status = OpenFileAsDocument(static_cast<CFURLRef>(CFArrayGetValueAtIndex(counterparts, index)));
    } else if (status == noErr) {
        PlayAlertSound();
    }
    ShowErrorAlert(status);
}

// The open event takes a list, so the URL is wrapped in an array of one. The array keeps its own
// reference, and the caller still owns the URL it passed.
OSStatus OpenFileAsDocument(CFURLRef url, SInt32 line, SInt32 column, CFStringRef searchText) {
    const void* item = url;
    auto list = Adopt(CFArrayCreate(nullptr, &item, 1, &kCFTypeArrayCallBacks));
    return SendOpenDocumentsEventToSelf(reinterpret_cast<NSArray*>(const_cast<void*>(static_cast<const void*>(list.Get()))),
                                        true, line, column, searchText);
}

// Opens the include chosen in the pop-up, whose items count from 1. An item that matches no entry
// is ignored silently; an entry that cannot be found as a file gives the alert sound.
void CZendrelTextView::OpenIncludedFile(SInt16 item) {
    CTextStorage* storage = GetTextStorage();
    SInt32 index = -1;
    if (item < 1 || !FindIncludeOfPopupItem(storage, item, &index))
        return;
    const XQIncludeEntry entry = storage->GetIncludeList().GetItemAt(index);
    auto name = Adopt(storage->CopyIncludeName(index));
    if (!name || CFStringGetLength(name.Get()) == 0) {
        PlayAlertSound();
        return;
    }
    try {
        if (entry.kind == kURLIncludeKind) {
            // The URL object only tests whether the name parses; the event carries the name
            // itself. A name that does not parse goes on to the file search below.
            if (auto url = Adopt(CFURLCreateWithString(nullptr, name.Get(), nullptr))) {
                CAEDesc text;
                text.SetCFString(name.Get());
                // Sent without waiting for a reply, so only a failure to send is noticed. It is
                // raised to the catch below, which logs it and returns without the alert sound.
                if (OSErr err = AESendToSelf('GURL', 'GURL', kAENoReply | kAECanInteract, nullptr,
                                             "'----':@, 'Brid':true()", text.Ptr()))
                    RaiseOSErr(CODE_LOCATION, err);
                return;
            }
        }
        // The first candidate that exists and opens wins. One that exists but fails to open does
        // not end the search.
        for (const fs::path& candidate : IncludeCandidates(CFStringGetUTF8(name.Get()), entry.kind,
                                                           DocumentPath(GetDocument()))) {
            if (!IsRegularFile(candidate))
                continue;
            auto url = Adopt(CreateFileURL(candidate.lexically_normal().string()));
            if (url && OpenFileAsDocument(url.Get()) == noErr)
                return;
        }
    } catch (const Exception& exception) {
        exception.Log(false);
        return;
    }
    PlayAlertSound();
}
