// The application's key-level services: the Emacs key interpreter behind
// the raw key-down handler, the font-smoothing thresholds kept in step with
// the preferences, and the key modifiers.

#include "app/CApplication.h"

#include "AppKit/NSWindow.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindows.h"
#include "app/CMenuManager.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textengine/PETextEngineSettings.h"
#include "windows/CWindow.h"
#include "windows/WindowReference.h"

namespace {

// Runs Emacs-style key bindings on raw key-downs and, separately, keeps the text engine's
// font-smoothing thresholds equal to the preferences. HandleRawKey decides whether a key reaches
// the interpreter; HandleEmacsKey follows it through the key maps, gathers a repeat count and
// calls RunEmacsCommand for each run. The emacsState member carries a sequence from one key-down
// to the next. Keys the interpreter does not use are reported as not handled, so ordinary typing
// goes on.
constexpr UInt32 kDeleteKeyCode = 51;  // Escape is kEscapeKeyCode (AppKit/NSWindow.h)
// An index as stored in the key maps, whereas the numbers below are command IDs for the menu
// manager.
constexpr UInt16 kNumericArgumentCommand = 19;
constexpr UInt32 kEditingKeyCommandFirst = 2600, kEditingKeyCommandLast = 2699;
constexpr UInt32 kPageUpCommand = 437, kPageDownCommand = 436;

bool PreferenceIsOn(CFStringRef key) {
    CPrefManager* preferences = CPrefManager::Shared();
    return preferences && preferences->GetBoolean(key);
}

// Commands the interpreter runs without asking for their status first.
bool RunsWithoutStatus(UInt32 command) {
    return (command >= kEditingKeyCommandFirst && command <= kEditingKeyCommandLast) || command == kPageUpCommand ||
           command == kPageDownCommand;
}

bool CommandIsEnabled(UInt32 command) {
    CMenuManager* manager = CMenuManager::Get();
    HICommand status;
    status.commandID = command;
    // Refreshes the command's state first, so that the answer below is not a stale one.
    manager->UpdateCommandStatus(status, 0);
    return manager->IsCommandEnabled(command);
}

SInt16 ThresholdPreference(CPrefManager* preferences, CFStringRef key) {
    // A missing preference gives -1, so removing a stored threshold also shows up as a change.
    return preferences && preferences->HasPref(key) ? preferences->GetShort(key) : SInt16(-1);
}

// The ignored event is matched by identity, so the key now being handled does not count as a
// further one.
Boolean IsOtherKeyDown(EventRef event, void* ignore) {
    const UInt32 kind = GetEventKind(event);
    return event != ignore && GetEventClass(event) == kEventClassKeyboard &&
           (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat);
}

}  // namespace

bool IsKeyDownPending(EventRef ignore) {
    return FindSpecificEventInQueue(GetMainEventQueue(), IsOtherKeyDown, ignore) != nullptr;
}

void CApplication::BroadcastEmacsState() {
    XQEmacsStatePanelController::SetCurrentEmacsKeyState(emacsState);
    BroadcastMessageWithTransientData(kMsgApplicationDidChangeEmacsState, this, &emacsState);
}

void CApplication::ResetEmacsState() {
    emacsState = EmacsState();
    BroadcastEmacsState();
}

UInt32 CApplication::GetKeyModifiers(bool hardware) {
    // The hardware state is that of this moment, the other that of the event last taken from the
    // queue; they differ once a key is released before its event is handled.
    return hardware ? GetCurrentKeyModifiers() : GetCurrentEventKeyModifiers();
}

OSStatus CApplication::HandleRawKey(EventRef event) {
    WindowRef focus = GetUserFocusWindow();
    CWindow* window = focus ? GetCWindowFromWindowRef(focus) : nullptr;
    // Holds the window until the method ends, since a command run from here may close it.
    StWindowReference hold(window);
    // A window of another kind (a dialog, an alert) keeps its keys.
    if (focus && !window)
        return eventNotHandledErr;
    if (!PreferenceIsOn(CFSTR("EmulateEmacsKeyBindings")))
        return eventNotHandledErr;
    UInt32 modifiers = 0, keyCode = 0;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr ||
        GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode) != noErr)
        return eventNotHandledErr;
    if (modifiers & (cmdKey | optionKey))
        return eventNotHandledErr;
    // Plain Escape stays with the window if meta sequences are off or the window uses the key
    // itself; with a modifier, or without a window, it goes on to the interpreter.
    if (keyCode == kEscapeKeyCode && modifiers == 0 && window &&
        (!PreferenceIsOn(CFSTR("EnableEmacsMetaSequences")) || window->HandlesEscapeKey()))
        return eventNotHandledErr;
    return HandleEmacsKey(event, keyCode) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

