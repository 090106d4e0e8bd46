/*
 * Keeps a document's text, its file on disk and its recovery copy in step, from opening through
 * saving to closing. Two flags carry most of the state: dirty means there are changes to save,
 * modified is the same thing announced for an open document that has a file. Every save ends in
 * WriteAndNote, which writes, binds the document to the file, records the file's date, size and
 * digest, and then clears the flags. That record is what later checks compare with the disk, so it
 * must be renewed after each read or write of the bound file. Changes start a timer that writes
 * the recovery copy; a save or a close removes it.
 */
#include "documents/CDocument.h"
#include "documents/RecentItems.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "Posix/AtomicFileReplacement.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CEditNotifier.h"
#include "documents/DocumentConfirmations.h"
#include "documents/MAEDocManager.h"
#include "documents/PrivilegedSave.h"
#include "files/XQAuthHelper.h"
#include "documents/FileReferenceRecords.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ExtendedAttributes.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSNotification.h"
#include "foundation/Digests.h"
#include "scripting/CAERecord.h"
#include "scripting/StSaveQuestion.h"
#include "scripting/TAEServerEvent.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

const char* const kBackupMarkerAttribute = "com.orvane.ZendrelBackupData";

namespace {

constexpr SInt16 kSaveChangesStringList = 202;
constexpr UInt32 kAutoSaveTimerMessage = 'ASav';
// Seconds. SetDirty reads this when it creates a document's timer and merely restarts a timer that
// exists, so a new value reaches documents that have no timer yet.
std::atomic<double> gAutoSaveDelay{30.0};

// Gives an empty string for a null URL or a path longer than the buffer. The callers take empty to
// mean that there is no file, so a failure here needs no separate error.
std::string PathOfURL(CFURLRef url) {
    char path[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

std::string PathOf(const AEFileRecord& file) { return PathOfURL((CFURLRef)file.GetURL()); }

// Uses stat, which follows links: a link whose target is gone counts as missing, and a folder
// counts as present.
bool PathExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

// No preference manager and a key that was never set both read as off.
bool PreferenceOn(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBooleanWithDefault(key, false);
}

// Empty when the digest cannot be computed. Two failures would compare equal, so a caller has to
// test for empty before it trusts a match.
std::string DigestOfFile(const std::string& path) {
    FSRef ref;
    if (path.empty() || FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return {};
    char digest[48];
    return ComputeFileSHA1(&ref, digest, sizeof digest) == noErr ? std::string(digest) : std::string();
}

// stat counts from 1970 and CFAbsoluteTime from 2001, 978307200 seconds later. A time of 978307201
// s and 500000000 ns becomes 1.5.
CFAbsoluteTime ModificationDateOf(const struct stat& info) {
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - kCFAbsoluteTimeIntervalSince1970;
}

// The date and size of the file at the path; false when nothing is there.
bool FileDateAndSize(const std::string& path, CFAbsoluteTime* date, long long* size) {
    // The results are set only on success; on false the caller's variables keep what they held.
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    *date = ModificationDateOf(info);
    *size = (long long)info.st_size;
    return true;
}

constexpr DescType kPropDisplayPath = 'DPth';
constexpr OSType kChangedOnDiskReload = 'rlod';
constexpr OSType kChangedOnDiskKeep = 'keep';
constexpr OSType kChangedOnDiskCompare = 'othr';

}  // namespace

// The caller owns the result. "notes.txt" gives "notes.txt~", the same suffix that MakeBackupIfDue
// puts on a backup's path.
CFStringRef CopyBackupFileName(CFStringRef fileName) {
    if (!fileName)
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@~"), fileName);
}

// --- Life ------------------------------------------------------------------------------

CDocument::CDocument(OSType fileType, bool storedAsDirectory, bool excludedFromAutoSaveRecovery)
    : fFileType(fileType), fStoredAsDirectory(storedAsDirectory),
      fExcludedFromAutoSaveRecovery(excludedFromAutoSaveRecovery) {
    // The block holds a bare pointer to this document, so the observer has to be removed before
    // the object goes. Both Finalize and the destructor do so.
    fActivationObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        const_cast<NSString*>(kMsgApplicationDidActivate), nullptr,
        [this](NSNotification*) { ApplicationDidActivate(); });
    // The identifier names the recovery file and serves as the descriptive name. If none can be
    // made, AutoSave and DiscardAutoSave do nothing.
    ObjectRef<CFUUIDRef> uuid = Adopt(CFUUIDCreate(nullptr));
    if (uuid)
        fIdentifier = Adopt(CFUUIDCreateString(nullptr, uuid));
}

// Repeats the observer's removal for a document that was not finalized; a second removal does
// nothing. Events still held are answered here, or their senders would go on waiting for a
// document that no longer exists.
CDocument::~CDocument() {
    StopWatchingActivation();
    AnswerWaitingEvents();
    fEditNotifiers.clear();
}

// The timer was created with this document as its target, so it goes before the base class
// finalizes and cannot fire into a half-dismantled document.
void CDocument::Finalize() {
    StopWatchingActivation();
    fAutoSaveTimer.reset();
    fTextStorage = nullptr;
    MAEDocument::Finalize();
}

CFTypeRef CDocument::GetDescriptiveName() { return fIdentifier; }

// --- Opening -----------------------------------------------------------------------------

namespace {

// Whether the file starts as a gzip or bzip2 stream does.
bool StartsAsCompressedData(const std::string& path) {
    // A gzip stream starts with the bytes 1F 8B and a bzip2 stream with "BZh". A file of fewer
    // than three bytes fails the read and counts as not compressed.
    std::ifstream in(path, std::ios::binary);
    char start[3] = {};
    if (!in.read(start, sizeof start))
        return false;
    return (start[0] == '\x1f' && start[1] == '\x8b') || (start[0] == 'B' && start[1] == 'Z' && start[2] == 'h');
}

// A failed read in words: the file and why it could not be opened. A failure
// that has words of its own, and a cancellation, go on as they are.
[[noreturn]] void RaiseOpenFailure(const Exception& e, const std::string& path) {
    // Call this only from a catch block: the bare throw below passes on the exception being
    // handled, and with none in flight it would end the program.
    const OSStatus status = e.GetError();
    if (status == userCanceledErr || e.HasErrorParam(keyErrorString) || path.empty())
        throw;
    auto reason = Adopt(CreateErrorDescriptionString(status));
    std::string message = "The document \u201C" + path + "\u201D could not be opened. " +
                          (reason ? CFStringGetUTF8(reason) : "Error " + std::to_string(status) + ".");
    // The extra sentence depends on the status. The file's first bytes are looked at only for an
    // I/O error, where damaged compression is a likely cause.
    if (status == afpAccessDenied || status == permErr)
        message += " You may not read this file.";
    else if (status == ioErr && StartsAsCompressedData(path))
        message += " Its compressed data is damaged or cut short.";
    auto text = Adopt(CFStringCreateWithUTF8(message));
    RaiseOSErrWithMessage(CODE_LOCATION, status, text);
}

}  // namespace

// A successful open reads first and binds afterwards, so a read that throws leaves the document
// without a file rather than tied to one whose text it does not have.
void CDocument::OpenFromFile(AEFileRecord& file, TAEServerEvent* event) {
    if (event) {
        // Both parameters are optional and count as false when absent. They are taken before the
        // read and affect later steps: a scratch document cannot become dirty, and neither kind
        // enters the recent items.
        const CAERecord& params = CAERecord::Over(event->GetEvent());
        fScratch = params.GetBoolean('Scrt', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
        fPrivate = params.GetBoolean('PrpD', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
    }
    // Opening a path where nothing exists is no error. The document stays untitled and remembers
    // the path, so that the first save goes there without a save panel.
    if (!PathExists(PathOf(file))) {
        SetPendingSaveFile(&file);
        return;
    }
    try {
        ReadFileContents(file);
    } catch (const Exception& e) {
        RaiseOpenFailure(e, PathOf(file));
    }
    // Binding comes first because RecordFileOnDisk takes its path from the bound file; without one
    // it would record that no file exists.
    BindToFileRecord(&file);
    RecordFileOnDisk();
}

void CDocument::AddToRecentItemsForEvent(TAEServerEvent* event) {
    // The parameter defaults to true, so only an event that says false keeps the document out of
    // the list. A null event adds it.
    if (event && !CAERecord::Over(event->GetEvent()).GetBoolean('Rcnt', true, kAEFlagQuiet | kAEFlagCoercionQuiet))
        return;
    AddToRecentItems();
}

void CDocument::AddToRecentItems() {
    FSRef file{};
    // The FSRef is asked for last, and a file that cannot be resolved is left out silently.
    if (gRecentItems && !fScratch && !fPrivate && fHasFile && GetFSRef(&file) == noErr)
        gRecentItems->AddItem(&file, GetClass());
}

// Null removes the binding. A file replaces it and drops the pending save location, which has
// served its purpose once a real file is bound.
void CDocument::BindToFileRecord(const AEFileRecord* file) {
    // True when the document gains or loses a file. Null for an untitled document compares true
    // with true, so nothing is announced; a non-null file is announced even if its path is the one
    // already bound.
    bool changed = !file != !fHasFile;
    if (file) {
        fFile = *file;
        fHasFile = true;
        fHasPendingSaveFile = false;
        fPendingSaveFile.Clear();
    } else {
        fFile.Clear();
        fHasFile = false;
    }
    if (changed || file) {
        BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
        BroadcastMessageWithObject(kMsgDocumentDiskFileChanged, this);
    }
}

// The base class has no contents to read, so opening a file with it only binds the document.
void CDocument::ReadFileContents(const AEFileRecord&) {}

// --- Saving ----------------------------------------------------------------------------------

OSStatus CDocument::MakeBackupIfDue(const AEFileRecord& file) {
    // At most one backup is made in a document's life, before its first write over an existing
    // file. With the preference off or no file there yet, the flag stays clear and a later save
    // tries again.
    if (fBackupMade || !ShouldMakeBackup() || !PreferenceOn(CFSTR("MakeBackup")))
        return noErr;
    std::string path = PathOf(file);
    if (!PathExists(path))
        return noErr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ioErr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that breaks off midway would yield a short copy. Stopping here keeps it from
    // replacing a good backup of an earlier session.
    if (in.bad())
        return ioErr;
    std::string backup = AtomicReplacementTarget(path) + "~";
    // A link in the backup's place would have the copy written wherever it points.
    struct stat existing;
    if (lstat(backup.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return wrPermErr;
    // Permission errors become wrPermErr, which IsSaveAccessFailure recognises, so WriteAndNote
    // goes on to the privileged helper; that route writes the document and makes no backup. Other
    // errors end the save as ioErr.
    if (int error = ReplaceFileAtomically(backup, bytes.data(), bytes.size()))
        return error == EACCES || error == EPERM || error == EROFS ? OSStatus(wrPermErr) : OSStatus(ioErr);
    ObjectRef<CFURLRef> backupURL = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(backup.c_str()), CFIndex(backup.size()), false));
    if (backupURL) {
        ObjectRef<CFStringRef> name =
            Adopt(CFStringCreateWithCString(nullptr, kBackupMarkerAttribute, kCFStringEncodingUTF8));
        ObjectRef<CFDataRef> marker = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("1"), 1));
        // The marker only tells a backup apart; a volume without attributes keeps the copy unmarked.
        CFURLSetExtendedAttribute(backupURL, name, marker);
    }
    // Set only once the copy is in place, so that a failed backup is tried again at the next save.
    fBackupMade = true;
    return noErr;
}

// The order matters: the backup has to copy the old bytes before WriteDataFork replaces them. The
// first failure stops the rest, so a failed backup leaves the file unwritten here.
OSStatus CDocument::WriteToFile(AEFileRecord& file) {
    if (OSStatus status = MakeBackupIfDue(file))
        return status;
    if (OSStatus status = WriteDataFork(file))
        return status;
    return AfterWrite(file);
}

// The base class knows no file format, so a save fails with this status unless a document class
// supplies its own writing.
OSStatus CDocument::WriteDataFork(AEFileRecord&) { return errAEEventNotHandled; }

OSStatus CDocument::AfterWrite(AEFileRecord&) { return noErr; }

// Recording the new date, size and digest keeps the document's own save from looking like a change
// made by another application. It works on the bound file, so the binding must be up to date by
// now.
void CDocument::DidWriteFile(AEFileRecord&, bool) {
    RecordFileOnDisk();
    fLastSavedTime = CFAbsoluteTimeGetCurrent();
}

// SetDirty stops the recovery timer before the recovery copy is removed, so no pending timer
// writes the copy again for text that is already saved.
void CDocument::NoteFileSaved(const DocumentSaveRecord& record) {
    SetDirty(false);
    DiscardAutoSave();
    SetModified(false);
    if (fTextStorage)
        fTextStorage->BreakUndoGrouping();
    // The record is a local variable of WriteAndNote and points at the document's own file record,
    // so a listener must not keep the pointer beyond that call.
    BroadcastMessageWithParam(kMsgDocumentSaved, this, const_cast<DocumentSaveRecord*>(&record),
                              sizeof(DocumentSaveRecord));
    AddToRecentItems();
}

bool CDocument::ShouldMakeBackup() { return true; }

// With rebind true the document takes the target as its file and becomes clean. With rebind false
// only a copy is written: binding, flags and recovery copy stay as they were.
OSStatus CDocument::WriteAndNote(AEFileRecord& target, bool rebind) {
    // Read before the write because BindToFileRecord changes fHasFile further down, and the save
    // record has to tell how things stood before.
    bool wasUntitled = !fHasFile;
    OSStatus status = WriteToFile(target);
    // A file the user may not write is written by the privileged helper, once
    // authorised. Where no helper answers, the user's own failure stands.
    if (IsSaveAccessFailure(status) && !IsPrivilegedHelperFailure(status)) {
        // The callback fills a temporary file in place of the target, with the same two steps as
        // WriteToFile but without the backup. A failed WriteDataFork skips AfterWrite.
        const OSStatus helped = WriteThroughPrivilegedHelper(PathOf(target), [this](AEFileRecord& temporary) {
            OSStatus written = WriteDataFork(temporary);
            return written ? written : AfterWrite(temporary);
        });
        status = helped == kAuthHelperNoReplyErr ? status : helped;
    }
    if (status != noErr)
        return status;
    target.SetURL(target.GetURL());  // the file was replaced: a new identity
    if (!rebind)
        return noErr;
    // True for a first save and for a save under another path. A document bound to /a/x that is
    // saved to /a/y is rebound; saved to /a/x again, it keeps its binding and no name change is
    // announced.
    bool newFile = wasUntitled || !fHasFile || PathOf(target) != FilePath();
    if (newFile)
        BindToFileRecord(&target);
    // Follows the binding, since it is given fFile, and precedes NoteFileSaved, so listeners to
    // the save message find the disk record already renewed.
    DidWriteFile(fFile, wasUntitled);
    DocumentSaveRecord record{UInt8(newFile), &fFile, UInt8(wasUntitled)};
    NoteFileSaved(record);
    return noErr;
}

// The target is the file given, else the bound file, else the pending location; with none of them
// the result is fnfErr. Asking the user for a file is left to Save.
OSStatus CDocument::SaveToFileRecord(AEFileRecord* file) {
    AEFileRecord target;
    // A null or unset file means the document's own. The shortcut below also requires the file to
    // exist, so saving a clean document whose file was deleted writes it again.
    bool ownFile = !file || !file->IsSet() || (fHasFile && PathOf(*file) == FilePath());
    // Nothing changed: the file stays exactly as it is.
    if (ownFile && fHasFile && !IsDirty() && PathExists(FilePath()))
        return noErr;
    if (file && file->IsSet())
        target = *file;
    else if (fHasFile)
        target = fFile;
    else if (fHasPendingSaveFile)
        target = fPendingSaveFile;
    else
        return fnfErr;
    // Asked before anything is written, and only for the bound file: a save to another path has no
    // recorded state to compare with.
    if (fHasFile && PathOf(target) == FilePath() && !ConfirmSaveOverChangedFile())
        return userCanceledErr;
    return WriteAndNote(target, true);
}

// Writes a copy and leaves the document bound where it was. Given the document's own path it turns
// into a normal save, because there the flags and the disk record have to follow the write.
bool CDocument::SaveToFile(const AEFileRecord& file, bool) {
    if (fHasFile && PathOf(file) == FilePath()) {
        AEFileRecord own = fFile;
        return SaveToFileRecord(&own) == noErr;
    }
    AEFileRecord copy = file;
    bool backupMade = fBackupMade;
    fBackupMade = true;  // a copy elsewhere makes no backup of the other file
    OSStatus status = WriteAndNote(copy, false);
    // Puts the flag back, so the document's own file still gets its backup at its next save if
    // none was made yet.
    fBackupMade = backupMade;
    return status == noErr;
}

// Helper failures are included here too. Code that treats them differently also has to ask
// IsPrivilegedHelperFailure, as WriteAndNote does to avoid calling the helper a second time.
bool IsSaveAccessFailure(OSStatus status) {
    return status == afpAccessDenied || status == permErr || status == wrPermErr || status == wPrErr ||
           status == vLckdErr || status == fLckdErr || IsPrivilegedHelperFailure(status);
}

namespace {

// A failed save in words: the file it was to write and why it could not.
[[noreturn]] void RaiseSaveFailure(OSStatus status, const std::string& path) {
    // A cancellation needs no explanation, and without a path there is no file to name, so the
    // bare status is raised.
    if (status == userCanceledErr || path.empty())
        RaiseOSErr(CODE_LOCATION, status);
    auto reason = Adopt(CreateErrorDescriptionString(status));
    std::string message = "The document could not be saved as \u201C" + path + "\u201D. " +
                          (reason ? CFStringGetUTF8(reason) : "Error " + std::to_string(status) + ".");
    // Tested before the wider check, which is also true for helper failures and would otherwise
    // hide this message.
    if (IsPrivilegedHelperFailure(status))
        message += " You may not write this file or its folder, and the privileged file helper did not write it "
                   "for you; use Save As to save the document elsewhere.";
    else if (IsSaveAccessFailure(status))
        message += " You may not write this file or its folder; use Save As to save the document elsewhere.";
    auto text = Adopt(CFStringCreateWithUTF8(message));
    RaiseOSErrWithMessage(CODE_LOCATION, status, text);
}

}  // namespace

// Follows the same order as SaveToFileRecord, so an error message names the file that the save
// tried to write. The binding changes only after a successful write, so it still holds after a
// failure.
std::string CDocument::SaveTargetPath(const AEFileRecord* file) const {
    if (file && file->IsSet())
        return PathOf(*file);
    if (fHasFile)
        return FilePath();
    return fHasPendingSaveFile ? PathOf(fPendingSaveFile) : std::string();
}

// Returns true or raises; it does not return false. The panel appears only if there is no given,
// bound or pending file, and dismissing it raises userCanceledErr.
bool CDocument::Save(AEFileRecord* file, TAEServerEvent* event) {
    AEFileRecord chosen;
    if ((!file || !file->IsSet()) && !fHasFile && !fHasPendingSaveFile) {
        if (RunModalSavePanel(event, chosen) != 1)
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        file = &chosen;
    }
    if (OSStatus status = SaveToFileRecord(file))
        RaiseSaveFailure(status, SaveTargetPath(file));
    return true;
}

// An untitled document leaves the record as the caller passed it.
void CDocument::ChooseDefaultSaveFile(TAEServerEvent*, AEFileRecord& out) {
    if (fHasFile)
        out = fFile;
}

// --- Closing and reverting -------------------------------------------------------------------------

int CDocument::ConfirmClose(int savingOption, AEFileRecord*, TAEServerEvent*) {
    // Clean and scratch documents answer "don't save" without a question, since closing them loses
    // nothing that was to be kept.
    if (savingOption == kAESaveOptionDontSave || !IsDirty() || fScratch)
        return kAEAnswerDontSave;
    if (savingOption == kAESaveOptionSave)
        return kAEAnswerSave;
    // One question per document: one already up about its window answers this one.
    CWindow* parent = GetSheetParentWindow();
    // The window is the key when there is one, so documents that share a window share one
    // question. A document without a window uses its own address.
    const void* questionKey = parent ? static_cast<const void*>(parent) : static_cast<const void*>(this);
    // Cancel leaves the document open and lets the question already on screen decide.
    if (StSaveQuestion::IsUp(questionKey))
        return kAEAnswerCancel;
    StSaveQuestion asking(questionKey);
    ObjectRef<CFStringRef> name = Adopt(CopyDisplayName());
    int answer = RunConfirmCloseAlert(kSaveChangesStringList, 1, kSaveChangesStringList, 2, name, parent);
    switch (answer) {
        case kConfirmCloseSave:
            return kAEAnswerSave;
        case kConfirmCloseDontSave:
            return kAEAnswerDontSave;
        // Any answer but the two named ones counts as a cancel, so an unexpected result does not
        // discard text.
        default:
            return kAEAnswerCancel;
    }
}

// Settles where a save will go before it starts. Any known file means save without a panel;
// otherwise the panel is shown and a dismissal is returned as its answer, not raised.
int CDocument::ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    if (savingOption == kAESaveOptionDontSave)
        return kAEAnswerDontSave;
    if ((file && file->IsSet()) || fHasFile || fHasPendingSaveFile)
        return kAEAnswerSave;
    AEFileRecord chosen;
    int answer = RunModalSavePanel(event, chosen);
    if (answer == kAEAnswerSave) {
        // Remembered as the pending location, so that the Save that follows finds a target and
        // does not show the panel again.
        SetPendingSaveFile(&chosen);
        if (file)
            *file = chosen;
    }
    return answer;
}

// The caller owns the result. An untitled document gives the constant for an unsaved location,
// retained so that it can be released like a new record.
CFPropertyListRef CDocument::CopyFileReferenceRecord(OSStatus* err) {
    if (err)
        *err = noErr;
    if (!fHasFile)
        return CFRetain(kAutoSaveUnsavedLocation);
    FSRef ref;
    OSErr refErr = GetFSRef(&ref);
    CFDictionaryRef record = refErr == noErr ? CreateFileReferenceRecord(&ref, 0, &refErr) : nullptr;
    // A null record is reported with an error even if the call gave none, so the caller does not
    // see null together with noErr.
    if (!record && err)
        *err = refErr ? refErr : fnfErr;
    return record;
}

// Only asks; Revert does the work. kAEAnswerSave here means go ahead with the revert, not save.
// Without a file there is nothing to go back to, so the answer is cancel.
int CDocument::ConfirmRevert(int option, AEFileRecord*, TAEServerEvent*) {
    if (!fHasFile)
        return kAEAnswerCancel;
    if (option == 0 || RevertsWithoutAsking() || !IsDirty())
        return kAEAnswerSave;
    ModalQuestion question;
    question.buttons = {"Revert", "Cancel"};
    // Buttons count from zero and the answer is the index of the one chosen: 0 is Revert, 1 is
    // Cancel.
    question.cancelButton = 1;
    const int answer =
        AskAboutDocument(std::move(question), "Discard the changes made to ", " and go back to the saved version?");
    return answer == 0 ? kAEAnswerSave : kAEAnswerCancel;
}

// Puts the quoted display name between the two pieces, so the callers supply the spaces. "The
// document " and " is locked." give: The document “notes.txt” is locked.
int CDocument::AskAboutDocument(ModalQuestion question, const char* before, const char* after) {
    question.title = before + ("\u201C" + UTF8(Adopt(CopyDisplayName())) + "\u201D") + after;
    return AskModalQuestion(question);
}

// A cancelled question raises userCanceledErr, while a save that the base class does not complete
// returns false. In both cases the document stays open.
bool CDocument::Close(int savingOption, TAEServerEvent* event) {
    if (savingOption == kAESaveOptionAsk && IsDirty()) {
        switch (ConfirmClose(savingOption, nullptr, event)) {
            case kAEAnswerSave:
                savingOption = kAESaveOptionSave;
                break;
            case kAEAnswerDontSave:
                savingOption = kAESaveOptionDontSave;
                break;
            default:
                RaiseOSErr(CODE_LOCATION, userCanceledErr);
        }
    }
    // The base class is called on only when there are changes to save. Choosing not to save goes
    // straight on to closing.
    if (savingOption != kAESaveOptionDontSave && IsDirty() && !MAEOpenableObject::Close(savingOption, event))
        return false;
    // Closing a closed document succeeds without a second round of messages.
    if (!fOpen)
        return true;
    // WillClose and the closing message run while the document still counts as open. Clearing
    // fOpen afterwards means that a late change can no longer start the recovery timer.
    WillClose();
    BroadcastMessageWithObject(kMsgDocumentClosing, this);
    DiscardAutoSave();
    fOpen = false;
    // Events held by AddWaitingEvent asked to be answered at this moment.
    AnswerWaitingEvents();
    return true;
}

// Lets the document manager do the closing if there is one; otherwise the document closes at once.
bool CDocument::CloseAfterEvent(int savingOption, TAEServerEvent* event) {
    if (MAEDocManager* manager = MAEDocManager::Get())
        return manager->CloseDocument(this, savingOption, event);
    return Close(savingOption, event);
}

// Discards changes without asking, so a caller that wants the user's consent calls ConfirmRevert
// first. The flags are cleared only after the reload: if it throws, the document stays dirty.
bool CDocument::Revert(AEFileRecord*, TAEServerEvent*) {
    if (!fHasFile)
        RaiseOSErr(CODE_LOCATION, fnfErr);
    ReloadFromFile();
    SetDirty(false);
    SetModified(false);
    BroadcastMessageWithObject(kMsgDocumentReverted, this);
    return true;
}

void CDocument::ReloadFromFile() { ReadFileContents(fFile); }

bool CDocument::RevertsWithoutAsking() { return false; }

// --- Binding ---------------------------------------------------------------------------------------

std::string CDocument::FilePath() const { return fHasFile ? PathOf(fFile) : std::string(); }

// The caller owns the URL. Unlike GetFileURL, this looks at the disk and gives null with fnfErr
// when the bound file no longer exists.
CFURLRef CDocument::CopyFileURL(OSErr* err) const {
    if (!PathExists(FilePath())) {
        if (err)
            *err = fnfErr;
        return nullptr;
    }
    if (err)
        *err = noErr;
    return (CFURLRef)fFile.CopyAbsoluteURL();
}

// On failure the caller's FSRef is left untouched.
OSErr CDocument::GetFSRef(FSRef* out) {
    if (!fHasFile || !out)
        return fnfErr;
    const FSRef* ref = fFile.GetFSRef();
    if (!fFile.IsFSRefValid())
        return fnfErr;
    *out = *ref;
    return noErr;
}

// Drops the binding but keeps the text, the dirty flag and any pending save location. The state
// message goes out even if the modified flag is the same, since the loss of the file is itself a
// change.
void CDocument::MakeUntitled() {
    fFile.Clear();
    fHasFile = false;
    BroadcastMessageWithCFObject(kMsgDocStateChanged, this, fModified ? kCFBooleanTrue : kCFBooleanFalse);
    BroadcastMessageWithObject(kMsgDocumentDiskFileChanged, this);
}

// An unset record counts as null and clears the location, so fHasPendingSaveFile is true only when
// there is a usable target.
void CDocument::SetPendingSaveFile(const AEFileRecord* file) {
    if (file && file->IsSet()) {
        fPendingSaveFile = *file;
        fHasPendingSaveFile = true;
    } else {
        fPendingSaveFile.Clear();
        fHasPendingSaveFile = false;
    }
}

void CDocument::SetPendingSaveURL(CFURLRef url) {
    if (!url) {
        SetPendingSaveFile(nullptr);
        return;
    }
    AEFileRecord file((NSURL*)url);
    SetPendingSaveFile(&file);
}

bool CDocument::GetPendingSaveLocation(AEFileRecord* out) const {
    if (!fHasPendingSaveFile)
        return false;
    if (out)
        *out = fPendingSaveFile;
    return true;
}

void CDocument::SetFileType(OSType type, bool notify) {
    fFileType = type;
    if (notify)
        BroadcastMessageWithObject(kMsgDocumentIconChanged, this);
}

CFStringRef CDocument::CopyLocationString() const {
    std::string path = FilePath();
    return path.empty() ? nullptr : CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

// A display path that was set wins over the real one whatever the style. Next comes the file's
// path, and for an untitled document its name. The caller owns the result.
CFStringRef CDocument::CopyDisplayPath(int style, bool* shortened) {
    if (shortened)
        *shortened = false;
    if (fDisplayPath)
        return (CFStringRef)CFRetain(fDisplayPath);
    if (!fHasFile)
        return CopyDisplayName();
    std::string path = FilePath();
    if (style == 0) {
        const char* home = getenv("HOME");
        std::string prefix = home ? home : "";
        // The character after the prefix must be a slash or the end of the path. With HOME at
        // /Users/me, /Users/me/a.txt becomes ~/a.txt, but /Users/meg/a.txt stays whole.
        if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0 &&
            (path.size() == prefix.size() || path[prefix.size()] == '/')) {
            path = "~" + path.substr(prefix.size());
            if (shortened)
                *shortened = true;
        }
    }
    return CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

NSURL* CDocument::GetFileURL() { return fHasFile ? fFile.GetURL() : nullptr; }

// The icon is cached for the current extension and belongs to the document, so the caller must not
// release it. Saving under another extension makes the next call look it up again.
IconRef CDocument::GetIcon() {
    NSURL* file = GetFileURL();
    NSString* extension = file ? file->pathExtension() : nullptr;
    const std::string wanted = extension ? CFStringGetUTF8(extension) : std::string();
    if (fIcon && wanted == fIconExtension)
        return fIcon.get();
    IconRef icon = nullptr;
    // A missing or unknown extension falls back to the generic document icon. If that fails too,
    // null is cached, and the next call tries again because an empty fIcon is no cache hit.
    if (wanted.empty() || GetIconRefFromTypeInfo(0, 0, extension, nullptr, 0, &icon) != noErr)
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &icon);
    fIcon.reset(icon);
    fIconExtension = wanted;
    return icon;
}

CFStringRef CDocument::CopyTitle() { return CopyDisplayName(); }

// An empty name is not unique. Without a document manager there is nothing to compare with, and
// any other name counts as unique.
bool CDocument::HasUniqueName() {
    ObjectRef<CFStringRef> name = Adopt(CopyDisplayName());
    MAEDocManager* manager = MAEDocManager::Get();
    return name && CFStringGetLength(name) > 0 && (!manager || manager->IsDisplayNameUnique(name));
}

DescType CDocument::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                    AETypeList* requested) {
    if (prop != kPropDisplayPath)
        return MAEDocument::GetPropertyData(prop, out, desired, flags, context, requested);
    // Style -1 asks for the full path: only style 0 shortens the home folder to a tilde.
    std::string utf8 = UTF8(Adopt(CopyDisplayPath(-1, nullptr)));
    return out.SetData(utf8.data(), Size(utf8.size()), typeUTF8Text);
}

