/*
 * Exercises CTextStorage as a gap buffer with listeners: edits, copies, direct views, words,
 * markers, folds, the longest line and use from a worker thread. The random tests apply each edit
 * both to the storage and to a plain string, then compare the two, so the string serves as the
 * expected answer. Many tests first put the gap in the middle of the text, because reads that
 * cross it are the ones likely to go wrong. MessageRecorder notes what the storage broadcasts,
 * together with the buffer and gap at that moment, which lets a test check the order of message
 * and change.
 */
#include "TextStorageTestSupport.h"
#include "textengine/WordCharacters.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A failing SetText is reported but does not stop the test, since EXPECT_EQ goes on. The string is
// released here, so the storage must not depend on this reference.
SmartPtr<CTextStorage> MakeStorage(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef string = MakeString(text);
    EXPECT_EQ(storage->SetText(string), noErr);
    CFRelease(string);
    return storage;
}

TEST(CTextStorage, RandomEditsAnnounceEveryBufferMoveBeforeItHappens) {
    // The fixed seed makes a failing step come back on each run with the same library.
    std::mt19937 random(7);
    std::u16string model = u"alpha\nbeta\ngamma\n";
    SmartPtr<CTextStorage> storage = MakeStorage(model);
    MessageRecorder recorder(storage.Get());
    PERec* record = storage->GetRecord();
    for (int step = 0; step < 400; ++step) {
        const SInt32 length = static_cast<SInt32>(model.size());
        const SInt32 start = std::uniform_int_distribution<SInt32>(0, length)(random);
        // Removes at most four units and is cut at the text end, so start == end (a pure
        // insertion) also occurs.
        const SInt32 end = std::min(length, start + std::uniform_int_distribution<SInt32>(0, 4)(random));
        // Every 40th step may insert up to 2500 units, enough to make the buffer outgrow its gap
        // now and then; the others insert at most five. Steps divisible by 3 insert newlines, so
        // the line count changes as well.
        const std::u16string inserted(static_cast<size_t>(std::uniform_int_distribution<int>(0, step % 40 ? 5 : 2500)(random)),
                                      step % 3 ? u'x' : u'\n');
        // Taken before the edit, for comparison with what the recorder saw when the message
        // arrived.
        const UniChar* bufferBefore = record->text;
        const SInt32 gapBefore = record->gapStart;
        recorder.heard.clear();
        ASSERT_EQ(storage->ReplaceRange(start, end, reinterpret_cast<const UniChar*>(inserted.data()),
                                        static_cast<SInt32>(inserted.size())),
                  noErr);
        // Counted before the model is changed, since the expected delta is the new count minus
        // this one.
        const SInt32 breaksBefore = static_cast<SInt32>(std::count(model.begin(), model.end(), u'\n'));
        model.replace(start, end - start, inserted);
        // A gap inside or at the edge of the replaced range can swallow it without moving text.
        // With the gap at 10, replacing 8 to 11 moves nothing, but replacing 12 to 14 has to carry
        // units across the gap first. A new buffer counts as a move in either case.
        const bool moved = record->text != bufferBefore || (gapBefore != start && !(start <= gapBefore && gapBefore <= end));
        if (moved) {
            ASSERT_FALSE(recorder.heard.empty());
            EXPECT_EQ(recorder.heard.front().message, u"TextStorageContentsWillRealloc") << step;
            EXPECT_EQ(recorder.heard.front().buffer, bufferBefore);  // heard before the move
            EXPECT_EQ(recorder.heard.front().gapStart, gapBefore);
        }
        // One edit gives exactly one change message, and it is the last one heard, as the use of
        // back() requires.
        ASSERT_EQ(recorder.Count(u"TextStorageContentsChanged"), 1);
        const TextStorageChange& change = recorder.heard.back().change;
        EXPECT_EQ(change.offset, start);
        EXPECT_EQ(change.insertedCount, static_cast<SInt32>(inserted.size()));
        EXPECT_EQ(change.removedCount, end - start);
        // The net change in newlines: replacing two of them by five gives 3, and removing more
        // than are inserted gives a negative number.
        EXPECT_EQ(change.hardLineDelta,
                  static_cast<SInt32>(std::count(model.begin(), model.end(), u'\n')) - breaksBefore);
    }
    EXPECT_EQ(TextOf(storage.Get()), model);
    EXPECT_EQ(storage->GetLineBreakCount(), static_cast<SInt32>(std::count(model.begin(), model.end(), u'\n')));
}

