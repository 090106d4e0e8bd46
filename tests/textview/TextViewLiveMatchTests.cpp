// Live match highlighting on a real window: which text the selection stands
// for, the search off the main thread (case-insensitive, whole words when the
// selection is bounded by them), results of an older search or of a text
// that changed since dropped, and Next / Previous Occurrence.

#include "TextViewTestSupport.h"

#include "textview/CLiveMatchSearcher.h"
#include "textview/TextViewCommands.h"

using namespace textviewtest;

namespace {

std::string Ranges(const CRangeList* ranges) {
    std::string out;
    for (SInt32 i = 0; ranges && i < ranges->GetCount(); ++i) {
        SInt32 s = 0, e = 0;
        ranges->GetRange(i, &s, &e);
        out += (out.empty() ? "" : ",") + std::to_string(s) + "-" + std::to_string(e);
    }
    return out.empty() ? "none" : out;
}

std::string String(CFStringRef text) { return text ? CFStringGetUTF8(text) : "(nil)"; }

// Starts the highlight for the view's selection and waits for the result (or 50 ms).
void Highlight(TextViewWindow& w) {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> selection(w.view->CopySelectionRanges(&err));
    w.view->StartInstanceHighlight(selection.get());
    testsupport::RunMainLoopUntil([&] { return w.view->GetLiveMatchRanges()->GetCount() > 0; },
                                  std::chrono::milliseconds(300));
    w.Settle();
}

}  // namespace

TEST(TextViewLiveMatch, TheSelectedWordsOtherPlacesAreHighlighted) {
    struct Row {
        const char* text;
        int minimum;
        const char* string;
        const char* ranges;
    };
    const Row rows[] = {
        {"al|pha beta Alpha alphabet alpha", 0, "alpha", "0-5,11-16,26-31"},  // whole words, any case
        {"|alpha beta alpha", 0, "alpha", "0-5,11-16"},                       // a caret at a word's start
        {"al[pha] alpha pha", 0, "pha", "2-5,8-11,12-15"},                     // inside a word: no whole words
        {"[alpha beta] x alpha beta", 0, "alpha beta", "0-10,13-23"},
        {"[a] b a", 0, "(nil)", "none"},              // shorter than 2, whatever the preference
        {"[abc] abc", 4, "(nil)", "none"},            // shorter than the preference
        {"x [..] ..", 0, "(nil)", "none"},            // punctuation only
        {"[ab\ncd] ab\ncd", 0, "(nil)", "none"},      // a line break inside
        {"[single] word", 0, "(nil)", "none"},        // found only once
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.text, {{"LiveMatchHighlightMinimumSearchLength", row.minimum}});
        Highlight(w);
        EXPECT_EQ(Ranges(w.view->GetLiveMatchRanges()), row.ranges) << row.text;
        EXPECT_EQ(String(w.view->GetLiveMatchString()), row.string) << row.text;
    }
}

TEST(TextViewLiveMatch, TheHighlightFollowsTheCaretAfterTheDelay) {
    TextViewWindow w("|alpha beta alpha", {{"HighlightInstancesOfSelectedText", 1}});
    w.Keys("RIGHT RIGHT");  // the caret settles inside the first word
    testsupport::RunMainLoopUntil([&] { return w.view->GetLiveMatchRanges()->GetCount() > 0; },
                                  std::chrono::milliseconds(500));
    EXPECT_EQ(Ranges(w.view->GetLiveMatchRanges()), "0-5,11-16");
    w.Keys("opt+RIGHT opt+RIGHT");  // after "beta", before a space: nothing to look for
    testsupport::RunMainLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Ranges(w.view->GetLiveMatchRanges()), "none");
}

TEST(TextViewLiveMatch, AnOlderSearchOrAChangedTextIsDropped) {
    TextViewWindow w("alpha beta alpha beta");
    CRangeList first, second;
    first.AddRange(0, 5);
    second.AddRange(6, 10);
    w.view->StartInstanceHighlight(&first);
    w.view->StartInstanceHighlight(&second);  // before the first result could arrive
    testsupport::RunMainLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Ranges(w.view->GetLiveMatchRanges()), "6-10,17-21");

    w.view->SetSelection(0, 5, -1, false, false);
    w.view->StartInstanceHighlight(&first);
    w.view->SetSelection(21, 21, -1, false, true);
    w.view->TypeCharacter('x', 0);  // the text changes before the result is taken in
    testsupport::RunMainLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Ranges(w.view->GetLiveMatchRanges()), "none");
}

