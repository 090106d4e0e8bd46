/*
 * Forwards changes of command state to one installed status object, and sends commands to the
 * application as Carbon events. The forwarding calls share a single global pointer, without a lock
 * or ownership, so whoever installs a status must remove it with null before destroying it. With
 * none installed they do nothing, and the text call reports success.
 */
#include "windows/WindowCommandStatus.h"

#include "foundation/ObjectRef.h"

namespace {
WindowCommandStatus* gStatus = nullptr;
}  // namespace

void SetWindowCommandStatus(WindowCommandStatus* status) { gStatus = status; }

WindowCommandStatus* GetWindowCommandStatus() { return gStatus; }

void EnableWindowCommand(const HICommand& command, bool enable) {
    if (gStatus)
        gStatus->EnableCommand(command, enable);
}

OSStatus SetWindowCommandText(const HICommand& command, CFStringRef text) {
    return gStatus ? gStatus->SetCommandText(command, text) : OSStatus(noErr);
}

void SetWindowCommandMark(const HICommand& command, UniChar mark) {
    if (gStatus)
        gStatus->SetCommandMark(command, mark);
}

HICommand CurrentWindowCommand() { return gStatus ? gStatus->GetCurrentCommand() : HICommand{}; }

OSStatus SendWindowCommand(UInt32 commandID, WindowRef window) {
    HICommandExtended command;
    command.attributes = kHICommandFromWindow;
    command.commandID = commandID;
    command.source.window = window;
    EventRef created = nullptr;
    if (OSStatus status = CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone,
                                      &created))
        return status;
    // The ObjectRef takes its own reference, so the one from CreateEvent is given back at once and
    // the event is freed on each return path below.
    ObjectRef<EventRef> event(created);
    ReleaseEvent(created);
    if (OSStatus status = SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command))
        return status;
    return SendEventToApplication(event);
}

HICommand PlainCommand(const HICommandExtended& command) {
    HICommand plain{};
    plain.attributes = command.attributes;
    plain.commandID = command.commandID;
    // HICommand has room for a menu source only. For a command from elsewhere the menu reference
    // stays null and the item 0.
    if (command.attributes & kHICommandFromMenu) {
        plain.menu.menuRef = command.source.menu.menuRef;
        plain.menu.menuItemIndex = command.source.menu.menuItemIndex;
    }
    return plain;
}