bool CDocument::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop != kPropDisplayPath)
        return MAEDocument::SetProperty(prop, value, flags, context);
    ObjectRef<CFStringRef> path = Adopt(CAEDesc::Over(value).CopyCFString(flags));
    // Empty text removes the override, and the display path follows the file again.
    SetDisplayPath(path && CFStringGetLength(path) > 0 ? path.Get() : nullptr);
    return true;
}

void CDocument::SetDisplayPath(CFStringRef path) {
    fDisplayPath = path;
    BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
}

// Holds an open request so that its reply goes out when the document closes. Events already
// suspended or finished are ignored, as are those that do not ask to wait.
void CDocument::AddWaitingEvent(TAEServerEvent* event) {
    if (!event || event->IsSuspended() || event->IsFinished())
        return;
    const AppleEvent& appleEvent = event->GetEvent();
    if (!CAERecord::Over(appleEvent).GetBoolean('Wait', false, kAEFlagQuiet | kAEFlagCoercionQuiet))
        return;
    DescType type = typeNull;
    Size size = 0;
    // Without a reply port the sender expects no answer, so there is nothing to hold. The type and
    // size are needed only for the call.
    if (AESizeOfAttribute(&appleEvent, 'repp', &type, &size) != noErr)
        return;
    try {
        // Comes before the event is stored, so the list holds only events that really are
        // suspended. If it fails, the event is left to be answered in the ordinary way.
        event->Suspend();
    } catch (const Exception& e) {
        NSLog(NSSTR("An open request could not be held until its document closes (%d)."), int(e.GetOSStatus()));
        return;
    }
    fWaitingEvents.push_back(SmartPtr<TAEServerEvent>(event));
}

