#include "foundation/KeyEventCharCode.h"

#include "AppKit/NSEvent.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "foundation/NSEvent-ZendrelKeystrokeAdditions.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// What the translation reads of an event.
struct KeyFacts {
    UInt16 keyCode = 0;
    UInt32 modifiers = 0;
    UniChar character = 0;
};

// The layout last used and its dead-key states (main thread).
struct TranslationState {
    TISInputSourceRef layout = nullptr;
    const UCKeyboardLayout* uchrData = nullptr;
    const void* kchrData = nullptr;
    UInt32 uchrDeadKeyState = 0;
    UInt32 kchrDeadKeyState = 0;
};
TranslationState gState;

UniChar Uppercased(UniChar c) { return c >= u'a' && c <= u'z' ? UniChar(c - u'a' + u'A') : c; }

UniChar Lowercased(UniChar c) {
    if (c >= u'A' && c <= u'Z')
        return UniChar(c - u'A' + u'a');
    return c == 0x00C5 ? UniChar(0x00E5) : c;
}

// The first unit the key types under the modifiers for display; 0 when none.
UniChar DisplayedCharacter(const UCKeyboardLayout* layout, UInt16 keyCode, UInt32 modifiers, UInt32* deadKeyState,
                           OSStatus* status) {
    UniChar characters[255];
    UniCharCount length = 0;
    *status = UCKeyTranslate(layout, keyCode, kUCKeyActionDisplay, (modifiers >> 8) & 0xFF, LMGetKbdType(), 0,
                             deadKeyState, 255, &length, characters);
    return *status == noErr && length > 0 ? characters[0] : 0;
}

// The A key (key code 0) must type the event's character, else the key code
// does not belong to the layout's key and only the event's own character can
// be trusted. With Control that is the character 1; with Option or Shift
// what the layout's A key types with them, in either case.
bool KeyCodeZeroMatches(const KeyFacts& facts, const UCKeyboardLayout* layout) {
    if (facts.keyCode != kVK_ANSI_A)
        return true;
    if (facts.modifiers & controlKey)
        return facts.character == 1;
    if (!(facts.modifiers & (optionKey | shiftKey)))
        return true;
    UInt32 noDeadKeys = 0;
    OSStatus status = noErr;
    const UniChar typed = DisplayedCharacter(layout, kVK_ANSI_A, facts.modifiers & (optionKey | shiftKey),
                                             &noDeadKeys, &status);
    return status == noErr && typed != 0 && Lowercased(typed) == Lowercased(facts.character);
}

bool Fallback(const KeyFacts& facts, UInt32 options, UniChar* out) {
    UniChar c = facts.character;
    if (options & kKeyCharUppercaseLetters)
        c = Uppercased(c);
    if (options & kKeyCharMacRoman)
        c = UniCharToMacRoman(c);
    *out = c;
    return false;
}

UInt32 TranslationModifiers(const KeyFacts& facts, UInt32 options) {
    if (options & kKeyCharAsIfCommandOnly)
        return cmdKey;
    if (options & kKeyCharIgnoreControl)
        return facts.modifiers & ~UInt32(controlKey);
    return facts.modifiers;
}

bool TranslateWithLayout(const KeyFacts& facts, UInt32 options, UniChar* out) {
    const UCKeyboardLayout* uchr = nullptr;
    if (!GetCurrentKeyboardLayoutData(&uchr, nullptr, nullptr) || !uchr)
        return Fallback(facts, options, out);  // layouts here always carry Unicode data
    if (!KeyCodeZeroMatches(facts, uchr))
        return Fallback(facts, options, out);
    OSStatus status = noErr;
    const UniChar c =
        DisplayedCharacter(uchr, facts.keyCode, TranslationModifiers(facts, options), &gState.uchrDeadKeyState, &status);
    if (status != noErr)
        return Fallback(facts, options, out);
    if (c == 0) {
        if (facts.keyCode != kVK_F17 && facts.keyCode != kVK_F18 && facts.keyCode != kVK_F19)
            return Fallback(facts, options, out);
        *out = kFunctionKeyCharCode;
        return true;
    }
    *out = options & kKeyCharUppercaseLetters ? Uppercased(c) : c;
    return true;
}

