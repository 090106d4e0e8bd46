// Key equivalents of menu items: which keystrokes may be shortcuts, reading
// and writing them on items, and assigning them to commands with their
// conflicts resolved through the key-binding table (MenuKeyTable.h).

#include "app/MenuKeystrokes.h"

#include "HIToolbox/Dialogs.h"
#include "CoreServices/Events.h"
#include "HIToolbox/Menus.h"
#include "app/CMenuManager.h"
#include "app/MenuKeyTable.h"
#include "foundation/AppUtilities.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/KeyEventCharCode.h"
#include "foundation/ObjectRef.h"

#include <cctype>
#include <string>
#include "windows/ModalSessionHooks.h"

namespace {

// Characters and the glyphs that show them, both ways.
constexpr struct {
    // No value repeats in either column, so KeyCharToMenuGlyph and MenuGlyphToKeyChar undo each
    // other for these keys. Function keys share character 16 and are handled apart, by number.
    UInt8 character;
    UInt16 glyph;
} kCharacterGlyphs[] = {{1, 102},  {3, 4},   {4, 105},  {5, 103},  {8, 23},   {9, 2},   {11, 98}, {12, 107},
                        {13, 11},  {27, 27}, {28, 24},  {29, 26},  {30, 25},  {31, 16}, {32, 9},  {127, 10}};

// Accepted as a shortcut without a modifier; kCharacterGlyphs gives it glyph 103.
constexpr UInt8 kHelpCharacter = 5;

// The characters below 32 that have a row in kCharacterGlyphs; the two lists have to stay in step.
// 16 is absent, so a function key without a usable number is refused even with Command held.
bool IsMenuControlCharacter(UInt8 character) {
    switch (character) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

// The caller owns the result. It is null when the string list has no such entry; a null argument
// is put in as empty text.
CFStringRef CopyFormatted(SInt16 list, SInt16 index, CFStringRef argument) {
    auto format = Adopt(CFStringCreateFromStringListResource(nullptr, list, index));
    if (!format)
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, format, argument ? argument : CFSTR(""));
}

// The conflict's note: false unless the person chose to take the shortcut over.
bool AsksToTakeOver(CFStringRef conflict, CFStringRef newOwnerName) {
    auto message = Adopt(CopyFormatted(213, 5, conflict));
    auto explanation = Adopt(CopyFormatted(213, 6, newOwnerName));
    auto reassign = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 7));
    // Without a message there is nothing to ask, and the shortcut stays with its present owner.
    if (!message)
        return false;
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    // The default texts are sentinel constants and not string objects, hence the casts.
    param.defaultText = reassign ? reassign.Get() : reinterpret_cast<CFStringRef>(kAlertDefaultOKText);
    param.cancelText = reinterpret_cast<CFStringRef>(kAlertDefaultCancelText);
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    if (CreateStandardAlert(kAlertNoteAlert, message, explanation, &param, &alert) != noErr)
        return false;
    DialogItemIndex hit = 0;
    // Began and Ended have to stay paired around the run, so the status is kept and judged after
    // both.
    ModalSessionBegan(true);
    const OSStatus status = RunStandardAlert(alert, GetEscapeKeyAlertFilter(), &hit);
    ModalSessionEnded();
    return status == noErr && hit == kAlertStdAlertOKButton;
}

}  // namespace

// Function keys take three separate glyph ranges: F1 to F12 give 111 to 122, F13 to F15 give 135
// to 137, F16 to F19 give 143 to 146. F5 is 110 + 5 = 115, F13 is 122 + 13 = 135.
bool KeyCharToMenuGlyph(UInt8 character, SInt16 keyCode, UInt16* glyph) {
    *glyph = 0;
    if (character == kFunctionKeyCharCode) {
        const SInt16 number = FunctionKeyNumberForKeyCode(UInt16(keyCode));
        if (number >= 1 && number <= 12)
            *glyph = UInt16(110 + number);
        else if (number >= 13 && number <= 15)
            *glyph = UInt16(122 + number);
        else if (number >= 16 && number <= 19)
            *glyph = UInt16(127 + number);
        return *glyph != 0;
    }
    for (const auto& entry : kCharacterGlyphs)
        if (entry.character == character) {
            *glyph = entry.glyph;
            return true;
        }
    return false;
}