bool CDocument::ApplyPropertyRecord(AEValue* properties) {
    if (!properties)
        return false;
    CAETempDesc record;
    properties->GetData(record, typeWildCard, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr);
    // Anything but a record is refused with false, since SetProperty is about to be given the
    // whole set at once under pAll.
    if (record.GetType() != typeAERecord)
        return false;
    return SetProperty(pAll, record, kAEFlagFromScript, nullptr);
}

// The list is moved out first, so a call that comes back here while an event is being finished
// finds it empty and no event is answered twice.
void CDocument::AnswerWaitingEvents() {
    std::vector<SmartPtr<TAEServerEvent>> waiting = std::move(fWaitingEvents);
    fWaitingEvents.clear();
    for (SmartPtr<TAEServerEvent>& event : waiting) {
        // Each event has its own handler: one failure does not keep the others from being
        // answered, and such an exception does not leave the destructor, which also calls this.
        try {
            event->Finish();
        } catch (const Exception& e) {
            NSLog(NSSTR("A held open request could not be answered (%d)."), int(e.GetOSStatus()));
        }
    }
}

void CDocument::AdoptEditNotifier(std::unique_ptr<CEditNotifier> notifier) {
    if (notifier)
        fEditNotifiers.push_back(std::move(notifier));
}

void CDocument::SetUntitledName(CFStringRef name) {
    fUntitledName = name;
    BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
}

