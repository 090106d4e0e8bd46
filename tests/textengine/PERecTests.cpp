/*
 * Checks a text record, a UTF-16 buffer with a gap at the last edit, against a plain
 * std::u16string that receives the same edits. The helpers build a record, read it back and derive
 * the expected line starts directly from the string, so the record's line index is compared with
 * an independent answer. Tests that register the hook take a snapshot of the record before each
 * operation, since the hook compares what it sees with that snapshot.
 */
#include "textengine/PERec.h"
#include "textengine/PEView.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct RecordDeleter {
    void operator()(PERec* record) const { PEDispose(record); }
};
using RecordPtr = std::unique_ptr<PERec, RecordDeleter>;

// EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
// returning void.
RecordPtr MakeRecord(const std::u16string& text) {
    RecordPtr record(PENew(0, nullptr));
    EXPECT_EQ(PESetText(reinterpret_cast<const UniChar*>(text.data()), static_cast<SInt32>(text.size()), record.get()),
              noErr);
    return record;
}

// Reads through PEGetText, whereas ExpectRecordMatches looks into the buffer itself. The count
// starts at -1 so that a call which never wrote it would fail.
std::u16string TextOf(const PERec* record) {
    std::u16string text(static_cast<size_t>(PEGetTextLength(record)), u'\0');
    SInt32 copied = -1;
    EXPECT_EQ(PEGetText(record, 0, PEGetTextLength(record), reinterpret_cast<UniChar*>(text.data()),
                        static_cast<SInt32>(text.size()), &copied),
              noErr);
    EXPECT_EQ(copied, static_cast<SInt32>(text.size()));
    return text;
}

// A start is the offset just after a break, so n breaks give n + 1 starts. "a\n" gives 0 and 2,
// the last being an empty line at the text's end.
std::vector<SInt32> LineStartsOf(const std::u16string& text, bool formFeeds) {
    std::vector<SInt32> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || (formFeeds && text[i] == u'\f'))
            starts.push_back(static_cast<SInt32>(i + 1));
    return starts;
}

// Everything the record tells about its text agrees with the model.
void ExpectRecordMatches(PERec* record, const std::u16string& model) {
    ASSERT_EQ(record->textLength, static_cast<SInt32>(model.size()));
    ASSERT_GE(record->gapStart, 0);
    ASSERT_LE(record->gapStart, record->textLength);
    ASSERT_GE(record->gapLength, 0);
    // Offsets before the gap index the buffer directly; later ones skip the gap. With gapStart 4
    // and gapLength 3, unit 4 is read from text[7].
    for (SInt32 i = 0; i < record->textLength; ++i) {
        const UniChar unit = i < record->gapStart ? record->text[i] : record->text[i + record->gapLength];
        ASSERT_EQ(unit, model[i]) << "at " << i;
    }
    const auto starts = LineStartsOf(model, record->formFeedBreaks);
    ASSERT_EQ(record->lineBreakCount, static_cast<SInt32>(starts.size() - 1));
    ASSERT_EQ(PECountHardLines(record), static_cast<SInt32>(starts.size()));
    for (size_t line = 0; line < starts.size(); ++line)
        ASSERT_EQ(PEGetOffsetOfHardLine(record, static_cast<SInt32>(line)), starts[line]) << "line " << line;
    size_t line = 0;
    for (SInt32 offset = 0; offset <= record->textLength; ++offset) {
        while (line + 1 < starts.size() && starts[line + 1] <= offset)
            ++line;
        ASSERT_EQ(PEGetHardLineOfOffset(record, offset), static_cast<SInt32>(line)) << "offset " << offset;
        ASSERT_EQ(PEFindLineStart(offset, record), starts[line]);
        // A line's end is the offset of its break, not the one after it; the last line has no
        // break and ends at the text length.
        const SInt32 end = line + 1 < starts.size() ? starts[line + 1] - 1 : record->textLength;
        ASSERT_EQ(PEFindLineEnd(offset, record), end);
    }
}

struct ReallocWatch {
    const UniChar* buffer = nullptr;
    SInt32 gapStart = 0;
    SInt32 gapLength = 0;
    int calls = 0;
    bool stateWasCurrent = true;  // the hook saw the record before the change

    static void Hook(PERec* record, void* context) {
        auto* watch = static_cast<ReallocWatch*>(context);
        ++watch->calls;
        // Every call during one edit is compared with the same snapshot, so a second call made
        // after the buffer or gap had already changed would also clear the flag.
        if (record->text != watch->buffer || record->gapStart != watch->gapStart)
            watch->stateWasCurrent = false;
    }
    void Remember(const PERec* record) {
        buffer = record->text;
        gapStart = record->gapStart;
        gapLength = record->gapLength;
    }
};

