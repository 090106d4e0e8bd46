// The entry frame every language module answers through: the block checks,
// the per-module table of answers for every message code, and the common
// answers (range echo, spell-check and code sets, word characters, the
// shebang guess, the whole-text rescan, Markdown's tag set).

#include "SharedSources/XQLMEntryFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the four header fields and leaves the rest of the block zero: null text, no language, null
// run kinds. With the defaults the header is the valid one, so a case names only the field it
// spoils, and a test that needs text or a language sets it afterwards.
XQLMParamBlock Block(UInt16 message, UInt32 signature = kXQLMParamBlockSignature,
                     UInt32 version = kXQLMParamBlockVersion, UInt32 length = kXQLMParamBlockLength) {
    XQLMParamBlock b{};
    b.signature = signature;
    b.version = version;
    b.length = length;
    b.message = message;
    return b;
}

// Read when the callback is called, not when the block is built. It is a global because a lambda
// stored as a plain function pointer cannot capture. Nothing sets it back to 0, so a test that
// relies on the count should set it first.
SInt32 gRunCount = 0;
// Only countRuns is filled in; the other callbacks stay null, so these tests suit only messages
// that need no other help from the host.
XQLMCallbackBlock Callbacks() {
    XQLMCallbackBlock c{};
    c.signature = kXQLMCallbackBlockSignature;
    c.version = kXQLMCallbackBlockVersion;
    c.length = kXQLMCallbackBlockLength;
    c.countRuns = [] { return gRunCount; };
    return c;
}

// The module's own work answers 1234 so that the tests see who answered.
constexpr OSErr kWorkDone = 1234;
// Returns its own status without touching the block, so 1234 coming back from XQLMDispatch proves
// that the frame handed the message on.
OSErr Work(UInt8, XQLMParamBlock&, const XQLMCallbackBlock&) { return kWorkDone; }
OSErr Throwing(UInt8, XQLMParamBlock&, const XQLMCallbackBlock&) { throw std::out_of_range("history is not that long"); }

const XQLMModuleAnswers* const kModules[] = {
    &kXQLMRubyAnswers, &kXQLMMarkdownAnswers, &kXQLMJavaScriptAnswers, &kXQLMPythonAnswers,
    &kXQLMYAMLAnswers, &kXQLMVHDLAnswers,     &kXQLMVerilogAnswers,    &kXQLMSetextAnswers,
};

// Takes the block by reference because the frame writes its answers into it, and the tests read
// them there afterwards.
OSErr Send(const XQLMModuleAnswers& module, XQLMParamBlock& block) {
    const XQLMCallbackBlock callbacks = Callbacks();
    return XQLMDispatch(module, &block, &callbacks, Work);
}

TEST(EntryFrameTest, BlocksOfAnotherLayoutAndUnknownCodesGetMinus50FromEveryModule) {
    for (const XQLMModuleAnswers* module : kModules) {
        // Each row spoils one thing in an otherwise valid message. Code 15 stands for the codes
        // within 1 to 20 that no module answers: it is "x" in every row of the table in the next
        // test, while 0, 21 and 255 lie outside that range.
        const struct {
            XQLMParamBlock block;
            OSErr expected;
        } cases[] = {
            {Block(kXQLMMessageInit, 'XXXX'), paramErr},
            {Block(kXQLMMessageInit, kXQLMParamBlockSignature, 1), paramErr},
            {Block(kXQLMMessageInit, kXQLMParamBlockSignature, kXQLMParamBlockVersion, 545), paramErr},
            {Block(0), paramErr},
            {Block(15), paramErr},
            {Block(21), paramErr},
            {Block(255), paramErr},
            {Block(0x0100 | kXQLMMessageDispose), noErr},  // the code is the low byte
        };
        // The copy is needed: the rows are const, and Send wants a block it may write to.
        for (auto row : cases)
            EXPECT_EQ(Send(*module, row.block), row.expected) << module->entryPointName << " " << row.block.message;
        XQLMParamBlock block = Block(kXQLMMessageInit);
        // The parameter block is valid here, so in the first call only the version of the callback
        // block can cause the -50.
        XQLMCallbackBlock old = Callbacks();
        old.version = 7;
        EXPECT_EQ(XQLMDispatch(*module, &block, &old, Work), paramErr);
        EXPECT_EQ(XQLMDispatch(*module, nullptr, &old, Work), paramErr);
    }
}