bool MenuGlyphToKeyChar(UInt16 glyph, UInt8* character, SInt16* keyCode) {
    *character = 0;
    *keyCode = 0;
    for (const auto& entry : kCharacterGlyphs)
        if (entry.glyph == glyph) {
            *character = entry.character;
            return true;
        }
    // The same offsets backwards: glyph 115 gives the key code of F5, 136 that of F14. For 143 to
    // 146 the key code stays 0.
    if (glyph >= 111 && glyph <= 122)
        *keyCode = KeyCodeForFunctionKey(UInt16(glyph - 110));
    else if (glyph >= 135 && glyph <= 137)
        *keyCode = KeyCodeForFunctionKey(UInt16(glyph - 122));
    else if (!(glyph >= 143 && glyph <= 146))
        return false;
    *character = kFunctionKeyCharCode;
    return true;
}

// Function keys F1 to F19 and the help character stand alone; other keys need Command or Control,
// so Option or Shift by themselves are not enough. Command with S (83) or tab (9) passes, Command
// with character 2 or 0 does not.
bool CMenuManager::IsUsableMenuKeystroke(const KeystrokeRecord& keystroke) {
    if (keystroke.character == kFunctionKeyCharCode) {
        const SInt16 number = FunctionKeyNumberForKeyCode(UInt16(keystroke.keyCode));
        if (number >= 1 && number <= 19)
            return true;
    }
    if (keystroke.character == kHelpCharacter)
        return true;
    if (!(keystroke.modifiers & (cmdKey | controlKey)))
        return false;
    return keystroke.character > 31 || IsMenuControlCharacter(keystroke.character);
}

