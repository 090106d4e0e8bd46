// Zap Gremlins: which characters are gremlins, what each action makes of
// them, and the event on strings and texts.

#include "TextCommandTestSupport.h"
#include "transforms/ZapGremlins.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Units;
using transformtest::Utf8;

namespace {

// Calls ZapGremlins on a plain string and takes ownership of the returned CFString. The error code
// is dropped, so a test that needs it calls the function directly.
std::u16string Zapped(const std::u16string& text, UInt32 kinds, OSType action, UniChar replacement = u'*',
                      bool* changed = nullptr) {
    bool wasChanged = false;
    OSErr err = noErr;
    auto result = Adopt(ZapGremlins(reinterpret_cast<const UniChar*>(text.data()), long(text.size()), kinds, action,
                                    replacement, &wasChanged, &err));
    if (changed)
        *changed = wasChanged;
    // The text "(null)" marks a missing result and keeps it apart from an empty string, which is
    // what deleting every character would give.
    return result ? CFStringGetU16(result.Get()) : u"(null)";
}

// The equivalents the application's transliteration gives, for two characters.
unsigned TwoEquivalents(UniChar c, UniChar* out, unsigned capacity) {
    // Up to two units may be written, so a smaller buffer is refused before anything is stored.
    // Returning 0 means there is no equivalent: in the table below, U+00E9 gets none and falls
    // back to its code, \0xE9.
    if (capacity < 2)
        return 0;
    if (c == 0x201D) {
        out[0] = u'"';
        return 1;
    }
    if (c == 0x00C4) {
        out[0] = u'A';
        out[1] = u'e';
        return 2;
    }
    return 0;
}

TEST(ZapGremlins, KindsAndActionsOverTheEdgeCases) {
    // The provider is set for the whole process and cleared at the end of the test, so that later
    // tests do not see these two equivalents.
    SetASCIIEquivalentProvider(TwoEquivalents);
    // The rows fix the output formats. Codes take two hex digits up to 0xFF and four for U+201D.
    // An entity is decimal for U+00E9 (233) but hexadecimal for U+4E00. The first row passes its
    // length of 6 because its text has a NUL inside, and its \x01 stays because only nulls were
    // selected.
    struct Case {
        const char* name;
        std::u16string text;
        UInt32 kinds;
        OSType action;
        std::u16string result;
        bool changed;
    } cases[] = {
        {"only nulls", std::u16string(u"\t\n\x01x\0y", 6), kGremlinNulls, kZapDelete, u"\t\n\x01xy", true},
        {"only nulls, none", u"\t\n\x01", kGremlinNulls, kZapDelete, u"\t\n\x01", false},
        {"escape as code", u"a\x1B", kGremlinNulls | kGremlinControls, kZapReplaceWithCode, u"a\\0x1B", true},
        {"return as code", u"\r", kGremlinNulls | kGremlinControls, kZapReplaceWithCode, u"\\0x0D", true},
        {"delete as code", u"\x7F", kGremlinControls, kZapReplaceWithCode, u"\\0x7F", true},
        {"quote as code", u"\u201D", kGremlinNonASCII, kZapReplaceWithCode, u"\\0x201D", true},
        {"quote as ASCII", u"\u201D\u00C4\u00E9", kGremlinNonASCII | kGremlinUseASCIIEquivalent, kZapReplaceWithCode,
         u"\"Ae\\0xE9", true},
        {"decimal entity", u"\u00E9", kGremlinNonASCII, kZapReplaceWithEntity, u"&#233;", true},
        {"named entity", u"\u00E9", kGremlinNonASCII | kGremlinNamedEntities, kZapReplaceWithEntity, u"&eacute;",
         true},
        {"not in the table", u"\u4E00", kGremlinNonASCII, kZapReplaceWithEntity, u"&#x4E00;", true},
        {"one for one", u"\u00E9a\u00FC\x01", kGremlinNonASCII | kGremlinControls, kZapReplaceWithCharacter,
         u"*a**", true},
        {"the same character", u"*", kGremlinNonASCII, kZapReplaceWithCharacter, u"*", false},
        {"deleted", u"na\u00EFve", kGremlinNonASCII, kZapDelete, u"nave", true},
    };
    for (const Case& c : cases) {
        bool changed = false;
        // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
        EXPECT_EQ(Utf8(Zapped(c.text, c.kinds, c.action, u'*', &changed)), Utf8(c.result)) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
    SetASCIIEquivalentProvider(nullptr);
}

TEST(ZapGremlins, AnUnknownActionAndACancelGiveNothing) {
    // 'what' is not one of the actions, and the answer is no string at all, not the text
    // unchanged.
    EXPECT_EQ(Zapped(u"x", kGremlinNonASCII, 'what'), u"(null)");
    const std::u16string text(3000000, u'\u00E9');
    // The flag is set before the call, so the work finds itself cancelled however fast it runs.
    // The caller gets a null result with userCanceledErr and never a partly zapped text.
    std::atomic<bool> cancel{true};
    bool changed = false;
    OSErr err = noErr;
    EXPECT_EQ(ZapGremlinsWithProgress(long(text.size()), reinterpret_cast<const UniChar*>(text.data()),
                                      kGremlinNonASCII, kZapDelete, 0, &changed, kInvalidID, &cancel, &err),
              nullptr);
    EXPECT_EQ(err, userCanceledErr);
}

TEST(ZapGremlins, ProgressArrivesEveryMegaCharacterAndAtTheEnd) {
    // The length is chosen just past two whole steps: 2 x 1,048,576 is 2,097,152, so the last
    // report, at 2,100,000, is a separate one for the end.
    const std::u16string text(2100000, u'x');
    MPQueueID queue = kInvalidID;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    bool changed = false;
    OSErr err = noErr;
    auto result = Adopt(ZapGremlinsWithProgress(long(text.size()), reinterpret_cast<const UniChar*>(text.data()),
                                                kGremlinNonASCII, kZapDelete, 0, &changed, queue, nullptr, &err));
    ASSERT_TRUE(result);
    std::vector<intptr_t> positions;
    void* kind = nullptr;
    void* value = nullptr;
    // The call has already returned, so its messages are waiting in the queue. Waiting with no
    // delay empties it and stops at the first failure to get one. Only messages whose first word
    // is 1 carry a position in the second.
    while (MPWaitOnQueue(queue, &kind, &value, nullptr, kDurationImmediate) == noErr)
        if (intptr_t(kind) == 1)
            positions.push_back(intptr_t(value));
    EXPECT_EQ(positions, (std::vector<intptr_t>{0, 1048576, 2097152, 2100000}));
    MPDeleteQueue(queue);
}

TEST(ZapGremlinsEvent, AStringComesBackInItsOwnLineBreaks) {
    const auto controls = [](CAERecord& event) {
        event.PutBoolean(keyZapControls, true, 0);
        event.PutEnum(keyZapAction, kZapReplaceWithCode, 0);
    };
    // The carriage returns are line breaks, not gremlins.
    EXPECT_EQ(transformtest::RunOnString(HandleZapGremlinsEvent, kAEZapGremlins, "a\x01\rb\r", controls).reply,
              "a\\0x01\rb\r");
    // No action is put in this event, so the reply "caf" also shows that deleting is the default.
    // The CR LF pair has to come back as a pair.
    const auto nonASCII = [](CAERecord& event) { event.PutBoolean(keyZapNonASCII, true, 0); };
    EXPECT_EQ(transformtest::RunOnString(HandleZapGremlinsEvent, kAEZapGremlins, "caf\xC3\xA9\r\n", nonASCII).reply,
              "caf\r\n");
}

TEST(ZapGremlinsEvent, AReplacementCharacterIsRequiredForItsAction) {
    // Asks for replacement without saying by what. That must end in an error, not in some default
    // character.
    const auto replace = [](CAERecord& event) {
        event.PutBoolean(keyZapNonASCII, true, 0);
        event.PutEnum(keyZapAction, kZapReplaceWithCharacter, 0);
    };
    EXPECT_EQ(transformtest::RunOnString(HandleZapGremlinsEvent, kAEZapGremlins, "\xC3\xA9", replace).status,
              errAEDescNotFound);
    // Builds on the incomplete event above and adds only the replacement, so that parameter alone
    // makes the difference between the two results.
    const auto withStar = [&](CAERecord& event) {
        replace(event);
        event.PutCFString(keyZapReplacement, CFSTR("*"), 0);
    };
    EXPECT_EQ(transformtest::RunOnString(HandleZapGremlinsEvent, kAEZapGremlins, "\xC3\xA9x", withStar).reply, "*x");
}

TEST(ZapGremlinsEvent, NoKindLeavesTheTextAndMakesNoUndoStep) {
    Document document("caf\xC3\xA9");
    // With no kind selected nothing counts as a gremlin. The text still comes back as the reply,
    // but no undo step may be left for a change that did not happen.
    EXPECT_EQ(document.Run(HandleZapGremlinsEvent, kAEZapGremlins).reply, "caf\xC3\xA9");
    EXPECT_EQ(document.Storage()->CountUndoSteps(), 0);
    const auto nonASCII = [](CAERecord& event) { event.PutBoolean(keyZapNonASCII, true, 0); };
    // The same document is then zapped with a kind selected, which shows that the missing step
    // above was due to the empty selection.
    EXPECT_EQ(document.Run(HandleZapGremlinsEvent, kAEZapGremlins, nonASCII).status, noErr);
    EXPECT_EQ(document.Text(), "caf");
    EXPECT_EQ(document.UndoName(), "Zap");
}

}  // namespace
