#include "app/CMenuManager.h"

#include "HIToolbox/MacWindows.h"
#include "app/MenuBarResource.h"
#include "documents/CDocument.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEUtilities.h"
#include "windows/CWindow.h"

namespace {

CMenuManager* gReplacement = nullptr;

bool ComesFromMenuItem(const HICommand& command) {
    return (command.attributes & kHICommandFromMenu) && command.menu.menuRef && command.menu.menuItemIndex > 0;
}

// The front document window's object (the user's target of menu commands).
CWindow* FrontDocumentWindow() { return GetCWindowFromWindowRef(FrontNonFloatingWindow()); }

}  // namespace

CMenuManager::~CMenuManager() {
    if (gReplacement == this)
        Set(nullptr);
}

CMenuManager* CMenuManager::Get() {
    static CMenuManager builtIn;
    return gReplacement ? gReplacement : &builtIn;
}

void CMenuManager::Set(CMenuManager* manager) {
    const bool wasWindowStatus = GetWindowCommandStatus() == Get();
    gReplacement = manager;
    if (wasWindowStatus)
        SetWindowCommandStatus(Get());
}

OSStatus CMenuManager::HandleWindowCommandEvent(EventHandlerCallRef, EventRef event, void*) {
    HICommandExtended command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr ||
        !(command.attributes & kHICommandFromWindow))
        return eventNotHandledErr;
    CWindow* target = command.source.window ? GetCWindowFromWindowRef(command.source.window) : nullptr;
    OSStatus status = noErr;
    return Get()->ExecuteCommand(command.commandID, &status, target) ? status : OSStatus(eventNotHandledErr);
}

bool CMenuManager::ExecuteCommand(UInt32 command, OSStatus* status, CWindow* target) {
    OSStatus ignored = noErr;
    if (!status)
        status = &ignored;
    *status = eventNotHandledErr;
    if (!target)
        target = FrontDocumentWindow();
    if (target) {
        SmartPtr<CWindow> held(target->GetRetainCount() > 0 ? target : nullptr);
        int result = noErr;
        if (target->ObeyCommand(command, &result)) {
            *status = result;
            return true;
        }
    }
    return ObeyOwnCommand(command, status, target);
}

OSStatus CMenuManager::HandleKeyEquivalentEvent(EventHandlerCallRef, EventRef event, void*) {
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    char16_t typed[4] = {};
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof typed, &size, typed) != noErr ||
        size < sizeof(char16_t))
        return eventNotHandledErr;
    const UInt32 command = CommandForKeyEquivalent(typed[0], modifiers);
    if (!command || Get()->GetModalStateCount() > 0)
        return eventNotHandledErr;
    OSStatus status = noErr;
    if (!Get()->ExecuteCommand(command, &status, nullptr) || status == eventNotHandledErr)
        return eventNotHandledErr;
    if (status != noErr)
        ShowErrorAlert(status);
    return noErr;
}

bool CMenuManager::ObeyOwnCommand(UInt32 command, OSStatus* status, CWindow* target) {
    if (command == kCommandSave && target) {
        // Saved in place, or through the Save panel when it has no file yet.
        CDocument* document = target->GetCurrentDocument();
        if (!document)
            return false;
        SmartPtr<CDocument> held(document);
        TObjectRelease(document);
        try {
            *status = held->Save(nullptr, nullptr) ? noErr : OSStatus(errAEEventNotHandled);
        } catch (const Exception& e) {
            *status = e.GetError();
        }
        return true;
    }
    if (command == kHICommandQuit) {
        *status = AESendToSelf(kCoreEventClass, kAEQuitApplication, kAENoReply, nullptr, "savo:enum('ask ')");
        return true;
    }
    if (command == kCommandNewDocument) {
        // Sent, so that a script recording the user sees "make new document".
        *status = AESendToSelf(kAECoreSuite, kAECreateElement, kAENoReply, nullptr, "kocl:type(docu)");
        return true;
    }
    if (command == kHICommandClose && target && target->GetWindowRef()) {
        // As the close box: the window asks about its documents first.
        EventRef close = nullptr;
        *status = CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeUserEvent, &close);
        if (*status == noErr) {
            WindowRef window = target->GetWindowRef();
            SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
            *status = SendEventToEventTarget(close, GetWindowEventTarget(window));
            ReleaseEvent(close);
        }
        return *status != eventNotHandledErr;
    }
    return false;
}

void CMenuManager::EnableCommand(const HICommand& command, bool enable) {
    fEnabled[command.commandID] = enable;
    if (!ComesFromMenuItem(command))
        return;
    if (enable)
        EnableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
    else
        DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
}

OSStatus CMenuManager::SetCommandText(const HICommand& command, CFStringRef text) {
    if (!text)
        return paramErr;
    fTexts[command.commandID] = Adopt(CFStringCreateCopy(nullptr, text));
    if (!ComesFromMenuItem(command))
        return noErr;
    return SetMenuItemTextWithCFString(command.menu.menuRef, command.menu.menuItemIndex, text);
}

bool CMenuManager::IsCommandEnabled(UInt32 command) const {
    auto found = fEnabled.find(command);
    return found == fEnabled.end() || found->second;
}

CFStringRef CMenuManager::GetCommandText(UInt32 command) const {
    auto found = fTexts.find(command);
    return found == fTexts.end() ? nullptr : found->second.Get();
}

void CMenuManager::SetModalState(bool leaving, bool) {
    if (leaving) {
        if (fModalCount > 0)
            --fModalCount;
    } else {
        ++fModalCount;
    }
}
