/*
 * Supplies keyboard layouts as input sources and turns Mac key codes into text with them, using
 * xkbcommon keymaps. The current source comes from an X server when one is in use, and otherwise
 * from the XKB_DEFAULT settings; both ways go through SourceFor, which keeps one source per
 * identifier. A caller takes the layout data from a source and hands its bytes to UCKeyTranslate,
 * which maps the Mac key code back to an evdev position, looks it up in the keymap and applies any
 * dead key. Layout data is a view into its source, so the source must outlive its use.
 */
#include "HIToolbox/KeyboardLayouts.h"

#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"

#include <QGuiApplication>

#include <unicode/unorm2.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

CFStringRef const kTISPropertyUnicodeKeyLayoutData = CFSTR("TISPropertyUnicodeKeyLayoutData");
CFStringRef const kTISPropertyInputSourceID = CFSTR("TISPropertyInputSourceID");

namespace {

// Marks the bytes as a layout made here; UCKeyTranslate compares it before it touches the keymap.
constexpr OSType kLayoutMagic = 'uchr';

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

}  // namespace

// The layout data a source's CFData points at.
struct UCKeyboardLayout {
    OSType magic = kLayoutMagic;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap;
};

// Owns a keymap and the two values offered as properties. Property hands these out without a
// retain, so they are good only as long as the source is.
class TISInputSource : public NSObject {
public:
    TISInputSource(std::unique_ptr<xkb_keymap, KeymapDeleter> keymap, CFStringRef identifier)
        : fIdentifier(CFStringRef(CFRetain(identifier))) {
        fLayout.keymap = std::move(keymap);
        // The data object points at the member instead of copying it, since the struct owns its
        // keymap through a unique_ptr. kCFAllocatorNull keeps the data object from trying to free
        // memory that belongs to this source.
        fLayoutData = CFDataCreateWithBytesNoCopy(nullptr, reinterpret_cast<const UInt8*>(&fLayout),
                                                  sizeof fLayout, kCFAllocatorNull);
    }
    const char* className() const override { return "TISInputSource"; }

    CFTypeRef Property(CFStringRef key) const {
        if (CFEqual(key, kTISPropertyUnicodeKeyLayoutData))
            return fLayoutData;
        if (CFEqual(key, kTISPropertyInputSourceID))
            return fIdentifier;
        return nullptr;
    }

protected:
    ~TISInputSource() override {
        CFRelease(fLayoutData);
        CFRelease(fIdentifier);
    }

private:
    UCKeyboardLayout fLayout;
    CFDataRef fLayoutData = nullptr;
    CFStringRef fIdentifier;
};

namespace {

xkb_context* Context() {
    // Made once and kept. If creation fails, the null is kept as well, so users of the context
    // test it first.
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return context;
}

std::string Setting(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    return value && *value ? value : fallback;
}

struct RuleNames {
    std::string rules, model, layout, variant, options;

    // The environment is read on each call, so a changed setting gives another identifier and with
    // it another source.
    static RuleNames OfSession() {
        return {Setting("XKB_DEFAULT_RULES", "evdev"), Setting("XKB_DEFAULT_MODEL", "pc105"),
                Setting("XKB_DEFAULT_LAYOUT", "us"), Setting("XKB_DEFAULT_VARIANT", ""),
                Setting("XKB_DEFAULT_OPTIONS", "")};
    }
    std::string Identifier() const {
        // With nothing set this reads "xkb:evdev/pc105/us//".
        return "xkb:" + rules + "/" + model + "/" + layout + "/" + variant + "/" + options;
    }
};

// One source per set of names, made on first use and kept.
std::map<std::string, TISInputSource*>& Sources() {
    static std::map<std::string, TISInputSource*> sources;
    return sources;
}

TISInputSource* MakeSource(std::unique_ptr<xkb_keymap, KeymapDeleter> keymap, const std::string& identifier) {
    CFStringRef name = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
    auto* source = new TISInputSource(std::move(keymap), name);
    // The source has retained the name in its constructor.
    CFRelease(name);
    return source;
}

// The source of a keymap named by identifier, made once.
TISInputSource* SourceFor(const std::string& identifier,
                          const std::function<std::unique_ptr<xkb_keymap, KeymapDeleter>()>& compile) {
    auto found = Sources().find(identifier);
    if (found != Sources().end())
        return found->second;
    // The keymap is compiled only for a new identifier. A failure is not stored, so the next
    // request tries again.
    auto keymap = compile();
    if (!keymap)
        return nullptr;
    return Sources().emplace(identifier, MakeSource(std::move(keymap), identifier)).first->second;
}

// ---------------------------------------------------------------------------
// The keyboard of an X server: its keymap, asked again at most twice a second.

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Holds the connection and the last source found. The source pointer is borrowed from Sources, so
// deleting the keyboard leaves sources already handed out alone.
struct X11Keyboard {
    std::string display;  // empty: the toolkit's own ($DISPLAY)
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    int32_t device = -1;
    bool failed = false;
    TISInputSource* source = nullptr;
    std::chrono::steady_clock::time_point asked;