TEST(CTextStorage, CopiesAndCharacterReads) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"0123456789");
    // Units 0 to 4 now lie before the gap and 5 to 9 after it.
    storage->MoveGapTo(5);
    // Starts as something other than noErr, so a call that forgets to set it is noticed.
    OSStatus err = 1;
    struct Case {
        SInt32 start, length;
        OSStatus err;
        std::u16string text;
    };
    // A length that runs past the end is cut (6 with 99 gives four units), and a start exactly at
    // the end gives an empty string, not an error. Negative values give null.
    const Case cases[] = {
        {2, 6, noErr, u"234567"},  // across the gap
        {0, 3, noErr, u"012"},
        {6, 99, noErr, u"6789"},
        {10, 1, noErr, u""},
        {-1, 2, paramErr, u"<null>"},
        {2, -1, paramErr, u"<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CFStringRef text = storage->CopyTextRange(c.start, c.length, &err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(ToU16(text), c.text);
        if (text)
            CFRelease(text);
    }
    CFMutableStringRef mutableText = storage->CopyTextRangeMutable(3, 4, &err);
    ASSERT_NE(mutableText, nullptr);
    CFStringAppend(mutableText, CFSTR("!"));
    EXPECT_EQ(ToU16(mutableText), u"3456!");
    CFRelease(mutableText);

    UniChar small[3];
    SInt32 copied = -1;
    // Five units are asked for but only three fit: the call fails, yet it fills the buffer and
    // reports how many units it wrote.
    EXPECT_EQ(storage->GetChars(small, 3, 3, 8, &copied), -8785);
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(small), 3), u"345");
    EXPECT_EQ(storage->GetChars(nullptr, 3, 0, 2, &copied), paramErr);
    // The last two numbers are start and end, not start and length: 1 to 3 copies two units.
    EXPECT_EQ(storage->GetChars(small, 3, 1, 3, &copied), noErr);
    EXPECT_EQ(copied, 2);

    CRangeList ranges;
    ranges.AddRange(1, 3);
    ranges.AddRange(6, 8);
    SInt32 length = 0;
    OSErr rangeErr = 1;
    // Each range is followed by a newline in the result, including the last one. The caller frees
    // the block with free().
    UniChar* joined = storage->CopyCharsForRanges(&ranges, &length, &rangeErr);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(joined), static_cast<size_t>(length)), u"12\n67\n");
    free(joined);
    // The text ends at 10, so this range makes the whole call fail; the two valid ranges do not
    // give a partial result.
    ranges.AddRange(9, 12);
    EXPECT_EQ(storage->CopyCharsForRanges(&ranges, &length, &rangeErr), nullptr);
    EXPECT_EQ(rangeErr, paramErr);

    EXPECT_EQ(storage->SetText(nullptr), paramErr);
    // Offset 3 holds the digit 3 and not a line feed, so the offset comes back unchanged.
    EXPECT_EQ(storage->SkipLineFeedAt(3), 3);
}

TEST(CTextStorage, DirectViewsOfTheTextMakeItContiguous) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"hello\nworld");
    // Splits the text, so that a pointer to the whole of it can only be had by moving the gap or
    // copying.
    storage->MoveGapTo(3);
    {
        // The inner scope ends the view before the gap is moved again below.
        StTextCharacters characters(storage.Get());
        OSErr err = 1;
        const UniChar* units = characters.GetCharacters(&err);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(units, storage->GetRecord()->text);  // the storage's own buffer
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), characters.GetLength()), u"hello\nworld");
    }
    storage->MoveGapTo(2);
    OSStatus err = 1;
    CFStringRef direct = storage->CreateTextStringNoCopy(&err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(ToU16(direct), u"hello\nworld");
    // The gap has gone to the end of the 11 units, which leaves the text in one piece.
    EXPECT_EQ(storage->GetRecord()->gapStart, 11);
    // Released before RemoveGap, which may change the buffer the string could still refer to.
    CFRelease(direct);

    storage->RemoveGap();
    EXPECT_EQ(storage->GetRecord()->gapLength, 0);
    EXPECT_EQ(TextOf(storage.Get()), u"hello\nworld");
}

