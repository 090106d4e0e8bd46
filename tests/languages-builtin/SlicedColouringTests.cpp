// Colouring that never holds up the editor: a text is coloured at once only
// as far as its panes show, the rest in slices from the main loop; an edit
// recolours at once only a bounded stretch when its runs do not meet the old
// ones. Whatever the slicing and the edits between slices, the runs end
// equal to colouring the final text at once.

#include "BuiltInModuleHarness.h"
#include "PaneHarness.h"
#include "RandomTextEdits.h"
#include "RunListing.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "languages/SlicedColouring.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"
#include "textengine/PEViewGroup.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Sizes = CSlicedColouring::Sizes;

// Every run as "language:kind@start+length", one per line.
std::string RunsOf(CTextStorage* storage) { return RunListing(storage); }

// The runs that end at or before offset.
std::string RunsBefore(CTextStorage* storage, SInt32 offset) {
    std::string out;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        if (run.start + run.length <= offset && (run.length > 0 || run.start < offset))
            out += std::to_string(run.start) + "+" + std::to_string(run.length) + "\n";
    return out;
}

// Where two run listings part: the line of each there, after the number of lines they share.
std::string FirstDifference(const std::string& ours, const std::string& expected) {
    size_t at = 0, line = 0;
    while (at < ours.size() && at < expected.size() && ours[at] == expected[at]) {
        if (ours[at] == '\n')
            ++line;
        ++at;
    }
    const auto lineAround = [at](const std::string& text) {
        const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "after " + std::to_string(line) + " equal runs: " + lineAround(ours) + " instead of " + lineAround(expected);
}

#define EXPECT_SAME_RUNS(ours, expected)                                         \
    do {                                                                         \
        const std::string oursText = (ours), expectedText = (expected);          \
        EXPECT_TRUE(oursText == expectedText) << FirstDifference(oursText, expectedText); \
    } while (0)

std::string Code(OSType language) { return std::string(reinterpret_cast<const char*>(&language), 4); }

// Sets the sizes for one test and puts the usual ones back.
class StSliceSizes {
public:
    explicit StSliceSizes(const Sizes& sizes) : fSaved(CSlicedColouring::SliceSizes()) {
        CSlicedColouring::SliceSizes() = sizes;
    }
    ~StSliceSizes() { CSlicedColouring::SliceSizes() = fSaved; }

private:
    Sizes fSaved;
};

constexpr Sizes kSmallSlices{1500, 1500, 800, 600};
constexpr Sizes kAllAtOnce{INT32_MAX / 4, INT32_MAX / 4, INT32_MAX / 4, INT32_MAX / 4};

class SlicedColouring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadBuiltInLanguages(); }
    void TearDown() override { CSlicedColouring::Shared().FinishAll(); }

    static SmartPtr<CTextStorage> Storage(const std::u16string& text) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        storage->SetText(Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                            CFIndex(text.size()))));
        return storage;
    }
    // The runs of the storage's text coloured at once in language.
    static std::string FreshRuns(CTextStorage* storage, OSType language) {
        StSliceSizes once(kAllAtOnce);
        OSStatus err = noErr;
        auto text = Adopt(storage->CopyText(&err));
        SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
        fresh->SetText(text);
        fresh->SetLanguage(language, true);
        EXPECT_LT(CSlicedColouring::Shared().FrontierOf(fresh->GetRunArraySlot()), 0);
        return RunsOf(fresh.Get());
    }
    static SInt32 Frontier(CTextStorage* storage) {
        return CSlicedColouring::Shared().FrontierOf(storage->GetRunArraySlot());
    }
};

std::u16string Repeated(const char* piece, size_t units) {
    std::u16string text;
    const std::u16string one(piece, piece + std::char_traits<char>::length(piece));
    while (text.size() < units)
        text += one;
    return text;
}

struct LanguageText {
    OSType language;
    const char* piece;  // repeated to make the text
};

