// The line commands' engines on real texts: the line key table, the sort,
// the duplicate search and the lines-containing split, case by case.

#include "transforms/LineCommandProgress.h"
#include "transforms/LineKeyTable.h"
#include "transforms/LinesContaining.h"
#include "transforms/ProcessDuplicateLines.h"
#include "transforms/SortLines.h"

#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Turns each UTF-16 unit into one char and anything beyond ASCII into '?', so results compare as
// plain strings of the same length. The expected key "?y" in the table below relies on this.
std::string UTF8(const std::u16string& units) {
    std::string out;
    for (char16_t unit : units)
        out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

// Widens char by char without decoding UTF-8, so the case texts have to be ASCII to arrive as
// written. Tests that need accented letters use u"" literals instead.
std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Borrows the string's storage. The pointer goes stale once the string is destroyed or changed, so
// callers hold the text in a local for as long as a request or table refers to it.
const UniChar* Chars(const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); }

// The requests and options take the bare reference from Get(), so the ObjectRef returned here has
// to stay in a local until the engine has run.
ObjectRef<CFStringRef> String(const char* text) { return Adopt(CFStringCreateWithUTF8(text)); }

// A null string reads as "(null)", which no case expects. An output that was never delivered
// therefore can't pass for an empty one.
std::string Text(CFStringRef string) { return string ? UTF8(CFStringGetU16(string)) : "(null)"; }

// ---------------------------------------------------------------------------
// Line key table

struct KeyCase {
    const char* name;
    std::string text;
    // As the cases show, 0 takes the key from the line itself, 1 from the whole match, 2 from the
    // sub-patterns joined together and 3 from the expanded replacement.
    SInt16 mode;
    const char* search;
    const char* replace;
    bool ignoreLeadingWhiteSpace;
    std::vector<std::string> keys;     // one per line
    // Runs parallel to keys, with one entry per line. Only the last line can be false, and an
    // empty text has no lines at all.
    std::vector<bool> endsWithLineFeed;
};

// Reads a key from where it lives: in the text when keys is null, otherwise in the pattern key
// buffer. The pointer is not dereferenced when the key length is zero.
std::string KeyOf(const LineSortElement& element, const std::u16string& text, const LineKeyBuffer* keys) {
    const UniChar* at = LineKeyCharacters(element, Chars(text), keys);
    return element.keyLength ? UTF8(std::u16string(reinterpret_cast<const char16_t*>(at), element.keyLength)) : "";
}

