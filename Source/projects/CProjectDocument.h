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
// saving writes them back, each member replaced in one step. Projects of an
// older format are refused (errAEEventNotHandled): converting them is not done
// here. Failures raise their status.

#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
#include "foundation/ObjectRef.h"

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
    OSStatus WriteDataFork(AEFileRecord& file) override;
    OSStatus AfterWrite(AEFileRecord& file) override;
    // A package is never copied aside before a save.
    bool ShouldMakeBackup() override { return false; }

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

protected:
    CProjectDocument();
    ~CProjectDocument() override;

private:
    struct Item {
        ObjectRef<CFURLRef> url;
        bool isFolder;
    };
    void ClearRootFolder();

    ObjectRef<CFURLRef> fRootFolder;
    bool fFolderMode = false;
    std::vector<Item> fItems;
    CProjectWindow* fProjectWindow = nullptr;
    ObjectRef<CFDictionaryRef> fProjectData;
    ObjectRef<CFDictionaryRef> fSettings;
};

// The document factory of the class 'GrpD'.
SmartPtr<CDocument> NewProjectDocument();

// The open project document (first in window order) that contains the file,
// or null; not counted. Exceptions are logged and give null.
CProjectDocument* FindProjectDocumentForURL(CFURLRef url);
