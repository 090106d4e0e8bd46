#pragma once
// FileInfoModel: what the file info popover shows of one file, folder or
// remote document, and the changes it makes to a local item: renaming it,
// touching its dates, changing its owner, group and permission bits. The
// panel's controls show its values and call its setters; the model tells
// its change handler the key of every value that changed.
//
// Safety: a new name must be non-empty, free of "/" and NUL, and not "." or
// ".."; a rename never replaces an existing item (the system refuses it
// atomically and the refusal is reported). Permission, owner and date
// changes act on the item itself, never on what a symbolic link points to
// (a link refuses mode changes). The creation date cannot be set here: the
// attempt reports "not supported". Owners and groups are listed from the
// system's account database. The folder-size walk does not follow links.
//
// Failure: every failing change calls the error handler with the system's
// error (an NSError of the POSIX domain) and leaves or puts back the file's
// values; a failing stat leaves the permission values unset.
//
// Threads: the folder size and the two word counts run on the global queue
// in the model's task group and set their values through the main queue;
// cancelTasks signals them and waits until the group is empty (the
// destructor does). Everything else on the main thread.

#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "foundation/ObjectRef.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTextView;

class FileInfoModel : public NSObject {
public:
    // The nine permission switches in their order: read, write, execute of
    // the user, the group and others.
    enum Switch { ru, wu, xu, rg, wg, xg, ro, wo, xo };
    static constexpr UInt16 kSwitchBits[9] = {0400, 0200, 0100, 040, 020, 010, 04, 02, 01};

    // modelObjectWithLocation:owner: (+1 here); reads a local item at once.
    explicit FileInfoModel(CFURLRef location);
    const char* className() const override { return "FileInfoModel"; }

    void setChangeHandler(std::function<void(const char* key)> handler) { fChanged = std::move(handler); }
    void setErrorHandler(std::function<void(CFErrorRef error)> handler) { fReportError = std::move(handler); }

    CFURLRef location() const { return fLocation.Get(); }
    bool isFileLocation() const { return fIsFile; }
    bool isDirectory() const { return fIsDirectory; }
    bool caseSensitive() const { return fCaseSensitive; }
    CFStringRef name() const { return fName.Get(); }
    CFStringRef fullPath() const { return fFullPath.Get(); }
    CFStringRef size() const { return fSize.Get(); }
    CFStringRef creationDate() const { return fCreationDate.Get(); }
    CFStringRef modificationDate() const { return fModificationDate.Get(); }

    // --- Renaming -----------------------------------------------------------------
    // Whether the text may become the new name: differs from the name (in
    // letter case too only on a case-sensitive volume) and is a valid name.
    bool validateName(CFStringRef text) const;
    static bool IsAcceptableFileName(CFStringRef text);
    // Moves the item to the new name in its folder; on failure the old name
    // stays and the error handler hears why. False when nothing was renamed.
    bool setName(CFStringRef name);

    // --- Dates ----------------------------------------------------------------------
    bool touchCreation();
    bool touchModification();
    void refreshDateDisplay();

    // --- Mode and ownership -------------------------------------------------------
    void updateModeAndOwnershipFromFile();
    bool hasOwnership() const { return fHasMode; }
    UInt16 originalMode() const { return fOriginalMode; }
    UInt32 ownerUID() const { return fOriginalOwner; }
    UInt32 ownerGID() const { return fOriginalGroup; }
    bool permissionSwitch(Switch which) const { return fSwitches[which]; }
    void setPermissionSwitch(Switch which, bool on);
    UInt32 uid() const { return fUID; }
    UInt32 gid() const { return fGID; }
    void setUID(UInt32 uid);
    void setGID(UInt32 gid);
    UInt16 permissionsFromSwitches() const;
    bool permissionsAreDirty() const;
    // Applies what changed (group and owner, then the bits) and re-reads the
    // file; nothing to do is success. False when a change failed.
    bool savePermissions();

    // --- Folder size and text statistics -------------------------------------------
    // The bytes of every regular file below the folder, -1 when cancelled
    // through the semaphore (null: not cancellable).
    static int64_t computeFolderSize(const std::string& folder, dispatch_semaphore_t cancel);
    // Fills the counts from the view once (a second call does nothing).
    void computeTextStatisticsForView(CTextView* view);
    SInt32 documentChars() const { return fDocumentChars; }
    SInt32 documentWords() const { return fDocumentWords; }  // -1 until counted
    SInt32 documentLines() const { return fDocumentLines; }
    CFStringRef selectionChars() const { return fSelectionChars.Get(); }
    CFStringRef selectionWords() const { return fSelectionWords.Get(); }
    CFStringRef selectionLines() const { return fSelectionLines.Get(); }

    void cancelTasks();
    // Whether background work is still going (tests wait on it).
    bool hasRunningTasks() const;

protected:
    ~FileInfoModel() override;

private:
    void readLocalItem();
    void startFolderSize();
    void changed(const char* key);
    void reportErrno(int error);
    std::string path() const;

    ObjectRef<CFURLRef> fLocation;
    std::function<void(const char*)> fChanged;
    std::function<void(CFErrorRef)> fReportError;
    bool fIsFile = false;
    bool fIsDirectory = false;
    bool fCaseSensitive = true;
    ObjectRef<CFStringRef> fName, fFullPath, fSize, fCreationDate, fModificationDate;
    bool fHasMode = false;
    UInt16 fOriginalMode = 0;
    UInt32 fOriginalOwner = 0, fOriginalGroup = 0;
    std::array<bool, 9> fSwitches{};
    UInt32 fUID = 0, fGID = 0;
    bool fStatisticsDone = false;
    SInt32 fDocumentChars = 0, fDocumentWords = -1, fDocumentLines = 0;
    ObjectRef<CFStringRef> fSelectionChars, fSelectionWords, fSelectionLines;
    dispatch_group_t fTaskGroup = nullptr;
    dispatch_semaphore_t fDocumentCancel = nullptr, fSelectionCancel = nullptr, fFolderCancel = nullptr;
    // Set while the model lives; background results check it on the main queue.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

// One account for the owner and group pop-ups.
struct FileInfoIdentity {
    std::string name;       // the menu title: the POSIX name, with the full name in brackets
    UInt32 id = 0;
    std::string posixName;
    bool system = false;    // listed after the others, under the header
};
// The users (or groups) of the account database, the system accounts last,
// each part sorted by name.
std::vector<FileInfoIdentity> SortedIdentities(bool groups);
// The account with the id, from the database (getpwuid_r/getgrgid_r); an
// entry named by the number when the database has none.
FileInfoIdentity IdentityForID(bool groups, UInt32 id);