TEST(LineKeyTable, KeysAndLineBoundaries) {
    // A line feed ends a line and doesn't begin another, so "a\n" is one line while "a\n\nb" is
    // three. A line the pattern doesn't match still gets an entry, with an empty key. In the \K
    // case the match starts at unit 2 but ends at unit 0, and that backward range must also give
    // an empty key. Sub-patterns join without the text between them: "b-2" gives "b2".
    const KeyCase cases[] = {
        {"empty text", "", 0, nullptr, nullptr, false, {}, {}},
        {"one letter", "a", 0, nullptr, nullptr, false, {"a"}, {false}},
        {"one letter and a line feed", "a\n", 0, nullptr, nullptr, false, {"a"}, {true}},
        {"an empty middle line", "a\n\nb", 0, nullptr, nullptr, false, {"a", "", "b"}, {true, true, false}},
        {"a carriage return stays in the line", "a\r\nb", 0, nullptr, nullptr, false, {"a\r", "b"}, {true, false}},
        {"leading spaces and tabs skipped", "  \tx\n   \n\xa0y", 0, nullptr, nullptr, true, {"x", "", "?y"},
         {true, true, false}},
        {"entire match", "id=42 x\nnone\nid=7", 1, "[0-9]+", nullptr, false, {"42", "", "7"}, {true, true, false}},
        {"a match turned round by \\K in a lookahead", "ab\nb", 1, "(?=ab\\K)", nullptr, false, {"", ""},
         {true, false}},
        {"all sub-patterns", "b-2\nc", 2, "(\\w)-(\\d)", nullptr, false, {"b2", ""}, {true, false}},
        {"a match without sub-patterns", "abc", 2, "b", nullptr, false, {""}, {false}},
        {"replacement", "John Smith", 3, "(\\w+) (\\w+)", "\\2\\1", false, {"SmithJohn"}, {false}},
        {"replacement that expands to nothing", "John Smith", 3, "(\\w+) (\\w+)", "", false, {""}, {false}},
    };
    for (const KeyCase& c : cases) {
        // The request and the table point into this string and the key buffer, so both are
        // declared in the loop body and outlive the checks.
        const std::u16string text = Units(c.text);
        LineKeyTable table;
        LineKeyBuffer keys;
        const auto search = c.search ? String(c.search) : ObjectRef<CFStringRef>();
        const auto replace = c.replace ? String(c.replace) : ObjectRef<CFStringRef>();
        LineKeyTableRequest request;
        request.text = Chars(text);
        request.length = UInt32(text.size());
        request.searchPattern = search.Get();
        request.replacePattern = replace.Get();
        request.subPatternMode = c.mode;
        request.keyBuffer = &keys;
        request.ignoreLeadingWhiteSpace = c.ignoreLeadingWhiteSpace;
        ASSERT_EQ(noErr, BuildLineKeyTable(table, request)) << c.name;
        // Has to stop the test on a mismatch, because the loop below indexes c.keys and
        // c.endsWithLineFeed by the table's size.
        ASSERT_EQ(c.keys.size(), table.size()) << c.name;
        for (size_t i = 0; i < table.size(); ++i) {
            // The request carries a key buffer in every mode, but whole-line keys lie in the text,
            // so mode 0 reads them with a null buffer.
            EXPECT_EQ(c.keys[i], KeyOf(table[i], text, c.mode ? &keys : nullptr)) << c.name << " line " << i;
            EXPECT_EQ(c.endsWithLineFeed[i], table[i].endsWithLineFeed) << c.name << " line " << i;
            // Building the table marks nothing as a duplicate, even where two lines have equal
            // keys, as the two empty ones in the \K case do.
            EXPECT_FALSE(table[i].isDuplicate);
        }
    }
}

// The pattern matches all 3000 units, yet the key holds only kMaxPatternKeyLength of them. The
// match still succeeds; the key is shortened without an error.
TEST(LineKeyTable, PatternKeysAreCutAt2048UnitsAndMissingArgumentsRefused) {
    const std::u16string text(3000, u'x');
    LineKeyTable table;
    LineKeyBuffer keys;
    const auto search = String("x+");
    LineKeyTableRequest request;
    request.text = Chars(text);
    request.length = UInt32(text.size());
    request.searchPattern = search.Get();
    request.subPatternMode = kKeyIsEntireMatch;
    request.keyBuffer = &keys;
    ASSERT_EQ(noErr, BuildLineKeyTable(table, request));
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(kMaxPatternKeyLength, table[0].keyLength);

    // Each refusal starts from a fresh copy of the working request and spoils one thing, so the
    // error can only come from that.
    LineKeyTableRequest missing = request;
    missing.subPatternMode = kKeyIsReplacement;  // no replacement
    EXPECT_EQ(paramErr, BuildLineKeyTable(table, missing));
    missing = request;
    missing.keyBuffer = nullptr;
    EXPECT_EQ(paramErr, BuildLineKeyTable(table, missing));
    const auto broken = String("(");
    missing = request;
    missing.searchPattern = broken.Get();
    // A pattern that doesn't compile is reported as a positive code above 12300, which keeps it
    // apart from the negative paramErr for missing arguments.
    EXPECT_GT(BuildLineKeyTable(table, missing), OSErr(12300));
}

TEST(LineKeyTable, TheCancelFlagStopsTheWalk) {
    const std::u16string text = u"a\nb\nc";
    // Set before the call, so the walk has to notice it before adding its first line. That is why
    // the table is expected to be empty and not partly filled.
    std::atomic<bool> cancel{true};
    LineKeyTable table;
    LineKeyTableRequest request;
    request.text = Chars(text);
    request.length = UInt32(text.size());
    request.cancelFlag = &cancel;
    EXPECT_EQ(userCanceledErr, BuildLineKeyTable(table, request));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(OSType('SubP'), SubPatternModeCode(SubPatternModeFromCode('SubP')));
    // An unknown code falls back to mode 0 and is not reported as an error.
    EXPECT_EQ(0, SubPatternModeFromCode('what'));
}

