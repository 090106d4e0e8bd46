// The small messages of the built-in entry, as a table per message.

#include "BuiltInModuleHarness.h"

#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "languages/builtin/StdLanguageModuleEntry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sends single messages to the built-in language entry and checks the result code and the fields
// it writes back. A typical test builds a parameter block with HarnessBlock, fills in the fields
// that message reads, passes it through Send and then inspects the same block. The tests about
// languages with no scanner or module go through ScanText and ColourText instead. The range
// adjusting tests also need a run array, which a StCallbackScope must hold before Send is called.
OSErr Send(XQLMParamBlock* block) { return StdLanguageModuleEntry(block, XQLMHostCallbacks(), nullptr); }

TEST(EntryMessages, UnknownMessagesAnswerParamErr) {
    HarnessText text(u"x");
    for (UInt16 message : {UInt16(12), UInt16(15), UInt16(17), UInt16(21), UInt16(23), UInt16(200)}) {
        XQLMParamBlock block = HarnessBlock(message, 'C   ', text);
        EXPECT_EQ(Send(&block), paramErr) << message;
    }
    // Init and dispose have nothing to hand back, but they must still answer noErr rather than
    // fall in with the unknown numbers above.
    for (UInt16 message : {kXQLMMessageInit, kXQLMMessageDispose}) {
        XQLMParamBlock block = HarnessBlock(message, 'C   ', text);
        EXPECT_EQ(Send(&block), noErr);
    }
}

struct EscapeCase {
    OSType language;
    UniChar character;
    const char* escape;
};

TEST(EntryMessages, EscapesACharacterByLanguage) {
    const EscapeCase cases[] = {{'C   ', 0x20AC, "\\x20AC"}, {'HTML', 0x20AC, "%20AC"}, {'Rez ', 0x20AC, "\\0x20AC"},
                                {'Pasc', 0x20AC, "$20AC"},   {'C   ', '\t', "\\t"},   {'Perl', 0x07, "\\x07"},
                                {'XML ', 'A', "%41"},        {'Tcl ', '\\', "\\\\"}};
    for (const EscapeCase& c : cases) {
        UniChar unit = c.character;
        UInt8 output[32] = {};
        XQLMParamBlock block = HarnessBlock(kXQLMMessageEscapeCharacter, c.language, HarnessText(u""));
        // The HarnessText is a temporary that is gone after the line above, so the text pointer is
        // redirected to a unit that outlives the call.
        block.text = &unit;
        block.data.escapeCharacter.output = output;
        block.data.escapeCharacter.outputSize = sizeof output;
        ASSERT_EQ(Send(&block), noErr);
        // The output is a length byte followed by the characters. A tab in C gives output[0] = 2
        // and then a backslash and a t. The table also fixes the digit count: 0x07 is padded to
        // two digits, 0x20AC takes four.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(output + 1), output[0]), c.escape);
    }
}

TEST(EntryMessages, WordCharactersChangeByLanguage) {
    struct Case {
        OSType language;
        char character;
        UInt8 expected;
    } cases[] = {{'Perl', '$', '<'}, {'Perl', '%', 'a'}, {'ObjC', '@', 'a'}, {'CSS ', '5', '-'},
                 {'HTML', '&', '<'}, {'C   ', '$', 'x'}, {'Ruby', '?', '>'}};
    for (const Case& c : cases) {
        XQLMParamBlock block = HarnessBlock(kXQLMMessageWordCharacters, c.language, HarnessText(u""));
        // The filler shows which entries are left alone: C expects its '$' to be still 'x', while
        // the other rows expect a different class there.
        std::memset(block.data.wordCharacters.table, 'x', 256);
        ASSERT_EQ(Send(&block), noErr);
        EXPECT_EQ(block.data.wordCharacters.table[UInt8(c.character)], c.expected) << c.character;
    }
}

TEST(EntryMessages, SpellCheckableRunsByLanguageAndKind) {
    struct Case {
        OSType language;
        const char* kind;
        bool check;
    } cases[] = {{'Perl', "com.orvane.xqlm.code", false},
                 {'Perl', "com.orvane.xqlm.perl.inner-pod", true},
                 {'P4  ', "com.orvane.xqlm.code", true},
                 {'C   ', "com.orvane.xqlm.line-comment", false}};
    for (const Case& c : cases) {
        // The block's own language stays 'Perl' in each row, so the answer has to come from
        // runLanguage. The same code kind gives false for a Perl run and true for a 'P4  ' run.
        XQLMParamBlock block = HarnessBlock(kXQLMMessageCanSpellCheckRun, 'Perl', HarnessText(u""));
        block.data.canSpellCheckRun.runLanguage = c.language;
        block.data.canSpellCheckRun.runKind = NSString::stringWithUTF8String(c.kind);
        // Starts nonzero so that the false rows pass only when the entry really writes zero.
        block.data.canSpellCheckRun.check = 7;
        ASSERT_EQ(Send(&block), noErr);
        EXPECT_EQ(block.data.canSpellCheckRun.check != 0, c.check) << c.kind;
    }
}

