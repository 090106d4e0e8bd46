/*
 * Carries a compare request from sending to answer. The senders at the end build an Apple event
 * and wait for its reply; the handler turns both items into URLs, pairs a file with its namesake
 * in a folder, refuses pairs that cannot be compared, and runs the text or the folder comparison.
 * A result with differences goes through the installed presenter, one without them becomes a
 * reason in the reply. Failures travel as exceptions until a sender shows them in an alert. The
 * shared state is the presenter and the set of temporary copies, and a copy has to be noted before
 * its comparison reaches the presenter.
 */
#include "compare/CompareCommands.h"

#include "compare/FolderComparison.h"
#include "compare/TemporaryCopies.h"
#include "documents/CDocument.h"
#include "documents/TextFileReader.h"
#include "documents/WindowAndDocumentURLs.h"
#include "files/CFileFilter.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/StProgressController.h"
#include "scripting/AEValueAccess.h"
#include "scripting/CAERecord.h"
#include "scripting/CTempAppleEvent.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "windows/AlertSheets.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include "AppKit/NSAlert.h"
#include "AppleEvents/AEHelpers.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void RaiseIfError(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

constexpr SInt16 kCompareStrings = 2009;
constexpr SInt16 kSameItemMessage = 1, kFileAgainstFolderMessage = 2, kNoDifferencesTitle = 4,
                 kIdenticalFilesMessage = 5, kIdenticalFoldersMessage = 6, kEmptyFoldersMessage = 7,
                 kSameAsDiskMessage = 8, kSameAsDiskDetail = 9;
constexpr SInt16 kProgressStrings = 2006, kFolderProgressTitle = 1;
constexpr OSStatus kNoFileURLErr = -43;
constexpr OSStatus kNotComparableObjectErr = -1700;
constexpr OSStatus kNoSuchDocumentErr = -1728;
constexpr OSStatus kSpecifierErr = 20067;
constexpr OSStatus kNoWindowErr = -108;
constexpr OSType kTextWindowClass = 'TxtW';
// For values that may be absent or of another type: the callers test the descriptor type or a null
// result, or pass a default, where a read with flags 0 is expected to raise.
constexpr AEFlags kQuiet = kAEFlagQuiet | kAEFlagCoercionQuiet;

// While this is null, Present answers without a window and runs the disposal work itself.
DiffWindowPresenter gPresenter = nullptr;

// The temporary copies owed a removal, by path.
std::set<std::string>& PendingTemporaryCopies() {
    // A function-local static is built on first use, so noting a copy does not depend on the
    // initialisation order of other source files.
    static std::set<std::string> copies;
    return copies;
}

// The caller owns the string, which is why the calls here wrap it in Adopt.
CFStringRef CopyCompareString(SInt16 index) {
    return CFStringCreateFromStringListResource(nullptr, kCompareStrings, index);
}

[[noreturn]] void RaiseWithCompareMessage(OSStatus err, SInt16 index) {
    auto message = Adopt(CopyCompareString(index));
    RaiseOSErrWithMessage(CODE_LOCATION, err, message.Get());
}

// Gives an empty string for a null URL or a path that does not fit the buffer, and callers test
// for that. Trailing slashes go, so a folder URL's "/a/b/" becomes "/a/b" and its last component
// can be split off; the root "/" stays as it is.
std::string PathOfURL(CFURLRef url) {
    UInt8 buffer[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return {};
    std::string path = reinterpret_cast<const char*>(buffer);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

ObjectRef<CFURLRef> URLForPath(const std::string& path, bool isFolder) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), isFolder));
}

// --- Items to URLs ---------------------------------------------------------------------------

