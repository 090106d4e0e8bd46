#include "textengine/PELineIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// The index keeps each start's low 16 bits and a table of 65,536-unit pages:
// these texts put breaks on and around the pages' edges, across several
// pages at once, and in lines longer than a page.

namespace {

constexpr SInt32 kPage = 65536;

const UniChar* Units(const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); }
SInt32 Length(const std::u16string& text) { return static_cast<SInt32>(text.size()); }

std::vector<SInt32> LineStartsOf(const std::u16string& text) {
    std::vector<SInt32> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            starts.push_back(static_cast<SInt32>(i + 1));
    return starts;
}

// A text of `length` units with line feeds at the offsets given.
std::u16string TextWithBreaksAt(SInt32 length, const std::vector<SInt32>& breaks) {
    std::u16string text(static_cast<size_t>(length), u'x');
    for (SInt32 at : breaks)
        text[static_cast<size_t>(at)] = u'\n';
    return text;
}

// Every line start and the line of every offset agree with the text; `offsets`
// limits the offsets asked to those near the pages' edges and the ends.
void ExpectIndexMatches(const PELineIndex& index, const std::u16string& text, bool everyOffset = true) {
    const std::vector<SInt32> starts = LineStartsOf(text);
    ASSERT_EQ(index.GetCount(), static_cast<SInt32>(starts.size() - 1));
    for (size_t line = 0; line < starts.size(); ++line)
        ASSERT_EQ(index.GetLineStart(static_cast<SInt32>(line)), starts[line]) << "line " << line;
    EXPECT_EQ(index.GetLineStart(-1), 0);
    EXPECT_EQ(index.GetLineStart(static_cast<SInt32>(starts.size()) + 5), starts.back());
    size_t line = 0;
    for (SInt32 offset = 0; offset <= Length(text); ++offset) {
        while (line + 1 < starts.size() && starts[line + 1] <= offset)
            ++line;
        const SInt32 inPage = offset % kPage;
        if (!everyOffset && inPage > 3 && inPage < kPage - 3 && offset > 3 && offset < Length(text) - 3)
            continue;
        ASSERT_EQ(index.GetLineOfOffset(offset), static_cast<SInt32>(line)) << "offset " << offset;
    }
}

void Rebuild(PELineIndex& index, const std::u16string& text, SInt32 gapStart = -1) {
    // The text is read in place as a gapped text whose gap is empty.
    ASSERT_EQ(index.Rebuild(Units(text), Length(text), gapStart < 0 ? Length(text) : gapStart, 0, false), noErr);
}

// Replaces [start, end) of the text by `inserted` in both.
void Replace(PELineIndex& index, std::u16string& text, SInt32 start, SInt32 end, const std::u16string& inserted) {
    ASSERT_EQ(index.Replace(start, end, Units(inserted), Length(inserted), Length(text), false), noErr);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
}