// ---------------------------------------------------------------------------
// Sort

struct SortCase {
    const char* name;
    std::string text;
    std::string sorted;
    // Not a comparison with the input: "a\nA" keeps its order and still expects true. In these
    // cases it is false for texts of no line or one line, even when that line gains a line feed.
    bool moved;
    SortLinesOptions options;
    // Null leaves usePattern off. A pattern can also be combined with whole-line mode, which one
    // case does.
    const char* pattern = nullptr;
};

// The flags are positional: numeric, case-sensitive, reverse, ignore leading white space.
// Sorting(true, false, false, false) is thus an ascending numeric sort that ignores case.
SortLinesOptions Sorting(bool numeric, bool caseSensitive, bool reverse, bool ignoreSpace, SInt16 mode = 0) {
    SortLinesOptions options;
    options.sortNumerically = numeric;
    options.caseSensitive = caseSensitive;
    options.reverseOrder = reverse;
    options.ignoreLeadingWhiteSpace = ignoreSpace;
    options.subPatternMode = mode;
    return options;
}

TEST(SortLinesCore, OrdersLinesByTheirKeys) {
    // Lines with equal keys keep text order, and reversing flips that too: "a\nA" becomes
    // "A\na\n". With a pattern, lines without a key are set aside first and stay in text order in
    // both directions, so "z\nk=1\n\ny\nk=2" reversed gives z, the empty line, y, then k=2 before
    // k=1. Keys decide only the order; lines are written whole, so "  b" keeps its spaces although
    // it sorts as "b".
    const SortCase cases[] = {
        {"empty text", "", "", false, Sorting(false, false, false, false)},
        {"a single line gains its line feed", "b", "b\n", false, Sorting(false, false, false, false)},
        {"three lines", "b\na\nc", "a\nb\nc\n", true, Sorting(false, false, false, false)},
        {"case-insensitive ties keep text order", "A\na\nA2\nb", "A\na\nA2\nb\n", true,
         Sorting(false, false, false, false)},
        {"case-insensitive ties, the other way round", "a\nA", "a\nA\n", true, Sorting(false, false, false, false)},
        {"numeric: 10 after 9", "10\n9", "9\n10\n", true, Sorting(true, false, false, false)},
        {"not numeric: 10 before 9", "9\n10", "10\n9\n", true, Sorting(false, false, false, false)},
        {"reverse: equal keys come later line first", "x1\nb\nx1", "x1\nx1\nb\n", true,
         Sorting(false, false, true, false)},
        {"reverse of equal-key twins", "a\nA", "A\na\n", true, Sorting(false, false, true, false)},
        {"an empty line sorts first", "b\n\na\n", "\na\nb\n", true, Sorting(false, false, false, false)},
        {"an empty line sorts last in reverse", "b\n\na", "b\na\n\n", true, Sorting(false, false, true, false)},
        {"leading white space ignored: ties in text order", "  b\na\nb", "a\n  b\nb\n", true,
         Sorting(false, false, false, true)},
        {"a pattern: unmatched lines first in text order", "z\nk=2\ny\nk=1", "z\ny\nk=1\nk=2\n", true,
         Sorting(false, false, false, false, kKeyIsEntireMatch), "[0-9]+"},
        {"a pattern: unmatched lines first in reverse too", "z\nk=1\n\ny\nk=2", "z\n\ny\nk=2\nk=1\n", true,
         Sorting(false, false, true, false, kKeyIsEntireMatch), "[0-9]+"},
        {"a pattern in whole-line mode still sets empty lines aside", "b\n\na", "\nb\na\n", true,
         Sorting(false, false, true, false, kKeyIsWholeLine), "x"},
        {"sorted by the second field", "a 3\nb 1\nc 2", "b 1\nc 2\na 3\n", true,
         Sorting(true, false, false, false, kKeyIsAllSubPatterns), "\\w+ (\\d+)"},
    };
    for (const SortCase& c : cases) {
        const std::u16string text = Units(c.text);
        // Copied because the case is const and its pattern exists only as a C string until the
        // reference is made here.
        SortLinesOptions options = c.options;
        const auto pattern = c.pattern ? String(c.pattern) : ObjectRef<CFStringRef>();
        options.usePattern = c.pattern != nullptr;
        options.searchPattern = pattern.Get();
        // Starts as the opposite of the expected value, and status starts as a non-zero code, so
        // an output the engine fails to set makes the case fail.
        bool moved = !c.moved;
        OSErr status = 1;
        const auto sorted = Adopt(SortLinesCore(Chars(text), UInt32(text.size()), options, &moved, &status));
        EXPECT_EQ(noErr, status) << c.name;
        EXPECT_EQ(c.sorted, Text(sorted.Get())) << c.name;
        EXPECT_EQ(c.moved, moved) << c.name;
    }
}

