/*
 * Translates keys and modifiers from the toolkit's terms into the Mac's. A Mac key code is found
 * in one of two ways: by position, from an XKB key code through the evdev map, or by label, from a
 * Qt key through the main and keypad tables. Character codes are read backwards out of those same
 * label tables, so one entry serves both directions. The PC meanings are a separate step on
 * finished strokes: a flag says whether they are on, but MacStrokeOfPCStroke does not look at it,
 * so callers must ask PCKeyboardMeaningsOn themselves.
 */
#include "HIToolbox/KeyTranslation.h"

#include "CoreServices/Events.h"
#include "HIToolbox/MenusInternal.h"

#include <Qt>

#include <unordered_map>

namespace {

struct KeyEntry {
    UInt16 keyCode;
    UInt8 charCode;  // for keys without text; 0 otherwise
};

// Looks keys up by their US label. Several Qt keys may share one key code, such as Key_1 and
// Key_Exclam at 0x12, because Qt reports the shifted symbol as a key of its own. Entries that
// share a key code must also agree on the character code, since MacCharCodeOfKey takes whichever
// it meets first.
const std::unordered_map<int, KeyEntry>& MainKeys() {
    static const std::unordered_map<int, KeyEntry> keys = {
        {Qt::Key_A, {0x00, 0}}, {Qt::Key_S, {0x01, 0}}, {Qt::Key_D, {0x02, 0}}, {Qt::Key_F, {0x03, 0}},
        {Qt::Key_H, {0x04, 0}}, {Qt::Key_G, {0x05, 0}}, {Qt::Key_Z, {0x06, 0}}, {Qt::Key_X, {0x07, 0}},
        {Qt::Key_C, {0x08, 0}}, {Qt::Key_V, {0x09, 0}}, {Qt::Key_B, {0x0B, 0}}, {Qt::Key_Q, {0x0C, 0}},
        {Qt::Key_W, {0x0D, 0}}, {Qt::Key_E, {0x0E, 0}}, {Qt::Key_R, {0x0F, 0}}, {Qt::Key_Y, {0x10, 0}},
        {Qt::Key_T, {0x11, 0}}, {Qt::Key_O, {0x1F, 0}}, {Qt::Key_U, {0x20, 0}}, {Qt::Key_I, {0x22, 0}},
        {Qt::Key_P, {0x23, 0}}, {Qt::Key_L, {0x25, 0}}, {Qt::Key_J, {0x26, 0}}, {Qt::Key_K, {0x28, 0}},
        {Qt::Key_N, {0x2D, 0}}, {Qt::Key_M, {0x2E, 0}},
        // Digits and the symbols shifted over them.
        {Qt::Key_1, {0x12, 0}}, {Qt::Key_Exclam, {0x12, 0}}, {Qt::Key_2, {0x13, 0}}, {Qt::Key_At, {0x13, 0}},
        {Qt::Key_3, {0x14, 0}}, {Qt::Key_NumberSign, {0x14, 0}}, {Qt::Key_4, {0x15, 0}},
        {Qt::Key_Dollar, {0x15, 0}}, {Qt::Key_6, {0x16, 0}}, {Qt::Key_AsciiCircum, {0x16, 0}},
        {Qt::Key_5, {0x17, 0}}, {Qt::Key_Percent, {0x17, 0}}, {Qt::Key_9, {0x19, 0}},
        {Qt::Key_ParenLeft, {0x19, 0}}, {Qt::Key_7, {0x1A, 0}}, {Qt::Key_Ampersand, {0x1A, 0}},
        {Qt::Key_8, {0x1C, 0}}, {Qt::Key_Asterisk, {0x1C, 0}}, {Qt::Key_0, {0x1D, 0}},
        {Qt::Key_ParenRight, {0x1D, 0}},
        // Punctuation, plain and shifted.
        {Qt::Key_Equal, {0x18, 0}}, {Qt::Key_Plus, {0x18, 0}}, {Qt::Key_Minus, {0x1B, 0}},
        {Qt::Key_Underscore, {0x1B, 0}}, {Qt::Key_BracketRight, {0x1E, 0}}, {Qt::Key_BraceRight, {0x1E, 0}},
        {Qt::Key_BracketLeft, {0x21, 0}}, {Qt::Key_BraceLeft, {0x21, 0}}, {Qt::Key_Apostrophe, {0x27, 0}},
        {Qt::Key_QuoteDbl, {0x27, 0}}, {Qt::Key_Semicolon, {0x29, 0}}, {Qt::Key_Colon, {0x29, 0}},
        {Qt::Key_Backslash, {0x2A, 0}}, {Qt::Key_Bar, {0x2A, 0}}, {Qt::Key_Comma, {0x2B, 0}},
        {Qt::Key_Less, {0x2B, 0}}, {Qt::Key_Slash, {0x2C, 0}}, {Qt::Key_Question, {0x2C, 0}},
        {Qt::Key_Period, {0x2F, 0}}, {Qt::Key_Greater, {0x2F, 0}}, {Qt::Key_QuoteLeft, {0x32, 0}},
        {Qt::Key_AsciiTilde, {0x32, 0}}, {Qt::Key_Space, {kVK_Space, 0}},
        // Keys without text.
        {Qt::Key_Return, {kVK_Return, 0x0D}}, {Qt::Key_Enter, {kVK_ANSI_KeypadEnter, 0x03}},
        {Qt::Key_Tab, {kVK_Tab, 0x09}}, {Qt::Key_Backtab, {kVK_Tab, 0x09}},
        {Qt::Key_Backspace, {kVK_Delete, 0x08}}, {Qt::Key_Escape, {kVK_Escape, 0x1B}},
        {Qt::Key_Delete, {kVK_ForwardDelete, 0x7F}}, {Qt::Key_Help, {kVK_Help, 0x05}},
        {Qt::Key_Home, {kVK_Home, 0x01}}, {Qt::Key_End, {kVK_End, 0x04}},
        {Qt::Key_PageUp, {kVK_PageUp, 0x0B}}, {Qt::Key_PageDown, {kVK_PageDown, 0x0C}},
        {Qt::Key_Left, {kVK_LeftArrow, 0x1C}}, {Qt::Key_Right, {kVK_RightArrow, 0x1D}},
        {Qt::Key_Up, {kVK_UpArrow, 0x1E}}, {Qt::Key_Down, {kVK_DownArrow, 0x1F}},
        {Qt::Key_F1, {0x7A, 0x10}}, {Qt::Key_F2, {0x78, 0x10}}, {Qt::Key_F3, {0x63, 0x10}},
        {Qt::Key_F4, {0x76, 0x10}}, {Qt::Key_F5, {0x60, 0x10}}, {Qt::Key_F6, {0x61, 0x10}},
        {Qt::Key_F7, {0x62, 0x10}}, {Qt::Key_F8, {0x64, 0x10}}, {Qt::Key_F9, {0x65, 0x10}},
        {Qt::Key_F10, {0x6D, 0x10}}, {Qt::Key_F11, {0x67, 0x10}}, {Qt::Key_F12, {0x6F, 0x10}},
        {Qt::Key_F13, {0x69, 0x10}}, {Qt::Key_F14, {0x6B, 0x10}}, {Qt::Key_F15, {0x71, 0x10}},
        {Qt::Key_F16, {0x6A, 0x10}}, {Qt::Key_F17, {0x40, 0x10}}, {Qt::Key_F18, {0x4F, 0x10}},
        {Qt::Key_F19, {0x50, 0x10}}, {Qt::Key_F20, {0x5A, 0x10}},
        // Modifier keys.
        {Qt::Key_Control, {kVK_Command, 0}}, {Qt::Key_Shift, {kVK_Shift, 0}},
        {Qt::Key_Alt, {kVK_Option, 0}}, {Qt::Key_Meta, {kVK_Control, 0}}, {Qt::Key_CapsLock, {kVK_CapsLock, 0}},
    };
    return keys;
}

// Holds the keys whose keypad version has its own Mac key code: a 1 from the keypad is 0x53 where
// the one in the top row is 0x12. Keypad keys not listed here, such as Home, fall through to the
// main table.
const std::unordered_map<int, KeyEntry>& KeypadKeys() {
    static const std::unordered_map<int, KeyEntry> keys = {
        {Qt::Key_Period, {0x41, 0}}, {Qt::Key_Asterisk, {0x43, 0}}, {Qt::Key_Plus, {0x45, 0}},
        {Qt::Key_Clear, {0x47, 0x1B}}, {Qt::Key_Slash, {0x4B, 0}}, {Qt::Key_Enter, {0x4C, 0x03}},
        {Qt::Key_Minus, {0x4E, 0}}, {Qt::Key_Equal, {0x51, 0}}, {Qt::Key_0, {0x52, 0}}, {Qt::Key_1, {0x53, 0}},
        {Qt::Key_2, {0x54, 0}}, {Qt::Key_3, {0x55, 0}}, {Qt::Key_4, {0x56, 0}}, {Qt::Key_5, {0x57, 0}},
        {Qt::Key_6, {0x58, 0}}, {Qt::Key_7, {0x59, 0}}, {Qt::Key_8, {0x5B, 0}}, {Qt::Key_9, {0x5C, 0}},
    };
    return keys;
}

// evdev key code -> Mac key code, by position. The key left of 1 is the
// Mac's grave key and the ISO key beside the left Shift its section key, as
// Mac ISO keyboards have them; Insert is Help and Num Lock the keypad's Clear;
// Ctrl is Command and Meta is Control.
const std::map<UInt16, UInt16> kEvdevPositions = {
    {1, 0x35},   {2, 0x12},   {3, 0x13},   {4, 0x14},   {5, 0x15},   {6, 0x17},   {7, 0x16},   {8, 0x1A},
    {9, 0x1C},   {10, 0x19},  {11, 0x1D},  {12, 0x1B},  {13, 0x18},  {14, 0x33},  {15, 0x30},  {16, 0x0C},
    {17, 0x0D},  {18, 0x0E},  {19, 0x0F},  {20, 0x11},  {21, 0x10},  {22, 0x20},  {23, 0x22},  {24, 0x1F},
    {25, 0x23},  {26, 0x21},  {27, 0x1E},  {28, 0x24},  {29, 0x37},  {30, 0x00},  {31, 0x01},  {32, 0x02},
    {33, 0x03},  {34, 0x05},  {35, 0x04},  {36, 0x26},  {37, 0x28},  {38, 0x25},  {39, 0x29},  {40, 0x27},
    {41, 0x32},  {42, 0x38},  {43, 0x2A},  {44, 0x06},  {45, 0x07},  {46, 0x08},  {47, 0x09},  {48, 0x0B},
    {49, 0x2D},  {50, 0x2E},  {51, 0x2B},  {52, 0x2F},  {53, 0x2C},  {54, 0x3C},  {55, 0x43},  {56, 0x3A},
    {57, 0x31},  {58, 0x39},  {59, 0x7A},  {60, 0x78},  {61, 0x63},  {62, 0x76},  {63, 0x60},  {64, 0x61},
    {65, 0x62},  {66, 0x64},  {67, 0x65},  {68, 0x6D},  {69, 0x47},  {71, 0x59},  {72, 0x5B},  {73, 0x5C},
    {74, 0x4E},  {75, 0x56},  {76, 0x57},  {77, 0x58},  {78, 0x45},  {79, 0x53},  {80, 0x54},  {81, 0x55},
    {82, 0x52},  {83, 0x41},  {86, 0x0A},  {87, 0x67},  {88, 0x6F},  {96, 0x4C},  {97, 0x36},  {98, 0x4B},
    {100, 0x3D}, {102, 0x73}, {103, 0x7E}, {104, 0x74}, {105, 0x7B}, {106, 0x7C}, {107, 0x77}, {108, 0x7D},
    {109, 0x79}, {110, 0x72}, {111, 0x75}, {117, 0x51}, {125, 0x3B}, {126, 0x3E}, {138, 0x72}, {183, 0x69},
    {184, 0x6B}, {185, 0x71}, {186, 0x6A}, {187, 0x40}, {188, 0x4F}, {189, 0x50}, {190, 0x5A},
};

// One modifier in three forms: the flag in a Qt modifier set, the Qt key that produces it and the
// Mac bit. Both modifier lookups below walk the same rows, so a flag and its key cannot disagree.
struct ModifierEntry {
    Qt::KeyboardModifier qt;
    Qt::Key key;
    UInt32 mac;
};

// Command is Ctrl, Control is Meta.
constexpr ModifierEntry kModifiers[] = {
    {Qt::ControlModifier, Qt::Key_Control, cmdKey},
    {Qt::ShiftModifier, Qt::Key_Shift, shiftKey},
    {Qt::AltModifier, Qt::Key_Alt, optionKey},
    {Qt::MetaModifier, Qt::Key_Meta, controlKey},
};

// PC stroke -> the Mac stroke of its meaning; Shift is not part of either.
constexpr struct {
    // The modifiers must match exactly once Shift and Caps Lock are set aside, so a row for
    // Command alone does not catch Command with Option.
    KeyStroke pc;
    KeyStroke mac;
} kPCMeanings[] = {
    {{kVK_LeftArrow, cmdKey}, {kVK_LeftArrow, optionKey}},
    {{kVK_RightArrow, cmdKey}, {kVK_RightArrow, optionKey}},
    {{kVK_Delete, cmdKey}, {kVK_Delete, optionKey}},
    {{kVK_ForwardDelete, cmdKey}, {kVK_ForwardDelete, optionKey}},
    {{kVK_Home, cmdKey}, {kVK_UpArrow, cmdKey}},
    {{kVK_End, cmdKey}, {kVK_DownArrow, cmdKey}},
};

bool gPCKeyboardMeanings = false;

}  // namespace