const LanguageText kTexts[] = {
    {'C   ', "#include <stdio.h>\n#define N(x) (x + \\\n 1)\nint f(int a) { /* block\n comment */ return a; }\n"
             "char *s = \"str\\\"ing\"; // line\nstatic const char c = 'q';\n"},
    {'C++ ', "namespace n { class A { public: A(); ~A(); int operator+(int); };\n"
             "A::A() { auto s = R\"(raw)\"; } } // done\n"},
    {'ObjC', "@interface V : NSObject\n@property int x;\n- (void)go:(id)sender;\n@end\n@implementation V\n"
             "- (void)go:(id)sender { NSLog(@\"hi\"); }\n@end\n"},
    {'Pasc', "program p;\n{ comment }\nprocedure q(a: integer);\nbegin\n  writeln('s'); (* c *)\nend;\n"},
    {'Fort', "      PROGRAM MAIN\nC     A COMMENT\n      X = 'STR'\n      END\n"},
    {'F90 ', "module m\n  ! comment\n  character(len=3) :: s = \"abc\"\ncontains\n  subroutine s1()\n  end subroutine\n"
             "end module\n"},
    {'Tcl ', "proc p {a} {\n  # comment\n  set x \"s $a\"\n  return $x\n}\n"},
    {'Perl', "sub f { my $x = shift; $x =~ s/a/b/g; return $x / 2; }\nprint <<EOT;\nheredoc $x\nEOT\n# c\n"
             "my @a = qw(a b); =pod\n"},
    {'HTML', "<html><!-- comment --><p class=\"a\">text &amp; more</p>\n<script>var s = \"x\"; // c\n"
             "function f() { return 1; }</script>\n<style>p { color: red; }</style>\n"},
    {'XML ', "<?xml version=\"1.0\"?>\n<a b=\"c\"><![CDATA[ data ]]><!-- c --><d/></a>\n"},
    {'PHP ', "<p>html</p><?php\n$x = 'a'; // c\n/* b */ function f($a) { return <<<EOT\nheredoc\nEOT;\n}\n?>\n"},
    {'VBSc', "' comment\nSub Go(a)\n  x = \"str\"\nEnd Sub\nFunction F()\nEnd Function\n"},
    {'Rez ', "resource 'STR ' (128) {\n  \"text\" /* c */\n};\n"},
};

TEST_F(SlicedColouring, ColouringInSlicesGivesTheRunsOfColouringAtOnce) {
    for (const LanguageText& c : kTexts) {
        SCOPED_TRACE(Code(c.language));
        SmartPtr<CTextStorage> storage = Storage(Repeated(c.piece, 20000));
        SmartPtr<CTextStorage> whole = Storage(Repeated(c.piece, 20000));
        {
            StSliceSizes once(kAllAtOnce);
            whole->SetLanguage(c.language, true);
        }
        StSliceSizes small(kSmallSlices);
        storage->SetLanguage(c.language, true);
        int slices = 0;
        for (SInt32 frontier = Frontier(storage.Get()); frontier >= 0; frontier = Frontier(storage.Get())) {
            // What lies before the frontier is already right.
            const std::string before = RunsBefore(storage.Get(), frontier);
            const std::string wholeBefore = RunsBefore(whole.Get(), frontier);
            ASSERT_TRUE(before == wholeBefore) << "slice " << slices << " " << FirstDifference(before, wholeBefore);
            CSlicedColouring::Shared().ColourSlice(storage->GetRunArraySlot());
            ASSERT_LT(++slices, 200);
        }
        EXPECT_GT(slices, 10);
        EXPECT_SAME_RUNS(RunsOf(storage.Get()), RunsOf(whole.Get()));
    }
}

// Random edits (openers and closers of comments and strings, line breaks,
// deletions), some before the frontier and some behind it, with slices
// between them: the runs end as a fresh colouring of the final text.
TEST_F(SlicedColouring, RandomEditsBetweenSlicesEndWithTheRunsOfAFreshColouring) {
    const std::u16string kPieces = u"\"'/*\n#<>-!?x ;{}$";
    for (const LanguageText& c : kTexts) {
        SCOPED_TRACE(Code(c.language));
        SmartPtr<CTextStorage> storage = Storage(Repeated(c.piece, 12000));
        StSliceSizes small(kSmallSlices);
        storage->SetLanguage(c.language, true);
        std::mt19937 random(c.language);
        for (int step = 0; step < 60; ++step) {
            ASSERT_GE(MakeRandomEdit(storage.Get(), random, kPieces, 6), 0);
            for (unsigned n = random() % 3; n > 0; --n)
                CSlicedColouring::Shared().ColourSlice(storage->GetRunArraySlot());
        }
        CSlicedColouring::Shared().Finish(storage.Get());
        EXPECT_SAME_RUNS(RunsOf(storage.Get()), FreshRuns(storage.Get(), c.language));
    }
}

