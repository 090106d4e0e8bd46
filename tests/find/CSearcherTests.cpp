// The searcher: find with the skip rule and wrap around, replace-all over a
// real text storage (one undo step, all or nothing), 'GSub' expansion.
#include "AppleEvents/AESend.h"
#include "AppleEvents/AppleEvents.h"
#include "find/CSearcher.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// Tests the searcher on plain UTF-16 buffers through FindInText and on a real CTextStorage through
// ReplaceAllInTextStorage. The Searcher wrapper sets mode and case first, then the strings, and
// leaves the replacement unset unless one is given, because unset and empty mean different things.
// Results come back through out-parameters beside the bool: a failure puts its reason in err,
// while a plain miss leaves noErr there. Two further groups check when an Apple event wants a
// reply and how descriptors become search and replacement strings.
CFStringRef String(std::u16string_view text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), static_cast<CFIndex>(text.size()));
}

std::u16string Text(CTextStorage* storage) {
    auto text = Adopt(storage->CopyText(nullptr));
    // The length counts UTF-16 units, the same units as the offsets passed to the searcher and the
    // storage.
    std::u16string out(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(out.size())), out.data());
    return out;
}

SmartPtr<CTextStorage> Storage(std::u16string_view text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    EXPECT_EQ(storage->SetText(Adopt(String(text))), noErr);
    return storage;
}

struct Searcher {
    Searcher(std::u16string_view search, OSType mode, std::optional<std::u16string_view> replacement = {}) {
        searcher.Parameters().mode = mode;
        searcher.Parameters().caseSensitive = true;
        EXPECT_EQ(searcher.SetSearchString(Adopt(String(search)), false, false), noErr);
        if (replacement) {
            EXPECT_EQ(searcher.SetReplaceString(Adopt(String(*replacement)), false), noErr);
        }
    }
    CSearcher searcher;
};

TEST(CSearcher, ForwardFindStepsOverTheEmptyMatchAtTheInsertionPoint) {
    Searcher s(u"x*", kSearchModeGrep);
    const std::u16string text = u"abc";
    long start, end;
    bool wrapped;
    OSErr err;
    SearchParameters parameters = s.searcher.Parameters();
    // The three numbers are the start of the range, the insertion point and the end of the range.
    // "x*" matches the empty string anywhere in "abc"; a search that accepted the match at 1 would
    // stay there on each repeat, so it has to answer 2.
    ASSERT_TRUE(s.searcher.FindInText(text.data(), parameters, 0, 1, 3, &start, &end, &wrapped, &err));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    parameters.startAtTop = true;
    // With startAtTop the skip does not apply, and the empty match right at 0 counts.
    ASSERT_TRUE(s.searcher.FindInText(text.data(), parameters, 0, 0, 3, &start, &end, &wrapped, &err));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(CSearcher, WrapAroundFindsTheFirstMatchBeforeTheInsertionPoint) {
    Searcher s(u"ab", kSearchModeLiteral);
    const std::u16string text = u"ab-xab";
    SearchParameters parameters = s.searcher.Parameters();
    parameters.wrapAround = true;
    long start, end;
    bool wrapped = false;
    OSErr err;
    // With the insertion point at 6 the forward pass has nothing left to read. The second pass
    // starts over at 0 and takes the "ab" there, not the nearer one at 4.
    ASSERT_TRUE(s.searcher.FindInText(text.data(), parameters, 0, 6, 6, &start, &end, &wrapped, &err));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(start, 0);
    // A match that crosses the insertion point is not found by the wrapped pass.
    const std::u16string crossing = u"--ab";
    // "ab" lies at 2 to 4 with the insertion point at 3: the forward pass sees just "b" and the
    // wrapped one stops after "--a". A miss is not an error, hence noErr.
    EXPECT_FALSE(s.searcher.FindInText(crossing.data(), parameters, 0, 3, 4, &start, &end, &wrapped, &err));
    EXPECT_EQ(err, noErr);
}

TEST(CSearcher, NoSearchStringAndBadPatternsAreReported) {
    CSearcher searcher;
    long start, end;
    bool wrapped;
    OSErr err;
    EXPECT_FALSE(searcher.FindInText(u"abc", searcher.Parameters(), 0, 0, 3, &start, &end, &wrapped, &err));
    EXPECT_EQ(err, kSearcherNoStringErr);
    Searcher bad(u"a(", kSearchModeGrep);
    EXPECT_FALSE(bad.searcher.FindInText(u"abc", bad.searcher.Parameters(), 0, 0, 3, &start, &end, &wrapped, &err));
    // The compiler's own error number is added to the base, so callers can tell bad patterns
    // apart; 14 is PCRE's number for a missing closing parenthesis.
    EXPECT_EQ(err, kGrepCompileErrBase + 14);
    // Back in literal mode the pattern's error is no longer the search's.
    bad.searcher.Parameters().mode = kSearchModeLiteral;
    EXPECT_TRUE(bad.searcher.FindInText(u"xa(c", bad.searcher.Parameters(), 0, 0, 4, &start, &end, &wrapped, &err));
    EXPECT_EQ(start, 1);
}

TEST(CSearcher, ReplaceAllIsOneUndoStep) {
    auto storage = Storage(u"one two one");
    Searcher s(u"one", kSearchModeLiteral, u"1");
    long count, selStart, selEnd;
    OSErr err;
    // The range is 0 to 11 and the selection 4 to 7, the word "two". The replacement before it
    // shortens the text by two units, so the selection comes back as 2 to 5, around the same word.
    ASSERT_TRUE(s.searcher.ReplaceAllInTextStorage(storage.Get(), s.searcher.Parameters(), 0, 11, 4, 7, true, {},
                                                   &count, &selStart, &selEnd, &err));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(storage.Get()), u"1 two 1");
    EXPECT_EQ(selStart, 2);
    EXPECT_EQ(selEnd, 5);
    EXPECT_EQ(storage->Undo(nullptr), noErr);
    EXPECT_EQ(Text(storage.Get()), u"one two one");
}

