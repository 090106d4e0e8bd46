// The compare commands of documents: the two front documents, and a
// document against its file on disk or an earlier version.

#include "compare/CompareCommands.h"

#include "compare/TemporaryCopies.h"
#include "documents/CDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/CTempAppleEvent.h"
#include "windows/AlertSheets.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include "AppKit/NSAlert.h"
#include "foundation/AppIdentity.h"

#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

void RaiseIfError(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

constexpr OSType kTextWindowClass = 'TxtW';
constexpr OSStatus kDocumentParamErr = -50;
// String list 2009 holds the messages below, which are looked up by index. The pair 8 and 9 is the
// preferred text, and 5 is the fallback when either of those is missing or empty.
constexpr SInt16 kCompareStrings = 2009;
constexpr SInt16 kIdenticalFilesMessage = 5, kSameAsDiskMessage = 8, kSameAsDiskDetail = 9;
constexpr AEFlags kQuiet = kAEFlagQuiet | kAEFlagCoercionQuiet;
constexpr size_t kCopyChunk = 1 << 20;

// Window indexes start at 1. A missing window manager, a missing window and a window without a
// document all give null, so callers test one result.
CDocument* CurrentDocumentOfWindow(long index) {
    MAEWindowManager* windows = MAEWindowManager::Get();
    SmartPtr<CWindow> window = windows ? windows->GetNthWindow(index, kTextWindowClass) : nullptr;
    return window ? window->GetCurrentDocument() : nullptr;
}

// The out parameters mean something only when the result is true. Two windows onto the same
// document are refused by the last test, since there would be nothing to compare; once the count
// passes, the pointers may be written even though the answer is false.
bool GetFrontDocumentsToCompare(CDocument** first, CDocument** second) {
    MAEWindowManager* windows = MAEWindowManager::Get();
    if (!windows || windows->CountWindows(kTextWindowClass) < 2)
        return false;
    *first = CurrentDocumentOfWindow(1);
    *second = CurrentDocumentOfWindow(2);
    return *first && *second && *first != *second;
}

// Gives 0 for a document without a file, and for one whose path or status can't be read, so it
// counts as older than a file modified after 1970. The value counts from the Unix epoch, not from
// the 2001 epoch of CFAbsoluteTime, so compare it only with another result of this function.
CFAbsoluteTime ModificationTime(CDocument* document) {
    OSErr err = noErr;
    ObjectRef<CFURLRef> url = Adopt(document->HasFile() ? document->CopyFileURL(&err) : nullptr);
    UInt8 path[PATH_MAX];
    struct stat status;
    if (!url || !CFURLGetFileSystemRepresentation(url.Get(), true, path, sizeof path) ||
        ::stat(reinterpret_cast<const char*>(path), &status) != 0)
        return 0;
    // Nanoseconds become a fraction, so 500000000 ns adds 0.5 and two saves within one second can
    // still be told apart.
    return CFAbsoluteTime(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9;
}

// The container is made first and the document's unique ID is then added to the same specifier.
// Failure of either step raises, so a caller needs to be inside a try block.
void SpecifierOf(CDocument* document, CAEObjectSpecifier& specifier) {
    if (!document->MakeContainerSpecifier(specifier, 0, nullptr, nullptr) || !document->MakeUniqueIDSpecifier(specifier))
        RaiseOSErr(CODE_LOCATION, kCompareCannotBeMadeErr);
}

std::string PathOf(CFURLRef url) {
    UInt8 buffer[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return {};
    return reinterpret_cast<const char*>(buffer);
}

// Copies the file's bytes into a new file (never over an existing one).
OSStatus CopyFileBytes(const std::string& from, const std::string& to) {
    // A missing source is reported as -43 (file not found), and other failures to open it as -36
    // (I/O error).
    StFileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.IsOpen())
        return errno == ENOENT ? -43 : -36;
    // O_EXCL makes the open fail if the name is already taken, which is reported as -48 (duplicate
    // file name). Mode 0600 keeps the copy private to the user while it is written.
    StFileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.IsOpen())
        return errno == EEXIST ? -48 : -36;
    std::vector<char> buffer(kCopyChunk);
    // Reads go by explicit offset until one returns 0. A file of 2.5 MiB takes chunks of 1048576,
    // 1048576 and 524288 bytes, then the empty read that ends the loop. A failed read or write
    // removes the partial target, so the caller has only its folder to clean up.
    for (off_t at = 0;;) {
        const ssize_t got = ReadFullyAt(source.Get(), at, buffer.data(), buffer.size());
        if (got < 0 || (got > 0 && WriteFully(target.Get(), buffer.data(), size_t(got)) != 0)) {
            ::unlink(to.c_str());
            return -36;
        }
        if (got == 0)
            break;
        at += got;
    }
    return noErr;
}

void ShowSheetOrAlert(CWindow* window, CFStringRef message, CFStringRef informative) {
    if (window) {
        BeginAlertSheet(kAlertNoteAlert, message, kAlertDefaultTitle, nullptr, nullptr, window, nullptr, 0, nullptr,
                        informative);
        return;
    }
    // Without a window there is nothing to attach a sheet to, so a modal alert is run instead and
    // released here afterwards.
    if (NSAlert* alert = CreateStandardAlert(kAlertNoteAlert, message, kAlertDefaultTitle, nullptr, nullptr,
                                             informative)) {
        alert->runModal();
        alert->release();
    }
}

// Null when the document has no text window; the compare commands below use this as a precondition
// test as well as to find a parent for their sheets.
CWindow* FirstTextWindowOf(CDocument* document) {
    SmartPtr<AEValue> window = document->GetNthWindow(kTextWindowClass, 1);
    return dynamic_cast<CWindow*>(window.Get());
}

}  // namespace