ObjectRef<CFURLRef> CopyURLOfObject(AEValue* object) {
    // Tries the document first, then the window. Any other object gives an empty reference rather
    // than an error, which tells CopyItemURL to try the specifier as a file.
    if (auto* document = dynamic_cast<CDocument*>(object)) {
        // One window of either class is enough; a document without any is refused as not
        // comparable.
        if (document->CountWindows(kTextWindowClass) + document->CountWindows('cwin') < 1)
            RaiseOSErr(CODE_LOCATION, kNotComparableObjectErr);
        ObjectRef<CFURLRef> url = Adopt(CopyDocumentURL(document));
        if (!url)
            RaiseOSErr(CODE_LOCATION, kCompareCannotBeMadeErr);
        return url;
    }
    if (auto* window = dynamic_cast<CWindow*>(object)) {
        // A window is compared through its current document; only a window without one is named by
        // its own URL.
        CDocument* current = window->GetCurrentDocument();
        ObjectRef<CFURLRef> url = Adopt(current ? CopyDocumentURL(current) : CopyWindowURL(window));
        if (!url)
            RaiseOSErr(CODE_LOCATION, kCompareCannotBeMadeErr);
        return url;
    }
    return {};
}

// The item as one URL: a file (by URL or file reference), a document, a
// window, or an object specifier of a file.
ObjectRef<CFURLRef> CopyItemURL(const AppleEvent& event, AEKeyword key) {
    const CAERecord& parameters = CAERecord::Over(event);
    CAETempDesc item;
    // The wild card keeps the descriptor in the type it was sent in, so the test below can tell an
    // object specifier from a direct file reference.
    parameters.GetParamDesc(key, item, typeWildCard, 0);  // required: raises when missing
    if (item.GetType() != typeObjectSpecifier) {
        ObjectRef<CFURLRef> url = Adopt(parameters.CopyCFURL(key, kQuiet));
        if (!url)
            RaiseOSErr(CODE_LOCATION, kNoFileURLErr);
        return url;
    }
    SmartPtr<AEValue> object = AEResolveToValue(item, kAEFlagQuiet);
    if (!object)
        RaiseOSErr(CODE_LOCATION, kSpecifierErr);
    if (ObjectRef<CFURLRef> url = CopyURLOfObject(object.Get()))
        return url;
    // The object is neither a document nor a window, so the specifier itself is coerced to a file
    // URL; a coercion that ends in any other type counts as no file.
    CAEDesc asFile;
    if (AEDescAs(item, typeFileURL, asFile) != typeFileURL)
        RaiseOSErr(CODE_LOCATION, kNoFileURLErr);
    // CopyCFURL reads by key from a record, so the coerced descriptor goes into a scratch record
    // just to be read back as a URL.
    CAETempRecord holder;
    holder.PutParamDesc(keyDirectObject, asFile, 0);
    ObjectRef<CFURLRef> url = Adopt(holder.CopyCFURL(keyDirectObject, kQuiet));
    if (!url)
        RaiseOSErr(CODE_LOCATION, kNoFileURLErr);
    return url;
}