TEST(PERec, RandomEditScriptMatchesAPlainStringModel) {
    std::mt19937 random(20261219);
    // Four of the twelve units are breaks under the form feed rule and three without it, so edits
    // often create, join and remove lines.
    const std::u16string alphabet = u"ab\ncd\n\f xy\u00e9\n";
    for (bool formFeeds : {false, true}) {
        SCOPED_TRACE(formFeeds);
        std::u16string model = u"first\nsecond\n\nthird";
        RecordPtr record = MakeRecord(model);
        PESetFormFeedBreaks(record.get(), formFeeds);
        ReallocWatch watch;
        record->willReallocProc = &ReallocWatch::Hook;
        record->willReallocContext = &watch;
        for (int step = 0; step < 600; ++step) {
            const SInt32 length = static_cast<SInt32>(model.size());
            SInt32 start = std::uniform_int_distribution<SInt32>(0, length)(random);
            SInt32 end = std::min(length, start + std::uniform_int_distribution<SInt32>(0, 6)(random));
            if (step % 7 == 0)
                end = start;  // pure insertion
            std::u16string inserted;
            // Every fiftieth step may insert up to 3000 units instead of 8, to put pressure on the
            // gap's room.
            const int insertCount = std::uniform_int_distribution<int>(0, step % 50 == 0 ? 3000 : 8)(random);
            for (int i = 0; i < insertCount; ++i)
                inserted += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];

            watch.Remember(record.get());
            const int callsBefore = watch.calls;
            ASSERT_EQ(PEReplaceRange(record.get(), start, end, reinterpret_cast<const UniChar*>(inserted.data()),
                                     static_cast<SInt32>(inserted.size())),
                      noErr);
            model.replace(start, end - start, inserted);

            // The buffer only moved, grew, or had text moved across its gap after the hook was told.
            const bool bufferMoved = record->text != watch.buffer;
            // A gap at either end of the replaced range, or inside it, can absorb the deleted
            // units where they lie. With the range [3, 8) and the gap at 5 nothing kept has to
            // move; with the gap at 10, units 8 and 9 must cross it. A gap of no length has
            // nothing to move across.
            const bool gapMovedText = watch.gapStart != start && watch.gapStart != end &&
                                      !(start < watch.gapStart && watch.gapStart < end) && watch.gapLength > 0;
            if (bufferMoved || gapMovedText) {
                // Only a missing call fails: the hook may also run when neither condition holds.
                EXPECT_GT(watch.calls, callsBefore) << "step " << step;
            }
            EXPECT_TRUE(watch.stateWasCurrent) << "step " << step;
            // The gap is left right behind the inserted text, so typing on from there needs no
            // move.
            EXPECT_EQ(record->gapStart, start + static_cast<SInt32>(inserted.size()));
            // The full comparison visits every offset, so it runs on every 25th step and on the
            // last nine.
            if (step % 25 == 0 || step > 590)
                ExpectRecordMatches(record.get(), model);
        }
        ExpectRecordMatches(record.get(), model);
        EXPECT_EQ(TextOf(record.get()), model);
        PERemoveGap(record.get());
        EXPECT_EQ(record->gapLength, 0);
        EXPECT_EQ(record->gapStart, record->textLength);
        ExpectRecordMatches(record.get(), model);
    }
}

TEST(PERec, GapMovesKeepTheTextAndAnnounceThemselves) {
    RecordPtr record = MakeRecord(u"abc\ndef\nghi");
    ReallocWatch watch;
    record->willReallocProc = &ReallocWatch::Hook;
    record->willReallocContext = &watch;
    // The text has 11 units. The list covers both ends, a repeated move to the same place, and
    // offsets outside the text, which are clamped to 0 and 11.
    for (SInt32 offset : {4, 0, 11, 11, 7, -5, 99}) {
        watch.Remember(record.get());
        const SInt32 before = record->gapStart;
        PEMoveGapTo(record.get(), offset);
        const SInt32 expected = std::clamp(offset, 0, 11);
        EXPECT_EQ(record->gapStart, expected);
        if (before == expected) {
            EXPECT_EQ(record->gapStart, watch.gapStart);
        }
        ExpectRecordMatches(record.get(), u"abc\ndef\nghi");
    }
    EXPECT_TRUE(watch.stateWasCurrent);
    EXPECT_EQ(PEGetContiguousText(record.get())[5], u'e');
    EXPECT_EQ(record->gapStart, 11);
}

TEST(PERec, GetTextCopiesAcrossTheGapAndReportsShortDestinations) {
    RecordPtr record = MakeRecord(u"0123456789");
    // With the gap at 4, a copy of five units from 2 takes two from before the gap and three from
    // after it.
    PEMoveGapTo(record.get(), 4);
    struct Case {
        SInt32 start, length, dstLength;
        bool nullDst;
        OSErr err;
        SInt32 copied;
        std::u16string text;
    };
    // The length is first cut at the text's end, which is no error: 5 units from 8 give 2. A short
    // destination is an error but still receives what fits. A null destination is accepted when
    // nothing is asked for, and rejected arguments set the count to 0.
    const Case cases[] = {
        {2, 5, 5, false, noErr, 5, u"23456"},
        {0, 10, 10, false, noErr, 10, u"0123456789"},
        {2, 5, 3, false, -8785, 3, u"234"},
        {8, 5, 5, false, noErr, 2, u"89"},  // cut at the text end
        {10, 3, 3, false, noErr, 0, u""},
        {0, 3, 0, true, -50, 0, u""},
        {0, 0, 0, true, noErr, 0, u""},
        {-1, 2, 2, false, -50, 0, u""},
        {1, -2, 2, false, -50, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.length << "," << c.dstLength);
        std::u16string dst(16, u'#');
        SInt32 copied = -1;
        EXPECT_EQ(PEGetText(record.get(), c.start, c.length, c.nullDst ? nullptr : reinterpret_cast<UniChar*>(dst.data()),
                            c.dstLength, &copied),
                  c.err);
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(dst.substr(0, static_cast<size_t>(c.copied)), c.text);
    }
}