TEST(EntryMessages, VendorPrefixedCSSNamesArePredefinedSymbols) {
    struct Case {
        const char* word;
        bool predefined;
    } cases[] = {{"-webkit-box-shadow", true}, {"color", false}, {"-moz", false}};
    // A non-null runKind is the sign of a predefined symbol. A leading hyphen is not enough:
    // "-moz" has no second hyphen and no property name after it, and is not found.
    for (const Case& c : cases) {
        XQLMParamBlock block = HarnessBlock(kXQLMMessageLookUpKeyword, 'CSS ', HarnessText(u""));
        block.data.lookUpKeyword.word = NSString::stringWithUTF8String(c.word);
        ASSERT_EQ(Send(&block), noErr);
        EXPECT_EQ(block.data.lookUpKeyword.runKind != nullptr, c.predefined) << c.word;
    }
}

TEST(EntryMessages, TokenPatternsOnlyForMarkup) {
    XQLMParamBlock block = HarnessBlock(kXQLMMessageLineStartPattern, 'HTML', HarnessText(u""));
    block.data.linePattern.runLanguage = 'HTML';
    block.data.linePattern.flag = 1;
    ASSERT_EQ(Send(&block), noErr);
    EXPECT_STREQ(block.data.linePattern.pattern,
                 "(?<=>)>|(?:(?!>)<?(?:(?<=<)/)?(?:\\r|[ \\t]+|\\w+|[^ \\t\\r\\w]+)>?)");
    // Only the run's language changes here and the block's remains 'HTML', so the refusal depends
    // on the run at hand, not on the document.
    block.data.linePattern.runLanguage = 'C   ';
    EXPECT_EQ(Send(&block), paramErr);
}

TEST(EntryMessages, GuessingOnlyForLanguagesWithARecognizer) {
    const std::u16string perlText = u"#!/usr/bin/perl\nprint 1;\n";
    HarnessText text(perlText, SInt32(perlText.size()));
    XQLMParamBlock perl = HarnessBlock(kXQLMMessageGuessLanguage, 'Perl', text);
    EXPECT_EQ(Send(&perl), noErr);
    EXPECT_EQ(perl.data.guessLanguage.score, 255);
    // Pascal gets the very same text, so paramErr reflects the language having no recognizer and
    // not what the text contains.
    XQLMParamBlock pascal = HarnessBlock(kXQLMMessageGuessLanguage, 'Pasc', text);
    EXPECT_EQ(Send(&pascal), paramErr);
}

TEST(EntryMessages, LanguagesWithoutAScannerListNothing) {
    for (OSType language : {OSType('GrpS'), OSType('Shel'), OSType('P4  '), OSType('GitC')}) {
        const HarnessScan scan = ScanText(language, "int f() { }\n// TODO x\n");
        EXPECT_EQ(scan.result, noErr);
        EXPECT_TRUE(scan.entries.empty());
    }
    // Preset to a value other than noErr, so the check below proves that the colouring reported
    // success for an unknown language, besides giving no runs.
    OSErr result = 1;
    EXPECT_TRUE(ColourText('ZZZZ', std::string("text"), &result).empty());
    EXPECT_EQ(result, noErr);
}

TEST(EntryMessages, AForwardedLanguageWithoutAModuleGetsNoRuns) {
    OSErr result = 1;
    EXPECT_TRUE(ColourText('Java', std::string("int x = 1;"), &result).empty());
    EXPECT_EQ(result, noErr);
}

TEST(EntryMessages, AdjustingWithoutRunsChangesNothing) {
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    // The entry reaches the runs through this scope. The array exists but is empty, so indices 3
    // and 5 point at nothing and must come back as they went in.
    StCallbackScope scope(&runs, nullptr, nullptr, 0);
    XQLMParamBlock block = HarnessBlock(kXQLMMessageAdjustRange, 'C   ', HarnessText(u"int x;"));
    block.data.adjustRange.firstRun = 3;
    block.data.adjustRange.endRun = 5;
    block.data.adjustRange.editRun = -1;
    EXPECT_EQ(Send(&block), noErr);
    EXPECT_EQ(SInt32(block.data.adjustRange.firstRun), 3);  // packed fields, by value
    EXPECT_EQ(SInt32(block.data.adjustRange.endRun), 5);
    RunArrayDispose(&runs);
}

TEST(EntryMessages, AdjustingACLineStartsAtItsFirstRun) {
    const std::u16string text = u"a; // c\nx = 1 + \"s\";\n";
    const auto coloured = ColourText('C   ', text);
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    // All runs get the same kind, so only language, start and length carry over from the
    // colouring. Appending in order keeps the indices of the array equal to those of coloured,
    // which the last check relies on.
    for (const HarnessRun& run : coloured)
        RunArrayAppendRun(&runs, run.language, NSSTR("com.orvane.xqlm.code"), run.start, run.length);
    StCallbackScope scope(&runs, nullptr, nullptr, 0);
    HarnessText gapped(text);
    XQLMParamBlock block = HarnessBlock(kXQLMMessageAdjustRange, 'C   ', gapped);
    const SInt32 last = SInt32(coloured.size()) - 1;
    // The range begins as the last run alone, near the end of the second line, so the entry has to
    // move firstRun backwards to pass.
    block.data.adjustRange.firstRun = last;
    block.data.adjustRange.endRun = last + 1;
    block.data.adjustRange.editRun = -1;
    EXPECT_EQ(Send(&block), noErr);
    // The first line takes offsets 0 to 7 including its line feed, so the second starts at 8, at
    // the x. Stopping later would miss the line's start, and going further back would take in the
    // comment.
    EXPECT_EQ(coloured[size_t(block.data.adjustRange.firstRun)].start, 8) << Describe(coloured);
    RunArrayDispose(&runs);
}

}  // namespace