// One run of the command; *stop when the rest of the repeat count must not run.
OSStatus CApplication::RunEmacsCommand(UInt16 index, bool* stop) {
    UInt32 kind = 0;
    const UInt32 command = GetEmacsCommand(index, &kind);
    *stop = false;
    // An index without a command also ends the repeat, so a count of 50 beeps once.
    if (!command) {
        PlayAlertSound();
        *stop = true;
        return noErr;
    }
    OSStatus status = noErr;
    if (kind & kEmacsCommandThroughMenus) {
        CMenuManager* manager = CMenuManager::Get();
        const bool runnable = RunsWithoutStatus(command) || CommandIsEnabled(command);
        if (!runnable || !manager->ExecuteCommand(command, &status, nullptr)) {
            PlayAlertSound();
            *stop = true;
            // Still noErr when the command was merely disabled: the user hears the alert but sees
            // no error message.
            return status;
        }
    }
    if (index == kNumericArgumentCommand && (kind & kEmacsCommandStartsRepeatCount))
        emacsState.typingArgument = true;
    if (kind & kEmacsCommandBeeps)
        PlayAlertSound();
    if (kind & kEmacsCommandRunsOnce)
        *stop = true;
    return status;
}

bool CApplication::HandleEmacsKey(EventRef event, UInt32 keyCode) {
    UniChar character = 0;
    UInt8 controlCode = 0;
    const bool controlKey = ReadEmacsKeyEvent(event, &character, &controlCode);
    const bool special = keyCode == kDeleteKeyCode || keyCode == kEscapeKeyCode;
    if (emacsState.typingArgument) {
        if (!controlKey && character >= '0' && character <= '9') {
            // Digits build a decimal number: 1 and then 2 give 1 * 10 + 2 = 12.
            emacsState.count = UInt16(emacsState.count * 10 + (character - '0'));
            BroadcastEmacsState();
            return true;
        }
        // Only the typing ends; the count stays for the command that this key starts.
        if (controlKey || special)
            emacsState.typingArgument = false;
    }
    const UniChar key = controlKey ? controlCode : character;
    // Tab (9) or Return (13) typed without Control abandons the sequence and goes to the window.
    if (!controlKey && key < 32 && !special) {
        ResetEmacsState();
        return false;
    }
    // The maps are looked up with ASCII codes only, so a character such as é (233) is passed on.
    if (key > 127) {
        BroadcastEmacsState();
        return false;
    }
    const UInt16 entry = emacsKeys.Lookup(emacsState.table, UInt8(key));
    // An entry is a further map if flagged, unbound if 0, and otherwise a command index.
    if (entry & CEmacsKeys::kMapFlag) {
        if (UInt16(entry - CEmacsKeys::kMapFlag) >= emacsKeys.CountMaps()) {
            ResetEmacsState();
            PlayAlertSound();
            return true;
        }
        emacsState.table = entry;
        emacsState.lastCommand = 0;
        BroadcastEmacsState();
        return true;
    }
    if (!entry) {
        // At the root an unbound key is ordinary typing and is passed on; inside a sequence it is
        // swallowed with an alert.
        if (emacsState.table == CEmacsKeys::kRootMap) {
            BroadcastEmacsState();
            return false;
        }
        ResetEmacsState();
        PlayAlertSound();
        return true;
    }
    emacsState.table = CEmacsKeys::kRootMap;
    // A count of 0 means that no argument was given, and the command runs once.
    const UInt16 count = emacsState.count ? emacsState.count : 1;
    OSStatus status = noErr;
    bool stop = false;
    for (UInt16 run = 0; run < count && !stop && !status; ++run)
        status = RunEmacsCommand(entry, &stop);
    // Cleared after the run, so digits following the numeric-argument command start from 0.
    emacsState.count = 0;
    emacsState.lastCommand = entry;
    BroadcastEmacsState();
    if (PreferenceIsOn(CFSTR("DisplayEmacsStatusWindow")))
        if (SmartPtr<CWindow> floater = GetEmacsStateFloater())
            floater->Show();
    // The error is shown here and the key still counts as used, so it is not typed into the window
    // as well.
    if (status)
        ShowErrorAlert(status);
    return true;
}

void CApplication::CheckFontSmoothingThresholds() {
    CPrefManager* preferences = CPrefManager::Shared();
    if (preferences)
        preferences->Synchronize();
    PETextEngineSettings settings;
    // The current settings are fetched whole, so writing them back changes the two thresholds
    // alone.
    PEGetTextEngineSettings(&settings);
    const SInt16 fixedWidth = ThresholdPreference(preferences, CFSTR("FixedWidthFontSmoothingThreshold"));
    const SInt16 proportional = ThresholdPreference(preferences, CFSTR("FontSmoothingThreshold"));
    // Without a change nothing is written or broadcast.
    if (settings.fixedWidthSmoothingThreshold == fixedWidth && settings.proportionalSmoothingThreshold == proportional)
        return;
    settings.fixedWidthSmoothingThreshold = fixedWidth;
    settings.proportionalSmoothingThreshold = proportional;
    PESetTextEngineSettings(&settings);
    // Sent after the settings are stored, so listeners that read them get the new values.
    BroadcastMessageWithObject(kMsgPEAntiAliasingChanged, this);
}