// Tries the file's name, then the untitled name, then a fixed text. A file whose name cannot be
// read falls through to the next. The caller owns the result in each case.
CFStringRef CDocument::CopyDisplayName() {
    if (fHasFile) {
        OSErr err = noErr;
        NSString* leaf = fFile.CopyLeafName(&err);
        if (leaf)
            return (CFStringRef)leaf;
    }
    if (fUntitledName)
        return (CFStringRef)CFRetain(fUntitledName);
    return CFStringCreateWithCString(nullptr, "untitled text", kCFStringEncodingUTF8);
}

// Makes a title from the first line of an untitled document. Leading blanks are dropped and runs
// of blanks become one space: "  To", a tab, " do" and a line break give "To do". An empty first
// line gives null, even if text follows.
CFStringRef CDocument::CopySuggestedTitle() {
    if (fHasFile || !fTextStorage || fTextStorage->GetTextLength() == 0)
        return nullptr;
    SInt32 length = fTextStorage->GetTextLength();
    std::u16string title;
    bool lastWasSpace = false;
    // The limit counts what has been kept, up to 32 UTF-16 units, so skipped blanks do not use it
    // up.
    for (SInt32 i = 0; i < length && title.size() < 32; ++i) {
        UniChar c = fTextStorage->GetCharacter(i);
        if (c == u'\n')
            break;
        bool space = c == u' ' || c == u'\t' || c == 0x00A0;
        if (space && (lastWasSpace || title.empty()))
            continue;
        title.push_back(space ? u' ' : char16_t(c));
        lastWasSpace = space;
    }
    // Needed when the line ends in a blank or the limit falls just after one.
    while (!title.empty() && title.back() == u' ')
        title.pop_back();
    if (title.empty())
        return nullptr;
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(title.data()),
                                        CFIndex(title.size()));
}