TEST(CTextStorage, WholeTextReplacementBroadcastsAndKeepsMarkersInside) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"some text here");
    // The marker runs to the end of the 14 units, so the shorter text below cannot hold either of
    // its ends.
    ASSERT_EQ(storage->AddMarker(5, 14, CFSTR("tail"), false), noErr);
    MessageRecorder recorder(storage.Get());
    auto* buffer = static_cast<UniChar*>(malloc(3 * sizeof(UniChar)));
    buffer[0] = 'a';
    buffer[1] = '\n';
    buffer[2] = 'b';
    // The storage takes over the malloc'd block itself, as the pointer comparison below shows, so
    // the test must not free it.
    ASSERT_EQ(storage->AdoptText(buffer, 3), noErr);
    EXPECT_EQ(storage->GetRecord()->text, buffer);
    EXPECT_EQ(TextOf(storage.Get()), u"a\nb");
    EXPECT_EQ(storage->GetLineBreakCount(), 1);
    ASSERT_GE(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard.front().message, u"TextStorageContentsWillRealloc");
    EXPECT_EQ(recorder.Count(u"TextStorageContentsReplaced"), 1);
    SInt32 start, end;
    ASSERT_TRUE(storage->GetMarker(0, &start, &end, nullptr));
    // Both ends, 5 and 14, are pulled back to the new length 3; the marker stays as an empty one
    // and is not removed.
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(storage->AdoptText(nullptr, 2), paramErr);
}

TEST(CTextStorage, FoldPointsFollowEdits) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"f() {\n  body\n}\n");
    // From the opening brace at 4 to just after the closing brace at 13.
    ASSERT_EQ(storage->GetFoldPoints()->AddFold(4, 14, 1), noErr);
    const UniChar more[] = {'x', 'y'};
    ASSERT_EQ(storage->ReplaceRange(8, 8, more, 2), noErr);  // inside the body
    SInt32 start, end;
    ASSERT_TRUE(storage->GetFoldPoints()->GetRange(0, &start, &end));
    EXPECT_EQ(start, 4);
    // An insertion inside the fold moves only its end: 14 + 2.
    EXPECT_EQ(end, 16);
    ASSERT_EQ(storage->ReplaceRange(0, 1, more, 2), noErr);  // before it
    storage->GetFoldPoints()->GetRange(0, &start, &end);
    // One unit replaced by two before the fold moves both ends by 1.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 17);
    EXPECT_EQ(storage->GetFoldPointCount(), 1);
}

TEST(CTextStorage, ReplaceThroughAPaneShiftsTheSelection) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"one two three");
    TestPane pane(storage.Get());
    // Lies wholly behind the replaced word, so it has to move with the text.
    pane.selection.SetSelection(8, 13);  // "three"
    const std::u16string word = u"2";
    ASSERT_EQ(storage->Replace(reinterpret_cast<const UniChar*>(word.data()), 1, 4, 7, CFSTR("Replace"), &pane.view),
              noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"one 2 three");
    SInt32 start, end;
    pane.selection.GetSelection(&start, &end);
    // Three units became one, so the selection moves back by two, from 8 and 13 to 6 and 11.
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    ASSERT_EQ(storage->CountUndoSteps(), 1);
    // The replacement starts at 4 and is one unit long.
    EXPECT_EQ(storage->GetNewestUndoStep()->insertedEnd, 5);
    // Both calls are refused with paramErr: the first passes no pane, the second a range up to 99
    // in a text of 11 units.
    EXPECT_EQ(storage->Replace(nullptr, 0, 0, 1, nullptr, nullptr), paramErr);
    EXPECT_EQ(storage->Replace(nullptr, 0, 5, 99, nullptr, &pane.view), paramErr);

    ASSERT_EQ(storage->Undo(&pane.view), noErr);
    EXPECT_EQ(TextOf(storage.Get()), u"one two three");
    // Undo brings back the selection along with the text.
    pane.selection.GetSelection(&start, &end);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 13);
}

