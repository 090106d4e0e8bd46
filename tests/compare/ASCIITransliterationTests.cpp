// Plain-ASCII transliteration: the table's decorated and plain entries, what
// stays, the caller's capacity, and cancelling.

#include "compare/ASCIITransliteration.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

namespace {

std::u16string Transliterated(UniChar c, unsigned capacity, unsigned* count, SInt16* byte) {
    UniChar out[16] = {};
    *count = TransliterateCharacter(c, out, capacity, byte);
    return std::u16string(reinterpret_cast<const char16_t*>(out), *count ? *count : 1);
}

TEST(ASCIITransliteration, CharactersOfTheTableAndTheOnesThatStay) {
    struct Case {
        UniChar c;
        std::u16string result;
        unsigned count;
        SInt16 byte;
    } cases[] = {
        {0x00C4, u"Ae", 2, 0x80},       {0x00DF, u"xxx", 3, 0xA7},  {0x2122, u"(TM)", 4, 0xAA},
        {0x20AC, u"[euro]", 6, 0xDB},   {0x2030, u" 0/00", 5, 0xE4}, {0x00A0, u" ", 1, 0xCA},
        {0x201C, u"\"", 1, 0xD2},       {0x2019, u"'", 1, 0xD5},    {0xF8FF, u"*", 1, 0xF0},
        {0x02C7, u"'", 1, 0xFF},        {u'A', u"A", 0, 0x41},  {0x4E00, u"\u4E00", 0, 0},
    };
    for (const Case& c : cases) {
        unsigned count = 99;
        SInt16 byte = -1;
        EXPECT_EQ(Transliterated(c.c, 12, &count, &byte), c.result) << std::hex << unsigned(c.c);
        EXPECT_EQ(count, c.count) << std::hex << unsigned(c.c);
        EXPECT_EQ(byte, c.byte) << std::hex << unsigned(c.c);
    }
}

TEST(ASCIITransliteration, AReplacementThatDoesNotFitLeavesTheCharacter) {
    unsigned count = 99;
    SInt16 byte = 0;
    EXPECT_EQ(Transliterated(0x2122, 3, &count, &byte), u"\u2122");
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Transliterated(0x20AC, 5, &count, &byte), u"\u20AC");
    EXPECT_EQ(Transliterated(0x20AC, 6, &count, &byte), u"[euro]");
}

std::u16string Converted(const std::u16string& text, bool* changed, OSStatus* err,
                         const std::atomic<bool>* cancel = nullptr) {
    auto result = Adopt(CopyTextConvertedToASCII(reinterpret_cast<const UniChar*>(text.data()), unsigned(text.size()),
                                                 cancel, changed, err));
    return result ? CFStringGetU16(result.Get()) : u"(null)";
}

TEST(ASCIITransliteration, TextsConvertAndTellWhetherAnythingChanged) {
    bool changed = true;
    OSStatus err = -1;
    EXPECT_EQ(Converted(u"Stra\u00DFe \u2013 \u201Cn\u00E4\u201D \u4E00", &changed, &err),
              u"Straxxxe - \"nae\" \u4E00");
    EXPECT_TRUE(changed);
    EXPECT_EQ(Converted(u"plain ascii", &changed, &err), u"plain ascii");
    EXPECT_FALSE(changed);
    EXPECT_EQ(Converted(u"", &changed, &err), u"");
    EXPECT_FALSE(changed);
    EXPECT_EQ(err, noErr);
    std::atomic<bool> cancel{true};
    EXPECT_EQ(Converted(u"x", &changed, &err, &cancel), u"(null)");
    EXPECT_EQ(err, userCanceledErr);
}

}  // namespace