// With a waiter the worker reads a copy of the text, and that copy is what
// the undo step gives back; undo and redo go to and fro in one step each.
TEST(CSearcher, GrepReplaceAllWithAWaiterUndoesAndRedoesInOneStep) {
    const std::u16string original = u"ab\ncd\n\nef";
    auto storage = Storage(original);
    Searcher s(u"^(\\w)", kSearchModeGrep, u"\\U\\1");
    long count, selStart, selEnd;
    OSErr err;
    // "^" matches at the start of each line, not just of the text. The lines give a, c and e, and
    // the empty third line has no word character, which makes 3. The waiter answers false, which
    // lets the work go on.
    ASSERT_TRUE(s.searcher.ReplaceAllInTextStorage(storage.Get(), s.searcher.Parameters(), 0, 9, 0, 0, true,
                                                   [] { return false; }, &count, &selStart, &selEnd, &err));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Text(storage.Get()), u"Ab\nCd\n\nEf");
    EXPECT_EQ(storage->CountUndoSteps(), 1);
    EXPECT_EQ(storage->Undo(nullptr), noErr);
    EXPECT_EQ(Text(storage.Get()), original);
    EXPECT_EQ(storage->Redo(nullptr), noErr);
    EXPECT_EQ(Text(storage.Get()), u"Ab\nCd\n\nEf");
}

TEST(CSearcher, ReplaceAllWithoutUndoClearsTheHistory) {
    auto storage = Storage(u"a-b-c");
    // Puts a step in the history beforehand, so that the zero at the end shows a clearing and not
    // a history that was empty all along.
    ASSERT_TRUE(storage->PrepareUndo(CFSTR("Typing"), 0, 1, 0, 1));
    Searcher s(u"-", kSearchModeLiteral, u"+");
    long count, selStart, selEnd;
    OSErr err;
    ASSERT_TRUE(s.searcher.ReplaceAllInTextStorage(storage.Get(), s.searcher.Parameters(), 0, 5, 0, 0, false, {},
                                                   &count, &selStart, &selEnd, &err));
    EXPECT_EQ(Text(storage.Get()), u"a+b+c");
    EXPECT_EQ(storage->CountUndoSteps(), 0);
}

TEST(CSearcher, ReplaceAllWithoutAReplacementIsRefused) {
    auto storage = Storage(u"aaa");
    Searcher unset(u"a", kSearchModeLiteral);
    long count, selStart, selEnd;
    OSErr err;
    EXPECT_FALSE(unset.searcher.ReplaceAllInTextStorage(storage.Get(), unset.searcher.Parameters(), 0, 3, 0, 0, true,
                                                        {}, &count, &selStart, &selEnd, &err));
    EXPECT_EQ(err, kSearcherNoStringErr);
    // An empty replacement is a valid one and deletes the matches, whereas the unset one above is
    // refused with kSearcherNoStringErr.
    Searcher empty(u"a", kSearchModeLiteral, u"");
    EXPECT_TRUE(empty.searcher.ReplaceAllInTextStorage(storage.Get(), empty.searcher.Parameters(), 0, 3, 0, 0, true,
                                                       {}, &count, &selStart, &selEnd, &err));
    EXPECT_EQ(Text(storage.Get()), u"");
}

