#pragma once
// CDocument: one open document: its file binding, its state flags (modified,
// dirty, locked, untitled, ...), and the order of a save.
//
// A save runs WriteToFile, which makes the backup when one is due, then
// WriteDataFork (the subclass writes its contents; the file is replaced in
// one step, so the old file or the new one is whole whatever happens), then
// AfterWrite; a save that wrote the file goes on to DidWriteFile and
// NoteFileSaved, which binds the file, clears the changed state and
// broadcasts "DocumentSaved". A save that fails leaves the old file as it
// was and the document as changed as it was, and raises the status that says
// why.
//
// Backups: when the preference "MakeBackup" is on and ShouldMakeBackup
// answers true, the first save of the session copies the old file to
// "<name>~" beside it, marked by the extended attribute
// "com.orvane.ZendrelBackupData".

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Icons.h"
#include "documents/AutoSaveRecovery.h"
#include "documents/FileContentsReader.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEFileRecord.h"
#include "scripting/MAEDocument.h"
#include "textengine/CTextStorage.h"

#include <memory>
#include <string>
#include <vector>

// The parameter of "DocumentSaved".
struct DocumentSaveRecord {
    UInt8 gaveNewFile;   // the save bound the document to another file
    const AEFileRecord* file;
    UInt8 wasUntitled;   // the document was untitled when the save began
};

// The name the backup of a file gets, and its marking attribute.
CFStringRef CopyBackupFileName(CFStringRef fileName);  // "<name>~" (+1)
extern const char* const kBackupMarkerAttribute;      // "com.orvane.ZendrelBackupData"

class CEditNotifier;
class TAEServerEvent;
struct ModalQuestion;

class CDocument : public MAEDocument, public CBroadcaster, public CListener, public CTimerTarget {
public:
    // --- Opening.
    // Binds the document to the file and reads it (ReadFileContents); when
    // nothing is there, the file becomes where the first save goes. Raises.
    virtual void OpenFromFile(AEFileRecord& file, TAEServerEvent* event);
    virtual void BindToFileRecord(const AEFileRecord* file);
    // The document's file joins the recent items (RecentItems.h), unless the
    // document is scratch or private, or the open event's 'Rcnt' is false.
    void AddToRecentItemsForEvent(TAEServerEvent* event);
    void AddToRecentItems();
    // Reads the file into the document; raises. Nothing in the base.
    virtual void ReadFileContents(const AEFileRecord& file);

    // --- The save order. Each answers a status (0 goes on).
    virtual OSStatus WriteToFile(AEFileRecord& file);
    virtual OSStatus WriteDataFork(AEFileRecord& file);
    virtual OSStatus AfterWrite(AEFileRecord& file);
    virtual void DidWriteFile(AEFileRecord& file, bool wasUntitled);
    // A close that goes through, before the document tells its windows;
    // nothing in the base.
    virtual void WillClose() {}
    virtual void NoteFileSaved(const DocumentSaveRecord& record);
    virtual bool ShouldMakeBackup();
    // Saves to file (null: the document's own file, else the pending save
    // file); 0 or the status that stopped it. The document is unchanged on failure.
    // A save over its own file that another program changed since the document
    // read or wrote it asks first ("Save Anyway" / "Cancel"): userCanceledErr
    // when the answer is no (also where nobody can answer).
    OSStatus SaveToFileRecord(AEFileRecord* file);
    // A copy elsewhere; the document's own file is a plain save.
    bool SaveToFile(const AEFileRecord& file, bool addToRecent);

