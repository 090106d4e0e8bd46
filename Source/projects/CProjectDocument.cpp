#include "projects/CProjectDocument.h"

#include "CoreServices/Files.h"
#include "documents/MAEDocManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "projects/ProjectPackage.h"

#include <new>
#include <sys/stat.h>

namespace {

constexpr OSType kProjectFileType = 'Qprj';

std::string PathOfFile(const AEFileRecord& file) { return _CFURLGetFileSystemPath((CFURLRef)file.GetURL()); }

void RaiseOnFailure(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

// The name an element of "HierarchyData" is shown under: its item's
// "ItemName" (a collection's through its "CollectionID"); empty when unknown.
std::string NameOfTreeElement(CFTypeRef element, CFDictionaryRef items) {
    if (element && CFGetTypeID(element) == CFDictionaryGetTypeID())
        element = CFDictionaryGetValue(static_cast<CFDictionaryRef>(element), CFSTR("CollectionID"));
    if (!element || CFGetTypeID(element) != CFStringGetTypeID())
        return {};
    auto item = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, element));
    if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID())
        return {};
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("ItemName")));
    return name && CFGetTypeID(name) == CFStringGetTypeID() ? CFStringGetUTF8(name) : std::string();
}

}  // namespace

SmartPtr<CProjectDocument> CProjectDocument::New() {
    CProjectDocument* document = new (std::nothrow) CProjectDocument();
    if (!document)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CProjectDocument>(document);
}

SmartPtr<CDocument> NewProjectDocument() { return SmartPtr<CDocument>(CProjectDocument::New().Get()); }

// Stored as a package, and kept out of the recovery copies: projects keep themselves.
CProjectDocument::CProjectDocument() : CDocument(kProjectFileType, true, true) {}

CProjectDocument::~CProjectDocument() = default;

void CProjectDocument::ClearRootFolder() {
    fRootFolder.Reset();
    fFolderMode = false;
}

void CProjectDocument::SetRootFolder(const FSRef* folder, bool folderMode) {
    auto url = Adopt(folder && FSIsFSRefValid(folder) ? CFURLCreateFromFSRef(nullptr, folder) : nullptr);
    ClearRootFolder();
    if (!url) {
        BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
        return;
    }
    fRootFolder = std::move(url);
    fFolderMode = folderMode;
    BroadcastMessageWithObject(kMsgDocumentNameChanged, this);
}

OSStatus CProjectDocument::AddItemURL(CFURLRef url, bool isFolder) {
    if (!url)
        return paramErr;
    fItems.push_back(Item{url, isFolder});
    return noErr;
}

bool CProjectDocument::ProjectContainsURL(CFURLRef url, OSErr* err) const {
    if (err)
        *err = noErr;
    if (!url) {
        if (err)
            *err = paramErr;
        return false;
    }
    auto* wanted = reinterpret_cast<const NSURL*>(url);
    const NSURL* parent = NSURLExtensions::parentURL(wanted);
    for (const Item& item : fItems) {
        auto* itemURL = reinterpret_cast<const NSURL*>(item.url.Get());
        if (NSURLExtensions::isEqualToURL(itemURL, wanted))
            return true;
        if (item.isFolder && parent && NSURLExtensions::isEqualToURL(itemURL, parent))
            return true;
    }
    return false;
}

// --- Files ---------------------------------------------------------------------------------------

// A place where nothing is yet becomes a new package at once; the read then
// finds it like any other.
void CProjectDocument::OpenFromFile(AEFileRecord& file, TAEServerEvent* event) {
    const std::string path = PathOfFile(file);
    if (path.empty())
        RaiseOSErr(CODE_LOCATION, paramErr);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        RaiseOnFailure(CreateProjectPackage(path));
    CDocument::OpenFromFile(file, event);
}

void CProjectDocument::ReadFileContents(const AEFileRecord& file) {
    ProjectPackageContents contents;
    RaiseOnFailure(ReadProjectPackage(PathOfFile(file), &contents));
    if (contents.olderFormat)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    fProjectData = contents.projectData ? std::move(contents.projectData) : Adopt(CreateEmptyProjectData());
    fSettings = std::move(contents.settings);
}

OSStatus CProjectDocument::WriteDataFork(AEFileRecord& file) {
    return WriteProjectData(PathOfFile(file), fProjectData);
}

// The settings read are written back as they were; a failure there does not fail the save.
OSStatus CProjectDocument::AfterWrite(AEFileRecord& file) {
    WriteProjectSettings(PathOfFile(file), fSettings);
    return noErr;
}

std::vector<std::string> CProjectDocument::CopyListedItemNames() const {
    std::vector<std::string> names;
    if (!fProjectData)
        return names;
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(fProjectData, CFSTR("ProjectItems")));
    auto tree = static_cast<CFArrayRef>(CFDictionaryGetValue(fProjectData, CFSTR("HierarchyData")));
    if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID() || !tree || CFGetTypeID(tree) != CFArrayGetTypeID())
        return names;
    for (CFIndex i = 0, n = CFArrayGetCount(tree); i < n; ++i)
        if (std::string name = NameOfTreeElement(CFArrayGetValueAtIndex(tree, i), items); !name.empty())
            names.push_back(std::move(name));
    return names;
}

bool CProjectDocument::IsKindOfClass(DescType cls) {
    return cls == kClassProjectDocument || CDocument::IsKindOfClass(cls);
}

DescType CProjectDocument::GetClass() { return kClassProjectDocument; }

CFStringRef CProjectDocument::CopyDisplayName() {
    if (fFolderMode && fRootFolder)
        if (CFStringRef name = CFURLCopyLastPathComponent(fRootFolder))
            return name;
    return CDocument::CopyDisplayName();
}

CProjectDocument* FindProjectDocumentForURL(CFURLRef url) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager || !url)
        return nullptr;
    try {
        CDocument* found = manager->FindFirstDocument(kClassProjectDocument, [url](CDocument* document) {
            auto* project = dynamic_cast<CProjectDocument*>(document);
            return project && project->ProjectContainsURL(url, nullptr);
        });
        return dynamic_cast<CProjectDocument*>(found);
    } catch (const Exception& e) {
        e.LogAlways();
    }
    return nullptr;
}