TEST(PERec, SettingTextChecksItsArguments) {
    // Only the address of the still unconstructed pointer is passed, as a unique value to find
    // again in refCon.
    RecordPtr record(PENew(kPENewPrintRecord, &record));
    EXPECT_TRUE(record->isPrintRecord);
    EXPECT_EQ(record->refCon, &record);
    // Null text is refused with a length but accepted with length 0, which leaves the record
    // empty.
    EXPECT_EQ(PESetText(nullptr, 3, record.get()), paramErr);
    EXPECT_EQ(PESetText(nullptr, 0, record.get()), noErr);
    EXPECT_EQ(PEGetTextLength(record.get()), 0);
    EXPECT_EQ(PEFindLineEnd(5, record.get()), 0);
    const UniChar x = u'x';
    // A range reaching past the text's end is refused, not clamped as PEMoveGapTo does with its
    // offset.
    EXPECT_EQ(PEReplaceRange(record.get(), 0, 1, &x, 1), paramErr);
    EXPECT_EQ(PEReplaceRange(record.get(), 0, 0, nullptr, 1), paramErr);
    EXPECT_EQ(PEGetCharacter(record.get(), 0), 0);
}

// A text of several megabytes is indexed a piece at a time on several
// threads: with the gap in its middle, breaks on the pieces' edges and both
// break rules, every line starts where the units say.
TEST(PERec, ALargeTextIsIndexedAsItsUnitsSay) {
    std::mt19937 random(3);
    // 5 << 19 is 2,621,440 units, or 5 MB at two bytes each.
    std::u16string model(size_t(5) << 19, u'x');
    for (size_t i = 0; i < model.size(); i += 1 + random() % 120)
        model[i] = random() % 7 ? u'\n' : u'\f';
    // Puts a break on the last unit before each multiple of 1,048,576 and on the first unit after
    // it.
    for (size_t edge = size_t(1) << 20; edge < model.size(); edge += size_t(1) << 20)
        model[edge - 1] = model[edge] = u'\n';
    RecordPtr record = MakeRecord(model);
    const std::u16string typed = u"a\nb";
    // Typing here leaves the gap at 1,310,726, inside the text, as the checks below require.
    const SInt32 middle = static_cast<SInt32>(model.size() / 2) + 3;
    ASSERT_EQ(PEReplaceRange(record.get(), middle, middle, reinterpret_cast<const UniChar*>(typed.data()), 3), noErr);
    model.insert(size_t(middle), typed);
    // The expected starts differ between the passes, so the index must follow the rule when it is
    // switched on and off again.
    for (const bool formFeeds : {true, false}) {
        PESetFormFeedBreaks(record.get(), formFeeds);
        ASSERT_GT(record->gapStart, 0);
        ASSERT_LT(record->gapStart, record->textLength);
        const auto starts = LineStartsOf(model, formFeeds);
        ASSERT_EQ(PECountHardLines(record.get()), static_cast<SInt32>(starts.size()));
        for (size_t line = 0; line < starts.size(); ++line)
            ASSERT_EQ(PEGetOffsetOfHardLine(record.get(), static_cast<SInt32>(line)), starts[line]) << line;
    }
}

TEST(PERec, LineFeedCountAndPaneLineQueries) {
    const std::u16string text = u"a\nb\n\nc\fd\n";
    // The form feed is not counted, whatever rule a record uses.
    EXPECT_EQ(PECountLineFeeds(reinterpret_cast<const UniChar*>(text.data()), static_cast<UInt32>(text.size())), 4);
    EXPECT_EQ(PECountLineFeeds(nullptr, 4), 0);
    RecordPtr record = MakeRecord(text);
    PEView view;
    view.record = record.get();
    EXPECT_EQ(PEGetHardLineIndex(&view, 5), 3);
    EXPECT_EQ(PEGetHardLineOffset(&view, 3), 5);
    EXPECT_EQ(PECountHardLinesFromHint(&view, 9, 1, 2), 4);
    PESetFormFeedBreaks(record.get(), true);
    EXPECT_EQ(record->lineBreakCount, 5);
    EXPECT_EQ(PEGetHardLineIndex(&view, 7), 4);
}

}  // namespace