    // --- File binding.
    bool HasFile() const { return fHasFile; }
    const AEFileRecord& GetFileRecord() const { return fFile; }
    // +1; fnfErr when there is none or it is gone.
    CFURLRef CopyFileURL(OSErr* err) const;
    OSErr GetFSRef(FSRef* out);
    void MakeUntitled();
    void SetPendingSaveFile(const AEFileRecord* file);
    void SetPendingSaveURL(CFURLRef url);
    bool GetPendingSaveLocation(AEFileRecord* out) const;
    OSType GetFileType() const { return fFileType; }
    void SetFileType(OSType type, bool notify);
    // +1: the path, or null.
    CFStringRef CopyLocationString() const;
    // Style 0: the path with "~" for the home folder; -1: the full path. The
    // display name without a file.
    CFStringRef CopyDisplayPath(int style, bool* shortened);
    // The file's URL (autoreleased), nil without one.
    virtual NSURL* GetFileURL();
    // The icon of the document's kind of file (from its name's extension;
    // the generic document icon without a file or a known kind). Not counted
    // for the caller: the document keeps it until its file changes.
    IconRef GetIcon();
    // The title windows and lists show (+1): the display name.
    CFStringRef CopyTitle();
    // No other registered document has the same display name, case aside (false for an empty name).
    bool HasUniqueName();
    // The path shown for the document in place of its file's ('DPth'; null: the file's).
    void SetDisplayPath(CFStringRef path);
    CFStringRef GetDisplayPath() const { return fDisplayPath; }
    // An open event that carries 'Wait' true and a reply port ('repp'
    // attribute) is held (suspended) and answered when the document closes or
    // goes; any other event, or none, is left as it is.
    void AddWaitingEvent(TAEServerEvent* event);
    int CountWaitingEvents() const { return int(fWaitingEvents.size()); }
    // Applies a record of properties given with an open request (its values
    // set as 'pALL' would set them); false for none or a value that is not a
    // record. Raises what a property refuses.
    bool ApplyPropertyRecord(AEValue* properties);
    // Keeps an edit notifier for as long as the document lives.
    void AdoptEditNotifier(std::unique_ptr<CEditNotifier> notifier);
    CFStringRef GetIdentifier() const { return fIdentifier; }
    // The file reference record of the document's file (+1), "-unsaved-"
    // for a document without one; null with *err when the file is gone.
    virtual CFPropertyListRef CopyFileReferenceRecord(OSStatus* err);
    void SetUntitledName(CFStringRef name);

    // --- State.
    // Sets the modified flag (for an open, titled document) and broadcasts
    // "DocStateChanged" with the new value; answers the previous flag.
    virtual bool SetModified(bool modified);
    bool IsModified() const { return fModified; }
    bool SetDirty(bool dirty) override;
    bool IsDirty() override { return fDirty; }
    OSErr Lock();
    // userCanceledErr when the user keeps it locked.
    OSErr Unlock(bool askUser);
    bool IsUnlocked() const { return fLockState == 0; }
    virtual bool RevertsWithoutAsking();
    CFAbsoluteTime GetLastSavedTime() const { return fLastSavedTime; }
    bool IsUntitled() const { return !fHasFile; }
    bool IsScratch() const { return fScratch; }
    void SetScratch(bool scratch) { fScratch = scratch; }
    bool IsPrivate() const { return fPrivate; }
    bool IsSynthetic() const { return fSynthetic; }
    void SetSynthetic(bool synthetic);
    // The text (null for a document without one).
    CTextStorage* GetTextStorage() const { return fTextStorage.Get(); }
    virtual bool IsProjectDocument() { return false; }

    // --- Auto-save recovery.
    // Writes the recovery copy of a changed document now (removes it for a
    // clean one); nothing for documents kept out of recovery or while the
    // recovery folder is being enumerated. 0 or the status of the write.
    virtual OSStatus AutoSave();
    // Removes the recovery copy (a save or a close that drops the changes).
    void DiscardAutoSave();
    // A changed document writes its recovery copy once it has been left
    // alone this long (seconds; 30 unless set).
    static void SetAutoSaveDelay(double seconds);
    // The recovery folder's "Data" folder (autoreleased; made when missing),
    // or nil when it cannot be had.
    static NSURL* GetAutoSaveRecoveryDataFolderURL();
    // Takes over what a recovery copy holds (the document becomes changed,
    // bound to the record's file when it can be found); the copy's identifier
    // becomes the document's. Raises; the base knows no contents (errAEWrongDataType).
    virtual void RestoreFromAutoSaveRecord(const AutoSaveRecord& record, CFStringRef identifier);
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    // --- The file on disk.
    // Compares the file with what was recorded when the document read or
    // saved it (modification date and size; a file touched but not changed,
    // same bytes, is only recorded again). A changed file is reloaded at once
    // when the document is clean and reverts without asking; otherwise the
    // 'ModD' question asks: reload, keep this version, or compare. Answers 0,
    // fnfErr when the file is gone (reported, the document keeps its text), or
    // the status of the answer taken. Nothing to check without a file.
    OSStatus CheckFileOnDisk();
    // The answer to the changed-on-disk question: 'rlod' reloads the file,
    // 'keep' keeps the document's text (it becomes changed against the file),
    // 'othr' compares the two (CompareWithDiskFile).
    OSStatus SheetEnded(OSType answer);
    // Compares the document with its file through the comparer the
    // application installs (the compare commands, a layer above);
    // errAEEventNotHandled without one.
    virtual OSStatus CompareWithDiskFile();
    using DiskFileComparer = OSStatus (*)(CDocument* document);
    static void SetDiskFileComparer(DiskFileComparer comparer);