TEST(EntryFrameTest, EachModuleAnswersEachCodeAsItsTableSays) {
    // By code 1..20: "0" nothing, "x" -50, "r" -128, "w" the module's work,
    // "c" a common answer of the frame (status 0).
    const struct {
        const XQLMModuleAnswers* module;
        const char* answers;
    } cases[] = {
        {&kXQLMRubyAnswers, "00www0c0cxxxcwxxc00c"},
        {&kXQLMMarkdownAnswers, "ccwww00xxxxx0xxxc0x0"},
        {&kXQLMJavaScriptAnswers, "00wwwrcrxxx0cwxxc0xc"},
        {&kXQLMPythonAnswers, "00www000cxxxcxxwc0xc"},
        {&kXQLMYAMLAnswers, "00wcwrrrxxxxxxxxxc00"},
        {&kXQLMVHDLAnswers, "00w0w000xxxxxxxxxxxx"},
        {&kXQLMVerilogAnswers, "00w0w000xxxxxxxxxxxx"},
        {&kXQLMSetextAnswers, "00wrrrrrxxxxxxxxxxxx"},
    };
    for (const auto& row : cases) {
        std::string got;
        // The codes start at 1 and the text at 0, so code 7 is the seventh letter of the row,
        // while the module's own table is indexed by the code itself. The blocks carry no text and
        // no run kind, so the common answers marked "c" must also manage with null pointers.
        for (UInt16 code = 1; code <= 20; ++code) {
            XQLMParamBlock block = Block(code);
            // Markdown answers 0 to its three scanning codes for a foreign language, which would
            // turn the "www" of its row into "000".
            block.language = 'MRKD';
            const OSErr err = Send(*row.module, block);
            // The status alone cannot tell a common answer from no answer, since both are 0. The
            // table settles it: values behind kModule in XQLMAnswer count as common, so the order
            // of that enumeration matters here. Ruby's code 7 becomes "c" and its code 1 becomes
            // "0", both with status 0.
            const XQLMAnswer answer = row.module->answers[code];
            const bool common = answer > XQLMAnswer::kModule;
            got += err == kWorkDone ? 'w' : err == paramErr ? 'x' : err == kXQLMMessageRefused ? 'r'
                 : common           ? 'c'
                                    : '0';
        }
        // The whole row is compared at once, so a failure prints all twenty letters and shows
        // which codes moved.
        EXPECT_EQ(got, row.answers) << row.module->entryPointName;
    }
}

TEST(EntryFrameTest, MarkdownScansOnlyItsOwnLanguage) {
    for (UInt16 code : {kXQLMMessageScanFunctions, kXQLMMessageAdjustRange, kXQLMMessageCalculateRuns}) {
        XQLMParamBlock block = Block(code);
        // A foreign language is no error: the frame answers 0 itself, and the 1234 that Work would
        // return does not appear.
        block.language = 'TEXT';
        EXPECT_EQ(Send(kXQLMMarkdownAnswers, block), noErr);
        block.language = 'MRKD';
        EXPECT_EQ(Send(kXQLMMarkdownAnswers, block), kWorkDone);
    }
}

TEST(EntryFrameTest, AnExceptionFromTheModulesWorkAnswersMinus50) {
    // The code must be one that Ruby passes to its own work ("w" in the table), or Throwing would
    // not be reached. The exception has to end inside the frame and become a status, the same -50
    // a bad block gets.
    XQLMParamBlock block = Block(kXQLMMessageScanFunctions);
    const XQLMCallbackBlock callbacks = Callbacks();
    EXPECT_EQ(XQLMDispatch(kXQLMRubyAnswers, &block, &callbacks, Throwing), paramErr);
}