TEST(SortLinesCore, ReportsProgressOnItsQueueAndStopsWhenCancelled) {
    std::u16string text;
    // 7919 shares no factor with 5000, so the products modulo 5000 hit each number from 0 to 4999
    // exactly once, in scrambled order. The sorted text must then begin 0, 1, 2; without the
    // numeric option 10 would come before 2.
    for (int i = 0; i < 5000; ++i)
        text += Units(std::to_string((i * 7919) % 5000) + "\n");
    MPQueueID queue = nullptr;
    ASSERT_EQ(noErr, MPCreateQueue(&queue));
    SortLinesOptions options;
    options.sortNumerically = true;
    options.progressQueue = queue;
    bool moved = false;
    OSErr status = 1;
    const auto sorted = Adopt(SortLinesCore(Chars(text), UInt32(text.size()), options, &moved, &status));
    ASSERT_EQ(noErr, status);
    EXPECT_EQ("0\n1\n2\n", Text(sorted.Get()).substr(0, 6));
    // The flags are latched with |= because other messages share the queue. Neither the order of
    // the messages nor how often they come is checked.
    bool sawLength = false, sawWritingSubtitle = false;
    void *kind = nullptr, *value = nullptr;
    // The sort has returned, so its messages are already waiting. An immediate timeout makes the
    // wait fail on an empty queue, which ends the loop.
    while (MPWaitOnQueue(queue, &kind, &value, nullptr, kDurationImmediate) == noErr) {
        sawLength |= kind == nullptr && reinterpret_cast<intptr_t>(value) == 5000;
        sawWritingSubtitle |= reinterpret_cast<intptr_t>(kind) == 2 && reinterpret_cast<intptr_t>(value) == 14;
    }
    EXPECT_TRUE(sawLength);
    EXPECT_TRUE(sawWritingSubtitle);
    MPDeleteQueue(queue);

    std::atomic<bool> cancel{true};
    // The queue was deleted above and the options still hold its ID, so it has to be cleared
    // before they are used again.
    options.progressQueue = nullptr;
    options.cancelFlag = &cancel;
    EXPECT_EQ(nullptr, SortLinesCore(Chars(text), UInt32(text.size()), options, &moved, &status));
    EXPECT_EQ(userCanceledErr, status);
    // The same variable served the completed sort, so a cancelled run has to set it to false
    // itself.
    EXPECT_FALSE(moved);
}

