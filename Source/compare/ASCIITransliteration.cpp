// The transliteration table of the Mac OS Roman characters 0x80-0xFF and the
// reverse lookup from UTF-16 built from it.

#include "compare/ASCIITransliteration.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// One table row. The position in the table gives the byte, so entries must never be reordered,
// added in the middle or left out.
struct Replacement {
    UniChar character;    // what the Mac OS Roman byte stands for
    const char* ascii;    // at least one character
};

// Indexed by the Mac OS Roman byte minus 0x80.
constexpr Replacement kReplacements[128] = {
    {0x00C4, "Ae"}, {0x00C5, "A"}, {0x00C7, "C"}, {0x00C9, "E"},  // 0x80
    {0x00D1, "N"}, {0x00D6, "Oe"}, {0x00DC, "Ue"}, {0x00E1, "a"},  // 0x84
    {0x00E0, "a"}, {0x00E2, "a"}, {0x00E4, "ae"}, {0x00E3, "a"},  // 0x88
    {0x00E5, "a"}, {0x00E7, "c"}, {0x00E9, "e"}, {0x00E8, "e"},  // 0x8C
    {0x00EA, "e"}, {0x00EB, "e"}, {0x00ED, "i"}, {0x00EC, "i"},  // 0x90
    {0x00EE, "i"}, {0x00EF, "i"}, {0x00F1, "n"}, {0x00F3, "o"},  // 0x94
    {0x00F2, "o"}, {0x00F4, "o"}, {0x00F6, "oe"}, {0x00F5, "o"},  // 0x98
    {0x00FA, "u"}, {0x00F9, "u"}, {0x00FB, "u"}, {0x00FC, "ue"},  // 0x9C
    {0x2020, "*"}, {0x00B0, "*"}, {0x00A2, "c"}, {0x00A3, "#"},  // 0xA0
    {0x00A7, "S"}, {0x2022, "xxx"}, {0x00B6, "P"}, {0x00DF, "xxx"},  // 0xA4
    {0x00AE, "(R)"}, {0x00A9, "(c)"}, {0x2122, "(TM)"}, {0x00B4, "'"},  // 0xA8
    {0x00A8, " "}, {0x2260, "<>"}, {0x00C6, "AE"}, {0x00D8, "O"},  // 0xAC
    {0x221E, "()()"}, {0x00B1, "+/-"}, {0x2264, "<="}, {0x2265, ">="},  // 0xB0
    {0x00A5, "Yen"}, {0x00B5, "u"}, {0x2202, "d"}, {0x2211, "Sum"},  // 0xB4
    {0x220F, "PI"}, {0x03C0, "pi"}, {0x222B, "Int"}, {0x00AA, "a"},  // 0xB8
    {0x00BA, "o"}, {0x03A9, "Ohm"}, {0x00E6, "ae"}, {0x00F8, "o"},  // 0xBC
    {0x00BF, "?"}, {0x00A1, "!"}, {0x00AC, "-"}, {0x221A, "/"},  // 0xC0
    {0x0192, "f"}, {0x2248, "="}, {0x2206, "D"}, {0x00AB, "xxx"},  // 0xC4
    {0x00BB, "xxx"}, {0x2026, "..."}, {0x00A0, " "}, {0x00C0, "A"},  // 0xC8
    {0x00C3, "A"}, {0x00D5, "O"}, {0x0152, "OE"}, {0x0153, "oe"},  // 0xCC
    {0x2013, "-"}, {0x2014, "--"}, {0x201C, "\""}, {0x201D, "\""},  // 0xD0
    {0x2018, "'"}, {0x2019, "'"}, {0x00F7, "/"}, {0x25CA, "o"},  // 0xD4
    {0x00FF, "ye"}, {0x0178, "Ye"}, {0x2044, "/"}, {0x20AC, "euro"},  // 0xD8
    {0x2039, "<"}, {0x203A, ">"}, {0xFB01, "fi"}, {0xFB02, "fl"},  // 0xDC
    {0x2021, "*"}, {0x00B7, "."}, {0x201A, ","}, {0x201E, ","},  // 0xE0
    {0x2030, "0/00"}, {0x00C2, "A"}, {0x00CA, "E"}, {0x00C1, "A"},  // 0xE4
    {0x00CB, "Ee"}, {0x00C8, "E"}, {0x00CD, "I"}, {0x00CE, "I"},  // 0xE8
    {0x00CF, "I"}, {0x00CC, "I"}, {0x00D3, "O"}, {0x00D4, "O"},  // 0xEC
    {0xF8FF, "*"}, {0x00D2, "O"}, {0x00DA, "U"}, {0x00DB, "U"},  // 0xF0
    {0x00D9, "U"}, {0x0131, "i"}, {0x02C6, "^"}, {0x02DC, "~"},  // 0xF4
    {0x00AF, "'"}, {0x02D8, "'"}, {0x02D9, "'"}, {0x02DA, "*"},  // 0xF8
    {0x00B8, ","}, {0x02DD, "\""}, {0x02DB, ","}, {0x02C7, "'"},  // 0xFC
};