TEST(EntryFrameTest, TheRangeQueryEchoesANonEmptyRange) {
    XQLMParamBlock block = Block(kXQLMMessageCompletionRange);
    block.data.completionRange.range = {5, 3};
    EXPECT_EQ(Send(kXQLMRubyAnswers, block), noErr);
    EXPECT_EQ(SInt32(block.data.completionRange.replaced.start), 5);
    EXPECT_EQ(SInt32(block.data.completionRange.replaced.length), 3);
    // The same block is used again, so replaced still holds 5 and 3 from the first answer. The -1
    // and 0 must therefore be written by the second call; for an empty range the start is -1 and
    // not the 5 that was passed in.
    block.data.completionRange.range = {5, 0};
    EXPECT_EQ(Send(kXQLMMarkdownAnswers, block), noErr);
    EXPECT_EQ(SInt32(block.data.completionRange.replaced.start), -1);
    EXPECT_EQ(SInt32(block.data.completionRange.replaced.length), 0);
}

TEST(EntryFrameTest, SpellCheckingIsKeptOnlyForTheModulesKinds) {
    const struct {
        const XQLMModuleAnswers* module;
        const char* kind;
        UInt32 flags;
    } cases[] = {
        {&kXQLMRubyAnswers, "com.orvane.xqlm.code", 0x0F},
        {&kXQLMRubyAnswers, "lm-ruby.heredoc-content", 0x2F},
        {&kXQLMRubyAnswers, "lm-ruby.gen-delim", 0x2F},
        {&kXQLMRubyAnswers, "com.orvane.xqlm.double-string", 0x0F},
        {&kXQLMJavaScriptAnswers, "lm-javascript.regexp", 0x2F},
        {&kXQLMJavaScriptAnswers, "com.orvane.xqlm.string", 0x0F},
        {&kXQLMPythonAnswers, "com.orvane.xqlm.Pyth.triple-string", 0x2F},
        {&kXQLMPythonAnswers, nullptr, 0x0F},
    };
    // Starting from 0x2F, a kind outside the module's set loses the bit 0x20 and leaves 0x0F; the
    // lower bits stay as they were. A null kind counts as outside the set.
    for (const auto& row : cases) {
        XQLMParamBlock block = Block(kXQLMMessageCompletionContext);
        block.data.completionContext.run.kind = row.kind ? NSString::stringWithUTF8String(row.kind) : nullptr;
        block.data.completionContext.flags = 0x2F;
        EXPECT_EQ(Send(*row.module, block), noErr);
        EXPECT_EQ(UInt32(block.data.completionContext.flags), row.flags) << (row.kind ? row.kind : "null");

        // The second message asks the same question directly. It must agree with the first: 1
        // exactly where the bit was kept, otherwise 0, so both have to go by the same set of
        // kinds.
        XQLMParamBlock ask = Block(kXQLMMessageCanSpellCheckRun);
        ask.data.canSpellCheckRun.runKind = block.data.completionContext.run.kind;
        EXPECT_EQ(Send(*row.module, ask), noErr);
        EXPECT_EQ(ask.data.canSpellCheckRun.check, row.flags == 0x2F ? 1 : 0);
    }
}