constexpr UInt16 kFunctionKeyCodes[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                        103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

bool TranslateCocoaEvent(const NSEvent* event, UInt32 options, UniChar* out) {
    NSString* characters = NSEventZendrelKeystrokeAdditions::charactersIgnoringModifiersIncludingShift(event);
    if (characters->length() != 1)
        return false;
    for (UInt16 code : kFunctionKeyCodes)
        if (event->keyCode() == code) {
            *out = kFunctionKeyCharCode;
            return true;
        }
    UniChar c = characters->characterAtIndex(0);
    if (options & kKeyCharUppercaseLetters)
        c = Uppercased(c);
    if (options & kKeyCharMacRoman) {
        const UniChar unit = c;
        c = UniCharToMacRoman(unit);
        if (c == 0 && unit != 0) {
            *out = 0;
            return false;
        }
    }
    *out = c;
    return true;
}

// A cache filled under its own lock.
template <class Key, class Value> class ConversionCache {
public:
    template <class Convert> Value Get(Key key, Convert convert) {
        std::lock_guard<std::mutex> hold(fLock);
        auto found = fValues.find(key);
        if (found == fValues.end())
            found = fValues.emplace(key, convert(key)).first;
        return found->second;
    }

private:
    std::mutex fLock;
    std::unordered_map<Key, Value> fValues;
};

}  // namespace

bool GetCurrentKeyboardLayoutData(const UCKeyboardLayout** uchrData, TISInputSourceRef* layout,
                                  const void** kchrData) {
    auto source = Adopt(TISCopyCurrentKeyboardLayoutInputSource());
    const UCKeyboardLayout* uchr = nullptr;
    if (source)
        if (auto data = CFDataRef(TISGetInputSourceProperty(source.Get(), kTISPropertyUnicodeKeyLayoutData)))
            uchr = reinterpret_cast<const UCKeyboardLayout*>(CFDataGetBytePtr(data));
    if (source.Get() != gState.layout || uchr != gState.uchrData) {
        gState.layout = source.Get();  // sources live for the process
        gState.uchrData = uchr;
        gState.kchrData = nullptr;
        gState.uchrDeadKeyState = 0;
        gState.kchrDeadKeyState = 0;
    }
    if (uchrData)
        *uchrData = uchr;
    if (layout)
        *layout = source.Get();
    if (kchrData)
        *kchrData = nullptr;
    return source && uchr;
}

bool GetKeyEventCharCode(EventRef keyEvent, UInt32 options, UniChar* out) {
    if (!keyEvent || !out)
        return false;
    KeyFacts facts;
    UInt32 keyCode = 0;
    UniChar characters[8] = {};
    ByteCount size = 0;
    if (GetEventParameter(keyEvent, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode) !=
            noErr ||
        GetEventParameter(keyEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof facts.modifiers, nullptr,
                          &facts.modifiers) != noErr ||
        GetEventParameter(keyEvent, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof characters, &size,
                          characters) != noErr)
        return false;
    facts.keyCode = UInt16(keyCode);
    facts.character = size >= sizeof(UniChar) ? characters[0] : 0;
    if (options & kKeyCharUseCocoaEvent) {
        NSString* text = NSString::stringWithCharacters(characters, NSUInteger(std::min<ByteCount>(size, sizeof characters) / sizeof(UniChar)));
        return TranslateCocoaEvent(NSEvent::keyEvent(NSEventTypeKeyDown, facts.keyCode, text, facts.modifiers),
                                   options, out);
    }
    return TranslateWithLayout(facts, options, out);
}

bool GetNSEventCharCode(const NSEvent* event, UInt32 options, UniChar* out) {
    if (!event || !out)
        return false;
    if (options & kKeyCharUseCocoaEvent)
        return TranslateCocoaEvent(event, options, out);
    KeyFacts facts;
    facts.keyCode = event->keyCode();
    facts.modifiers = UInt32(event->modifierFlags());
    NSString* characters = event->characters();
    facts.character = characters && characters->length() > 0 ? characters->characterAtIndex(0) : 0;
    return TranslateWithLayout(facts, options, out);
}

UInt8 UniCharToMacRoman(UniChar c) {
    static ConversionCache<UniChar, UInt8> cache;
    return cache.Get(c, [](UniChar unit) -> UInt8 {
        auto text = Adopt(CFStringCreateWithCharacters(nullptr, &unit, 1));
        UInt8 byte = 0;
        if (!text || CFStringGetBytes(text.Get(), CFRangeMake(0, 1), kCFStringEncodingMacRoman, 0, false, &byte, 1,
                                      nullptr) != 1)
            return 0;
        return byte;
    });
}

UniChar MacRomanToUniChar(UInt8 byte) {
    static ConversionCache<UInt8, UniChar> cache;
    return cache.Get(byte, [](UInt8 b) -> UniChar {
        auto text = Adopt(CFStringCreateWithBytes(nullptr, &b, 1, kCFStringEncodingMacRoman, false));
        return text && CFStringGetLength(text.Get()) == 1 ? CFStringGetCharacterAtIndex(text.Get(), 0) : 0;
    });
}