// A text large enough to be sorted on several threads gives the order a
// plain comparison sort under the collator gives, ties in text order; its
// duplicates are the lines whose keys collate equal.
TEST(SortLinesCore, ALargeTextSortsOnSeveralThreadsAsOneComparisonSortWould) {
    // Chosen to collide and to order tellingly: case pairs and the composed and decomposed forms
    // of the same word collate equal, a9 and a10 need the numeric rule, and the empty word gives
    // lines that begin or end with the space.
    const char16_t* const kWords[] = {u"apple", u"Apple", u"\u00e9clair", u"eclair", u"e\u0301clair", u"zebra",
                                      u"Zebra", u"a10", u"a9", u"", u"\u00c5ngstr\u00f6m", u"angstrom", u"-dash"};
    std::u16string text;
    std::vector<std::u16string> lines;
    UInt32 seed = 7;
    for (int i = 0; i < 120000; ++i) {
        // Unsigned arithmetic wraps, so the fixed seed yields the same 120000 lines on every run.
        // The words are picked from higher bits because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1103515245 + 12345;
        std::u16string line = kWords[(seed >> 8) % 13];
        line += u' ';
        line += kWords[(seed >> 16) % 13];
        lines.push_back(line);
        text += line + u'\n';
    }
    SortLinesOptions options;
    options.sortNumerically = true;
    // This mask has to match what the engine uses for the options above, numeric and not
    // case-sensitive. If the engine's collation changes, the reference order here must change with
    // it.
    StCollator collator(kUCCollatePunctuationSignificantMask | kUCCollateComposeInsensitiveMask |
                        kUCCollateWidthInsensitiveMask | kUCCollateCaseInsensitiveMask |
                        kUCCollateDigitsOverrideMask | kUCCollateDigitsAsNumberMask);
    ASSERT_EQ(noErr, collator.Status());
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Returns the collator's order: negative, zero or positive. Zero is what counts as a duplicate
    // further down, so sort and duplicate search are held to one notion of equality.
    auto compare = [&](size_t a, size_t b) {
        Boolean equivalent = false;
        SInt32 result = 0;
        UCCompareText(collator.Get(), Chars(lines[a]), lines[a].size(), Chars(lines[b]), lines[b].size(), &equivalent,
                      &result);
        return result;
    };
    // Sorts indexes, not strings, and must be stable: lines that collate equal but differ in
    // spelling, such as "apple a9" and "Apple a9", have to stay in text order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return compare(a, b) < 0; });
    std::u16string expected;
    for (size_t i : order)
        expected += lines[i] + u'\n';
    bool moved = false;
    OSErr status = 1;
    const auto sorted = Adopt(SortLinesCore(Chars(text), UInt32(text.size()), options, &moved, &status));
    ASSERT_EQ(noErr, status);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both texts of 120000 lines.
    EXPECT_TRUE(CFStringGetU16(sorted.Get()) == expected);

    DuplicateLinesOptions duplicates;
    duplicates.sortNumerically = true;
    CFStringRef remainder = nullptr;
    ASSERT_EQ(noErr, ProcessDuplicateLinesCore(Chars(text), UInt32(text.size()), duplicates, nullptr, &remainder));
    const auto heldRemainder = Adopt(remainder);
    std::u16string firsts;
    std::vector<size_t> kept;
    // Rebuilds the remainder the slow way: a line is kept only if no earlier kept line collates
    // equal to it. The scan stays affordable because 13 words in two places make at most 169
    // different lines, so kept never grows beyond that.
    for (size_t i = 0; i < lines.size(); ++i) {
        bool seen = false;
        for (size_t k : kept)
            if ((seen = compare(k, i) == 0))
                break;
        if (!seen) {
            kept.push_back(i);
            firsts += lines[i] + u'\n';
        }
    }
    EXPECT_TRUE(CFStringGetU16(remainder) == firsts);
}

// ---------------------------------------------------------------------------
// Duplicates

struct DuplicateCase {
    const char* name;
    std::string text;
    std::string matches;
    std::string remainder;
    // False leaves the first line of a group in the remainder and moves the later ones to the
    // matches; true moves the whole group. "a\nb\na\nc\na" gives two or three lines of "a".
    bool all = false;
    bool caseSensitive = false;
    bool ignoreSpace = false;
    bool numeric = false;
    const char* pattern = nullptr;
};