// Follows symbolic links, so a link to a folder is a folder. A missing item answers false and is
// handled as a file, whose reading then reports the failure.
bool IsFolderURL(CFURLRef url) {
    if (URLIsWindowOrDocumentURL(url))
        return false;
    struct stat status;
    const std::string path = PathOfURL(url);
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back. The
// root "/" gives an empty name.
std::string LastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A file against a folder: the file of the same name inside the folder,
// when there is one.
void MatchFileInFolder(ObjectRef<CFURLRef>& folder, CFURLRef other) {
    // An empty name, or a window or document on the other side, leaves the folder as it is; the
    // handler then refuses the pair as file against folder.
    const std::string name = LastComponent(PathOfURL(other));
    if (name.empty() || URLIsWindowOrDocumentURL(other))
        return;
    const std::string candidate = PathOfURL(folder.Get()) + "/" + name;
    // lstat looks at the entry itself, so a link counts as a match even when its target is gone.
    // The handler asks IsFolderURL again afterwards, and that follows the link.
    struct stat status;
    if (::lstat(candidate.c_str(), &status) != 0)
        return;
    folder = URLForPath(candidate, S_ISDIR(status.st_mode));
}

// --- Texts ---------------------------------------------------------------------------------

// One side's text: an open document's characters, or a file read as text.
class ComparedItemText {
public:
    // Either borrows the characters of an open document or reads the file. The document branch
    // leaves fReadsAsItsBytes false, so a comparison with a window or document takes its answer
    // from the texts and not from diff on the files.
    explicit ComparedItemText(CFURLRef url) {
        if (URLIsWindowOrDocumentURL(url)) {
            CWindow* window = nullptr;
            CDocument* document = nullptr;
            if (OSStatus err = ResolveWindowOrDocumentURL(url, &window, &document))
                RaiseOSErr(CODE_LOCATION, err);
            if (!document || !document->GetTextStorage())
                RaiseOSErr(CODE_LOCATION, kNoSuchDocumentErr);
            fCharacters = std::make_unique<StTextCharacters>(document->GetTextStorage());
            OSErr err = noErr;
            fChars = fCharacters->GetCharacters(&err);
            fLength = size_t(fCharacters->GetLength());
            RaiseIfError(err);
            return;
        }
        if (PathOfURL(url).empty())
            RaiseOSErr(CODE_LOCATION, kNoFileURLErr);
        TextFileReadInfo info;
        OSStatus err = noErr;
        size_t capacity = 0;
        fFileText = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
        if (!fFileText) {
            auto refusal = Adopt(CopyTextFileReadRefusal(url, info));
            // A missing block with no status would otherwise raise noErr, so a file error stands
            // in for it.
            RaiseOSErrWithMessage(CODE_LOCATION, err ? err : kNoFileURLErr, refusal.Get());
        }
        fChars = fFileText.get();
        fLength = info.length;
        fReadsAsItsBytes = ReadsAsItsBytes(info);
    }
    // Whether the text's lines are the file's lines byte for byte in UTF-8:
    // read from disk, not compressed, no byte-order mark, UTF-8 (or ASCII
    // read as itself), and no line break but line feeds.
    static bool ReadsAsItsBytes(const TextFileReadInfo& info) {
        // The kind packs two values: the compression from the shift upwards and the basic kind
        // under the mask. They are tested separately below.
        const SInt32 kind = info.fileKind;
        const bool utf8 = info.encodingFound == kCFStringEncodingUTF8 ||
                          (info.account.encodingSource == kEncodingFromASCIIDefault &&
                           ReadsASCIIAsItself(info.encodingFound));
        // Diff splits the raw bytes at line feeds only. A file holding a, b and c parted by
        // carriage returns is one line to diff but three in the decoded text, so diff's line
        // numbers would not fit; crBreaks is 2 there and the answer is false.
        return !info.cameFromOpenDocument && (kind >> kTextFileCompressionShift) == 0 &&
               (kind & kTextFileKindMask) != kTextFileKindUTF8WithBOM && utf8 && info.account.crBreaks == 0 &&
               info.account.crlfBreaks == 0 && info.account.unicodeBreaks == 0 && info.account.bytesRead >= 0;
    }
    bool ReadsAsItsBytes() const { return fReadsAsItsBytes; }
    const UniChar* Chars() const { return fChars; }
    size_t Length() const { return fLength; }

private:
    // One of these two owners is set, according to the constructor's branch, and fChars points
    // into what it holds. Pointers from Chars() must not be used after this object is gone.
    std::unique_ptr<StTextCharacters> fCharacters;
    TextUnitBlock fFileText;
    const UniChar* fChars = nullptr;
    size_t fLength = 0;
    bool fReadsAsItsBytes = false;
};

// What identifies a file's contents for the time of one comparison.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // No real file has size -1, so an identity that was never filled in cannot equal one that was.
    off_t size = -1;
    struct timespec modified {};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Accepts regular files only, after following links. Folders, missing files and the empty path
// that stands for a window or document answer false, which keeps the early diff from starting.
bool IdentifyFile(const std::string& path, FileIdentity* identity) {
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    return true;
}

// --- Folders -----------------------------------------------------------------------------

CompareFolderFlags FolderFlagsOf(const AEDesc* options) {
    // The source-control switch comes from the preferences and applies even when there is no
    // options record; the other switches come from the record alone.
    CompareFolderFlags flags = 0;
    if (CPrefManager* prefs = CPrefManager::Shared())
        if (prefs->GetBooleanWithDefault(CFSTR("SkipSCMAdminDirsWhenScanningFolders"), false))
            flags |= kCompareSkipSCMAdminFolders;
    if (!options || options->descriptorType != typeAERecord)
        return flags;
    const CAERecord& record = CAERecord::Over(*options);
    const std::pair<AEKeyword, CompareFolderFlags> switches[] = {
        {kCompareTextOnlyKey, kCompareTextFilesOnly},   {kCompareSkipShieldedKey, kCompareSkipShieldedFolders},
        {kCompareIdenticalKey, kCompareListIdenticalFiles}, {kCompareFlattenKey, kCompareFlattenHierarchy},
        {kCompareCommonKey, kCompareCommonFilesOnly}};
    // A missing key counts as off. A record with 'TxtO' and 'Flat' true adds kCompareTextFilesOnly
    // and kCompareFlattenHierarchy and nothing else.
    for (auto [key, flag] : switches)
        if (record.GetBoolean(key, false, kQuiet))
            flags |= flag;
    return flags;
}

// The folder walk's progress sheet: the walk's thread leaves the item it is
// at, the main thread shows it as it asks whether the user cancelled.
class FolderProgress : public FolderCompareProgress {
public:
    FolderProgress() : fDisplay(kProgressStrings, kFolderProgressTitle, 0) {}
    // Runs on the walk's thread, so it only stores the name and leaves the display alone. A name
    // not yet shown is overwritten: the sheet shows the latest, not each one.
    void SetSubtitle(const std::string& itemName) override {
        std::lock_guard<std::mutex> lock(fLock);
        fSubtitle = itemName;
    }
    bool IsCancelled() override {
        std::string subtitle;
        {
            // The swap takes the name and leaves an empty string, meaning nothing new since the
            // last call. The lock ends with this block, so the walk is not held up while the sheet
            // is updated.
            std::lock_guard<std::mutex> lock(fLock);
            subtitle.swap(fSubtitle);
        }
        // Bytes that are not valid UTF-8 give no string, and the previous subtitle then stays.
        if (!subtitle.empty())
            if (auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(subtitle.data()),
                                                          CFIndex(subtitle.size()), kCFStringEncodingUTF8, false)))
                fDisplay.SetSubtitle(text.Get());
        // Called even without a new name, because its result is the answer about cancelling.
        return fDisplay.DoProgress(0);
    }

