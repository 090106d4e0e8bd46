#include "projects/CProjectDocument.h"

#include "CoreServices/Files.h"
#include "documents/MAEDocManager.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"

#include <new>

namespace {

constexpr OSType kProjectFileType = 'Qprj';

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