TEST(CSearcher, CatastrophicReplaceAllStopsAndLeavesTheTextAsItWas) {
    const std::u16string original = std::u16string(100000, u'a');
    auto storage = Storage(original);
    // Without a "b" in the text, a backtracking matcher tries an exponential number of ways to
    // split the run of a's between the two stars before it gives up.
    Searcher s(u"(a*)*b", kSearchModeGrep, u"x");
    SearchParameters parameters = s.searcher.Parameters();
    parameters.timeLimitMs = 20;  // before PCRE's own match limit stops it
    long count = -1, selStart, selEnd;
    OSErr err;
    EXPECT_FALSE(s.searcher.ReplaceAllInTextStorage(storage.Get(), parameters, 0, 100000, 0, 0, true, {}, &count,
                                                    &selStart, &selEnd, &err));
    EXPECT_EQ(err, kGrepTimeLimitErr);
    // The count was set to -1 before the call, so 0 shows that a failed run writes it too.
    EXPECT_EQ(count, 0);
    // Compared with == inside EXPECT_TRUE, so that a failure does not print 100,000 characters.
    EXPECT_TRUE(Text(storage.Get()) == original);
}

TEST(CSearcher, AFailedReplaceAllLeavesTheUndoHistoryAsItWas) {
    const std::u16string original = std::u16string(100000, u'a');
    auto storage = Storage(original);
    // The text is one line, so "^a" matches once, at 0. Undoing that replacement leaves exactly
    // one redo step, which the failed run further down must not throw away.
    Searcher done(u"^a", kSearchModeGrep, u"b");
    long count = -1, selStart, selEnd;
    OSErr err;
    ASSERT_TRUE(done.searcher.ReplaceAllInTextStorage(storage.Get(), done.searcher.Parameters(), 0, 100000, 0, 0,
                                                      true, {}, &count, &selStart, &selEnd, &err));
    ASSERT_EQ(storage->Undo(nullptr), noErr);
    Searcher runaway(u"(a*)*b", kSearchModeGrep, u"x");
    SearchParameters parameters = runaway.searcher.Parameters();
    parameters.timeLimitMs = 20;
    EXPECT_FALSE(runaway.searcher.ReplaceAllInTextStorage(storage.Get(), parameters, 0, 100000, 0, 0, true, {},
                                                          &count, &selStart, &selEnd, &err));
    EXPECT_EQ(storage->CountUndoSteps(), 0);
    EXPECT_EQ(storage->CountRedoSteps(), 1);
    // The kept step has to work as well as be counted: redoing it brings back the "b" at the
    // start.
    EXPECT_EQ(storage->Redo(nullptr), noErr);
    EXPECT_EQ(Text(storage.Get())[0], u'b');
}

// Millions of one-unit matches: far longer than the first 0.3 s wait, where
// the waiter acts. The status of the replace-all (which must answer false).
OSErr ReplaceAllOfManyMatches(CTextStorage* storage, const ReplaceAllWaiter& waiter) {
    Searcher s(u"a", kSearchModeGrep, u"b");
    long count = -1, selStart, selEnd;
    OSErr err = noErr;
    EXPECT_FALSE(s.searcher.ReplaceAllInTextStorage(storage, s.searcher.Parameters(), 0, storage->GetTextLength(), 0,
                                                    0, true, waiter, &count, &selStart, &selEnd, &err));
    EXPECT_EQ(count, 0);
    return err;
}

TEST(CSearcher, CancellingAReplaceAllLeavesTheTextAsItWas) {
    const std::u16string original(20'000'000, u'a');
    auto storage = Storage(original);
    // A waiter that answers true asks for the replace-all to be cancelled.
    EXPECT_EQ(ReplaceAllOfManyMatches(storage.Get(), [] { return true; }), userCanceledErr);
    EXPECT_TRUE(Text(storage.Get()) == original);
}

TEST(CSearcher, AnEditWhileAReplaceAllRunsCancelsItAndKeepsTheEdit) {
    // The worker replaces a copy; an edit made meanwhile (same length) must not be lost under its result.
    const std::u16string original(20'000'000, u'a');
    auto storage = Storage(original);
    bool edited = false;
    // Edits on its first call only and answers false on each, so the cancel expected below can
    // only come from the edit being noticed, not from the waiter's answer.
    const ReplaceAllWaiter editOnce = [&] {
        if (!edited)
            storage->ReplaceRange(0, 1, reinterpret_cast<const UniChar*>(u"z"), 1);
        edited = true;
        return false;
    };
    EXPECT_EQ(ReplaceAllOfManyMatches(storage.Get(), editOnce), userCanceledErr);
    EXPECT_TRUE(edited);
    const std::u16string after = Text(storage.Get());
    EXPECT_EQ(after[0], u'z');
    // Compares from index 1 on: apart from the edited unit, no replacement may have reached the
    // text.
    EXPECT_TRUE(after.compare(1, std::u16string::npos, original, 1) == 0);
}