private:
    StProgressController fDisplay;
    std::mutex fLock;
    std::string fSubtitle;
};

// The reason is an index into the compare strings. Its text goes into the reply, where
// SendCompareRequestWithFilter picks it up for the alert.
void PutNoDifferences(CAERecord& reply, SInt16 reason) {
    reply.PutBoolean(kCompareDifferencesFoundKey, false, 0);
    auto text = Adopt(CopyCompareString(reason));
    reply.PutCFString(kCompareNoResultReasonKey, text.Get(), 0);
}

// Asking to wait is not enough: without a reply port ('repp') nobody is waiting for the answer, so
// there is no reason to hold the event open.
bool WantsToWait(const AppleEvent& event) {
    if (!CAERecord::Over(event).GetBoolean(kCompareWaitKey, false, kQuiet))
        return false;
    DescType type = typeNull;
    Size size = 0;
    return AESizeOfAttribute(&event, 'repp', &type, &size) == noErr;
}

// The removals owed for the temporary copies compared here.
void TakeTemporaryCopies(CFURLRef url, std::vector<std::function<void()>>& whenDisposed) {
    // Moves the debt from the shared set to the presentation, so the removal is owed in one place
    // only. The lookup is by exact path string as PathOfURL spells it.
    auto& pending = PendingTemporaryCopies();
    auto found = pending.find(PathOfURL(url));
    if (found == pending.end())
        return;
    // Copied before the erase, which destroys the string the iterator refers to.
    const std::string path = *found;
    pending.erase(found);
    // Captures the path by value because it may run long after this call. A failed unlink is only
    // logged. The rmdir takes the enclosing folder only if it is now empty, so a folder with other
    // files in it stays.
    whenDisposed.push_back([path] {
        if (::unlink(path.c_str()) != 0)
            std::fprintf(stderr, "Could not remove the temporary copy %s\n", path.c_str());
        ::rmdir(path.substr(0, path.rfind('/')).c_str());
    });
}