TEST(TextViewLiveMatch, NextAndPreviousOccurrenceWalkTheMatches) {
    TextViewWindow w("[tea] and tea and tea");
    Highlight(w);
    int result = 0;
    ASSERT_TRUE(w.window.ObeyCommand(kCmdNextOccurrence, &result));
    EXPECT_EQ(w.Marked(), "tea and [tea] and tea");
    ASSERT_TRUE(w.window.ObeyCommand(kCmdNextOccurrence, &result));
    ASSERT_TRUE(w.window.ObeyCommand(kCmdNextOccurrence, &result));  // wraps to the first
    EXPECT_EQ(w.Marked(), "[tea] and tea and tea");
    ASSERT_TRUE(w.window.ObeyCommand(kCmdPreviousOccurrence, &result));
    EXPECT_EQ(w.Marked(), "tea and tea and [tea]");
}

TEST(TextViewLiveMatch, TypingWhileSearchesRunNeverChangesWhatTheyRead) {
    // A long text keeps each search busy while the main thread types and
    // deletes in front of it (the gap moves over the text being searched).
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "word filler ";
    TextViewWindow w("|" + text);
    CRangeList word;
    word.AddRange(0, 4);
    for (int round = 0; round < 30; ++round) {
        w.view->SetSelection(0, 4, -1, false, false);
        w.view->StartInstanceHighlight(&word);
        w.view->SetSelection(SInt32(text.size() / 2), SInt32(text.size() / 2), -1, false, true);
        for (int k = 0; k < 20; ++k)
            w.view->TypeCharacter(k % 2 ? 0x08 : 'q', 0);
    }
    w.view->SetSelection(0, 4, -1, false, false);
    w.view->StartInstanceHighlight(&word);
    testsupport::RunMainLoopUntil([&] { return w.view->GetLiveMatchRanges()->GetCount() > 0; },
                                  std::chrono::milliseconds(3000));
    EXPECT_EQ(w.view->GetLiveMatchRanges()->GetCount(), 40000);
    EXPECT_EQ(w.storage->GetTextLength(), SInt32(text.size()));
}

TEST(LiveMatchSearcher, ASearchReportsTheMatchesOfTheRecordWithItsToken) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(CFSTR("cat dog Cat"));
    CLiveMatchSearcher searcher;
    std::string found = "(none)";
    searcher.Start(storage->GetRecord(), CFSTR("CAT"), true, 7, [&](std::unique_ptr<CRangeList> ranges, UInt64 token) {
        found = Ranges(ranges.get()) + " #" + std::to_string(token);
    });
    testsupport::RunMainLoopUntil([&] { return found != "(none)"; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(found, "0-3,8-11 #7");
}

// A search copies the text out a piece (64 K units) at a time, across the
// gap wherever it lies: matches across a piece's end, and the words around
// them, are seen as in one string.
TEST(LiveMatchSearcher, MatchesAcrossThePiecesItReadsAreFound) {
    constexpr size_t kPiece = 1 << 16;
    struct Row {
        size_t at;             // where "word" starts
        const char16_t* before;  // the unit before it
        const char* ranges;
    };
    const std::string across = std::to_string(kPiece - 2) + "-" + std::to_string(kPiece + 2);
    const std::string after = std::to_string(kPiece) + "-" + std::to_string(kPiece + 4);
    const Row rows[] = {
        {kPiece - 2, u" ", across.c_str()},  // across the first piece's end
        {kPiece, u" ", after.c_str()},       // at the second piece's start
        {kPiece, u"x", "none"},              // not a whole word: its unit before lies in the first piece
    };
    for (const Row& row : rows) {
        std::u16string text(row.at - 1, u' ');
        text += row.before;
        text += u"word ";
        text += std::u16string(kPiece, u' ');
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        auto units = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                        CFIndex(text.size())));
        storage->SetText(units.Get());
        for (SInt32 gap : {0, SInt32(kPiece - 1), SInt32(text.size())}) {
            PEMoveGapTo(storage->GetRecord(), gap);
            EXPECT_EQ(Ranges(CLiveMatchSearcher::FindAll(storage->GetRecord(), u"word", true, nullptr).get()),
                      row.ranges)
                << row.at << " gap " << gap;
        }
    }
}

TEST(LiveMatchSearcher, FindsEveryMatchAndStopsWhenCancelled) {
    struct Row {
        const char16_t* text;
        const char16_t* needle;
        bool wholeWords;
        const char* ranges;
    };
    const Row rows[] = {
        {u"Cat concat cat", u"cat", false, "0-3,7-10,11-14"},
        {u"Cat concat cat_ cat", u"cat", true, "0-3,16-19"},
        {u"ca", u"cat", false, "none"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Ranges(CLiveMatchSearcher::FindAll(row.text, row.needle, row.wholeWords, nullptr).get()), row.ranges)
            << std::string(row.ranges);
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(CLiveMatchSearcher::FindAll(u"cat cat", u"cat", false, &cancelled), nullptr);
}
