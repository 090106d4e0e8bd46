#pragma once
// CProjectDocument: the document behind a project window (class 'GrpD',
// "Project"). A project has a root folder and, in folder mode, stands for that
// folder (it is named after it). Its items are the files and folders it
// holds; a file belongs to the project when an item is that file, or a
// folder item is the file's direct parent.
//
// A project made for a text document's window has the user's home folder as
// its root, not in folder mode and without items: it is the scratch project
// of a shared window.
//
// A saved project lives in a package (projects/ProjectPackage.h). Opening a
// place where nothing is yet makes a new, empty package there (whole or not at
// all); opening a package reads its project data and this user's settings;
// saving writes them back, each member replaced in one step. A project of an
// older format (a package of version 4 or less, or the older single file) is
// opened only after the user agreed to update it: a package is first copied
// beside itself under "<name>-backup", then written in the current format; a
// single file becomes an untitled project whose first save makes the package
// "<name>.xqprojectd" beside it, the file itself staying as it was. An open
// that may not ask fails with noUserInteractionAllowed, a refusal with
// userCanceledErr; a damaged or newer project is refused with its status and
// nothing on disk changes.
//
// A saved project saves itself about a second after each change, when the
// user is idle and no sheet is on its window; a save that fails for a missing
// disk or file tells the user once (ShowCantSaveAlert), later ones are quiet.
// Failures raise their status.

#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"

#include <memory>
#include <string>
#include <vector>

class CProjectWindow;

constexpr OSType kClassProjectDocument = 'GrpD';

class CProjectDocument : public CDocument {
public:
    // A new, untitled project without root folder (one counted reference).
    static SmartPtr<CProjectDocument> New();

    // The root folder; folderMode makes the project stand for it (false for
    // the scratch project opened for a text document). A null or invalid
    // folder clears the root folder and folder mode.
    void SetRootFolder(const FSRef* folder, bool folderMode);
    bool IsFolderProject() const { return fFolderMode; }
    // The root folder's URL (not retained), or null.
    CFURLRef GetRootFolderURL() const { return fRootFolder; }

    // Adds a file or folder item (the URL is retained); paramErr for a null URL.
    OSStatus AddItemURL(CFURLRef url, bool isFolder);
    // Whether the URL is one of the project's files, or lies directly inside
    // one of its folders. A null URL answers false with paramErr in err.
    bool ProjectContainsURL(CFURLRef url, OSErr* err) const;

    // The project data read or last saved (not retained), or null.
    CFDictionaryRef GetProjectData() const { return fProjectData; }
    // The names of the built-in members and of the top-level items the
    // project data lists, in order, as the project's window shows them.
    std::vector<std::string> CopyListedItemNames() const;

    // --- Files.
    void OpenFromFile(AEFileRecord& file, TAEServerEvent* event) override;
    void ReadFileContents(const AEFileRecord& file) override;
    OSStatus WriteToFile(AEFileRecord& file) override;
    OSStatus WriteDataFork(AEFileRecord& file) override;
    OSStatus AfterWrite(AEFileRecord& file) override;
    // A package is never copied aside before a save.
    bool ShouldMakeBackup() override { return false; }
    void NoteFileSaved(const DocumentSaveRecord& record) override;

    // --- Saving by itself.
    bool SetDirty(bool dirty) override;
    void IdleTimerFired(CTimer* timer, EventLoopIdleTimerMessage state, UInt32 message, void* data) override;
    // Saves in place when there is something to save (see the header); answers the save's status.
    OSStatus SaveNow();
    bool HasSaveTimer() const { return fSaveTimer != nullptr; }
    // The settings of this user read with the project (not retained), or null.
    CFDictionaryRef GetSettings() const { return fSettings; }
    bool IsOlderFormat() const { return fOlderFormat; }

    // The window showing the project (not retained; it tells the project when
    // it attaches and detaches).
    void SetProjectWindow(CProjectWindow* window) { fProjectWindow = window; }
    CProjectWindow* GetProjectWindow() const { return fProjectWindow; }

    // --- Documents and scripting.
    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override;
    bool IsProjectDocument() override { return true; }
    // A folder project is named after its folder.
    CFStringRef CopyDisplayName() override;
    // The project items of its window's list (errAENoSuchObject without a window).
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0) override;
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;

protected:
    CProjectDocument();
    ~CProjectDocument() override;

private:
    struct Item {
        ObjectRef<CFURLRef> url;
        bool isFolder;
    };
    void ClearRootFolder();
    // The format-update question; false when the user declined.
    bool AskToUpdateFormat(bool package);
    void ConvertOlderFormat(const std::string& path, TAEServerEvent* event);
    void StartSaveTimer(bool immediately);
    void StopSaveTimer();
    void ShowCantSaveAlert();

    ObjectRef<CFURLRef> fRootFolder;
    bool fFolderMode = false;
    std::vector<Item> fItems;
    CProjectWindow* fProjectWindow = nullptr;
    ObjectRef<CFDictionaryRef> fProjectData;
    ObjectRef<CFDictionaryRef> fSettings;
    bool fOlderFormat = false;
    bool fVersionFromPackage = false;
    bool fSingleFile = false;
    bool fSaveNow = false;
    bool fCantSaveAlertShown = false;
    std::unique_ptr<CTimer> fSaveTimer;
};

// The document factory of the class 'GrpD'.
SmartPtr<CDocument> NewProjectDocument();

// The open project document (first in window order) that contains the file,
// or null; not counted. Exceptions are logged and give null.
CProjectDocument* FindProjectDocumentForURL(CFURLRef url);