CFStringRef CDocument::CopyDefaultSaveName() {
    CFStringRef title = CopySuggestedTitle();
    return title ? title : CopyDisplayName();
}

// Starts from the folder of the bound file, then that of the pending location, then Documents,
// then the home folder. Null if HOME is not set. The caller owns the URL.
CFURLRef CDocument::CopyDefaultSaveDirectory() {
    if (fHasFile)
        return CFURLCreateCopyDeletingLastPathComponent(nullptr, (CFURLRef)fFile.GetURL());
    if (fHasPendingSaveFile)
        return CFURLCreateCopyDeletingLastPathComponent(nullptr, (CFURLRef)fPendingSaveFile.GetURL());
    const char* home = getenv("HOME");
    if (!home)
        return nullptr;
    std::string documents = std::string(home) + "/Documents";
    // The conditional makes a temporary string, which the const reference keeps alive until the
    // function returns.
    const std::string& folder = PathExists(documents) ? documents : std::string(home);
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.c_str()),
                                                   CFIndex(folder.size()), true);
}

// --- State ------------------------------------------------------------------------------------------

bool CDocument::SetModified(bool modified) {
    // The flag can be set only on an open document with a file; clearing it is allowed at any
    // time. The message goes out only on a real change, and the old value is returned.
    bool previous = fModified;
    if (fOpen && fHasFile)
        fModified = modified;
    else if (!modified)
        fModified = false;
    if (previous != fModified)
        BroadcastMessageWithCFObject(kMsgDocStateChanged, this, fModified ? kCFBooleanTrue : kCFBooleanFalse);
    return previous;
}

