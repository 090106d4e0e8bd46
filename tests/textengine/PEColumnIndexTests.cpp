#include "PaneTestSupport.h"
#include "TextStorageTestSupport.h"

#include "foundation/ObjectRef.h"
#include "textengine/PEColumnIndex.h"

#include <algorithm>
#include <random>
#include <string>

using namespace panetest;

namespace {

constexpr SInt32 kSegment = PEColumnIndex::kSegmentLength;

// Mostly ASCII words, spaces and tabs; now and then a unit no column
// count stands for (accented, wide, a surrogate pair, a combining mark, a
// control) or, with breaks, a line break.
std::u16string RandomText(std::mt19937& random, size_t length, bool breaks) {
    static const char16_t* const kPlain[] = {u"word", u" ", u"\t", u"x", u"if (a)", u"\t\t"};
    static const char16_t* const kOthers[] = {u"\u00E9", u"\u5B57", u"\U0001F600", u"e\u0301", u"\x01", u"\n"};
    std::u16string text;
    while (text.size() < length) {
        if (random() % 1500 == 0)
            text += kOthers[random() % (breaks ? 6 : 5)];
        else
            text += kPlain[random() % 6];
    }
    return text;
}

// An offset near a segment boundary of the index (just before, on or just
// after it), or anywhere.
SInt32 PlaceNear(std::mt19937& random, SInt32 length) {
    SInt32 at = static_cast<SInt32>(random() % static_cast<unsigned>(length + 1));
    if (random() % 2) {
        const SInt32 boundary = at / kSegment * kSegment;
        at = boundary + static_cast<SInt32>(random() % 5) - 2;
    }
    return std::clamp<SInt32>(at, 0, length);
}

struct RecordHolder {
    explicit RecordHolder(const std::u16string& text) : record(PENew(0, nullptr)) {
        PESetText(reinterpret_cast<const UniChar*>(text.data()), static_cast<SInt32>(text.size()), record);
    }
    ~RecordHolder() { PEDispose(record); }
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;
    PERec* record;
};

// The index against counting unit by unit, through random edits before,
// inside, across and after its stretch, on and beside segment boundaries,
// for tab stops of three, four and eight columns: every count ends where
// and at the column the units give, and an aligned end lies where it may.
TEST(PEColumnIndexTest, CountsAsTheUnitsDoThroughEdits) {
    std::mt19937 random(11);
    for (const SInt64 tabColumns : {SInt64(3), SInt64(4), SInt64(8)}) {
        SCOPED_TRACE(tabColumns);
        RecordHolder text(RandomText(random, 40 * kSegment, tabColumns == 4));
        PERec* record = text.record;
        const pe::ColumnMeasure measure = pe::ColumnMeasureFor(7, 7.0 * static_cast<double>(tabColumns));
        ASSERT_EQ(measure.tabColumns, tabColumns);
        PEColumnIndex index;
        // The first count starts half-way, so that a count from before it
        // starts another stretch even in a text of one line.
        SInt32 from = PEGetTextLength(record) / 2, resume = from;
        size_t mostStretches = 0;
        for (int step = 0; step < 600; ++step) {
            const SInt32 length = PEGetTextLength(record);
            if (step % 3 == 0) {
                // An edit: a deletion, an insertion or both, now and then a
                // large one. One draw a statement, so that every compiler
                // draws them in this order.
                SInt32 start = PlaceNear(random, length);
                const unsigned mostDeleted = random() % 20 ? 8 : 3 * kSegment;
                SInt32 end = std::min(length, start + static_cast<SInt32>(random() % mostDeleted));
                const unsigned mostInserted = random() % 20 ? 6 : 2 * kSegment;
                const std::u16string inserted = RandomText(random, random() % mostInserted, true);
                ASSERT_EQ(PEReplaceRange(record, start, end, reinterpret_cast<const UniChar*>(inserted.data()),
                                         static_cast<SInt32>(inserted.size())),
                          noErr);
                index.AdjustForEdit(record, start, end, static_cast<SInt32>(inserted.size()));
                continue;
            }
            // Mostly from where the last count started or just past where it
            // stopped, so that a stretch grows and is reused; now and then from elsewhere, which
            // starts another.
            from = step % 17 == 0 ? PlaceNear(random, length) : (random() % 2 ? from : resume);
            from = std::clamp<SInt32>(from - static_cast<SInt32>(random() % 3), 0, length);
            const SInt32 to = std::min(length, from + static_cast<SInt32>(random() % (12 * kSegment)));
            const SInt64 column = static_cast<SInt64>(random() % 50);
            SInt64 expected = column, counted = column;
            const SInt32 stopped = pe::CountColumnsOfText(record, from, to, measure, &expected);
            ASSERT_EQ(index.CountColumns(record, measure, from, to, &counted), stopped) << step;
            ASSERT_EQ(counted, expected) << step;
            resume = std::min(stopped + 1, length);  // past the unit that stopped it
            mostStretches = std::max(mostStretches, index.StretchCount());
            const SInt32 aligned = index.AlignedEnd(record, measure, from, to, 2 * kSegment);
            ASSERT_LE(aligned, to);
            ASSERT_TRUE(aligned == to || aligned >= from + 2 * kSegment) << step;
        }
        EXPECT_GT(mostStretches, 1U);
        EXPECT_LE(mostStretches, PEColumnIndex::kMostStretches);
    }
}

// A far jump measures hundreds of segments at once, on several threads:
// from the start of a long line with the gap inside it to places far into
// it, and on after an edit there, the counts are the units' own.
TEST(PEColumnIndexTest, AFarJumpCountsAsTheUnitsDo) {
    std::mt19937 random(23);
    static const char16_t* const kPlain[] = {u"word", u" ", u"\t", u"x", u"if (a)", u"\t\t"};
    std::u16string units;
    while (units.size() < 700 * kSegment)
        units += kPlain[random() % 6];
    units[680 * kSegment + 3] = u'\u00E9';  // where every count stops
    RecordHolder text(units);
    PERec* record = text.record;
    const std::u16string typed = u"\tgap";
    ASSERT_EQ(PEReplaceRange(record, 333 * kSegment + 5, 333 * kSegment + 5, reinterpret_cast<const UniChar*>(typed.data()),
                             static_cast<SInt32>(typed.size())),
              noErr);
    const pe::ColumnMeasure measure = pe::ColumnMeasureFor(7, 28);
    PEColumnIndex index;
    const SInt32 length = PEGetTextLength(record);
    for (const SInt32 to : {length, 650 * kSegment + 17, 200 * kSegment, length}) {
        SInt64 expected = 2, counted = 2;
        const SInt32 stopped = pe::CountColumnsOfText(record, 0, to, measure, &expected);
        EXPECT_EQ(index.CountColumns(record, measure, 0, to, &counted), stopped) << to;
        EXPECT_EQ(counted, expected) << to;
    }
    EXPECT_GE(index.SegmentCount(), 700U);
}

// A change of the tab stops is never answered from counts made with the
// old ones.
TEST(PEColumnIndexTest, NewTabStopsCountAfresh) {
    std::mt19937 random(5);
    RecordHolder text(RandomText(random, 8 * kSegment, false));
    PEColumnIndex index;
    for (const SInt64 tabColumns : {SInt64(4), SInt64(3), SInt64(4)}) {
        const pe::ColumnMeasure measure = pe::ColumnMeasureFor(7, 7.0 * static_cast<double>(tabColumns));
        SInt64 expected = 1, counted = 1;
        const SInt32 length = PEGetTextLength(text.record);
        EXPECT_EQ(index.CountColumns(text.record, measure, 0, length, &counted),
                  pe::CountColumnsOfText(text.record, 0, length, measure, &expected));
        EXPECT_EQ(counted, expected) << tabColumns;
    }
}

// A long line laid out in spans, typed into and edited before, inside and
// after the index's segments, with tabs, wide characters that fall back to
// another font and surrogate pairs typed in, is where the same line laid out
// piece by piece (wrapped at more characters than it has, so never in spans)
// is: x of offset and offset of x at random places, after every edit, warm
// and laid out afresh.
TEST(PEColumnIndexTest, SpansOfALongLineStayTrueThroughEdits) {
    NSAutoreleasePool pool;
    std::mt19937 random(23);
    for (const SInt16 tab : {SInt16(4), SInt16(3)}) {
        SCOPED_TRACE(tab);
        const std::u16string line = RandomText(random, 12 * pe::kSpanLength, false);
        PaneFixture spans(u"top\n" + line + u"\nend");
        PaneFixture pieces(u"top\n" + line + u"\nend");
        PESetTabWidth(spans.pane, tab);
        PESetTabWidth(pieces.pane, tab);
        ASSERT_EQ(PESetWrap(pieces.pane, kPEWrapToCharacters, 100 * static_cast<SInt32>(line.size()), true), noErr);
        static const char16_t* const kTyped[] = {u"a", u"\t", u"\u5B57", u"\U0001F600", u"  ", u"\u00E9t\u00E9"};
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(round);
            const SInt32 lineEnd = PEFindLineEnd(4, spans.record);
            const SInt32 at = 4 + PlaceNear(random, lineEnd - 4);
            const SInt32 removed = round % 4 == 3 ? static_cast<SInt32>(random() % 3000) : SInt32(random() % 2);
            const SInt32 end = std::min(lineEnd, at + removed);
            const std::u16string typed = kTyped[random() % 6];
            spans.Replace(at, end, typed);
            pieces.Replace(at, end, typed);
            ASSERT_EQ(PEGetLineCount(pieces.pane), 3);
            if (round % 2)
                ++spans.group->layoutGeneration;  // laid out afresh, from the index alone
            const SInt32 last = PEFindLineEnd(4, spans.record);
            std::vector<SInt32> offsets = {last, at, at + 1};
            for (int k = 0; k < 6; ++k)
                offsets.push_back(4 + static_cast<SInt32>(random() % static_cast<unsigned>(last - 4 + 1)));
            for (SInt32 offset : offsets) {
                ExpectSameHitsAt(spans, pieces, 1, offset);
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_GT(spans.group->columnIndex.SegmentCount(), 0U);
        EXPECT_EQ(pieces.group->columnIndex.SegmentCount(), 0U);
    }
}

// A text storage whose second line is long enough to be counted ahead:
// words, spaces and tabs, with a wide character, an accented one, a
// surrogate pair and a control at a few places. The storage has found its
// longest line, as a window asks when it opens the document.
struct LongLineStorage {
    explicit LongLineStorage(std::mt19937& random) : storage(CTextStorage::Create(nullptr)) {
        static const char16_t* const kPlain[] = {u"word", u" ", u"\t", u"x", u"if (a)", u"\t\t"};
        static const char16_t* const kOthers[] = {u"\u5B57", u"\u00E9", u"\U0001F600", u"\x01"};
        std::u16string line;
        while (line.size() < size_t(PEColumnIndex::kLongLineLength + 60 * kSegment))
            line += kPlain[random() % 6];
        for (const char16_t* other : kOthers)
            line.insert(random() % line.size(), other);
        auto text = Adopt(MakeString(u"top\n" + line + u"\nend"));
        EXPECT_EQ(storage->SetText(text), noErr);
        SInt32 start = 0, length = 0;
        storage->GetLongestLine(&start, &length);
        EXPECT_EQ(start, 4);
    }
    PERec* Record() const { return storage->GetRecord(); }
    SInt32 LineEnd() const { return PEFindLineEnd(4, Record()); }

    SmartPtr<CTextStorage> storage;
};

// Plain words and tabs, now and then a wide character.
std::u16string TypedText(std::mt19937& random, size_t length) {
    std::u16string text = RandomText(random, length, false);
    if (random() % 3 == 0)
        text.insert(random() % (text.size() + 1), u"\u5B57");
    return text;
}

// A pane group's index counting a line its storage counted ahead, and the
// record's own index of long lines: counts from the line's start, from just
// after the units that stop a count and from anywhere, to places far into
// the line, are the units' own, with the storage's tab stops (the counts
// ahead are taken) and with others (they are not), through edits before,
// inside and across the line, some of them larger than a pane's index counts
// again; and the record's index still holds the whole line after each.
TEST(PEColumnIndexTest, ALineCountedAheadCountsAsTheUnitsDoThroughEdits) {
    std::mt19937 random(31);
    for (const SInt64 tabColumns : {SInt64(4), SInt64(3)}) {
        SCOPED_TRACE(tabColumns);
        LongLineStorage text(random);
        PERec* record = text.Record();
        ASSERT_GE(record->longLineColumns.SegmentCount(), size_t(PEColumnIndex::kLongLineLength / kSegment));
        const pe::ColumnMeasure measure = pe::ColumnMeasureFor(7, 7.0 * static_cast<double>(tabColumns));
        PEColumnIndex index;
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            const SInt32 lineEnd = text.LineEnd();
            if (round % 4 == 3) {
                const SInt32 at = 4 + PlaceNear(random, lineEnd - 4);
                const bool large = round % 8 == 7;
                const SInt32 end = std::min(lineEnd, at + static_cast<SInt32>(random() % (large ? 90 * kSegment : 9)));
                const std::u16string typed = TypedText(random, large ? 80 * kSegment : 1 + random() % 5);
                ASSERT_EQ(PEReplaceRange(record, at, end, reinterpret_cast<const UniChar*>(typed.data()),
                                         static_cast<SInt32>(typed.size())),
                          noErr);
                index.AdjustForEdit(record, at, end, static_cast<SInt32>(typed.size()));
                EXPECT_GE(record->longLineColumns.SegmentCount() * 2 * kSegment, size_t(text.LineEnd() - 4));
                continue;
            }
            SInt32 from = 4;
            if (round % 3 == 1) {
                // Just past a unit that stops a count.
                SInt64 ignored = 0;
                const SInt32 stop =
                    pe::CountColumnsOfText(record, 4 + PlaceNear(random, lineEnd - 4), lineEnd, measure, &ignored);
                from = std::min(lineEnd, stop + 1);
            } else if (round % 3 == 2) {
                from = 4 + PlaceNear(random, lineEnd - 4);
            }
            const SInt32 to = from + static_cast<SInt32>(random() % static_cast<unsigned>(lineEnd - from + 1));
            for (const SInt32 end : {to, lineEnd}) {
                SInt64 expected = 3, counted = 3;
                const SInt32 stopped = pe::CountColumnsOfText(record, from, end, measure, &expected);
                ASSERT_EQ(index.CountColumns(record, measure, from, end, &counted), stopped) << from << " " << end;
                ASSERT_EQ(counted, expected) << from << " " << end;
            }
        }
    }
}

// A pane showing a line its storage counted ahead places offsets far into
// it (past tabs, wide characters and a surrogate pair) where a pane whose
// record counted nothing ahead places them, before and after edits.
TEST(PEColumnIndexTest, APaneFindsALineCountedAheadWhereItsUnitsPutIt) {
    NSAutoreleasePool pool;
    std::mt19937 random(37);
    LongLineStorage text(random);
    PaneFixture ahead(text.Record());
    PaneFixture plain(TextOf(text.storage.Get()));
    ASSERT_EQ(plain.record->longLineColumns.SegmentCount(), 0U);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            const SInt32 at = 4 + PlaceNear(random, text.LineEnd() - 4);
            const std::u16string typed = TypedText(random, round % 2 ? 3 : 70 * kSegment);
            const SInt32 end = std::min(text.LineEnd(), at + static_cast<SInt32>(random() % 3000));
            ahead.Replace(at, end, typed);
            plain.Replace(at, end, typed);
        }
        ++ahead.group->layoutGeneration;
        ++plain.group->layoutGeneration;
        ahead.group->columnIndex.Clear();  // the pane's first visit
        const SInt32 lineEnd = text.LineEnd();
        for (const SInt32 offset : {lineEnd, lineEnd - 1, lineEnd / 2, 4 + PlaceNear(random, lineEnd - 4)}) {
            ExpectSameHitsAt(ahead, plain, 1, offset);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