    // Connects on first need and remembers a failure, so a server that cannot be reached is not
    // tried again by this object.
    bool Connect() {
        if (connection || failed)
            return !failed;
        connection.reset(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr));
        // xcb_connect gives back an object even when it fails, so the error has to be asked for.
        // The XKB extension must be set up before the device can be queried.
        failed = !connection || xcb_connection_has_error(connection.get()) ||
                 !xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                              XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                              nullptr, nullptr, nullptr, nullptr);
        if (!failed)
            device = xkb_x11_get_core_keyboard_device_id(connection.get());
        failed = failed || device < 0;
        return !failed;
    }

    TISInputSource* Current() {
        const auto now = std::chrono::steady_clock::now();
        // Within half a second of the last query the known source is returned with no round trip
        // to the server.
        if (source && now - asked < std::chrono::milliseconds(500))
            return source;
        if (!Context() || !Connect())
            return nullptr;
        // The time is noted before the fetch, so when an older source exists a failed fetch also
        // waits for the next interval.
        asked = now;
        std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
            xkb_x11_keymap_new_from_device(Context(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        // A failed fetch keeps the previous layout; it is null if there never was one.
        if (!keymap)
            return source;
        char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
        // The hash of the keymap's text stands for its content: an unchanged layout leads back to
        // the same source, and switching back to an earlier layout finds that one again.
        const std::string identifier =
            "x11:" + display + ":" + std::to_string(std::hash<std::string>()(text ? text : ""));
        std::free(text);
        // The keymap moves out only if SourceFor calls the function; for a known identifier it is
        // freed on return.
        source = SourceFor(identifier, [&] { return std::move(keymap); });
        return source;
    }
};

X11Keyboard* gX11Keyboard = nullptr;  // made when the layout comes from an X server

X11Keyboard* KeyboardOfX11() {
    // A keyboard set by TISUseKeyboardOfX11Display is already in place and passes this test by,
    // whatever platform the toolkit runs on.
    if (!gX11Keyboard && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"))
        gX11Keyboard = new X11Keyboard;
    return gX11Keyboard;
}

std::unique_ptr<xkb_keymap, KeymapDeleter> CompileRules(const RuleNames& names) {
    if (!Context())
        return nullptr;
    // These pointers borrow from names, which must live until the keymap is compiled.
    const xkb_rule_names xkbNames = {names.rules.c_str(), names.model.c_str(), names.layout.c_str(),
                                     names.variant.c_str(), names.options.c_str()};
    return std::unique_ptr<xkb_keymap, KeymapDeleter>(
        xkb_keymap_new_from_names(Context(), &xkbNames, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// Positions: the Mac key code of each evdev key code (XKB key codes are
// evdev codes + 8).
const std::map<UInt16, UInt16>& EvdevCodesOfMacKeys() {
    // Turns the map round to go from Mac code to evdev code. Where two evdev keys share a Mac
    // code, emplace keeps the first, which is the lower number: 0x72 comes from both 110 and 138
    // and maps back to 110.
    static const std::map<UInt16, UInt16> codes = [] {
        const std::map<UInt16, UInt16>& macOfEvdev = MacKeyCodesOfEvdevKeys();
        std::map<UInt16, UInt16> inverse;
        for (const auto& [evdev, mac] : macOfEvdev)
            inverse.emplace(mac, evdev);
        return inverse;
    }();
    return codes;
}

// A dead key in its two written forms: the combining mark used to compose a letter, and the
// spacing character typed when the accent stands alone.
struct DeadKey {
    xkb_keysym_t keysym;
    UniChar combining;
    UniChar spacing;
};
constexpr DeadKey kDeadKeys[] = {
    {XKB_KEY_dead_grave, 0x0300, u'`'},        {XKB_KEY_dead_acute, 0x0301, 0x00B4},
    {XKB_KEY_dead_circumflex, 0x0302, u'^'},   {XKB_KEY_dead_tilde, 0x0303, u'~'},
    {XKB_KEY_dead_macron, 0x0304, 0x00AF},     {XKB_KEY_dead_breve, 0x0306, 0x02D8},
    {XKB_KEY_dead_abovedot, 0x0307, 0x02D9},   {XKB_KEY_dead_diaeresis, 0x0308, 0x00A8},
    {XKB_KEY_dead_abovering, 0x030A, 0x02DA},  {XKB_KEY_dead_doubleacute, 0x030B, 0x02DD},
    {XKB_KEY_dead_caron, 0x030C, 0x02C7},      {XKB_KEY_dead_cedilla, 0x0327, 0x00B8},
    {XKB_KEY_dead_ogonek, 0x0328, 0x02DB},
};

const DeadKey* DeadKeyOf(xkb_keysym_t keysym) {
    for (const DeadKey& dead : kDeadKeys)
        if (dead.keysym == keysym)
            return &dead;
    return nullptr;
}

xkb_mod_mask_t ModBit(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    // A modifier the keymap lacks gives 0, which changes nothing when combined with the others.
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
}

// The keysym and character of the key under the Mac modifiers.
struct KeyResult {
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    char32_t character = 0;
};

// Builds a new state for each lookup, so no modifier carries over from one call to the next. The
// modifiers arrive shifted down by 8 from the event bits, and Command is not looked at.
KeyResult LookUp(xkb_keymap* keymap, xkb_keycode_t keycode, UInt32 macModifiers) {
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap));
    if (!state)
        return {};
    xkb_mod_mask_t depressed = 0;
    if (macModifiers & (shiftKey >> 8))
        depressed |= ModBit(keymap, XKB_MOD_NAME_SHIFT);
    if (macModifiers & (optionKey >> 8))
        depressed |= ModBit(keymap, "Mod5");  // the third level
    if (macModifiers & (controlKey >> 8))
        depressed |= ModBit(keymap, XKB_MOD_NAME_CTRL);
    // Num Lock is held on so that keypad keys give digits and not cursor movements.
    xkb_mod_mask_t locked = ModBit(keymap, XKB_MOD_NAME_NUM);
    if (macModifiers & (alphaLock >> 8))
        locked |= ModBit(keymap, XKB_MOD_NAME_CAPS);
    // The last three zeros choose the keymap's first layout group.
    xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, 0);
    KeyResult result;
    result.keysym = xkb_state_key_get_one_sym(state.get(), keycode);
    result.character = xkb_state_key_get_utf32(state.get(), keycode);
    return result;
}

// Appends a code point as UTF-16 units.
void AppendUnits(std::u16string& out, char32_t c) {
    // Above the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which
    // splits into 0xD83D and 0xDE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

// The character after a dead key: composed when Unicode has the pair.
std::u16string Combine(const DeadKey& dead, char32_t character) {
    std::u16string out;
    if (character == U' ') {
        out.push_back(dead.spacing);  // an accent and a space type the accent alone
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    // A dead acute and then e composes to U+00E9. A negative result means there is no single
    // character for the pair.
    const UChar32 composed = U_SUCCESS(status) ? unorm2_composePair(nfc, UChar32(character), dead.combining) : -1;
    if (composed >= 0) {
        AppendUnits(out, char32_t(composed));
    } else {
        out.push_back(dead.spacing);
        // Without a composed form both are typed, so acute and x give two characters; the same
        // accent pressed twice gives just one.
        if (character != char32_t(dead.spacing))
            AppendUnits(out, character);
    }
    return out;
}

// Mac layouts give the keys without text their character codes (arrows,
// Home, F-keys 0x10), except F17 to F19, which type nothing.
UniChar CharCodeOfKeyWithoutText(UInt16 keyCode) {
    if (keyCode == kVK_F17 || keyCode == kVK_F18 || keyCode == kVK_F19)
        return 0;
    return MacCharCodeOfKey(keyCode);
}

}  // namespace

// Gives the caller a reference of its own to release. The rule names serve when there is no X
// keyboard or it has no source yet, and null comes back only if they fail to compile too.
TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource() {
    TISInputSource* source = nullptr;
    if (X11Keyboard* keyboard = KeyboardOfX11())
        source = keyboard->Current();
    if (!source) {
        const RuleNames names = RuleNames::OfSession();
        source = SourceFor(names.Identifier(), [&] { return CompileRules(names); });
    }
    if (source)
        source->retain();
    return source;
}

void TISUseKeyboardOfX11Display(const char* display) {
    // Sources stay in their map, so those in use outlive the keyboard dropped here. Null goes back
    // to choosing by the toolkit's platform, and a new display is not contacted until a layout is
    // asked for.
    delete gX11Keyboard;
    gX11Keyboard = display ? new X11Keyboard : nullptr;
    if (gX11Keyboard)
        gX11Keyboard->display = display;
}

CFTypeRef TISGetInputSourceProperty(TISInputSourceRef source, CFStringRef key) {
    return source && key ? source->Property(key) : nullptr;
}

UInt8 LMGetKbdType() { return kKeyboardANSI; }

// Between calls the pending accent lives in deadKeyState as a keysym, with 0 for none. A dead
// acute stores its keysym and returns no text; the e after it returns U+00E9 and sets the state
// back to 0.
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode, UInt16 keyAction,
                        UInt32 modifierKeyState, UInt32, OptionBits keyTranslateOptions, UInt32* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength, UniChar unicodeString[]) {
    // A null string is allowed if the maximum length is 0.
    if (!keyLayoutPtr || !deadKeyState || !actualStringLength || (maxStringLength > 0 && !unicodeString))
        return paramErr;
    if (keyLayoutPtr->magic != kLayoutMagic || !keyLayoutPtr->keymap)
        return kUCKeyLayoutBadErr;
    *actualStringLength = 0;
    if (keyAction == kUCKeyActionUp)
        return noErr;
    const auto evdev = EvdevCodesOfMacKeys().find(virtualKeyCode);
    // A key code with no evdev position is no error; it types nothing.
    if (evdev == EvdevCodesOfMacKeys().end())
        return noErr;
    const KeyResult key = LookUp(keyLayoutPtr->keymap.get(), xkb_keycode_t(evdev->second + 8), modifierKeyState);
    const DeadKey* dead = DeadKeyOf(key.keysym);
    const bool display = keyAction == kUCKeyActionDisplay;
    // Display lookups and callers that turn dead keys off get the accent itself at once, and their
    // deadKeyState is neither read nor changed.
    const bool deadKeys = !display && !(keyTranslateOptions & kUCKeyTranslateNoDeadKeysMask);

    std::u16string out;
    if (dead) {
        if (deadKeys && *deadKeyState == 0) {
            *deadKeyState = UInt32(key.keysym);
            return noErr;
        }
        if (deadKeys) {
            // A second dead key ends the first: its spacing form is treated as the next character.
            if (const DeadKey* pending = DeadKeyOf(xkb_keysym_t(*deadKeyState)))
                out = Combine(*pending, dead->spacing);
        } else {
            out.push_back(dead->spacing);
        }
    } else if (key.character != 0) {
        const DeadKey* pending = deadKeys ? DeadKeyOf(xkb_keysym_t(*deadKeyState)) : nullptr;
        if (pending)
            out = Combine(*pending, key.character);
        else
            AppendUnits(out, key.character);
    } else if (UniChar code = CharCodeOfKeyWithoutText(virtualKeyCode)) {
        out.push_back(code);
    } else {
        return noErr;  // a key that types nothing leaves a pending accent alone
    }
    // This comes before the state is cleared, so a caller can try again with a larger buffer and
    // still have the accent. Acute and x, for instance, need room for two units.
    if (out.size() > maxStringLength)
        return kUCOutputBufferTooSmall;
    if (deadKeys)
        *deadKeyState = 0;
    std::copy(out.begin(), out.end(), unicodeString);
    *actualStringLength = out.size();
    return noErr;
}