// Follows each change with the modified flag, the recovery timer and at most one state message.
// The old value is returned.
bool CDocument::SetDirty(bool dirty) {
    bool previous = fDirty;
    const bool wasModified = fModified;
    // A scratch document stays clean whatever is asked, so it brings up no save question and
    // starts no recovery timer.
    fDirty = dirty && !fScratch;
    SetModified(fDirty);
    // SetModified broadcasts when its flag changes, so comparing before and after tells whether
    // the message has gone out. On an untitled document's first change the flag stays false, and
    // the message is sent below instead.
    const bool modifiedAnnounced = wasModified != fModified;
    if (fDirty && fOpen) {
        // Every change starts the wait again: the copy is written once the document is left alone.
        if (fAutoSaveTimer)
            fAutoSaveTimer->Restart();
        else
            fAutoSaveTimer.reset(CTimer::NewTimer(this, kAutoSaveTimerMessage, nullptr, gAutoSaveDelay.load(), false));
    } else if (!fDirty && fAutoSaveTimer) {
        // With nothing left to recover, a pending timer is stopped. The timer itself is kept for
        // the next change.
        fAutoSaveTimer->Stop();
    }
    // Announced once whenever the modified flag did not announce it: an
    // untitled document is never "modified", and one that was untitled until
    // this save turns clean without its modified flag changing.
    if (previous != fDirty && !modifiedAnnounced)
        BroadcastMessageWithCFObject(kMsgDocStateChanged, this, fDirty ? kCFBooleanTrue : kCFBooleanFalse);
    return previous;
}