TEST(PELineIndex, LookupsAcrossPageEdges) {
    struct Case {
        const char* name;
        SInt32 length;
        std::vector<SInt32> breaks;
    } cases[] = {
        {"a start on each side of an edge", 3 * kPage, {kPage - 2, kPage - 1, kPage, 2 * kPage - 1}},
        {"a start exactly on an edge", 2 * kPage + 1, {kPage - 1, 2 * kPage - 1}},
        {"the last unit of a page and the first of the next", 2 * kPage, {kPage - 1, kPage}},
        {"pages with no start between pages with starts", 6 * kPage, {5, 4 * kPage + 7, 6 * kPage - 1}},
        {"the text ends on an edge with a break", kPage, {kPage - 1}},
        {"a break at offset 0", kPage + 10, {0, kPage + 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = TextWithBreaksAt(c.length, c.breaks);
        PELineIndex index;
        Rebuild(index, text);
        ExpectIndexMatches(index, text);
        // The same with the gap of the text in its middle, and after an edit
        // moved the index's own gap to the first line.
        Rebuild(index, text, c.length / 2);
        ExpectIndexMatches(index, text, false);
        std::u16string edited = text;
        Replace(index, edited, 1, 1, u"");
        ExpectIndexMatches(index, edited);
    }
}

TEST(PELineIndex, ALineLongerThanAPage) {
    std::u16string text = u"a\n" + std::u16string(size_t(3 * kPage + 100), u'x') + u"\nb\n";
    PELineIndex index;
    Rebuild(index, text);
    ExpectIndexMatches(index, text, false);
    // A break typed in the long line's middle, then removed again.
    const SInt32 middle = 2 + 2 * kPage;
    Replace(index, text, middle, middle, u"\n");
    ExpectIndexMatches(index, text, false);
    EXPECT_EQ(index.GetLineOfOffset(middle), 1);
    EXPECT_EQ(index.GetLineOfOffset(middle + 1), 2);
    Replace(index, text, middle, middle + 1, u"");
    ExpectIndexMatches(index, text, false);
    // A line of several pages pasted in front of every start.
    Replace(index, text, 0, 0, std::u16string(size_t(2 * kPage + 3), u'y'));
    ExpectIndexMatches(index, text, false);
}

TEST(PELineIndex, AnEmptyText) {
    PELineIndex index;
    std::u16string text;
    Rebuild(index, text);
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.GetLineStart(0), 0);
    EXPECT_EQ(index.GetLineStart(3), 0);
    EXPECT_EQ(index.GetLineOfOffset(0), 0);
    Replace(index, text, 0, 0, u"\n\n");
    ExpectIndexMatches(index, text);
    Replace(index, text, 0, 2, u"");
    ExpectIndexMatches(index, text);
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.GetLineOfOffset(0), 0);
}

// Only a line feed ends a line in the record's text: a CR alone or in CRLF
// is a unit of its line (the readers turn both into LF).
TEST(PELineIndex, CarriageReturnsAreNotBreaks) {
    const std::u16string text = u"one\rtwo\r\nthree\nfour\r";
    PELineIndex index;
    Rebuild(index, text);
    ASSERT_EQ(index.GetCount(), 2);
    EXPECT_EQ(index.GetLineStart(1), 9);
    EXPECT_EQ(index.GetLineStart(2), 15);
    EXPECT_EQ(index.GetLineOfOffset(8), 0);
    EXPECT_EQ(index.GetLineOfOffset(9), 1);
}

// Random edits of every size, from a unit to several pages, at random places
// of a text of a few pages, against the text itself.
TEST(PELineIndex, EditsAcrossPagesMatchTheText) {
    std::mt19937 random(15);
    std::u16string text(size_t(5 * kPage), u'x');
    for (size_t i = 0; i < text.size(); i += 1 + random() % 300)
        text[i] = u'\n';
    PELineIndex index;
    Rebuild(index, text);
    for (int step = 0; step < 60; ++step) {
        const SInt32 length = Length(text);
        const SInt32 reach = step % 3 == 0 ? 3 * kPage : step % 3 == 1 ? 400 : 2;
        const SInt32 start = static_cast<SInt32>(random() % static_cast<unsigned>(length + 1));
        const SInt32 end = std::min(length, start + static_cast<SInt32>(random() % static_cast<unsigned>(reach)));
        std::u16string inserted(random() % static_cast<unsigned>(reach), u'y');
        for (size_t i = 0; i < inserted.size(); i += 1 + random() % 200)
            inserted[i] = u'\n';
        Replace(index, text, start, end, inserted);
        ExpectIndexMatches(index, text, false);
    }
    ExpectIndexMatches(index, text);
}

// Two bytes a line and a little room, whatever the lines' lengths.
TEST(PELineIndex, TwoBytesALine) {
    std::u16string text(size_t(400000), u'x');
    for (size_t i = 0; i < text.size(); i += 4)
        text[i] = u'\n';
    PELineIndex index;
    Rebuild(index, text);
    ASSERT_EQ(index.GetCount(), 100000);
    EXPECT_LT(index.GetByteSize(), size_t(100000) * 2 * 17 / 16 + 4096);
}

}  // namespace