// The brackets are added in code and are not in the table: the entry "euro" comes out as "[euro]".
constexpr UInt8 kEuroByte = 0xDB;       // written between "[" and "]"
// The entry "0/00" comes out as " 0/00", so that it does not run into a number before it: 5
// followed by the sign reads "5 0/00".
constexpr UInt8 kPerMilleByte = 0xE4;   // preceded by a space
// Must be at least the longest replacement, the 6 units of "[euro]"; a longer one would be left
// untransliterated.
constexpr unsigned kScratchUnits = 12;

// The Mac OS Roman byte of every UTF-16 unit (ASCII its own), 0 for those without one.
const std::array<UInt8, 65536>& ReverseMacRoman() {
    // Built on first use; the language guarantees that concurrent first callers wait for one
    // initialization, and afterwards the table is only read.
    static const std::array<UInt8, 65536> table = [] {
        std::array<UInt8, 65536> reverse{};
        for (unsigned ascii = 0; ascii < 0x80; ++ascii)
            reverse[ascii] = UInt8(ascii);
        // The table's characters all lie above 0x7F, so this loop cannot overwrite the ASCII
        // entries made before.
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
            reverse[kReplacements[byte - 0x80].character] = UInt8(byte);
        return reverse;
    }();
    return table;
}

}  // namespace

unsigned TransliterateCharacter(UniChar c, UniChar* out, unsigned capacity, SInt16* macRomanByte) {
    // The table has an entry for each 16-bit value, so no range check is needed. Halves of
    // surrogate pairs have byte 0 and pass through unchanged.
    const UInt8 byte = ReverseMacRoman()[c];
    if (macRomanByte)
        *macRomanByte = byte;
    std::u16string units;
    // ASCII characters have a byte too, but below 0x80, so they add no units and are reported as
    // staying. 0x00C4 has byte 0x80, takes entry 0 and becomes "Ae", with 2 returned.
    if (byte >= 0x80) {
        if (byte == kEuroByte)
            units.push_back(u'[');
        else if (byte == kPerMilleByte)
            units.push_back(u' ');
        for (const char* a = kReplacements[byte - 0x80].ascii; *a; ++a)
            units.push_back(char16_t(*a));
        if (byte == kEuroByte)
            units.push_back(u']');
    }
    // Both cases answer 0, and a replacement is never cut short: "[euro]" with a capacity of 5
    // leaves the character itself. A caller that must tell them apart can look at macRomanByte,
    // which is 0x80 or more when a replacement exists.
    if (units.empty() || units.size() > capacity) {
        if (capacity > 0)
            out[0] = c;
        return 0;
    }
    std::memcpy(out, units.data(), units.size() * sizeof(UniChar));
    return unsigned(units.size());
}

// Works unit by unit into a growing buffer and makes the string at the end. Empty text gives an
// empty string with changed false. When null is returned, changed may already be true, so the
// result has to be checked first.
CFStringRef CopyTextConvertedToASCII(const UniChar* text, unsigned length, const std::atomic<bool>* cancel,
                                     bool* changed, OSStatus* err) {
    *err = noErr;
    *changed = false;
    std::u16string out;
    try {
        // Only a first estimate, since replacements can be longer than one unit; a failure to
        // allocate here or while appending ends in the handler below.
        out.reserve(length);
        for (unsigned i = 0; i < length; ++i) {
            // Relaxed order is enough, as the flag announces no other data.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                *err = userCanceledErr;
                return nullptr;
            }
            UniChar scratch[kScratchUnits];
            const unsigned count = TransliterateCharacter(text[i], scratch, kScratchUnits, nullptr);
            if (count)
                *changed = true;
            // A count of 0 still means one unit to copy: scratch[0] then holds the original
            // character, because the capacity is not zero.
            out.append(reinterpret_cast<const char16_t*>(scratch), count ? count : 1);
        }
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
    CFStringRef result =
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(out.data()), CFIndex(out.size()));
    if (!result)
        *err = memFullErr;
    return result;
}
