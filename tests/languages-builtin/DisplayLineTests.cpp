// The built-in module as the editor's panes show its text: after an edit in
// a soft-wrapped C line the module restarts at the display line holding the
// edited run (message 4), and the runs stay those of a fresh colouring; the
// words of a segment are read through the visible text, so that a collapsed
// fold ends a word.

#include "BuiltInModuleHarness.h"
#include "PaneHarness.h"
#include "RandomTextEdits.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "languages/SyntaxColouring.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CFoldList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

class DisplayLines : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadBuiltInLanguages(); }
    static SmartPtr<CTextStorage> Storage(const std::string& text) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        storage->SetText(Adopt(CFStringCreateWithUTF8(text)));
        return storage;
    }
    static std::string RunsOf(CTextStorage* storage) {
        std::string out;
        for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
            out += std::string(run.kind ? run.kind->UTF8String() : "-") + "@" + std::to_string(run.start) + "+" +
                   std::to_string(run.length) + "\n";
        return out;
    }
    static std::string FreshRuns(CTextStorage* storage) {
        OSStatus err = noErr;
        SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
        fresh->SetText(Adopt(storage->CopyText(&err)));
        fresh->SetLanguage('C   ', true);
        return RunsOf(fresh.Get());
    }
};

std::string StringsLine(int count) {
    std::string line;
    for (int i = 0; i < count; ++i)
        line += "\"s" + std::to_string(i % 10) + "\" ";
    return line + "\n";
}

// Without a pane the restart goes back to the text line's start; wrapped at
// 20 characters, only to the display line's.
TEST_F(DisplayLines, AnEditInAWrappedLineRestartsAtItsDisplayLine) {
    const std::string text = "int x;\n" + StringsLine(100);
    const SInt32 inside = SInt32(text.size()) - 20;  // in one of the last strings
    const UniChar letter[] = {'q'};

    SmartPtr<CTextStorage> unwrapped = Storage(text);
    unwrapped->SetLanguage('C   ', true);
    ASSERT_EQ(unwrapped->ReplaceRange(inside, inside, letter, 1), noErr);
    auto* module = dynamic_cast<CPlugInLanguageModule*>(unwrapped->GetLanguageModule());
    ASSERT_NE(module, nullptr);
    EXPECT_GT(module->GetLastRecalculatedRunCount(), 150);

    SmartPtr<CTextStorage> wrapped = Storage(text);
    StPane shown(wrapped.Get());
    ASSERT_EQ(PESetWrap(shown.pane, kPEWrapToCharacters, 20, true), noErr);
    wrapped->SetLanguage('C   ', true);
    ASSERT_EQ(wrapped->ReplaceRange(inside, inside, letter, 1), noErr);
    EXPECT_LT(module->GetLastRecalculatedRunCount(), 20);
    EXPECT_EQ(RunsOf(wrapped.Get()), FreshRuns(wrapped.Get()));
}

// Random edits in wrapped lines keep the runs of a fresh colouring.
TEST_F(DisplayLines, RandomEditsInWrappedLinesKeepTheRunsOfAFreshColouring) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "#define M" + std::to_string(i) + " 1 /* c */\nint f(char *s) { return s[0] == '\\'' ? 1 : 2; }\n" +
                StringsLine(30);
    SmartPtr<CTextStorage> storage = Storage(text);
    StPane shown(storage.Get());
    ASSERT_EQ(PESetWrap(shown.pane, kPEWrapToCharacters, 17, true), noErr);
    storage->SetLanguage('C   ', true);
    std::mt19937 random(17);
    for (int step = 0; step < 150; ++step) {
        const SInt32 at = MakeRandomEdit(storage.Get(), random, u"\"'/*\n#\\x ");
        ASSERT_GE(at, 0);
        ASSERT_EQ(RunsOf(storage.Get()), FreshRuns(storage.Get())) << "step " << step << " at " << at;
    }
}

// A keyword whose first letters lie in a collapsed fold is no keyword where
// the fold ends; the same segment without the fold is painted as one.
TEST_F(DisplayLines, ACollapsedFoldEndsAWord) {
    const std::string text = "int x; return 1;\n";
    SmartPtr<CTextStorage> storage = Storage(text);
    StPane shown(storage.Get());
    storage->SetLanguage('C   ', true);
    const SInt32 keyword = SInt32(text.find("return"));
    CFoldList folds;
    ASSERT_EQ(folds.AddFold(keyword, keyword + 3, 1), noErr);
    ASSERT_EQ(PESetCollapsedFolds(shown.pane, &folds), noErr);
    auto painted = [&](const CFoldList* collapsed) {
        std::string out;
        ColourTextSegment(
            storage.Get(), keyword + 3, 3, nullptr, {}, NSColor::blackColor(),
            [&out](SInt32 from, SInt32 count, NSColor*, bool) { out += std::to_string(from) + "+" + std::to_string(count); },
            collapsed);
        return out;
    };
    EXPECT_EQ(painted(nullptr), "0+3");
    EXPECT_EQ(painted(&shown.pane->group->collapsedFolds), "");
}

}  // namespace