TEST(CTextStorage, WordsAndWordText) {
    // The tests that deal in words build the character sets first and stop if that fails.
    ASSERT_TRUE(InitWordCharacterSets());
    SmartPtr<CTextStorage> storage = MakeStorage(u"don't stop 3.14 it\u2019s snake_case, well-known 'quoted'");
    storage->MoveGapTo(9);  // inside "stop"
    const SInt32 length = storage->GetTextLength();
    EXPECT_EQ(storage->CountWords(0, length, nullptr), 8);
    EXPECT_EQ(storage->CountWords(0, 10, nullptr), 2);
    // The range covers only "st" of "stop"; a part of a word counts as one word.
    EXPECT_EQ(storage->CountWords(6, 8, nullptr), 1);

    dispatch_semaphore_t cancel = dispatch_semaphore_create(0);
    // Signalled before the count starts, so the count gives up and returns 0 instead of a partial
    // number.
    dispatch_semaphore_signal(cancel);
    EXPECT_EQ(storage->CountWords(0, length, cancel), 0);
    dispatch_release(cancel);

    struct Case {
        SInt32 mode, selStart, selEnd;
        std::u16string word;
        SInt32 start, end;
    };
    // In mode 1 a caret right behind a word still finds it, and a selection is narrowed to its
    // word: 32 to 44 has a space at both ends, which leaves 33 to 43. Quotes around a word are
    // left out, while an apostrophe inside one is kept.
    const Case cases[] = {
        {0, 2, 2, u"don't", 0, 5},
        {1, 10, 10, u"stop", 6, 10},  // just after the word
        {0, 10, 10, u"<null>", 0, 0},  // mode 0 looks only at the offset
        {1, 18, 18, u"it\u2019s", 16, 20},  // at the apostrophe
        {1, 32, 44, u"well-known", 33, 43},  // the selection's word characters
        {1, 47, 47, u"quoted", 45, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selStart);
        SInt32 start = 0, end = 0;
        OSStatus err = 1;
        CFStringRef word = storage->CopyWordText(c.mode, c.selStart, c.selEnd, &start, &end, &err);
        EXPECT_EQ(ToU16(word), c.word);
        if (word) {
            EXPECT_EQ(err, noErr);
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
            CFRelease(word);
        } else {
            // Without a word the result is null with this error; start and end are not checked
            // then.
            EXPECT_EQ(err, -1728);
        }
    }
}

TEST(WordCharacters, BoundariesAndSkipping) {
    ASSERT_TRUE(InitWordCharacterSets());
    const std::u16string text = u"ab_1 \u00e9t\u00e9-x";
    const auto* units = reinterpret_cast<const UniChar*>(text.data());
    const SInt32 length = static_cast<SInt32>(text.size());
    struct Case {
        SInt32 index;
        bool boundary;
    };
    // The words are 0 to 4 and 5 to 8, the hyphen is at 8 and the x at 9. Both ends of a word are
    // boundaries, as are the text end at 10 and an offset before the text. An underscore, a digit
    // and an accented letter do not break a word.
    const Case cases[] = {{0, true}, {1, false}, {3, false}, {4, true}, {5, true}, {6, false}, {8, true}, {10, true}, {-3, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsWordBoundary(units, c.index, length), c.boundary) << c.index;
        EXPECT_EQ(IsInsideWord(units, c.index, length), !c.boundary) << c.index;
    }
    // The last argument gives the direction, true being forward. From 1 the skip stops at the
    // space at 4; backward from 8 it stops at 5, the start of the second word.
    EXPECT_EQ(SkipWordCharacters(units, 1, length, true), 4);
    EXPECT_EQ(SkipWordCharacters(units, 3, length, false), 0);
    EXPECT_EQ(SkipWordCharacters(units, 8, length, false), 5);
    // A space stands at 4, so there is nothing to skip and the offset comes back.
    EXPECT_EQ(SkipWordCharacters(units, 4, length, true), 4);
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(GetUppercaseLetterSet(), 'Q'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(GetDecimalDigitSet(), '7'));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(GetWordCharacterSet(), '-'));
}

}  // namespace

#include "TestSupport.h"