// A keystroke whose runs meet the old ones at once leaves nothing owed; one
// that changes every run behind it (a quote that swaps the strings and the
// code of a long line) recolours a bounded stretch at once and leaves the
// rest to slices.
TEST_F(SlicedColouring, AKeystrokeRecoloursABoundedStretchAtOnce) {
    SmartPtr<CTextStorage> lines = Storage(Repeated(kTexts[0].piece, 60000));
    lines->SetLanguage('C   ', true);
    CSlicedColouring::Shared().Finish(lines.Get());
    auto* module = dynamic_cast<CPlugInLanguageModule*>(lines->GetLanguageModule());
    ASSERT_NE(module, nullptr);
    StSliceSizes small(kSmallSlices);
    const UniChar letter[] = {'z'};
    ASSERT_EQ(lines->ReplaceRange(30000, 30000, letter, 1), noErr);
    EXPECT_LT(Frontier(lines.Get()), 0);
    EXPECT_LE(module->GetLastRecalculatedRunCount(), 8);

    SmartPtr<CTextStorage> line = Storage(Repeated("\"ab\" cd ", 60000));
    {
        StSliceSizes once(kAllAtOnce);
        line->SetLanguage('C   ', true);
    }
    const UniChar quote[] = {'"'};
    ASSERT_EQ(line->ReplaceRange(100, 100, quote, 1), noErr);
    const SInt32 frontier = Frontier(line.Get());
    EXPECT_GE(frontier, 101 + kSmallSlices.editRecolour);
    EXPECT_LT(frontier, 101 + kSmallSlices.editRecolour + 16);
    EXPECT_LT(module->GetLastRecalculatedRunCount(), 300);
    CSlicedColouring::Shared().Finish(line.Get());
    EXPECT_SAME_RUNS(RunsOf(line.Get()), FreshRuns(line.Get(), 'C   '));
}

// A large document shown in a pane scrolled far down: what the pane shows
// is coloured in the slices that reach it, which redraw it; the main loop
// colours every slice without being asked.
TEST_F(SlicedColouring, TheMainLoopColoursTheRestAndRedrawsWhatThePaneShows) {
    SmartPtr<CTextStorage> storage = Storage(Repeated(kTexts[8].piece, 3000000));
    StPane shown(storage.Get());
    PEScrollToLine(shown.pane, PEGetLineCount(shown.pane) / 2);
    const SInt32 shownStart = PEGetLineOffset(shown.pane, shown.pane->topLine);
    StSliceSizes nearOnly({262144, 1000000, 131072, 65536});
    storage->SetLanguage('HTML', true);
    const SInt32 first = Frontier(storage.Get());
    EXPECT_GE(first, 262144);
    EXPECT_LT(first, shownStart);
    shown.delegate.invalidations = 0;

    // Turns of the loop until the colouring ends, however long they take; a
    // frontier that stands still for a thousand turns has stopped.
    SInt32 frontier = Frontier(storage.Get());
    for (int still = 0; frontier >= 0 && still < 1000;) {
        RunCurrentEventLoop(0.01);
        const SInt32 now = Frontier(storage.Get());
        still = now == frontier ? still + 1 : 0;
        frontier = now;
    }
    EXPECT_LT(frontier, 0);
    EXPECT_GT(shown.delegate.invalidations, 0);
    EXPECT_SAME_RUNS(RunsOf(storage.Get()), FreshRuns(storage.Get(), 'HTML'));
}