// False has two meanings for out: it is untouched when the event lacks a key code or modifiers,
// but filled in when the keystroke was read and may not be a shortcut.
bool CMenuManager::GetKeystrokeFromKeyEvent(EventRef rawKeyDown, KeystrokeRecord* out) {
    UniChar character = 0;
    UInt32 keyCode = 0;
    UInt32 modifiers = 0;
    // Mac Roman keeps the character within the record's 8 bits, and is the encoding
    // KeystrokeDisplayString decodes.
    GetKeyEventCharCode(rawKeyDown, kKeyCharUppercaseLetters | kKeyCharMacRoman | kKeyCharUseCocoaEvent, &character);
    if (GetEventParameter(rawKeyDown, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode) !=
            noErr ||
        GetEventParameter(rawKeyDown, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr)
        return false;
    *out = KeystrokeRecord();
    // The Carbon bits up to controlKey (0x1000) fit in 16 bits; the mask drops the num lock and fn
    // bits above them.
    out->modifiers = SInt16(modifiers & 0xFFFF);
    out->character = UInt8(character);
    // operator== compares key codes, so other keys store 0; a 1 from the main keys and one from
    // the keypad then give the same record.
    out->keyCode = character == kFunctionKeyCharCode ? SInt16(keyCode) : 0;
    return IsUsableMenuKeystroke(*out);
}

void CMenuManager::GetItemKeystroke(MenuRef menu, MenuItemIndex item, KeystrokeRecord* out) {
    *out = KeystrokeRecord();
    UInt8 modifiers = 0;
    GetMenuItemModifiers(menu, item, &modifiers);
    // Menu items record the absence of Command, so a modifier byte of 0 reads as cmdKey. An item
    // without a shortcut can therefore come back with cmdKey set; IsEmpty ignores modifiers and
    // still holds.
    out->modifiers = SInt16((modifiers & kMenuShiftModifier ? shiftKey : 0) |
                            (modifiers & kMenuOptionModifier ? optionKey : 0) |
                            (modifiers & kMenuControlModifier ? controlKey : 0) |
                            (modifiers & kMenuNoCommandModifier ? 0 : cmdKey));
    SInt16 glyph = 0;
    GetMenuItemKeyGlyph(menu, item, &glyph);
    SInt16 keyCode = 0;
    // A known glyph takes precedence over the command key. An unknown one leaves the character 0
    // and the command key is read instead.
    if (glyph && MenuGlyphToKeyChar(UInt16(glyph), &out->character, &keyCode)) {
        out->keyCode = keyCode;
        return;
    }
    UInt16 key = 0;
    GetMenuItemCommandKey(menu, item, false, &key);
    out->character = UInt8(key);
}

void CMenuManager::ApplyKeystrokeToMenuItem(MenuRef menu, MenuItemIndex item, const KeystrokeRecord& keystroke,
                                            bool force) {
    // Without force an unusable keystroke leaves the item as it was; an empty one passes and
    // clears it.
    if (!menu || (!force && !IsUsableMenuKeystroke(keystroke) && !keystroke.IsEmpty()))
        return;
    // Both forms are cleared because just one is set below. A leftover glyph would win over the
    // new command key in GetItemKeystroke.
    SetMenuItemCommandKey(menu, item, false, 0);
    SetMenuItemKeyGlyph(menu, item, kMenuNullGlyph);
    // Command is inverted here: Command-Shift (0x300) becomes the shift bit alone, Control alone
    // becomes the control and no-command bits.
    const UInt8 modifiers = UInt8((keystroke.modifiers & optionKey ? kMenuOptionModifier : 0) |
                                  (keystroke.modifiers & controlKey ? kMenuControlModifier : 0) |
                                  (keystroke.modifiers & shiftKey ? kMenuShiftModifier : 0) |
                                  (keystroke.modifiers & cmdKey ? 0 : kMenuNoCommandModifier));
    SetMenuItemModifiers(menu, item, modifiers);
    UInt16 glyph = 0;
    if (KeyCharToMenuGlyph(keystroke.character, keystroke.keyCode, &glyph))
        SetMenuItemKeyGlyph(menu, item, SInt16(glyph));
    else
        SetMenuItemCommandKey(menu, item, false, keystroke.character);
}

void CMenuManager::SetCommandKeystroke(UInt32 command, const KeystrokeRecord& keystroke, bool force) {
    // The earlier value is put back, not false, so a call made while an assignment is under way
    // doesn't end it.
    const bool previous = fKeyAssignment;
    fKeyAssignment = true;
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // A null menu searches from the root menu, and 1 asks for the first item with the command. A
    // command without an item changes nothing.
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
        ApplyKeystrokeToMenuItem(menu, item, keystroke, force);
    fKeyAssignment = previous;
}

bool CMenuManager::FindKeystrokeConflict(const KeystrokeRecord& keystroke, UInt32 exceptCommand, CFStringRef* message) {
    if (message)
        *message = nullptr;
    const MenuKeyTable table = LoadKeyBindings();
    for (const MenuKeyEntry& entry : table.entries) {
        // The comparison is exact, letter case included, unlike KeystrokeEquals. Entries of any
        // kind count, not just commands.
        if (!entry.HasShortcut() || entry.Keystroke() != keystroke)
            continue;
        // The first entry holding the keystroke decides; a command that already has it is not in
        // conflict with itself.
        if (exceptCommand != 0 && entry.command == exceptCommand)
            return false;
        if (message) {
            // The message passes to the caller, who releases it.
            auto name = Adopt(CopyMenuKeyEntryName(entry));
            *message = CopyFormatted(205, 22, name);
        }
        return true;
    }
    return false;
}

bool CMenuManager::ClearKeystroke(const KeystrokeRecord& keystroke) {
    MenuKeyTable table = LoadKeyBindings();
    bool changed = false;
    for (MenuKeyEntry& entry : table.entries) {
        // The loop doesn't stop at a match, so duplicates are cleared too, and the table is
        // written once after it.
        if (!entry.HasShortcut() || entry.Keystroke() != keystroke)
            continue;
        entry.SetKeystroke(KeystrokeRecord());
        changed = true;
        if (entry.kind == kMenuKeyCommandEntry && entry.command)
            SetCommandKeystroke(entry.command, KeystrokeRecord(), true);
    }
    if (changed)
        SaveKeyBindings(table);
    return changed;
}

bool CMenuManager::AssignKeystroke(UInt32 command, CFStringRef newOwnerName, const KeystrokeRecord& keystroke,
                                   bool* conflictFound) {
    if (conflictFound)
        *conflictFound = false;
    if (command == 0 || !IsUsableMenuKeystroke(keystroke))
        return false;
    CFStringRef conflict = nullptr;
    const bool found = FindKeystrokeConflict(keystroke, command, &conflict);
    auto message = Adopt(conflict);
    // Set before the question, so a caller can tell a declined takeover from an unusable
    // keystroke.
    if (conflictFound)
        *conflictFound = found;
    if (found) {
        if (!AsksToTakeOver(message, newOwnerName))
            return false;
        ClearKeystroke(keystroke);
    }
    // Loaded after ClearKeystroke, which saves its own copy; a table read earlier would bring the
    // old owner's shortcut back when saved.
    MenuKeyTable table = LoadKeyBindings();
    bool assigned = false;
    for (MenuKeyEntry& entry : table.entries)
        if (entry.kind == kMenuKeyCommandEntry && entry.command == command) {
            entry.SetKeystroke(keystroke);
            assigned = true;
        }
    if (!assigned)
        return false;
    SetCommandKeystroke(command, keystroke, false);
    SaveKeyBindings(table);
    return true;
}

namespace {

// The text of a menu key glyph as the keyboard-glyph encoding gives it.
std::u16string GlyphText(UInt16 glyph) {
    const auto functionKey = [](int number) {
        const std::string text = "F" + std::to_string(number);
        return std::u16string(text.begin(), text.end());
    };
    if (glyph >= 111 && glyph <= 122)
        return functionKey(glyph - 110);
    if (glyph >= 135 && glyph <= 137)
        return functionKey(glyph - 122);
    if (glyph >= 143 && glyph <= 146)
        return functionKey(glyph - 127);
    // Has a row for each glyph in kCharacterGlyphs. A key added there without one here would show
    // as "#".
    static const struct {
        UInt16 glyph;
        char16_t text;
    } kGlyphs[] = {{2, u'\u21E5'},  {4, u'\u2324'},  {9, u'\u2423'},  {10, u'\u2326'}, {11, u'\u21A9'},
                   {16, u'\u2193'}, {23, u'\u232B'}, {24, u'\u2190'}, {25, u'\u2191'}, {26, u'\u2192'},
                   {27, u'\u238B'}, {98, u'\u21DE'}, {102, u'\u2196'}, {103, u'?'},     {105, u'\u2198'},
                   {107, u'\u21DF'}};
    for (const auto& entry : kGlyphs)
        if (entry.glyph == glyph)
            return std::u16string(1, entry.text);
    return u"#";
}

}  // namespace

ObjectRef<CFStringRef> KeystrokeDisplayString(const KeystrokeRecord& keystroke) {
    // Modifiers without a character show nothing.
    if (keystroke.character == 0)
        return Adopt(CFStringCreateWithCharacters(nullptr, nullptr, 0));
    std::u16string text;
    if (keystroke.modifiers & controlKey)
        text += u'\u2303';
    if (keystroke.modifiers & optionKey)
        text += u'\u2325';
    if (keystroke.modifiers & shiftKey)
        text += u'\u21E7';
    if (keystroke.modifiers & cmdKey)
        text += u'\u2318';
    UInt16 glyph = 0;
    if (keystroke.character == kFunctionKeyCharCode) {
        text += KeyCharToMenuGlyph(keystroke.character, keystroke.keyCode, &glyph) ? GlyphText(glyph) : u"#";
    } else if (keystroke.character <= 32 || keystroke.character == 127) {
        text += KeyCharToMenuGlyph(keystroke.character, 0, &glyph) ? GlyphText(glyph) : u"?";
    } else {
        auto key = Adopt(CFStringCreateWithBytes(nullptr, &keystroke.character, 1, kCFStringEncodingMacRoman, false));
        text += key && CFStringGetLength(key) == 1 ? char16_t(CFStringGetCharacterAtIndex(key, 0)) : u'?';
    }
    // The string copies the characters, so the local text may go.
    return Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                              CFIndex(text.size())));
}

bool KeystrokeEquals(const KeystrokeRecord& a, const KeystrokeRecord& b) {
    // The characters are unsigned bytes, as tolower requires. Past this test both characters
    // match, so checking a's for a function key covers b.
    if (a.modifiers != b.modifiers || std::tolower(a.character) != std::tolower(b.character))
        return false;
    return a.character != kFunctionKeyCharCode || a.keyCode == b.keyCode;
}