OSErr CDocument::Lock() {
    if (fLockState == 0) {
        fLockState = 1;
        BroadcastMessageWithObject(kMsgDocumentLockChanged, this);
    }
    return noErr;
}

// Unlocking an unlocked document succeeds silently. If the user refuses, the lock stays and
// userCanceledErr is returned.
OSErr CDocument::Unlock(bool askUser) {
    if (fLockState == 0)
        return noErr;
    if (askUser) {
        ModalQuestion question;
        question.buttons = {"Unlock", "Cancel"};
        question.cancelButton = 1;
        if (AskAboutDocument(std::move(question), "The document ", " is locked. Unlock it to make changes?") != 0)
            return userCanceledErr;
    }
    fLockState = 0;
    BroadcastMessageWithObject(kMsgDocumentLockChanged, this);
    return noErr;
}

void CDocument::SetSynthetic(bool synthetic) {
    if (synthetic == fSynthetic)
        return;
    // Listeners are told before and after: during the first message the old value can still be
    // read, during the second the new one. Setting the same value sends neither.
    BroadcastMessageWithObject(kMsgDocumentSyntheticFlagWillChange, this);
    fSynthetic = synthetic;
    BroadcastMessageWithObject(kMsgDocumentSyntheticFlagDidChange, this);
}

// --- The file on disk ------------------------------------------------------------------------------

void CDocument::RecordFileOnDisk() {
    // Takes the present file as the version this document knows. FileChangedSinceRecorded measures
    // later changes against it.
    std::string path = FilePath();
    // The digest noted while reading is used up by this call, so it cannot be taken for that of a
    // later version of the file.
    FileReadDigest read = std::move(fDigestOfRead);
    fDigestOfRead = FileReadDigest{};
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        // No real file has a size of -1, so if one appears at the path later it counts as changed.
        fRecordedModificationDate = 0;
        fRecordedFileSize = -1;
        fRecordedDigest.clear();
        return;
    }
    fRecordedModificationDate = ModificationDateOf(info);
    fRecordedFileSize = (long long)info.st_size;
    // The digest from the read saves reading the file again, but only if it still describes the
    // file just examined. Otherwise the digest is computed from the disk.
    fRecordedDigest = !read.sha1.empty() && read.Describes(info) ? read.sha1 : DigestOfFile(path);
    fReportedMissingFile = false;
}

// Compares date and size first, which costs one stat, and reads the bytes only if either differs.
// A missing file is not a change here; CheckFileOnDisk reports that case.
bool CDocument::FileChangedSinceRecorded(const std::string& path) {
    CFAbsoluteTime date = 0;
    long long size = 0;
    if (!FileDateAndSize(path, &date, &size))
        return false;
    if (date == fRecordedModificationDate && size == fRecordedFileSize)
        return false;
    std::string digest = DigestOfFile(path);
    // A digest that cannot be computed is empty and counts as a change, so doubt leads to a
    // question rather than to silence.
    if (!digest.empty() && digest == fRecordedDigest) {
        // Stores the new date, so the next check ends at the quick comparison.
        RecordFileOnDisk();  // touched, same bytes
        return false;
    }
    return true;
}

// True means the save may go on. That includes a file that is gone, which the save then writes
// anew.
bool CDocument::ConfirmSaveOverChangedFile() {
    if (!fHasFile || !FileChangedSinceRecorded(FilePath()))
        return true;
    ModalQuestion question;
    question.informativeText = "Saving replaces the file's new contents with this document's text.";
    question.buttons = {"Save Anyway", "Cancel"};
    question.cancelButton = 1;
    question.caution = true;
    return AskAboutDocument(std::move(question), "The file of the document ",
                            " has been changed by another application since it was opened or saved.") == 0;
}

OSStatus CDocument::CheckFileOnDisk() {
    // The last test covers a second activation while the sheet below is still up; without it the
    // same question would be asked again.
    if (!fHasFile || !fOpen || fCheckingFileOnDisk)
        return noErr;
    std::string path = FilePath();
    CFAbsoluteTime date = 0;
    long long size = 0;
    if (!FileDateAndSize(path, &date, &size)) {
        // The document keeps its text; it is never read as an empty file.
        if (!fReportedMissingFile) {
            // The flag makes the disk message go out once when the file disappears and once when
            // it is back, not at each activation.
            fReportedMissingFile = true;
            BroadcastMessageWithObject(kMsgDocumentDiskFileChanged, this);
        }
        return fnfErr;
    }
    if (fReportedMissingFile) {
        fReportedMissingFile = false;
        BroadcastMessageWithObject(kMsgDocumentDiskFileChanged, this);
    }
    if (!FileChangedSinceRecorded(path))
        return noErr;
    // A clean document of a class that reverts freely is reloaded at once. With unsaved changes
    // the question is asked even then.
    if (!IsDirty() && RevertsWithoutAsking())
        return SheetEnded(kChangedOnDiskReload);

    fCheckingFileOnDisk = true;
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.informativeText = IsDirty() ? "The document has unsaved changes. Reload the file and lose them, keep "
                                           "this version, or compare the two?"
                                         : "Reload the file, keep this version, or compare the two?";
    question.buttons = {"Reload", "Keep This Version", "Compare"};
    // Dismissing the sheet means keeping this version, the choice that loses no text.
    question.cancelButton = 1;
    question.caution = IsDirty();
    int answer = AskAboutDocument(std::move(question), "The file of the document ",
                                  " has been changed by another application.");
    fCheckingFileOnDisk = false;
    switch (answer) {
        case 0:
            return SheetEnded(kChangedOnDiskReload);
        case 2:
            return SheetEnded(kChangedOnDiskCompare);
        default:
            return SheetEnded(kChangedOnDiskKeep);
    }
}