TEST(ProcessDuplicateLinesCore, SplitsMatchesFromTheRemainder) {
    // Equality is that of the keys, while the outputs carry the original lines: "010" equals "10"
    // numerically but is written as "010", and a line of spaces that counts as blank keeps its
    // spaces. Empty lines are duplicates of each other in whole-line mode. Lines the pattern
    // doesn't match are not, so both "q" lines stay.
    const DuplicateCase cases[] = {
        {"empty text", "", "", ""},
        {"the first of a group stays", "a\nb\na\nc\na", "a\na\n", "a\nb\nc\n"},
        {"every line of a group", "a\nb\na\nc\na", "a\na\na\n", "b\nc\n", true},
        {"case-insensitive duplicates", "Apple\napple", "apple\n", "Apple\n"},
        {"case-sensitive: no duplicates", "Apple\napple", "", "Apple\napple\n", false, true},
        {"numeric: equal text stays a duplicate", "x10\nx10\nx9", "x10\n", "x10\nx9\n", false, false, false, true},
        {"numeric: 010 equals 10", "10\n010", "010\n", "10\n", false, false, false, true},
        {"two empty lines", "\n\nz", "\n", "\nz\n"},
        {"a line of spaces is blank", "\n   \nz", "   \n", "\nz\n", false, false, true},
        {"unmatched lines all stay", "q\nq\nk1\nk1", "k1\n", "q\nq\nk1\n", false, false, false, false, "k[0-9]"},
        {"the last line gains a line feed", "a\na", "a\n", "a\n"},
    };
    for (const DuplicateCase& c : cases) {
        const std::u16string text = Units(c.text);
        DuplicateLinesOptions options;
        options.processAllMatches = c.all;
        options.caseSensitive = c.caseSensitive;
        options.ignoreLeadingWhiteSpace = c.ignoreSpace;
        options.sortNumerically = c.numeric;
        const auto pattern = c.pattern ? String(c.pattern) : ObjectRef<CFStringRef>();
        options.usePattern = c.pattern != nullptr;
        options.searchPattern = pattern.Get();
        options.subPatternMode = c.pattern ? kKeyIsEntireMatch : kKeyIsWholeLine;
        CFStringRef matches = nullptr, remainder = nullptr;
        ASSERT_EQ(noErr, ProcessDuplicateLinesCore(Chars(text), UInt32(text.size()), options, &matches, &remainder))
            << c.name;
        // The engine hands over both strings, and each needs its own owner; matches and remainder
        // remain usable as plain references below.
        const auto heldMatches = Adopt(matches), heldRemainder = Adopt(remainder);
        EXPECT_EQ(c.matches, Text(matches)) << c.name;
        EXPECT_EQ(c.remainder, Text(remainder)) << c.name;
    }
}

TEST(ProcessDuplicateLinesCore, BuildsOnlyTheWantedOutput) {
    const std::u16string text = u"a\nb\na";
    DuplicateLinesOptions options;
    CFStringRef remainder = nullptr;
    ASSERT_EQ(noErr, ProcessDuplicateLinesCore(Chars(text), UInt32(text.size()), options, nullptr, &remainder));
    EXPECT_EQ("a\nb\n", Text(Adopt(remainder).Get()));
    // A null pointer means that half isn't wanted. Asking for neither is an error, not an empty
    // success.
    EXPECT_EQ(paramErr, ProcessDuplicateLinesCore(Chars(text), UInt32(text.size()), options, nullptr, nullptr));
    std::atomic<bool> cancel{true};
    options.cancelFlag = &cancel;
    CFStringRef matches = CFSTR("untouched");
    EXPECT_EQ(userCanceledErr, ProcessDuplicateLinesCore(Chars(text), UInt32(text.size()), options, &matches, nullptr));
}

// ---------------------------------------------------------------------------
// Lines containing

struct ContainingCase {
    const char* name;
    std::string text;
    const char* search;
    bool grep;
    bool caseSensitive;
    // Only a deleting run fills the remainder. Otherwise it is expected to be an empty string, not
    // null, which Text would show as "(null)".
    bool deleting;
    std::string matched;
    std::string remaining;
    int count;
};