namespace {

// A text of megabytes is measured in groups of lines: the longest line is
// the first of the widest, wherever the groups and the gap fall.
TEST(CTextStorage, TheLongestLineOfALargeTextIsTheFirstOfTheWidest) {
    // Filler lines have at most 199 units, which even as tabs of four columns come to 796, far
    // below the widest lines added later.
    std::mt19937 random(9);
    std::u16string text;
    while (text.size() < (size_t(3) << 20)) {
        std::u16string line(random() % 200, u'y');
        for (char16_t& unit : line)
            if (random() % 9 == 0)
                unit = u'\t';
        text += line + u'\n';
    }
    // Two lines of the same widest columns, far apart; the first names it.
    const std::u16string widest = u"\t" + std::u16string(5000, u'w');
    // The later line goes in first, so that its insertion does not shift the place searched for
    // the earlier one.
    const size_t first = (size_t(3) << 19) + 7, second = text.size() - 3;
    text.insert(text.find(u'\n', second) + 1, widest + u'\n');
    // The three spaces make this line longer in units but not in columns, since the tab takes up
    // the rest of the first four. The tie must therefore be settled by position.
    text.insert(text.find(u'\n', first) + 1, std::u16string(3, u' ') + widest + u'\n');
    SmartPtr<CTextStorage> storage = MakeStorage(text);
    const std::u16string typed = u"ab\n";
    // Puts the gap in the middle of the text, before both wide lines, and shifts them by three
    // units.
    ASSERT_EQ(storage->ReplaceRange(1 << 20, 1 << 20, reinterpret_cast<const UniChar*>(typed.data()), 3), noErr);
    text.insert(size_t(1) << 20, typed);
    EXPECT_EQ(storage->GetLongestLineColumns(), 4 + 5000);  // the tab reaches column 4 from 0 and from 3
    SInt32 start = -1, length = -1;
    storage->GetLongestLine(&start, &length);
    // The leading spaces occur only before the first wide line, so the search cannot land on the
    // second.
    EXPECT_EQ(start, static_cast<SInt32>(text.find(std::u16string(3, u' ') + widest)));
    EXPECT_EQ(length, static_cast<SInt32>(widest.size() + 3));
}

TEST(CTextStorage, LongestLineFollowsEditsAndTheTabWidth) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"ab\n\tx\nabcd\n");
    MessageRecorder recorder(storage.Get());
    EXPECT_EQ(storage->GetLongestLineColumns(), 5);  // the tab reaches column 4
    SInt32 start = -1, length = -1;
    storage->GetLongestLine(&start, &length);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 2);
    recorder.heard.clear();

    const std::u16string more = u"123";
    ASSERT_EQ(storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(more.data()), 3), noErr);  // "123ab"
    EXPECT_EQ(storage->GetLongestLineColumns(), 5);
    ASSERT_EQ(storage->ReplaceRange(9, 9, reinterpret_cast<const UniChar*>(more.data()), 3), noErr);  // "abcd123"
    EXPECT_EQ(storage->GetLongestLineColumns(), 7);
    // One message for two edits: the first made another line of 5 columns and left the maximum
    // alone, the second raised it to 7.
    EXPECT_EQ(recorder.Count(u"TextStorageLongestLineChanged"), 1);

    storage->SetTabWidth(8);
    // The main loop runs before the count is checked, because the message for a new tab width need
    // not come from within SetTabWidth.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(600));
    EXPECT_EQ(recorder.Count(u"TextStorageLongestLineChanged"), 2);
    EXPECT_EQ(storage->GetLongestLineColumns(), 9);  // "\tx" at tab width 8

    // Shrinking the longest line is measured again.
    ASSERT_EQ(storage->ReplaceRange(6, 8, nullptr, 0), noErr);  // "\tx" -> ""
    // The longest line is gone, so the answer falls back to the 7 columns of the first line.
    EXPECT_EQ(storage->GetLongestLineColumns(), 7);
}

// The longest line's columns measured from nothing, the model's answer.
SInt32 LongestColumnsOf(const std::u16string& text, SInt32 tabWidth) {
    SInt32 longest = 0, column = 0;
    for (char16_t unit : text) {
        if (unit == u'\n') {
            column = 0;
            continue;
        }
        // A tab goes to the next multiple of the width, even from a multiple: at width 4, columns
        // 0 and 3 both lead to 4, and column 4 leads to 8.
        column = unit == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
        // Updated for each unit, so a last line without a newline counts too.
        longest = std::max(longest, column);
    }
    return longest;
}