// The same document with its pane at the top: the screen is coloured at once.
TEST_F(SlicedColouring, WhatThePaneShowsAtTheTopIsColouredAtOnce) {
    SmartPtr<CTextStorage> storage = Storage(Repeated(kTexts[0].piece, 2000000));
    StPane shown(storage.Get());
    storage->SetLanguage('C   ', true);
    const SInt32 frontier = Frontier(storage.Get());
    EXPECT_GE(frontier, PaneShownEnd(shown.pane, shown.record));
    EXPECT_LT(frontier, 2000000);
}

// Counts the storage's "TextStorageChangedFunctionList" messages.
struct FunctionListHeard : CListener {
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        if (CFStringCompare(message, kMsgTextStorageChangedFunctionList, 0) == kCFCompareEqualTo)
            ++count;
    }
    int count = 0;
};

// Sets the length from which the function scan is left to the main loop, for one test.
class StDeferredScanFrom {
public:
    explicit StDeferredScanFrom(SInt32 units) : fSaved(CTextStorage::DeferredFunctionScanFrom()) {
        CTextStorage::DeferredFunctionScanFrom() = units;
    }
    ~StDeferredScanFrom() { CTextStorage::DeferredFunctionScanFrom() = fSaved; }

private:
    SInt32 fSaved;
};

// A large text is coloured as far as its pane shows when its language is set,
// while its function list and folds follow from the main loop; a small one
// has them at once. Either way they end as a scan at once gives them.
TEST_F(SlicedColouring, TheFunctionListOfALargeTextFollowsFromTheMainLoop) {
    struct Case {
        size_t units;
        bool scannedLater;
    } cases[] = {{20000, false}, {600000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        const std::u16string text = Repeated(kTexts[0].piece, c.units);
        SmartPtr<CTextStorage> atOnce = Storage(text);
        {
            StDeferredScanFrom never(INT32_MAX);
            atOnce->SetLanguage('C   ', true);
        }
        ASSERT_GT(atOnce->CountFunctions(), 0);
        ASSERT_GT(atOnce->GetFoldPointCount(), 0);

        StDeferredScanFrom lowered(100000);
        SmartPtr<CTextStorage> storage = Storage(text);
        StPane shown(storage.Get());
        FunctionListHeard heard;
        storage->AddListener(&heard);
        storage->SetLanguage('C   ', true);
        const SInt32 frontier = Frontier(storage.Get());
        EXPECT_TRUE(frontier < 0 || frontier >= PaneShownEnd(shown.pane, shown.record));
        EXPECT_EQ(storage->IsFunctionScanScheduled(), c.scannedLater);
        EXPECT_EQ(storage->CountFunctions() == 0, c.scannedLater);
        EXPECT_EQ(storage->GetFoldPointCount() == 0, c.scannedLater);

        const auto started = std::chrono::steady_clock::now();
        while ((storage->IsFunctionScanScheduled() || Frontier(storage.Get()) >= 0) &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            RunCurrentEventLoop(0.01);
        EXPECT_FALSE(storage->IsFunctionScanScheduled());
        EXPECT_LT(Frontier(storage.Get()), 0);
        EXPECT_EQ(heard.count, 1);
        EXPECT_EQ(storage->CountFunctions(), atOnce->CountFunctions());
        EXPECT_EQ(storage->GetFoldPointCount(), atOnce->GetFoldPointCount());
        EXPECT_SAME_RUNS(RunsOf(storage.Get()), FreshRuns(storage.Get(), 'C   '));
    }
}

}  // namespace

namespace {

// A module asked to colour a storage in another language colours it at once:
// nothing would tell it when that storage's runs go.
TEST_F(SlicedColouring, AModuleColouringAnotherLanguagesStorageColoursAtOnce) {
    SmartPtr<CTextStorage> storage = Storage(Repeated(kTexts[0].piece, 400000));
    CPlugInLanguageModule* module = XQLanguageMap::sharedLanguageMap()->moduleForCode('C   ');
    ASSERT_NE(module, nullptr);
    RunArray* runs = nullptr;
    ASSERT_EQ(module->CalculateAllRuns(storage.Get(), &runs), noErr);
    EXPECT_LT(CSlicedColouring::Shared().FrontierOf(&runs), 0);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->back().start + runs->back().length, storage->GetTextLength());
    module->DisposeRuns(&runs);
}

}  // namespace
