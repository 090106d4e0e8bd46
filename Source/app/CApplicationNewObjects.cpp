// CApplication: the objects a script makes at the application: results
// windows, text documents and text windows. A new text document joins the
// shared editing window when the request asks for one ('OpnI', or the
// shared-window preference for requests that carry text or a file), else it
// gets a window of its own. A new reference window starts empty. The kinds
// of window whose part of the program is not here (disk browsers, server
// browsers) are refused with a message that names them; nothing is made
// for them.

#include "app/CApplication.h"

#include "app/DocumentWindows.h"
#include "documents/CDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "find/CResultsWindow.h"
#include "foundation/Exception.h"
#include "languages/builtin/PerlReferenceWindow.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "browser/CDiskBrowserWindow.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindowManager.h"

namespace {

constexpr DescType kClassResultsWindow = 'RslW';
constexpr DescType kClassDiskBrowser = 'DskB';
constexpr DescType kClassServerBrowser = 'FTPw';
constexpr DescType kClassTextDocument = 'TxtD';
constexpr DescType kClassTextWindow = 'TxtW';
constexpr DescType kClassAnyWindow = 'cwin';
constexpr DescType kClassAnyDocument = 'docu';
constexpr AEKeyword kOpenInKey = 'OpnI';
constexpr OSType kOpenInFrontWindow = 'FrtW';
constexpr OSStatus kCannotHandleClassErr = -10010;  // no objects of that class can be made here

bool IsTextClass(DescType cls) {
    return cls == kClassTextDocument || cls == kClassTextWindow || cls == kClassAnyWindow || cls == kClassAnyDocument;
}

[[noreturn]] void RefuseUnavailableKind(DescType) {
    const char* kind = "FTP/SFTP browser";
    auto message = Adopt(CFStringCreateWithUTF8(std::string("Quillet cannot make a new ") + kind +
                                                " window: this version has no " + kind + " windows."));
    RaiseOSErrWithMessage(CODE_LOCATION, kCannotHandleClassErr, message.Get());
}

// The shared window a new text document of the request joins; null for a
// window of its own. Only requests that bring text to replace ('data' with
// 'Nuke') or a file ('kfil'), and that name no place, look for one.
CWindow* SharedWindowForRequest(CWindowManager& manager, const TAEServerEvent* event) {
    if (!event)
        return nullptr;
    const CAERecord& parameters = CAERecord::Over(event->GetEvent());
    const bool bringsText = (parameters.HasKey('data') && parameters.HasKey('Nuke')) || parameters.HasKey('kfil');
    if (!bringsText || parameters.HasKey(keyAEInsertHere))
        return nullptr;
    if (!parameters.HasKey(kOpenInKey))
        return FindSharedWindow(manager, kClassTextDocument, false);
    if (parameters.GetEnum(kOpenInKey, 0, kAEFlagQuiet | kAEFlagCoercionQuiet) != kOpenInFrontWindow)
        return nullptr;
    SmartPtr<CWindow> front = manager.GetNthWindow(1, kClassTextWindow);
    return front && !front->IsDocumentModalTarget() ? front.Get() : nullptr;
}

}  // namespace

SmartPtr<AEValue> CApplication::MakeScriptedTextDocument(DescType cls, TAEServerEvent* event,
                                                         AEResolveState& target, AEResolveState& location,
                                                         AEFlags flags) {
    if (!windowManager)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    if (event)
        ResolveRequestedProperties(*event);
    if (CWindow* shared = SharedWindowForRequest(*windowManager, event)) {
        auto* editing = dynamic_cast<CTolvarEditingWindow*>(shared);
        if (!editing || editing->InsertAtLocation(target, location, flags, event) == kAEValueStatusNotHandled)
            return {};
        return SmartPtr<AEValue>(editing->GetCurrentDocumentRef().Get());
    }
    CWindow* made = nullptr;
    SmartPtr<CDocument> document =
        windowManager->OpenDocument(kClassTextDocument, nullptr, nullptr, event, nullptr, &made, true);
    SmartPtr<CWindow> window(made);
    if (made)
        TObjectRelease(made);
    if (window && MAEWindowManager::IsWindowClass(cls))
        return SmartPtr<AEValue>(window.Get());
    return SmartPtr<AEValue>(document.Get());
}

int CApplication::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                   TAEServerEvent* event) {
    const DescType cls = target.key.desiredClass;
    SmartPtr<AEValue> made;
    if (cls == kClassServerBrowser)
        RefuseUnavailableKind(cls);
    if (cls == kClassDiskBrowser) {
        // The mounted volumes until a root folder ('BrRt') is set.
        SmartPtr<CDiskBrowserWindow> window = CDiskBrowserWindow::Create("");
        if (!window)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        window->Open(nullptr);
        window->Show();
        made = SmartPtr<AEValue>(window.Get());
    } else if (cls == kReferenceWindowClass) {
        made = SmartPtr<AEValue>(
            PerlReferenceWindow::CreateForScripting('null', CFSTR(""), CFSTR(""), true, nullptr).Get());
    } else if (cls == kClassResultsWindow) {
        SmartPtr<CResultsWindow> window = CResultsWindow::FindOrCreate({}, nullptr, nullptr, 0);
        if (!window)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        window->Open(nullptr);
        window->Show();
        made = SmartPtr<AEValue>(window.Get());
    } else if (IsTextClass(cls)) {
        made = MakeScriptedTextDocument(cls, event, target, location, flags);
    }
    if (!made)
        return MAEApplication::InsertAtLocation(target, location, flags, event);
    if (event)
        event->SetReplyType(typeObjectSpecifier, 0);
    target.operations &= ~UInt32(kAEOperationInsert);
    return target.SetValue(made.Get(), kAEKindObject | kAEKindSingle);
}