// Hands the result to the window; fills the reply.
void Present(TAEServerEvent& event, DiffPresentation& presentation, CAERecord& reply) {
    const bool wait = WantsToWait(event.GetEvent());
    if (wait)
        presentation.waitingRequest = SmartPtr<TAEServerEvent>(&event);
    // Must come before the presenter is called, since the presenter receives whenDisposed with the
    // presentation.
    TakeTemporaryCopies(presentation.oldURL, presentation.whenDisposed);
    TakeTemporaryCopies(presentation.newURL, presentation.whenDisposed);
    CAETempDesc window;
    if (gPresenter) {
        if (OSStatus err = gPresenter(presentation, window.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
    } else {
        // No differences window in this program: the answer alone.
        presentation.waitingRequest = nullptr;
        // With no window there is no later disposal to run this work, and the comparison has
        // already finished with the files.
        for (auto& work : presentation.whenDisposed)
            work();
    }
    reply.PutBoolean(kCompareDifferencesFoundKey, true, 0);
    if (window.GetType() != typeNull)
        reply.PutParamDesc(kCompareWindowKey, window, 0);
    // Suspended only while the presentation still holds the request. The branch without a
    // presenter cleared it, as no window would ever finish the event.
    if (wait && presentation.waitingRequest) {
        event.Suspend();
    }
}

}  // namespace

// The path has to be spelled as PathOfURL gives it, without a trailing slash, or the later lookup
// misses it. Noting it twice leaves one entry.
void NoteTemporaryCopy(const std::string& path) { PendingTemporaryCopies().insert(path); }

// A comparison that finds no differences does not reach Present, so its entry stays in the set
// until it is erased here. An unknown path is ignored.
void ForgetTemporaryCopy(const std::string& path) { PendingTemporaryCopies().erase(path); }

// One presenter at a time: a later call replaces the earlier one, and null returns to answers
// without a window.
void SetDiffWindowPresenter(DiffWindowPresenter presenter) { gPresenter = presenter; }

DiffWindowPresenter GetDiffWindowPresenter() { return gPresenter; }

// The arguments come new first, but the engine is given old first. In here kCompareParamErr also
// serves as the mark for "no usable answer from the early diff", which sends the work on to
// CompareTexts.
void CompareItems(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, bool requireDifferences,
                  EditRecordList& result) {
    // Two plain files: diff starts on them at once while their texts are
    // read, and its answer is taken when the texts turn out to be the files'
    // bytes (and the files did not change meanwhile).
    const CompareOptions switches = ReadCompareOptions(options);
    const std::string newPath = URLIsWindowOrDocumentURL(newURL) ? std::string() : PathOfURL(newURL);
    const std::string oldPath = URLIsWindowOrDocumentURL(oldURL) ? std::string() : PathOfURL(oldURL);
    // Taken before diff starts and again after it finishes, so a change made at any point while
    // diff was reading shows as a difference in identity.
    FileIdentity newBefore, oldBefore;
    std::unique_ptr<DiffOfFiles> early;
    if (IdentifyFile(newPath, &newBefore) && IdentifyFile(oldPath, &oldBefore))
        early = std::make_unique<DiffOfFiles>(oldPath, newPath, switches);
    const ComparedItemText newText(newURL);
    const ComparedItemText oldText(oldURL);
    FileIdentity newAfter, oldAfter;
    OSStatus err = noErr;
    // Diff read the raw files, so its answer also fails to fit when the options' normalising would
    // alter either text; both sides have to pass.
    if (early && newText.ReadsAsItsBytes() && oldText.ReadsAsItsBytes() &&
        !NormalisingChangesText(newText.Chars(), newText.Length(), switches) &&
        !NormalisingChangesText(oldText.Chars(), oldText.Length(), switches)) {
        err = early->Finish(CollectLineStarts(oldText.Chars(), oldText.Length()),
                            CollectLineStarts(newText.Chars(), newText.Length()), result);
        if (err == noErr && !(IdentifyFile(newPath, &newAfter) && newAfter == newBefore &&
                              IdentifyFile(oldPath, &oldAfter) && oldAfter == oldBefore))
            err = kCompareParamErr;  // changed under us: compared again from the texts below
    } else {
        err = kCompareParamErr;
    }
    // Lets go of the early diff, whose Finish may never have been called, before the texts are
    // compared.
    early.reset();
    // A cancel is final and is not followed by a second comparison. Any other failure, including
    // the file change noted above, falls back to the texts already in memory.
    if (err != noErr && err != kCompareCancelledErr)
        err = CompareTexts(oldText.Chars(), oldText.Length(), newText.Chars(), newText.Length(), switches, result);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    if (requireDifferences && result.GetCount() == 0)
        RaiseWithCompareMessage(kCompareCancelledErr, kIdenticalFilesMessage);
}

void HandleCompareRequest(TAEServerEvent& event) {
    const AppleEvent& request = event.GetEvent();
    ObjectRef<CFURLRef> newURL = CopyItemURL(request, keyDirectObject);
    ObjectRef<CFURLRef> oldURL = CopyItemURL(request, kCompareOldItemKey);
    bool newIsFolder = IsFolderURL(newURL.Get());
    bool oldIsFolder = IsFolderURL(oldURL.Get());
    // With the folder /a as new item and the file /b/x.c as old, the new item becomes /a/x.c if
    // that exists. The kind is asked again because the entry found may itself be a folder.
    if (newIsFolder != oldIsFolder) {
        if (newIsFolder) {
            MatchFileInFolder(newURL, oldURL.Get());
            newIsFolder = IsFolderURL(newURL.Get());
        } else {
            MatchFileInFolder(oldURL, newURL.Get());
            oldIsFolder = IsFolderURL(oldURL.Get());
        }
    }
    // Window and document URLs do not name files, so they are compared as URLs. An open document
    // and its own file on disk therefore count as two items and can be compared.
    const bool windowOrDocument = URLIsWindowOrDocumentURL(newURL.Get()) || URLIsWindowOrDocumentURL(oldURL.Get());
    // Comes after the matching on purpose: folder /a against /a/x.c has become /a/x.c on both
    // sides by now and is refused as the same item.
    if (windowOrDocument ? CFEqual(newURL.Get(), oldURL.Get()) : CFURLsReferToSameItem(newURL.Get(), oldURL.Get()))
        RaiseWithCompareMessage(kCompareRequestRefusedErr, kSameItemMessage);
    if (newIsFolder != oldIsFolder)
        RaiseWithCompareMessage(kCompareRequestRefusedErr, kFileAgainstFolderMessage);

    const CAERecord& parameters = CAERecord::Over(request);
    CAETempDesc optionsDesc, filterDesc;
    parameters.GetParamDesc(kCompareOptionsKey, optionsDesc, typeAERecord, kQuiet);
    parameters.GetParamDesc(kCompareFilterKey, filterDesc, typeAERecord, kQuiet);
    const AEDesc* options = optionsDesc.GetType() == typeAERecord ? &static_cast<const AEDesc&>(optionsDesc) : nullptr;

    CAETempRecord reply;
    // The URLs, the options and the records it points to belong to this call, so a presenter that
    // needs them after returning must keep its own hold on them.
    DiffPresentation presentation;
    presentation.newURL = newURL.Get();
    presentation.oldURL = oldURL.Get();
    presentation.options = options;
    presentation.bringToFront = parameters.GetBoolean(kCompareForegroundKey, false, kQuiet);
    EditRecordList records;
    if (!newIsFolder) {
        // Finding nothing is an ordinary answer here, hence false: the empty record list is turned
        // into a reply below instead of an exception.
        CompareItems(newURL.Get(), oldURL.Get(), options, false, records);
        if (records.GetCount() == 0) {
            PutNoDifferences(reply, kIdenticalFilesMessage);
        } else {
            presentation.records = &records;
            presentation.tree = MakePairTree(newURL.Get(), oldURL.Get());
            Present(event, presentation, reply);
        }
    } else {
        CFileFilter filter;
        // HasKey gives the key's type, typeNull when absent. A filter record without 'FltT' is
        // treated like no filter, and the folder comparison gets a null pointer.
        const bool filtered =
            filterDesc.GetType() == typeAERecord && CAERecord::Over(filterDesc).HasKey('FltT') != typeNull;
        if (filtered)
            RaiseIfError(filter.SetFromRecord(&static_cast<const AEDesc&>(filterDesc)));
        FolderProgress progress;
        bool identicalLeftOut = false;
        OSStatus err = noErr;
        DiffTree tree = CompareFolders(newURL.Get(), oldURL.Get(), FolderFlagsOf(options), filtered ? &filter : nullptr,
                                       ReadCompareOptions(options), &identicalLeftOut, &progress, &err);
        // A null tree is a failure; a tree without children is a successful comparison with
        // nothing to list. identicalLeftOut then decides whether the reason is identical files or
        // empty folders.
        if (!tree)
            RaiseOSErr(CODE_LOCATION, err);
        if (!tree->HasChildren()) {
            PutNoDifferences(reply, identicalLeftOut ? kIdenticalFoldersMessage : kEmptyFoldersMessage);
        } else {
            presentation.comparingFolders = true;
            presentation.tree = std::move(tree);
            Present(event, presentation, reply);
        }
    }
    // Set after Present so that the window's specifier is in the record, and set for a suspended
    // event too, which leaves the window only the finishing to do.
    event.SetResultDesc(reply, false);
    event.SetReplyType(typeAERecord, 0);
}

// --- Sending -----------------------------------------------------------------------------------

namespace {

void ShowNoDifferencesAlert(CFStringRef informative) {
    auto title = Adopt(CopyCompareString(kNoDifferencesTitle));
    NSAlert* alert = CreateStandardAlert(kAlertNoteAlert, title.Get(), kAlertDefaultTitle, nullptr, nullptr,
                                         informative);
    if (alert) {
        alert->runModal();
        alert->release();
    }
}

// Sends the request to this program; the reply's '----' record into *result.
void SendRequest(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc* options, const AEDesc* filter,
                 CAETempDesc* result) {
    // Raises on failure, so it belongs inside a caller's try. The result stays untyped for the
    // caller to check before reading it as a record.
    OSErr err = noErr;
    CTempAppleEvent request(kCompareRequestClass, kCompareRequestID, &err);
    RaiseIfError(err);
    CAERecord& event = request;
    event.PutParamDesc(keyDirectObject, newItem, 0);
    event.PutParamDesc(kCompareOldItemKey, oldItem, 0);
    if (options && options->descriptorType == typeAERecord) {
        // An empty record is left out, so the handler sees no options at all; the filter below is
        // treated the same way.
        long count = 0;
        if (AECountItems(options, &count) == noErr && count > 0)
            event.PutParamDesc(kCompareOptionsKey, *options, 0);
    }
    if (filter && filter->descriptorType == typeAERecord) {
        long count = 0;
        if (AECountItems(filter, &count) == noErr && count > 0)
            event.PutParamDesc(kCompareFilterKey, *filter, 0);
    }
    CTempAppleEvent reply;
    // A folder walk, or a request held until its window closes, can take any length of time, so
    // the wait has no limit.
    request.fIgnoreTimeout = true;
    request.Send(reply.Ptr(), kAEWaitReply, kAENormalPriority, kNoTimeOut);
    reply.GetParamDesc(keyDirectObject, *result, typeAERecord, kQuiet);
}

}  // namespace

void SendCompareRequest(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc* options) {
    try {
        CAETempDesc result;
        SendRequest(newItem, oldItem, options, nullptr, &result);
        // The default is true, so a reply without the flag shows no alert. When differences were
        // found there is nothing to do: the handler has already presented them.
        if (result.GetType() == typeAERecord &&
            !CAERecord::Over(result).GetBoolean(kCompareDifferencesFoundKey, true, kQuiet)) {
            auto text = Adopt(CopyCompareString(kIdenticalFilesMessage));
            ShowNoDifferencesAlert(text.Get());
        }
    } catch (const Exception& e) {
        // The failure ends here as an alert; the caller gets no status back.
        ShowErrorAlertWithException(nullptr, e.GetOSStatus(), &e);
    }
}

// Passes the URLs through a scratch record to get them as descriptors. The keys 'new ' and 'old '
// are used only inside it and do not reach the request.
void SendCompareRequestForFiles(CFURLRef newFile, CFURLRef oldFile, const AEDesc* options) {
    CAETempRecord holder;
    holder.PutURL('new ', (NSURL*)newFile, 0);
    holder.PutURL('old ', (NSURL*)oldFile, 0);
    CAETempDesc newItem, oldItem;
    holder.GetParamDesc('new ', newItem, typeWildCard, 0);
    holder.GetParamDesc('old ', oldItem, typeWildCard, 0);
    SendCompareRequest(newItem, oldItem, options);
}

void SendCompareRequestWithFilter(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc* options,
                                  const AEDesc* fileFilter) {
    try {
        CAETempDesc result;
        SendRequest(newItem, oldItem, options, fileFilter, &result);
        if (result.GetType() != typeAERecord)
            return;
        // Shows the handler's own reason, so folders get their own wording instead of the
        // identical-files text. No reason in the reply means differences were found.
        if (auto reason = Adopt(CAERecord::Over(result).CopyCFString(kCompareNoResultReasonKey, kQuiet)))
            ShowNoDifferencesAlert(reason.Get());
    } catch (const Exception& e) {
        ShowErrorAlertWithException(nullptr, e.GetOSStatus(), &e);
    }
}

// Writes only settings that depart from the defaults. With nothing changed the record stays empty,
// and SendRequest then leaves it out of the event.
void BuildCompareOptionsFromPreferences(AEDesc* record) {
    CAERecord& options = CAERecord::Over(*record);
    options.MakeRecord(0);
    CPrefManager* prefs = CPrefManager::Shared();
    auto pref = [&](CFStringRef key) { return prefs && prefs->GetBooleanWithDefault(key, false); };
    // The one preference that is on by default, so it is recorded when switched off; the others
    // are recorded when switched on.
    if (prefs && !prefs->GetBooleanWithDefault(CFSTR("DifferencesDialog_CaseSensitive"), true))
        options.PutBoolean(kCaseSensitiveKey, false, 0);
    if (pref(CFSTR("DifferencesDialog_IgnoreCurlyQuotes")))
        options.PutBoolean(kIgnoreCurlyQuotesKey, true, 0);
    if (pref(CFSTR("DifferencesDialog_IgnoreBlankLines")))
        options.PutBoolean(kIgnoreBlankLinesKey, true, 0);
    if (pref(CFSTR("Diff_IgnoreRCSKeywords")))
        options.PutBoolean(kIgnoreRCSKeywordsKey, true, 0);
    // Ignoring all spaces already covers leading, trailing and extra ones, so those three are read
    // only when it is off, and may then be combined.
    if (pref(CFSTR("DifferencesDialog_IgnoreAllSpaces"))) {
        options.PutBoolean(kIgnoreAllSpaceKey, true, 0);
    } else {
        if (pref(CFSTR("DifferencesDialog_IgnoreLeadingSpace")))
            options.PutBoolean(kIgnoreLeadingSpaceKey, true, 0);
        if (pref(CFSTR("DifferencesDialog_IgnoreTrailingSpace")))
            options.PutBoolean(kIgnoreTrailingSpaceKey, true, 0);
        if (pref(CFSTR("DifferencesDialog_IgnoreExtraSpace")))
            options.PutBoolean(kIgnoreExtraSpaceKey, true, 0);
    }
}