TEST(FindLinesContaining, SplitsMatchedLinesFromTheRest) {
    const std::string fruit = "apple\nbanana\ncherry";
    // The two outputs end differently. Matched lines each gain a line feed, so "cherry" comes out
    // as "cherry\n", while the remainder keeps the text's own ending: "apple\ncherry" has none.
    // Expressions are tried on one line at a time, so "^$" finds the empty line in "a\n\nb" but
    // not a further one after a final line feed.
    const ContainingCase cases[] = {
        {"literal, deleting", fruit, "an", false, false, true, "banana\n", "apple\ncherry", 1},
        {"literal, not deleting", fruit, "an", false, false, false, "banana\n", "", 1},
        {"deleting the last line keeps the line feed before it", fruit, "err", false, false, true, "cherry\n",
         "apple\nbanana\n", 1},
        {"case-insensitive literal", fruit, "AN", false, false, false, "banana\n", "", 1},
        {"case-sensitive literal", fruit, "AN", false, true, false, "", "", 0},
        {"literal never matches an empty line", "a\n\nb", "a", false, false, true, "a\n", "\nb", 1},
        {"grep matching the empty string matches an empty line", "a\n\nb", "^$", true, false, true, "\n", "a\nb",
         1},
        {"a regular expression", "x1\ny\nx22\n", "^x\\d+$", true, false, true, "x1\nx22\n", "y\n", 2},
        {"an empty text", "", "a", false, false, true, "", "", 0},
    };
    for (const ContainingCase& c : cases) {
        const std::u16string text = Units(c.text);
        LinesContainingOptions options;
        options.useGrep = c.grep;
        options.caseSensitive = c.caseSensitive;
        options.deleteMatchedLines = c.deleting;
        CFStringRef remaining = nullptr, matched = nullptr;
        // Starts at a value no case expects, since 0 is a valid result for texts without a match.
        int count = -1;
        const auto search = String(c.search);
        ASSERT_EQ(noErr, FindLinesContaining(Chars(text), UInt32(text.size()), search.Get(), options, &remaining,
                                             &matched, &count))
            << c.name;
        const auto heldRemaining = Adopt(remaining), heldMatched = Adopt(matched);
        EXPECT_EQ(c.matched, Text(matched)) << c.name;
        EXPECT_EQ(c.remaining, Text(remaining)) << c.name;
        EXPECT_EQ(c.count, count) << c.name;
    }
}

TEST(FindLinesContaining, RefusesAnEmptySearchStringAndABrokenPattern) {
    const std::u16string text = u"a";
    LinesContainingOptions options;
    CFStringRef matched = nullptr;
    int count = 0;
    EXPECT_EQ(paramErr, FindLinesContaining(Chars(text), 1, CFSTR(""), options, nullptr, &matched, &count));
    EXPECT_EQ(nullptr, matched);
    options.useGrep = true;
    // The code is 12300 plus the error number of the pattern compiler, here 14 for the parenthesis
    // left open.
    EXPECT_EQ(OSErr(12300 + 14),
              FindLinesContaining(Chars(text), 1, CFSTR("(a"), options, nullptr, &matched, &count));
}

TEST(FindLinesContaining, ReportsItsProgressEvery1024Lines) {
    // Every third line from the first is "keep", which leaves 1000 of them and 2000 to delete.
    // With its line feed each kept line is 5 units, hence the size checked below.
    std::u16string text;
    for (int i = 0; i < 3000; ++i)
        text += i % 3 == 0 ? u"keep\n" : u"drop\n";
    LinesContainingOptions options;
    options.deleteMatchedLines = true;
    MPQueueID progress = nullptr;
    ASSERT_EQ(noErr, MPCreateQueue(&progress));
    options.progressQueue = progress;
    CFStringRef remaining = nullptr;
    int count = 0;
    ASSERT_EQ(noErr, FindLinesContaining(Chars(text), UInt32(text.size()), CFSTR("drop"), options, &remaining,
                                         nullptr, &count));
    EXPECT_EQ(2000, count);
    EXPECT_EQ(size_t(1000 * 5), Text(Adopt(remaining).Get()).size());
    std::vector<intptr_t> positions;
    void *kind = nullptr, *value = nullptr;
    while (MPWaitOnQueue(progress, &kind, &value, nullptr, kDurationImmediate) == noErr)
        positions.push_back(kind ? reinterpret_cast<intptr_t>(value) : -reinterpret_cast<intptr_t>(value));
    EXPECT_EQ((std::vector<intptr_t>{-3000, 0, 1024, 2048}), positions);
    MPDeleteQueue(progress);
}

}  // namespace
