/*
 * Takes the user from the save panel to a filled-in event, clearing the chosen place on the way.
 * PrepareNewProjectEvent runs its refusals first (cancelled panel, unusable URL, open document,
 * declined question), so the move to the Trash is the first step that touches what is on disk. The
 * helpers keep no state and work on the one chosen path, and nothing new is created there.
 */
#include "projects/NewProjectCommand.h"

#include "AppKit/SavePanel.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/MAEDocManager.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "projects/CProjectDocument.h"
#include "projects/ProjectPackage.h"
#include "scripting/AEFileRecord.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr AEKeyword kFileParameter = 'kfil';

// Uses lstat, so a symbolic link whose target is gone still counts as something in the way.
bool SomethingIsAt(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

ObjectRef<CFURLRef> URLOfPath(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                         CFIndex(path.size()), false));
}

bool IsOpenHere(CFURLRef url) {
    MAEDocManager* manager = MAEDocManager::Get();
    return manager && url && manager->LookUpDocumentForURL(url, 'docu');
}

bool PersonAgreesToReplace(const std::string& path) {
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    const std::string name = std::filesystem::path(path).filename().string();
    question.title = "\xE2\x80\x9C" + name + "\xE2\x80\x9D already exists. Do you want to replace it?";
    question.informativeText = "What is there now is moved to the Trash.";
    question.buttons = {"Replace", "Cancel"};
    question.defaultButton = 1;
    question.cancelButton = 1;
    question.caution = true;
    // The answer is an index into buttons, so 0 means "Replace" and everything else leaves the
    // item alone.
    return AskModalQuestion(question) == 0;
}

OSStatus MoveToTrash(const std::string& path) {
    FSRef item;
    if (OSStatus status = FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(path.c_str()),
                                                   kFSPathMakeRefDoNotFollowLeafSymlink, &item, nullptr))
        return status;
    return FSRefMoveToTrash(&item, nullptr);
}

}  // namespace

OSStatus PrepareNewProjectEvent(AppleEvent* event) {
    SavePanelLabels labels;
    labels.title = "Create New Project";
    labels.prompt = "Create";
    labels.requiredExtension = CFStringGetUTF8(kProjectPackageExtension);
    SavePanelChoice choice;
    if (!RunFileSavePanel(std::string(), "untitled.xqprojectd", &choice, labels))
        return userCanceledErr;
    ObjectRef<CFURLRef> url = URLOfPath(choice.path);
    if (!url)
        return coreFoundationUnknownErr;
    if (SomethingIsAt(choice.path)) {
        // Tested before the question and the Trash, so the file of an open document is never moved
        // away beneath it.
        if (IsOpenHere(url))
            return fBsyErr;
        // When the panel has already obtained consent, choice.replace is true and no second
        // question appears.
        if (!choice.replace && !PersonAgreesToReplace(choice.path))
            return userCanceledErr;
        if (OSStatus status = MoveToTrash(choice.path))
            return status;
    }
    AEFileRecord file((NSURL*)url.Get());
    return file.PutAsFileURLParam(event, kFileParameter);
}