// Setting the same value again returns early, so the menu bar hears of real changes only.
void SetPCKeyboardMeanings(bool on) {
    if (on == gPCKeyboardMeanings)
        return;
    // The flag changes before the menu bar is told, so code that asks PCKeyboardMeaningsOn during
    // that call gets the new answer.
    gPCKeyboardMeanings = on;
    MenuBarMnemonicsChanged();
}

bool PCKeyboardMeaningsOn() { return gPCKeyboardMeanings; }

// Swaps the key code and the Command, Option and Control bits, and carries the other bits over.
// Ctrl-Shift-Left comes in as the left arrow with cmdKey and shiftKey, matches on cmdKey alone and
// leaves as the left arrow with optionKey and shiftKey. Ctrl-Home changes its key instead, to the
// up arrow, and keeps cmdKey.
KeyStroke MacStrokeOfPCStroke(KeyStroke pc) {
    const UInt32 shift = pc.modifiers & shiftKey;
    // Shift is left out of the comparison so that one row covers both moving and extending a
    // selection.
    const UInt32 held = pc.modifiers & (cmdKey | optionKey | controlKey);
    for (const auto& entry : kPCMeanings)
        if (entry.pc.keyCode == pc.keyCode && entry.pc.modifiers == held)
            return {entry.mac.keyCode, (pc.modifiers & ~held) | entry.mac.modifiers | shift};
    return pc;
}