    // --- Openable object.
    bool Close(int savingOption, TAEServerEvent* event) override;
    // A close event closes the document through the document manager, so
    // that a closed document leaves the registry.
    bool CloseAfterEvent(int savingOption, TAEServerEvent* event) override;
    bool Save(AEFileRecord* file, TAEServerEvent* event) override;
    // A save event naming no file saves a titled document into its own file.
    void ChooseDefaultSaveFile(TAEServerEvent* event, AEFileRecord& out) override;
    bool Revert(AEFileRecord* file, TAEServerEvent* event) override;
    int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    int ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) override;
    int ConfirmRevert(int option, AEFileRecord* file, TAEServerEvent* event) override;
    bool IsOpen() override { return fOpen; }
    CFStringRef CopyDisplayName() override;
    CFStringRef CopySuggestedTitle() override;
    CFStringRef CopyDefaultSaveName() override;
    CFURLRef CopyDefaultSaveDirectory() override;
    CFTypeRef GetDescriptiveName() override;
    // 'DPth': the display path as UTF-8 text (the file's path when none was set); setting empty text clears it.
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;

protected:
    CDocument(OSType fileType, bool storedAsDirectory, bool excludedFromAutoSaveRecovery);
    ~CDocument() override;
    void Finalize() override;
    // Re-reads the bound file (revert); raises.
    virtual void ReloadFromFile();
    // The digest of the file taken while reading it: the next record of the
    // file on disk takes it instead of reading the file again, when the file
    // there is still the one read.
    void NoteDigestOfRead(FileReadDigest digest) { fDigestOfRead = std::move(digest); }

    SmartPtr<CTextStorage> fTextStorage;

    // Binds the document to the record's location when it names a file that
    // can be found, else makes it untitled with the record's name, and takes
    // the identifier.
    void RestoreAutoSaveIdentity(const AutoSaveRecord& record, CFStringRef identifier);
    // Fills the recovery record; false when the document has nothing to keep.
    virtual bool FillAutoSaveRecord(AutoSaveRecord& record);

private:
    // The bound file's path; empty without one.
    std::string FilePath() const;
    // The file a save to the record (null or unset: the document's own) writes; "" when none.
    std::string SaveTargetPath(const AEFileRecord* file) const;
    // Asks the user about the document: the title is `before`, the display
    // name in curly quotes, then `after`; the rest as the question gives it.
    // The index of the button chosen.
    int AskAboutDocument(ModalQuestion question, const char* before, const char* after);
    OSStatus MakeBackupIfDue(const AEFileRecord& file);
    OSStatus WriteAndNote(AEFileRecord& target, bool rebind);
    // Notes the bound file's date, size and digest as the document knows it.
    void RecordFileOnDisk();
    // Whether the file at the path holds other bytes than those last recorded
    // (a file touched with the same bytes is recorded anew); false when it is
    // missing.
    bool FileChangedSinceRecorded(const std::string& path);
    // Before a save over the bound file that another program changed since the
    // document read or wrote it: asks whether to replace it. True to save.
    bool ConfirmSaveOverChangedFile();
    void ApplicationDidActivate();
    void StopWatchingActivation();

    OSType fFileType;
    bool fStoredAsDirectory;
    bool fExcludedFromAutoSaveRecovery;
    AEFileRecord fFile;
    bool fHasFile = false;
    AEFileRecord fPendingSaveFile;
    bool fHasPendingSaveFile = false;
    ObjectRef<CFStringRef> fIdentifier;
    ObjectRef<CFStringRef> fUntitledName;
    bool fOpen = true;
    bool fPrivate = false;
    bool fScratch = false;
    bool fSynthetic = false;
    bool fModified = false;
    bool fDirty = false;
    int fLockState = 0;
    bool fBackupMade = false;
    CFAbsoluteTime fLastSavedTime = 0;
    CFAbsoluteTime fRecordedModificationDate = 0;
    long long fRecordedFileSize = -1;
    std::string fRecordedDigest;
    FileReadDigest fDigestOfRead;
    bool fReportedMissingFile = false;
    bool fCheckingFileOnDisk = false;
    NSObject* fActivationObserver = nullptr;
    ObjectRef<CFStringRef> fDisplayPath;
    struct IconReleaser {
        void operator()(OpaqueIconRef* icon) const { ReleaseIconRef(icon); }
    };
    std::unique_ptr<OpaqueIconRef, IconReleaser> fIcon;
    std::string fIconExtension;  // the extension fIcon was made for
    std::vector<std::unique_ptr<CEditNotifier>> fEditNotifiers;
    std::vector<SmartPtr<TAEServerEvent>> fWaitingEvents;
    void AnswerWaitingEvents();
    std::unique_ptr<CTimer> fAutoSaveTimer;
};

// Whether a save failed for want of rights to the file, its folder or its
// volume (the user may save elsewhere with Save As).
bool IsSaveAccessFailure(OSStatus status);
