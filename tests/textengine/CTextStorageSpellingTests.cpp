/*
 * Checks which parts of a text may be spell checked, first by asking the storage about offset
 * ranges, then by letting CSpellChecker walk the same text with the storage as its filter. The
 * fixture gives the storage the language 'Host', which resolves to gHost, while the embedded run
 * resolves to gEmbedded. Runs come from the fixed table kRuns, so a test changes the outcome
 * through gHost.features alone. gHost outlives a single test, which is why the fixture resets its
 * features afterwards.
 */
#include "PaneTestSupport.h"
#include "TextStorageTestSupport.h"

#include "AppKit/NSSpellChecker.h"
#include "textengine/CSpellChecker.h"

#include <gtest/gtest.h>

using namespace panetest;

namespace {

// "int mispeled = 0;\n" is a code run, "/* also mispeled */\n" a comment
// run, "<?x mispeled ?>\n" a string run of the embedded language 'Embd',
// and "plain mispeled end" lies outside every run.
const std::u16string kText = u"int mispeled = 0;\n/* also mispeled */\n<?x mispeled ?>\nplain mispeled end";

// Offsets are half open: end is the first unit after the run.
struct Run {
    SInt32 start, end;
    OSType language;
    CFStringRef kind;
};
// The runs adjoin and each takes in its line's newline: offset 17 still belongs to the code run,
// 18 starts the comment. From 54 on there is no run. These offsets must be kept in step with
// kText.
const Run kRuns[] = {{0, 18, 0, CFSTR("com.orvane.xqlm.code")},
                     {18, 38, 0, CFSTR("com.orvane.xqlm.block-comment")},
                     {38, 54, 'Embd', CFSTR("com.orvane.xqlm.double-string")}};

class RunModule : public CLanguageModule {
public:
    RunModule(OSType code, UInt32 features) : fCode(code), features(features) {}
    OSType GetLanguageCode() const override { return fCode; }
    UInt32 GetFeatures() const override { return features; }
    OSErr ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>*, XQLMTokenBuffer*, CFoldList*) override {
        return noErr;
    }
    OSErr ScanFoldRanges(CTextStorage*, CFoldList*) override { return noErr; }
    OSErr CalculateAllRuns(CTextStorage*, RunArray**) override { return noErr; }
    OSErr RecalculateRuns(SInt32, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                          SInt32* endOffset) override {
        *endOffset = editOffset + newLength;
        return noErr;
    }
    // Answers from kRuns whatever text the storage holds. kind, start and length may be null, but
    // language is written without a check. A miss leaves all outputs as they were.
    bool GetRunAtOffset(const RunArray*, SInt32 offset, OSType* language, CFStringRef* kind, SInt32* start,
                        SInt32* length) const override {
        for (const Run& run : kRuns) {
            if (offset < run.start || offset >= run.end)
                continue;
            *language = run.language;
            if (kind)
                *kind = run.kind;
            if (start)
                *start = run.start;
            if (length)
                *length = run.end - run.start;
            return true;
        }
        return false;
    }
    void DisposeRuns(RunArray**) override {}
    bool IsLanguageSpecificPreferenceKey(CFStringRef, CFStringRef) const override { return false; }
    NSString* CopyLinePattern(SInt32, OSType, bool) override { return nullptr; }
    // With feature 0x1000: comments are not checked, everything else is.
    bool CanSpellCheckRun(OSType, CFStringRef kind, SInt32, SInt32, OSErr* err) override {
        ++filterCalls;
        *err = noErr;
        return CFStringCompare(kind, CFSTR("com.orvane.xqlm.block-comment"), 0) != kCFCompareEqualTo;
    }

    OSType fCode;
    UInt32 features;
    int filterCalls = 0;
};

// The embedded language checks none of its runs.
class EmbeddedModule final : public RunModule {
public:
    EmbeddedModule() : RunModule('Embd', kXQLMFiltersRunsForSpellChecking) {}
    bool CanSpellCheckRun(OSType, CFStringRef, SInt32, SInt32, OSErr* err) override {
        *err = noErr;
        return false;
    }
};

RunModule gHost('Host', 0);
EmbeddedModule gEmbedded;

// Language 0, used by two of the runs, has no module here; the rows below show that gHost, the
// storage's own language, judges those runs.
CLanguageModule* Resolve(OSType code) {
    if (code == 'Host')
        return &gHost;
    return code == 'Embd' ? &gEmbedded : nullptr;
}

class SpellRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageModuleResolver(&Resolve);
        storage = CTextStorage::Create(nullptr);
        CFStringRef text = MakeString(kText);
        storage->SetText(text);
        CFRelease(text);
        storage->SetLanguage('Host', true);
    }
    void TearDown() override {
        gHost.features = 0;
        SetLanguageModuleResolver(nullptr);
    }

    // Declared before storage and so destroyed after it, which keeps a pool in place while the
    // storage is torn down.
    NSAutoreleasePool pool;
    SmartPtr<CTextStorage> storage;
};

TEST_F(SpellRangeTest, RunsDecideWhetherARangeMayBeChecked) {
    // The misspelled words start at 4, 26, 42 and 60 and are eight units long. Most rows name one
    // whole word; 10 to 30 starts in code and ends in the comment, and 999 lies far past the
    // text's 72 units.
    struct Row {
        UInt32 features;
        SInt32 start, end;
        bool expected;
    } rows[] = {
        {0, 4, 12, false},    // plain code
        {0, 26, 34, true},    // a comment
        {0, 42, 50, false},   // the embedded language refuses
        {0, 60, 68, true},    // outside every run
        {0, 10, 30, false},   // touches code
        {0, 60, 999, true},   // cut at the text end
        {kXQLMCanSpellCheckCodeRuns, 4, 12, true},
        {kXQLMFiltersRunsForSpellChecking, 4, 12, true},  // the module decides, code or not
        {kXQLMFiltersRunsForSpellChecking, 26, 34, false},
    };
    for (const Row& row : rows) {
        gHost.features = row.features;
        EXPECT_EQ(storage->MaySpellCheckRange(row.start, row.end), row.expected)
            << row.features << " [" << row.start << ", " << row.end << ")";
    }
    // The filter rows above have raised the counter, so it starts again from zero.
    gHost.filterCalls = 0;
    gHost.features = 0;
    storage->MaySpellCheckRange(0, 70);
    EXPECT_EQ(gHost.filterCalls, 0);  // asked only with feature 0x1000
}

TEST_F(SpellRangeTest, TheSpellCheckerSkipsWhatTheStorageRulesOut) {
    ASSERT_TRUE(NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(NSSTR("en_US")));
    RecordingDelegate delegate(Rect(0, 0, 400, 600));
    PEView* pane = PENewView(&delegate, nullptr, storage->GetRecord(), nullptr);
    OSStatus status = -1;
    NSInteger tag = NSSpellChecker::sharedSpellChecker()->uniqueSpellDocumentTag();
    CSpellChecker checker(&status, pane, tag, NSSTR("en_US"));
    ASSERT_EQ(status, noErr);
    CTextStorage* text = storage.Get();
    // The lambda keeps a plain pointer, so the storage has to outlive the checker; as a fixture
    // member it does.
    checker.mayCheckRange = [text](SInt32 start, SInt32 end) { return text->MaySpellCheckRange(start, end); };

    auto startsOfMisspellings = [&] {
        std::vector<SInt32> starts;
        checker.Restart();
        bool reachedEnd = false;
        SInt32 from = 0;
        // The guard ends the loop if the checker keeps reporting words without getting further.
        for (int guard = 0; guard < 10; ++guard) {
            if (!checker.FindNextMisspelledWord(from, &reachedEnd))
                break;
            SInt32 start = 0, end = 0;
            checker.GetLastRange(&start, &end);
            starts.push_back(start);
            // Going on from the word's end keeps the same word from being found again.
            from = end;
        }
        EXPECT_TRUE(reachedEnd);
        return starts;
    };
    // The words at 4 (code) and 42 (refused by gEmbedded) are missing.
    EXPECT_EQ(startsOfMisspellings(), (std::vector<SInt32>{26, 60}));
    gHost.features = kXQLMCanSpellCheckCodeRuns;
    EXPECT_EQ(startsOfMisspellings(), (std::vector<SInt32>{4, 26, 60}));
    gHost.features = kXQLMFiltersRunsForSpellChecking;
    // Now gHost decides: it lets the code word at 4 through and drops the comment's word at 26.
    EXPECT_EQ(startsOfMisspellings(), (std::vector<SInt32>{4, 60}));

    NSSpellChecker::sharedSpellChecker()->closeSpellDocumentWithTag(tag);
    PEDisposeView(pane, storage->GetRecord());
}

}  // namespace