UInt16 MacKeyCodeFromQtKey(int qtKey, bool keypad) {
    // The keypad table has to be asked first, because the main table also knows the digits and
    // would give the top row's codes.
    if (keypad) {
        auto found = KeypadKeys().find(qtKey);
        if (found != KeypadKeys().end())
            return found->second.keyCode;
    }
    auto found = MainKeys().find(qtKey);
    // Code 0 is the A key, so a miss needs kVK_None as its own value.
    return found == MainKeys().end() ? UInt16(kVK_None) : found->second.keyCode;
}

UInt16 MacKeyCodeFromXkbKeycode(UInt32 xkbKeycode) {
    // XKB codes sit 8 above evdev codes; a smaller number would wrap round in the unsigned
    // subtraction below. Code 38, for example, becomes evdev 30 and then Mac 0x00, the A key.
    if (xkbKeycode < 8)
        return kVK_None;
    auto found = kEvdevPositions.find(UInt16(xkbKeycode - 8));
    return found == kEvdevPositions.end() ? UInt16(kVK_None) : found->second;
}

const std::map<UInt16, UInt16>& MacKeyCodesOfEvdevKeys() { return kEvdevPositions; }

// Searches the tables by value, so the cost grows with their size. Entries with character code 0
// are passed over and the search goes on, which lets the keypad's Clear (0x47) be found in the
// second table with 0x1B. Keypad Enter stands in both tables with the same 0x03, so their order
// does not matter.
UInt8 MacCharCodeOfKey(UInt16 keyCode) {
    for (const auto* table : {&MainKeys(), &KeypadKeys()})
        for (const auto& [qtKey, entry] : *table)
            if (entry.keyCode == keyCode && entry.charCode != 0)
                return entry.charCode;
    return 0;
}

// Flags without a row, such as Qt's keypad flag, are dropped.
UInt32 MacModifiersFromQt(int qtModifiers) {
    UInt32 mac = 0;
    for (const ModifierEntry& entry : kModifiers)
        if (qtModifiers & entry.qt)
            mac |= entry.mac;
    return mac;
}

UInt32 MacModifierOfQtKey(int qtKey) {
    for (const ModifierEntry& entry : kModifiers)
        if (qtKey == entry.key)
            return entry.mac;
    // Caps Lock is handled apart from the rows because Qt has a key for it but no modifier flag.
    return qtKey == Qt::Key_CapsLock ? alphaLock : 0;
}
