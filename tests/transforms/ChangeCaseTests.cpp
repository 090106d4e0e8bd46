// Change Case: the five actions, the refused codes, and a target that changes
// even when no letter does.

#include "TextCommandTestSupport.h"
#include "transforms/ChangeCase.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Units;
using transformtest::Utf8;

namespace {

// Passes the text as UTF-16, with its length in units and not bytes. A null result becomes
// "(null)", so a refusal can be told from an empty string.
std::string Changed(const std::string& text, OSType action, OSErr* err) {
    const std::u16string units = Units(text);
    auto result = Adopt(CreateStringByChangingCase(reinterpret_cast<const UniChar*>(units.data()),
                                                   long(units.size()), action, err));
    return result ? CFStringGetUTF8(result.Get()) : "(null)";
}

// Capitalizing also lowers the other letters, and skips leading punctuation: "((hello) THERE"
// becomes "((Hello) there". A full stop starts a new sentence only when space follows, so "a.b"
// gives "A.b" while "one. two?" gives "One. Two?". Upper case may lengthen the text, as the sharp
// s becoming SS shows.
TEST(ChangeCase, EveryActionOverTheEdgeCases) {
    struct Case {
        const char* text;
        OSType action;
        const char* result;
    } cases[] = {
        {"hello WORLD", kCaseCapitalizeWords, "Hello World"},
        {"hello WORLD", kCaseUpper, "HELLO WORLD"},
        {"Hello WORLD", kCaseLower, "hello world"},
        {"don't STOP (now)", kCaseCapitalizeWords, "Don't Stop (Now)"},
        {"  ((hello) THERE", kCaseCapitalizeLines, "  ((Hello) there"},
        {"ONE two\n  -- x Y\n", kCaseCapitalizeLines, "One two\n  -- X y\n"},
        {" ,;: !", kCaseCapitalizeLines, " ,;: !"},
        {"one. two? three.", kCaseCapitalizeSentences, "One. Two? Three."},
        {"a.b", kCaseCapitalizeSentences, "A.b"},
        {"WHY?! no. \n\nyES: fine", kCaseCapitalizeSentences, "Why?! No. \n\nYes: fine"},
        {"stra\xC3\x9F" "e", kCaseUpper, "STRASSE"},
        // ASCII beside other letters: the word with them mapped as a whole
        // (a final sigma after ASCII letters), the rest as it stands.
        {"ab stra\xC3\x9F" "e\tcd\nx", kCaseUpper, "AB STRASSE\tCD\nX"},
        {"KO \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 AB\xCE\xA3 Q", kCaseLower,
         "ko \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 ab\xCF\x82 q"},
    };
    for (const Case& c : cases) {
        OSErr err = noErr;
        EXPECT_EQ(Changed(c.text, c.action, &err), c.result) << c.text;
        EXPECT_EQ(err, noErr);
    }
    // Empty text is valid input for all five actions: it must come back as an empty string with
    // noErr, not as a null.
    for (OSType action : {kCaseUpper, kCaseLower, kCaseCapitalizeWords, kCaseCapitalizeSentences, kCaseCapitalizeLines}) {
        OSErr err = noErr;
        EXPECT_EQ(Changed("", action, &err), "");
        EXPECT_EQ(err, noErr);
    }
}

// Two kinds of refusal are kept apart: the old codes are known but not handled, while a code
// nobody defined is a parameter error. Both give a null string, and err starts as noErr so that an
// error left unset would show.
TEST(ChangeCase, OldAndUnknownCodesAreRefused) {
    struct Case {
        OSType action;
        OSErr err;
    } cases[] = {{kCaseOldSentences, errAEEventNotHandled}, {kCaseOldWords, errAEEventNotHandled}, {'xxxx', paramErr}};
    for (const Case& c : cases) {
        OSErr err = noErr;
        EXPECT_EQ(Changed("abc", c.action, &err), "(null)");
        EXPECT_EQ(err, c.err);
    }
}

TEST(ChangeCaseEvent, AStringComesBackChangedAndAnEventWithoutActionFails) {
    const auto words = [](CAERecord& event) { event.PutEnum(keyCaseAction, kCaseCapitalizeWords, 0); };
    EXPECT_EQ(transformtest::RunOnString(HandleChangeCaseEvent, kAEChangeCase, "hello WORLD", words).reply,
              "Hello World");
    // No filler is passed here, so the event lacks keyCaseAction and the handler must answer
    // paramErr.
    EXPECT_EQ(transformtest::RunOnString(HandleChangeCaseEvent, kAEChangeCase, "x").status, paramErr);
}

// The text is already in the wanted case, so the undo name is the sign that the replacement was
// still made.
TEST(ChangeCaseEvent, TheTargetChangesUnderItsUndoNameEvenWhenNoLetterChanges) {
    Document document("Already Capitalised");
    const auto words = [](CAERecord& event) { event.PutEnum(keyCaseAction, kCaseCapitalizeWords, 0); };
    const auto outcome = document.Run(HandleChangeCaseEvent, kAEChangeCase, words);
    EXPECT_EQ(outcome.status, noErr);
    EXPECT_EQ(outcome.reply, "Already Capitalised");
    EXPECT_EQ(document.UndoName(), "Change Case");
    // The second command runs on the same document, this time with an action that does alter the
    // letters.
    const auto upper = [](CAERecord& event) { event.PutEnum(keyCaseAction, kCaseUpper, 0); };
    EXPECT_EQ(document.Run(HandleChangeCaseEvent, kAEChangeCase, upper).status, noErr);
    EXPECT_EQ(document.Text(), "ALREADY CAPITALISED");
}

}  // namespace
