#pragma once
// Menu commands between the windows and the application. The application's
// menu manager keeps the commands' menu items and carries commands out;
// windows reach it through the toolbox and through the status it installs:
//
// - SendWindowCommand sends a kEventClassCommand/kEventCommandProcess event
//   to the application target; its HICommandExtended is marked
//   kHICommandFromWindow and names the window it is for (null: the front
//   document window). The application's handler takes only such events.
// - The state of a window's commands (enabled, their text) goes to the
//   WindowCommandStatus the application installs.
//
// Without the application nobody takes the commands (eventNotHandledErr) and
// their state is told to nobody. Main thread.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"

// The flag of a command-status question's modifiers word: only the enabling
// is wanted (titles and marks are left alone).
constexpr UInt32 kCommandStatusEnableOnly = 0x40000;

// What keeps the state of the commands' menu items.
class WindowCommandStatus {
public:
    // Enables or disables the command (and its menu item when it came from one).
    virtual void EnableCommand(const HICommand& command, bool enable) = 0;
    // Sets the command's text (and its menu item's); paramErr for a null text.
    virtual OSStatus SetCommandText(const HICommand& command, CFStringRef text) = 0;
    // Sets the mark of the command's menu item (18 the check mark, 0 none).
    virtual void SetCommandMark(const HICommand&, UniChar) {}
    // The command being carried out (menu and item when chosen from a menu);
    // all zero when none is.
    virtual HICommand GetCurrentCommand() const { return HICommand{}; }

protected:
    ~WindowCommandStatus() = default;
};

// Installs the status (not owned; null removes it).
void SetWindowCommandStatus(WindowCommandStatus* status);
WindowCommandStatus* GetWindowCommandStatus();
// The command of a status request as the status takes it: its attributes,
// ID and, for a menu's command, the menu and item.
HICommand PlainCommand(const HICommandExtended& command);
// To the installed status; nothing happens without one (noErr).
void EnableWindowCommand(const HICommand& command, bool enable);
OSStatus SetWindowCommandText(const HICommand& command, CFStringRef text);
void SetWindowCommandMark(const HICommand& command, UniChar mark);
// The command the installed status is carrying out (all zero without one).
HICommand CurrentWindowCommand();

// Carries the command out through the application for the window (null:
// the front document window); the status of carrying it out, and
// eventNotHandledErr when nobody did.
OSStatus SendWindowCommand(UInt32 commandID, WindowRef window);