OSStatus CDocument::SheetEnded(OSType answer) {
    switch (answer) {
        case kChangedOnDiskReload:
            // The exception becomes a status here because the callers work with one. A failed
            // reload leaves record and flags as they were, so the next check finds the change
            // again.
            try {
                ReloadFromFile();
            } catch (const Exception& e) {
                return e.GetOSStatus();
            }
            // Renewed after the reload so that it can use the digest of the bytes just read.
            RecordFileOnDisk();
            SetDirty(false);
            SetModified(false);
            BroadcastMessageWithObject(kMsgDocumentReverted, this);
            return noErr;
        // Recording the file makes its present state the known one: neither the next activation
        // nor the next save asks about it until the file changes again.
        case kChangedOnDiskKeep:
            // The document now differs from its file: a close asks, a save writes it.
            RecordFileOnDisk();
            SetDirty(true);
            return noErr;
        // Nothing is recorded here, so unless the comparer or a later step settles the matter, the
        // next check asks again.
        case kChangedOnDiskCompare:
            return CompareWithDiskFile();
        default:
            return paramErr;
    }
}

namespace {
// One function shared by all documents. While none is installed, a comparison returns
// errAEEventNotHandled.
CDocument::DiskFileComparer gDiskFileComparer = nullptr;
}

void CDocument::SetDiskFileComparer(DiskFileComparer comparer) { gDiskFileComparer = comparer; }

OSStatus CDocument::CompareWithDiskFile() {
    return gDiskFileComparer ? gDiskFileComparer(this) : OSStatus(errAEEventNotHandled);
}

void CDocument::ApplicationDidActivate() {
    if (!PreferenceOn(CFSTR("WatchDocumentsOnDisk")))
        return;
    // Read before the check, which sets the flag itself. Afterwards a newly missing file could not
    // be told from one already reported, and the notice would come up at each activation.
    bool wasReported = fReportedMissingFile;
    OSStatus status = CheckFileOnDisk();
    if (status == fnfErr && !wasReported) {
        ModalQuestion notice;
        notice.kind = ModalQuestion::Kind::notice;
        notice.informativeText = "The document keeps its text; save it to write the file again.";
        notice.buttons = {"OK"};
        AskAboutDocument(std::move(notice), "The file of the document ", " has been moved or deleted.");
    } else if (status != noErr && status != fnfErr) {
        NSLog(NSSTR("The file of a document could not be checked (%d)."), int(status));
    }
}

// Clears the pointer after removal, so Finalize and the destructor can both call this.
void CDocument::StopWatchingActivation() {
    if (fActivationObserver) {
        NSNotificationCenter::defaultCenter()->removeObserver(fActivationObserver);
        fActivationObserver = nullptr;
    }
}

// --- Auto-save ----------------------------------------------------------------------------------------

bool CDocument::FillAutoSaveRecord(AutoSaveRecord&) { return false; }

// Each skipped case returns noErr, since having nothing to write is no failure. A document that
// has become clean drops its old copy instead.
OSStatus CDocument::AutoSave() {
    if (fExcludedFromAutoSaveRecovery || IsProjectDocument() || AutoSaveRecoveryEnumerationCount.load() != 0 ||
        !fIdentifier)
        return noErr;
    if (!IsDirty()) {
        DiscardAutoSave();
        return noErr;
    }
    AutoSaveRecord record;
    // False means the document class has nothing to put in a recovery copy, which is what the base
    // class answers.
    if (!FillAutoSaveRecord(record))
        return noErr;
    return WriteAutoSaveRecoveryFile(fIdentifier, record);
}

// Looks for an existing recovery file first, so it can be called freely, as after each save and
// close.
void CDocument::DiscardAutoSave() {
    if (fIdentifier && !fExcludedFromAutoSaveRecovery && AutoSaveFileURLForDocumentID(fIdentifier))
        RemoveAutoSaveRecoveryFile(fIdentifier);
}

NSURL* CDocument::GetAutoSaveRecoveryDataFolderURL() { return GetAutoSaveRecoveryDataFolder(true); }

// The base class has no contents to restore into, so it raises an error rather than come back
// empty.
void CDocument::RestoreFromAutoSaveRecord(const AutoSaveRecord&, CFStringRef) {
    RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
}

// Gives a recovered document its former identity: first the identifier, then the file, and failing
// that its name.
void CDocument::RestoreAutoSaveIdentity(const AutoSaveRecord& record, CFStringRef identifier) {
    // Taking the old identifier back makes later copies and removals act on the same recovery
    // file. An invalid one is ignored and the identifier made at construction stays.
    if (identifier && IsValidAutoSaveDocumentID(identifier))
        fIdentifier = identifier;
    FSRef ref;
    CFTypeRef location = record.location.Get();
    // A location need not be a dictionary, since CopyFileReferenceRecord has another value for an
    // unsaved document. The type is checked before the cast.
    if (location && CFGetTypeID(location) == CFDictionaryGetTypeID() &&
        ResolveFileReferenceRecord((CFDictionaryRef)location, 0, &ref) == noErr) {
        if (ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFSRef(nullptr, &ref))) {
            AEFileRecord file((NSURL*)url.Get());
            BindToFileRecord(&file);
            RecordFileOnDisk();
            return;
        }
    }
    // The file is gone (or there never was one): the text comes back untitled, as it was named.
    if (fHasFile)
        MakeUntitled();
    if (record.displayName)
        SetUntitledName(record.displayName);
}

// Zero and negative values fall back to 30 seconds; 5 stays 5.
void CDocument::SetAutoSaveDelay(double seconds) { gAutoSaveDelay.store(seconds > 0 ? seconds : 30.0); }

void CDocument::TimerFired(CTimer* timer, UInt32 message, void*) {
    // Reacts only to the document's own current timer and its message.
    if (timer != fAutoSaveTimer.get() || message != kAutoSaveTimerMessage)
        return;
    OSStatus status = AutoSave();
    // A failure is only logged: the timer fires while the user is working, and the document itself
    // is unharmed and still dirty.
    if (status != noErr)
        NSLog(NSSTR("The recovery copy of a document could not be written (%d)."), int(status));
}