bool CanCompareFrontDocuments() {
    CDocument *first = nullptr, *second = nullptr;
    return GetFrontDocumentsToCompare(&first, &second);
}

void CompareFrontDocuments() {
    CDocument *first = nullptr, *second = nullptr;
    if (!GetFrontDocumentsToCompare(&first, &second)) {
        PlayAlertSound();
        return;
    }
    CompareDocuments(first, second);
}

// Exceptions end here: a null document, a specifier that can't be made or a failed request is
// displayed to the user, and the caller learns nothing of it.
void CompareDocuments(CDocument* first, CDocument* second) {
    try {
        if (!first || !second)
            RaiseOSErr(CODE_LOCATION, -1728);
        // The later-modified document is the new side; a tie makes the first new.
        const bool firstIsNew = ModificationTime(first) >= ModificationTime(second);
        // Roles follow modification time, not window order. With times 100 for first and 200 for
        // second, second becomes the new item; two unsaved documents both have time 0, so first
        // does.
        CAEObjectSpecifier newItem, oldItem;
        SpecifierOf(firstIsNew ? first : second, newItem);
        SpecifierOf(firstIsNew ? second : first, oldItem);
        CAETempRecord options;
        BuildCompareOptionsFromPreferences(options.Ptr());
        SendCompareRequest(newItem, oldItem, &static_cast<const AEDesc&>(options));
    } catch (Exception& e) {
        e.Display();
    }
}