TEST(CTextStorage, LongestLineFollowedThroughRandomEditsMatchesAFullMeasure) {
    std::mt19937 random(11);
    // Two of the six characters are tabs, because an edit before a tab may change its width and so
    // leave the line's columns as they were.
    const std::u16string alphabet = u"ab\t\t\n ";
    auto randomText = [&](int most) {
        std::u16string text(static_cast<size_t>(std::uniform_int_distribution<int>(0, most)(random)), u'a');
        for (char16_t& unit : text)
            unit = alphabet[random() % alphabet.size()];
        return text;
    };
    for (SInt16 tabWidth : {1, 3, 4, 8}) {
        std::u16string model = randomText(60);
        SmartPtr<CTextStorage> storage = MakeStorage(model);
        storage->SetTabWidth(tabWidth);
        ASSERT_EQ(storage->GetLongestLineColumns(), LongestColumnsOf(model, tabWidth));
        for (int step = 0; step < 1500; ++step) {
            const SInt32 length = static_cast<SInt32>(model.size());
            const SInt32 start = std::uniform_int_distribution<SInt32>(0, length)(random);
            // Mostly typing (no breaks, nothing removed), which is followed without a measure.
            const bool typing = step % 4 != 0;
            const SInt32 end = typing ? start : std::min(length, start + std::uniform_int_distribution<SInt32>(0, 6)(random));
            std::u16string inserted = randomText(typing ? 3 : 8);
            // Turns the breaks into letters, which keeps these steps the plain typing they are
            // meant to be.
            if (typing)
                std::replace(inserted.begin(), inserted.end(), u'\n', u'b');
            ASSERT_EQ(storage->ReplaceRange(start, end, reinterpret_cast<const UniChar*>(inserted.data()),
                                            static_cast<SInt32>(inserted.size())),
                      noErr);
            model.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
            ASSERT_EQ(storage->GetLongestLineColumns(), LongestColumnsOf(model, tabWidth))
                << "tab width " << tabWidth << ", step " << step;
            SInt32 lineStart = -1, lineLength = -1;
            storage->GetLongestLine(&lineStart, &lineLength);
            // Several lines may share the greatest width, so the test does not ask for a
            // particular one. It checks that the range starts and ends at line limits and is as
            // wide as reported.
            ASSERT_TRUE(lineStart == 0 || model[static_cast<size_t>(lineStart - 1)] == u'\n');
            ASSERT_TRUE(lineStart + lineLength == static_cast<SInt32>(model.size()) ||
                        model[static_cast<size_t>(lineStart + lineLength)] == u'\n');
            ASSERT_EQ(LongestColumnsOf(model.substr(static_cast<size_t>(lineStart), static_cast<size_t>(lineLength)),
                                       tabWidth),
                      storage->GetLongestLineColumns());
        }
    }
}

class TagManagerStandIn : public CBroadcaster {};

TEST(CTextStorage, TagMessagesArmTheReloadTimerOnce) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"text");
    TagManagerStandIn manager;
    manager.AddListener(storage.Get());
    // Two empty sets have equal contents, so the storage can tell them apart only by address.
    CFSetRef held = CFSetCreate(nullptr, nullptr, 0, &kCFTypeSetCallBacks);
    CFSetRef other = CFSetCreate(nullptr, nullptr, 0, &kCFTypeSetCallBacks);
    storage->SetUnionTagSet(held);

    manager.BroadcastMessageWithPointer(kMsgCTagsUnifiedSetInvalidated, const_cast<void*>(static_cast<const void*>(other)));
    EXPECT_FALSE(storage->IsCtagsReloadArmed());  // not the set held here
    manager.BroadcastMessageWithPointer(kMsgCTagsUnifiedSetInvalidated, const_cast<void*>(static_cast<const void*>(held)));
    EXPECT_TRUE(storage->IsCtagsReloadArmed());
    // Sent while the timer is already armed; a single wait below must still see it disarmed.
    manager.BroadcastSimpleMessage(kMsgCtagsKnownTagsSetDidChange);
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return !storage->IsCtagsReloadArmed(); }, std::chrono::seconds(3)));
    manager.BroadcastSimpleMessage(kMsgCtagsKnownTagsSetDidChange);
    // Once the timer has fired, a new message arms it again.
    EXPECT_TRUE(storage->IsCtagsReloadArmed());
    CFRelease(other);
    CFRelease(held);
    manager.RemoveListener(storage.Get());
}

}  // namespace

#include <thread>

namespace {

TEST(CTextStorage, WorkerThreadsCountAndCopyWithoutMovingTheGap) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"one two\nthree four five\nsix");
    storage->MoveGapTo(10);  // inside "three"
    SInt32 words = 0;
    std::u16string copied;
    // Starts as true so that the check below fails unless the worker has really compared the
    // pointers.
    bool ownBuffer = true;
    std::thread worker([&] {
        words = storage->CountWords(0, storage->GetTextLength(), nullptr);
        StTextCharacters characters(storage.Get());
        OSErr err = 1;
        const UniChar* units = characters.GetCharacters(&err);
        ownBuffer = units == storage->GetRecord()->text;
        // Copied while characters is still alive, since its pointer may end with it.
        copied.assign(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(characters.GetLength()));
    });
    // The results are read only after the join, so the two threads do not touch them at the same
    // time.
    worker.join();
    EXPECT_EQ(words, 6);
    EXPECT_EQ(copied, u"one two\nthree four five\nsix");
    EXPECT_FALSE(ownBuffer);  // a copy: only the main thread moves the gap
    EXPECT_EQ(storage->GetRecord()->gapStart, 10);
}

}  // namespace
