// CApplication: what launching finishes with (the windows reopened, the
// start-up items and the notices of the modifier keys held at launch), the
// windows to reopen written at quit, and discarding the recovery files.

#include "app/CApplication.h"

#include "AudioToolbox/AudioServices.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CMenuManager.h"
#include "app/CStartupItem.h"
#include "app/SupportFolders.h"
#include "app/ZendrelApplicationController.h"
#include "documents/AutoSaveRecovery.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "scripting/CTempAppleEvent.h"
#include "windows/CWindow.h"

#include <string>
#include <vector>

namespace {

CFStringRef kPropertyWindowsKey = CFSTR("PropertyWindowsToReopen");

constexpr OSStatus kNoSuchObjectErr = -1728, kCoercionFailedErr = -1708, kNoSuchPropertyErr = -1712;

// The notice text of the key in "StartupErrors", the program's name put
// in for its "%@" (the text is never used as a format).
CFStringRef CopyLaunchNoticeText(CFStringRef key) {
    auto text = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), CFSTR("StartupErrors")));
    auto notice = Adopt(CFStringCreateMutableCopy(nullptr, 0, text ? text.Get() : CFSTR("")));
    CFStringFindAndReplace(notice.Get(), CFSTR("%@"), CFSTR("Quillet"), CFRangeMake(0, CFStringGetLength(notice.Get())),
                           0);
    return notice.Detach();
}

// Moves the item to the Trash, deleting it when it cannot be moved.
void TrashOrDelete(CFURLRef item) {
    FSRef ref;
    if (!item || !CFURLGetFSRef(item, &ref))
        return;
    if (OSStatus status = FSRefMoveToTrash(&ref, nullptr); status != noErr)
        if (OSStatus deleted = FSRefDelete(&ref); deleted != noErr)
            DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("A recovery file could not be discarded (%d, %d)\n"),
                                 int(status), int(deleted));
}

}  // namespace

void DiscardAutoSaveRecoveryFiles() {
    std::vector<ObjectRef<NSURL*>> files;
    EnumerateAutoSaveRecoveryFiles([&files](NSURL* file) { files.emplace_back(file); });
    for (const auto& file : files)
        TrashOrDelete(file.Get());
    if (NSURL* data = GetAutoSaveRecoveryDataFolder(false))
        TrashOrDelete(data);
}

void CApplication::FinishLaunching() {
    if (launchCompleted)
        return;
    // The first minute of a launch saves what it opened.
    if (CPrefManager* prefs = CPrefManager::Shared(); prefs && prefs->GetBoolean(CFSTR("AutoSaveAppState")))
        stateDirty = true;
    if (!bypassRestoration) {
        if (OSStatus status = ReopenPropertyWindows())
            Exception(CODE_LOCATION, status).Display();
        if (!noStartupItems)
            RunStartupItems();
    }
    if (bypassRestoration || noStartupItems)
        PostLaunchModifierNotice();
    if (discardRecovery)
        AskToDiscardRecoveryFiles();
    launchCompleted = true;
    CMenuManager::Get()->SetModalState(true, false);
}

void CApplication::PostLaunchModifierNotice() {
    AudioServicesPlayAlertSound(kSystemSoundID_UserPreferredAlert);
    CFStringRef title = bypassRestoration ? CFSTR("The Shift key was held down") : CFSTR("The Option key was held down");
    auto text = Adopt(CopyLaunchNoticeText(bypassRestoration ? CFSTR("StartupBypass") : CFSTR("NoStartupItems")));
    ZendrelApplicationController::sharedController()->notifyWithTitle(title, text.Get(), title, nullptr, 1, false,
                                                                      nullptr);
}

void CApplication::AskToDiscardRecoveryFiles() {
    ModalQuestion question;
    question.title = "Discard auto-recover information?";
    question.informativeText =
        "Discarding auto-recover information may result in data loss.\n\nIf you preserve auto-recover information, "
        "Quillet will be able to restore any unsaved changes from documents that were open the last time you were "
        "using it.";
    question.buttons = {"Discard", "Preserve"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    question.caution = true;
    if (AskModalQuestion(question) == 0)
        DiscardAutoSaveRecoveryFiles();
    else
        discardRecovery = false;
}

void CApplication::RunStartupItems() { RunSupportFolderItems("Startup Items", &startupItemsRun, true, false); }

void CApplication::RunShutdownItems() { RunSupportFolderItems("Shutdown Items", &shutdownItemsRun, false, true); }

void CApplication::SavePropertyWindowsToReopen() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return;
    auto codes = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (WindowRef window = FrontWindow(); window; window = GetNextWindow(window)) {
        CWindow* object = GetCWindowFromWindowRef(window);
        OSType key = 0;
        if (!object || !object->IsOpen() || !object->IsVisible() || !object->HasPositionKey(&key))
            continue;
        auto code = Adopt(CFStringCreateWithOSType(nullptr, key));
        CFArrayAppendValue(codes.Get(), code.Get());
    }
    prefs->SetArray(kPropertyWindowsKey, codes.Get());
}

OSStatus CApplication::ReopenPropertyWindows() {
    CPrefManager* prefs = CPrefManager::Shared();
    auto codes = prefs ? Adopt(prefs->CopyArray(kPropertyWindowsKey, nullptr)) : ObjectRef<CFArrayRef>();
    for (CFIndex i = codes ? CFArrayGetCount(codes.Get()) - 1 : -1; i >= 0; --i) {
        auto* text = static_cast<CFStringRef>(CFArrayGetValueAtIndex(codes.Get(), i));
        OSType code = 0;
        if (!text || CFGetTypeID(text) != CFStringGetTypeID() || !CFStringGetOSType(text, &code))
            continue;
        try {
            OSErr err = noErr;
            CTempAppleEvent open(kCoreEventClass, kAEOpenDocuments, &err);
            if (err)
                RaiseOSErr(CODE_LOCATION, err);
            open.BuildParameters("'----':obj {form:prop, want:type(prop), seld:type(@), from:'null'()}",
                                 Size(sizeof code), &code);
            open.SendDiscardingReply(kAEWaitReply | kAENeverInteract);
        } catch (const Exception& e) {
            const OSStatus status = e.GetError();
            if (status != kNoSuchObjectErr && status != kNoSuchPropertyErr && status != kCoercionFailedErr)
                return status;
        }
    }
    return noErr;
}