// The suffix goes before the extension, so that the copy keeps its file type: "notes.txt" with
// "#OnDisk" gives "notes#OnDisk.txt", and "a.tar.gz" gives "a.tar#OnDisk.gz". ".profile" and
// "name." have no extension by this rule and get the suffix at the end.
std::string TemporaryCopyName(const std::string& fileName, const char* suffix) {
    const size_t dot = fileName.rfind('.');
    // An extension needs at least one character before its dot.
    if (dot == std::string::npos || dot == 0 || dot + 1 >= fileName.size())
        return fileName + suffix;
    return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

// Copies the file to a temporary folder, sends a compare request with the file as the direct
// object and the copy as the old item, and waits for the reply to decide what becomes of the copy.
// Errors from copying and comparing are shown here and also returned; the earlier checks return a
// code without an alert.
OSStatus CompareWithDiskFile(CDocument* document) {
    if (!document || !document->HasFile() || !FirstTextWindowOf(document))
        return kDocumentParamErr;
    CWindow* window = FirstTextWindowOf(document);
    OSErr urlErr = noErr;
    ObjectRef<CFURLRef> file = Adopt(document->CopyFileURL(&urlErr));
    const std::string path = PathOf(file.Get());
    if (!file || path.empty())
        return urlErr ? urlErr : -43;
    // The copy of the file as it is on disk, in a private folder of its own
    // (not beside the file, where others may read or replace it).
    std::string folder = (std::getenv("TMPDIR") && *std::getenv("TMPDIR") == '/' ? std::getenv("TMPDIR") : "/tmp") +
                         std::string("/quillet-ondisk-XXXXXX");
    // mkdtemp replaces the X's in the string itself and creates the folder with mode 0700, so the
    // copy's path can be built only after this call.
    if (!::mkdtemp(folder.data()))
        return -36;
    const std::string copy = folder + "/" + TemporaryCopyName(path.substr(path.rfind('/') + 1), "#OnDisk");
    // The file has to go before the folder, because rmdir removes only empty directories. The
    // lambda holds references to copy and folder and must not outlive this function.
    auto removeCopy = [&] {
        ForgetTemporaryCopy(copy);
        ::unlink(copy.c_str());
        ::rmdir(folder.c_str());
    };
    if (OSStatus err = CopyFileBytes(path, copy)) {
        ::rmdir(folder.c_str());
        ShowErrorAlert(err);
        return err;
    }
    ::chmod(copy.c_str(), 0400);  // the old side is for reading only
    // The copy is noted only once it is complete, which is why the failure path above has nothing
    // to forget.
    NoteTemporaryCopy(copy);
    try {
        ObjectRef<CFURLRef> copyURL = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(copy.data()), CFIndex(copy.size()), false));
        OSErr err = noErr;
        CTempAppleEvent request(kCompareRequestClass, kCompareRequestID, &err);
        RaiseIfError(err);
        CAERecord& event = request;
        event.PutURL(keyDirectObject, (NSURL*)file.Get(), 0);
        event.PutURL(kCompareOldItemKey, (NSURL*)copyURL.Get(), 0);
        CTempAppleEvent reply;
        request.fIgnoreTimeout = true;
        // The wait has no time limit, as the reply is needed before the copy can be either deleted
        // or left in place for the comparison that uses it.
        request.Send(reply.Ptr(), kAEWaitReply, kAENormalPriority, kNoTimeOut);
        CAETempDesc result;
        reply.GetParamDesc(keyDirectObject, result, typeAERecord, kQuiet);
        const bool differences =
            result.GetType() == typeAERecord &&
            CAERecord::Over(result).GetBoolean(kCompareDifferencesFoundKey, false, kQuiet);
        // With no differences the copy has served its purpose and is removed before the message
        // appears. With differences it stays on disk as the old side.
        if (!differences) {
            removeCopy();
            auto message = Adopt(CFStringCreateFromStringListResource(nullptr, kCompareStrings, kSameAsDiskMessage));
            auto detail = Adopt(CFStringCreateFromStringListResource(nullptr, kCompareStrings, kSameAsDiskDetail));
            if (message && CFStringGetLength(message.Get()) && detail && CFStringGetLength(detail.Get())) {
                ShowSheetOrAlert(window, message.Get(), detail.Get());
            } else {
                auto fallback =
                    Adopt(CFStringCreateFromStringListResource(nullptr, kCompareStrings, kIdenticalFilesMessage));
                ShowSheetOrAlert(window, fallback.Get(), nullptr);
            }
        } else if (access(copy.c_str(), F_OK) != 0) {
            ::rmdir(folder.c_str());  // the window's end already took the copy
        }
        return noErr;
    } catch (Exception& e) {
        // Covers a failure at any step after the copy was noted, so neither the file nor its
        // folder is left behind.
        removeCopy();
        e.Display();
        return e.GetOSStatus();
    }
}

// Checks the document just as the disk comparison does, then reports that there are no versions. A
// result of noErr means that the message was put up, not that anything was compared.
OSStatus CompareWithPreviousVersion(CDocument* document) {
    if (!document || !document->HasFile() || !FirstTextWindowOf(document))
        return kDocumentParamErr;
    OSErr err = noErr;
    ObjectRef<CFURLRef> file = Adopt(document->CopyFileURL(&err));
    if (!file)
        return err ? err : -43;
    // This system keeps no store of earlier versions of a file.
    auto detail = Adopt(CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("According to the OS, no previous versions are stored for the file at \u201C%s\u201D."),
        PathOf(file.Get()).c_str()));
    ShowSheetOrAlert(FirstTextWindowOf(document), CFSTR("No previous versions are available."), detail.Get());
    return noErr;
}