TEST(EntryFrameTest, WordCharactersCodeKindsAndTheWholeTextRescan) {
    // The table starts out zeroed by Block, so 'a' can only come from the module, and the 0 for
    // '$' shows that Ruby does not mark it while JavaScript does.
    XQLMParamBlock ruby = Block(kXQLMMessageWordCharacters);
    EXPECT_EQ(Send(kXQLMRubyAnswers, ruby), noErr);
    EXPECT_EQ(ruby.data.wordCharacters.table['%'], 'a');
    EXPECT_EQ(ruby.data.wordCharacters.table['@'], 'a');
    EXPECT_EQ(ruby.data.wordCharacters.table['$'], 0);
    XQLMParamBlock js = Block(kXQLMMessageWordCharacters);
    EXPECT_EQ(Send(kXQLMJavaScriptAnswers, js), noErr);
    EXPECT_EQ(js.data.wordCharacters.table['$'], 'a');

    for (const char* kind : {"lm-yaml.key", "com.orvane.xqlm.code", "com.orvane.xqlm.string"}) {
        XQLMParamBlock block = Block(kXQLMMessageRunKindIsCompletable);
        block.data.runKindIsCompletable.run.kind = NSString::stringWithUTF8String(kind);
        EXPECT_EQ(Send(kXQLMYAMLAnswers, block), noErr);
        // The kind is wrapped in a std::string because comparing two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(block.data.runKindIsCompletable.completable, std::string(kind) != "com.orvane.xqlm.string")
            << kind;
    }

    // Set before the message is sent, as the frame asks for the count while it answers. The range
    // of runs 5 to 6 grows to 0 to 17, that is, from the first run to the end of the list.
    gRunCount = 17;
    XQLMParamBlock adjust = Block(kXQLMMessageAdjustRange);
    adjust.data.adjustRange.firstRun = 5;
    adjust.data.adjustRange.endRun = 6;
    EXPECT_EQ(Send(kXQLMYAMLAnswers, adjust), noErr);
    EXPECT_EQ(SInt32(adjust.data.adjustRange.firstRun), 0);
    EXPECT_EQ(SInt32(adjust.data.adjustRange.endRun), 17);
}

TEST(EntryFrameTest, TheShebangGuessNamesTheInterpreter) {
    // The interpreter's name must end where the word ends, so "rubyx" scores 0, yet a version
    // digit as in "python3" and arguments behind a space are accepted. No match is still status 0,
    // with a score of 0.
    const struct {
        const XQLMModuleAnswers* module;
        std::u16string text;
        UInt16 score;
    } cases[] = {
        {&kXQLMRubyAnswers, u"#!/usr/bin/env ruby\nputs 1\n", 255},
        {&kXQLMRubyAnswers, u"#!/usr/bin/rubyx\n", 0},
        {&kXQLMRubyAnswers, u"#!/usr/bin/python3\n", 0},
        {&kXQLMPythonAnswers, u"#!/usr/bin/python3\n", 255},
        {&kXQLMPythonAnswers, u"#!/usr/bin/python -u\n", 255},
    };
    for (const auto& row : cases) {
        XQLMParamBlock block = Block(kXQLMMessageGuessLanguage);
        block.text = reinterpret_cast<const UniChar*>(row.text.data());
        block.textLength = UInt32(row.text.size());
        // The gap is put behind the last character and its length is left at 0 by Block, so the
        // text can be read as one piece.
        block.gapStart = block.textLength;
        EXPECT_EQ(Send(*row.module, block), noErr);
        EXPECT_EQ(UInt16(block.data.guessLanguage.score), row.score);
    }
}

TEST(EntryFrameTest, TagSetsCompareWithoutCaseAndNeedTheModulesBundle) {
    // Stored as "DiV" and found as both "div" and "DIV", so case is ignored on either side. The
    // length counts too: the mere beginning "di" is not found.
    XQLMTagSet tags;
    const UniChar div[] = {'D', 'i', 'V'};
    tags.Add(div, 3);
    EXPECT_TRUE(tags.Contains("div"));
    EXPECT_TRUE(tags.Contains("DIV"));
    EXPECT_FALSE(tags.Contains("di"));
    // This test program is not in a bundle: message 1 leaves Markdown without a set.
    EXPECT_EQ(XQLMOwnBundlePath(), "");
    // Init succeeds even though no set could be loaded, so code that asks for the current tags
    // must be ready for a null pointer. Dispose must then also answer 0 with nothing to release.
    XQLMParamBlock init = Block(kXQLMMessageInit);
    EXPECT_EQ(Send(kXQLMMarkdownAnswers, init), noErr);
    EXPECT_EQ(XQLMCurrentHTMLBlockTags(), nullptr);
    XQLMParamBlock dispose = Block(kXQLMMessageDispose);
    EXPECT_EQ(Send(kXQLMMarkdownAnswers, dispose), noErr);
}

}  // namespace