TEST(CSearcher, GSubExpandsAgainstTheCurrentMatch) {
    Searcher s(u"(\\w+)@(\\w+)", kSearchModeGrep, u"\\2 at \\U\\1");
    CFStringRef result = nullptr;
    OSErr err;
    // Groups are filled in from the last match, so expanding before a find fails with
    // kSearcherNoMatchErr.
    EXPECT_FALSE(s.searcher.ExpandReplacement(nullptr, &result, &err));
    EXPECT_EQ(err, kSearcherNoMatchErr);
    const std::u16string text = u"mail joe@host";
    long start, end;
    bool wrapped;
    ASSERT_TRUE(s.searcher.FindInText(text.data(), s.searcher.Parameters(), 0, 0, 13, &start, &end, &wrapped, &err));
    // Null asks for the searcher's own replacement string. For "joe@host", \2 gives "host" and \U
    // puts \1 in capitals, which makes "host at JOE".
    ASSERT_TRUE(s.searcher.ExpandReplacement(nullptr, &result, &err));
    EXPECT_TRUE(CFEqual(result, CFSTR("host at JOE")));
    CFRelease(result);
    // A template passed in takes the place of the stored one, and the same match serves again
    // without a new find.
    ASSERT_TRUE(s.searcher.ExpandReplacement(CFSTR("<\\1>"), &result, &err));
    EXPECT_TRUE(CFEqual(result, CFSTR("<joe>")));
    CFRelease(result);

    Searcher literal(u"joe", kSearchModeLiteral);
    // Literal mode has nothing to expand, so false comes with noErr and a caller has to look at
    // err to tell this from a failure. The variable still holds the released string's address
    // here, so the null check shows that the call clears it.
    EXPECT_FALSE(literal.searcher.ExpandReplacement(nullptr, &result, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(result, nullptr);
}

}  // namespace

namespace {

TEST(EventWantsReply, ReplyAttributeFirstThenTheEventSource) {
    struct Case {
        int replyRequested;  // -1: absent
        int source;          // -1: absent
        bool wants;
    } cases[] = {{-1, kAEDirectCall, false}, {-1, -1, true}, {-1, 2, true}, {1, kAEDirectCall, true},
                 {0, 3, false}};
    const pid_t self = getpid();
    AEAddressDesc address{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typeKernelProcessID, &self, sizeof self, &address), noErr);
    // A reply attribute that is present decides alone: 1 wants a reply even for a direct call, and
    // 0 refuses one from source 3. Without it, a direct call wants none, while another source or a
    // missing source attribute does.
    for (const Case& c : cases) {
        AppleEvent event{typeNull, nullptr};
        ASSERT_EQ(AECreateAppleEvent('misc', 'test', &address, kAutoGenerateReturnID, kAnyTransactionID, &event),
                  noErr);
        // -1 leaves the attribute out of the event, which is a case of its own and not the same as
        // a stored 0.
        if (c.replyRequested >= 0) {
            Boolean flag = c.replyRequested != 0;
            AEPutAttributePtr(&event, keyReplyRequestedAttr, typeBoolean, &flag, sizeof flag);
        }
        if (c.source >= 0) {
            SInt16 source = static_cast<SInt16>(c.source);
            AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &source, sizeof source);
        }
        EXPECT_EQ(EventWantsReply(event), c.wants) << c.replyRequested << "/" << c.source;
        AEDisposeDesc(&event);
    }
    AEDisposeDesc(&address);
}

}  // namespace

namespace {

TEST(CSearcherStrings, DescriptorsGiveTheirTextAndOtherDescriptorsAreRefused) {
    CSearcher searcher;
    CAETempRecord record;
    record.PutBoolean('Fnd?', true, 0);
    EXPECT_EQ(searcher.SetSearchStringFromDesc(record, false, false), errAECoercionFail);
    EXPECT_EQ(searcher.SetReplaceStringFromDesc(record, false), errAECoercionFail);
    // The refused calls leave both strings unset, which reads as a null pointer and not as an
    // empty string.
    EXPECT_EQ(searcher.SearchString(), nullptr);
    EXPECT_EQ(searcher.ReplaceString(), nullptr);
    EXPECT_EQ(searcher.SetSearchStringFromValue(nullptr, false, false), paramErr);

    CAETempDesc search, replacement;
    search.SetCFString(CFSTR("a\\tb"));
    replacement.SetCFString(CFSTR("x\ry"));
    // The first flag asks for unescaping: the four characters a, backslash, t and b become three,
    // with a real tab between the letters.
    EXPECT_EQ(searcher.SetSearchStringFromDesc(search, true, false), noErr);
    EXPECT_EQ(searcher.SetReplaceStringFromDesc(replacement, false), noErr);
    ASSERT_TRUE(searcher.SearchString());
    EXPECT_EQ(*searcher.SearchString(), u"a\tb");  // unescaped
    ASSERT_TRUE(searcher.ReplaceString());
    EXPECT_EQ(*searcher.ReplaceString(), u"x\ny");  // line breaks made line feeds
}

}  // namespace
