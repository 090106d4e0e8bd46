// The search routine of the multi-file stages and the stages' file reading,
// over real strings and real files.

#include "CoreServices/FileErrors.h"
#include "find/XQResultEntry.h"
#include "foundation/ObjectRef.h"
#include "foundation/VBuffer.h"
#include "documents/TextFileWriter.h"
#include "pipeline/PipelineTextFileRead.h"
#include "pipeline/SearchTextForMatches.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::FileURL;
using testsupport::WriteFile;

// The caller owns the returned string and has to adopt or release it. The cast works because
// char16_t and UniChar are both 16-bit units, so offsets counted in the literal are the same as
// offsets in the CFString.
CFStringRef Str(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                        static_cast<CFIndex>(text.size()));
}

// A null reference comes out as the visible text "<null>", so a failed comparison prints something
// readable.
std::string UTF8(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string("<null>"); }

// What a test compares of a result entry. In the tables the line counts from 1 and the location
// from 0, in UTF-16 units from the start of the whole text, not of the line.
struct Entry {
    long line;
    SInt32 location, length;
    std::string context, match;
    bool operator==(const Entry&) const = default;
};

// gtest finds this operator by argument lookup and uses it to print entries when a comparison
// fails; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.line << ", " << e.location << ", " << e.length << ", \"" << e.context << "\", \""
               << e.match << "\"}";
}

struct Search {
    OSErr err = noErr;
    bool found = false;
    std::vector<Entry> entries;
};

// Searches the whole text, from 0 to its length, without a progress callback or cancel flag, and
// copies the entries into plain values before the CF array is released. A caller that passes a
// buffer also gets the matched text collected there.
Search RunSearch(const std::u16string& text, const std::u16string& search, bool grep, bool caseSensitive,
                 bool words, bool exclude, VBuffer* accumulated = nullptr) {
    ObjectRef<CFStringRef> t = Adopt(Str(text)), s = Adopt(Str(search));
    ObjectRef<CFMutableArrayRef> entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    Search result;
    result.err = SearchTextForMatches(nullptr, t, 0, CFStringGetLength(t), s, grep, caseSensitive, words, exclude,
                                      nullptr, nullptr, nullptr, entries, accumulated, &result.found);
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
        auto* entry = static_cast<XQResultEntry*>(const_cast<void*>(CFArrayGetValueAtIndex(entries, i)));
        const ResultRange range = entry->selectionRange();
        // Missing context and match strings both turn into "", so the tables cannot tell an absent
        // match string from an empty one.
        result.entries.push_back({entry->lineNumber(), range.location, range.length,
                                  entry->messageString() ? UTF8(entry->messageString()) : "",
                                  entry->matchString() ? UTF8(entry->matchString()) : ""});
    }
    return result;
}

struct SearchCase {
    const char* name;
    std::u16string text, search;
    bool grep, caseSensitive, words, exclude;
    std::vector<Entry> expected;
};

TEST(MultiFileSearchText, MatchesAsTheTableSays) {
    // Locations run on across lines: in "one Two\nthree two\n" the first line takes 8 units and
    // "three " 6 more, which puts the second match at 14. For x* over "xxa" the match "xx" ends at
    // 2, no empty match is reported there, and the next one is at 3, the end of the text. An
    // exclude hit has no place in the text, hence line -1, location -1 and length 0.
    const std::vector<SearchCase> cases = {
        {"literal ignoring case", u"one Two\nthree two\n", u"two", false, false, false, false,
         {{1, 4, 3, "one Two", ""}, {2, 14, 3, "three two", ""}}},
        {"literal with case", u"one Two\nthree two\n", u"two", false, true, false, false,
         {{2, 14, 3, "three two", ""}}},
        {"whole words", u"cat concat cat.\ncats", u"cat", false, false, true, false,
         {{1, 0, 3, "cat concat cat.", ""}, {1, 11, 3, "cat concat cat.", ""}}},
        {"grep with match text", u"a1\nb22\nc", u"[0-9]+", true, false, false, false,
         {{1, 1, 1, "a1", "1"}, {2, 4, 2, "b22", "22"}}},
        {"grep across a line feed", u"ab\ncd\nef", u"b\\nc", true, false, false, false,
         {{1, 1, 3, "ab\ncd", "b\nc"}}},
        {"match on a line feed", u"ab\ncd", u"\\n", true, false, false, false, {{1, 2, 1, "\ncd", "\n"}}},
        {"empty matches once per place", u"xxa", u"x*", true, false, false, false,
         {{1, 0, 2, "xxa", "xx"}, {1, 3, 0, "xxa", ""}}},
        {"line after the third feed", u"a\nb\nc\nhit", u"hit", false, false, false, false,
         {{4, 6, 3, "hit", ""}}},
        {"exclude: a file with a match gives none", u"has it", u"it", false, false, false, true, {}},
        {"exclude: a file without a match gives one", u"nothing", u"zz", false, false, false, true,
         {{-1, -1, 0, "", ""}}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Search result = RunSearch(c.text, c.search, c.grep, c.caseSensitive, c.words, c.exclude);
        EXPECT_EQ(result.err, noErr);
        EXPECT_EQ(result.entries, c.expected);
    }
}

TEST(MultiFileSearchText, ContextIsBoundedOnBothSides) {
    // With 10000 units on either side of the match, both ends of the context have to be cut: 2048
    // before, the 5 of the match and 2048 after make 4101.
    const std::u16string line(10000, u'a');
    std::u16string text = line + u"MATCH" + line;
    Search result = RunSearch(text, u"MATCH", false, true, false, false);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].context.size(), size_t(2048 + 5 + 2048));
    EXPECT_EQ(result.entries[0].context.substr(2048, 5), "MATCH");
}

TEST(MultiFileSearchText, AccumulatedTextTakesTheMatchesAndEntriesNoMatchString) {
    VBuffer buffer;
    // The matches are "1" and "22". The buffer gets each followed by a line feed, "1\n22\n", and
    // the entries then carry no match string of their own.
    Search result = RunSearch(u"a1 b22", u"[0-9]+", true, false, false, false, &buffer);
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0].match, "");
    std::u16string accumulated;
    for (UInt32 i = 0; i < buffer.GetLength(); ++i)
        accumulated.push_back(buffer.GetCharAt(static_cast<SInt32>(i)));
    EXPECT_EQ(accumulated, u"1\n22\n");
}

TEST(MultiFileSearchText, BadPatternAndCancelAreStatuses) {
    // The unclosed parenthesis does not compile as a pattern; the test asks for some error without
    // fixing which one.
    EXPECT_NE(RunSearch(u"text", u"(", true, false, false, false).err, noErr);
    ObjectRef<CFStringRef> t = Adopt(Str(u"aaaa")), s = Adopt(Str(u"a"));
    ObjectRef<CFMutableArrayRef> entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    int calls = 0;
    // Returns true on the first call (1 < 2) and false on the second (2 < 2). It captures nothing,
    // so it converts to a plain function pointer, and the counter travels through the data
    // pointer.
    auto stopAtTwo = [](void* data) { return ++*static_cast<int*>(data) < 2; };
    EXPECT_EQ(SearchTextForMatches(nullptr, t, 0, 4, s, false, false, false, false, stopAtTwo, &calls, nullptr, entries,
                                   nullptr),
              userCanceledErr);
    // The match at which the callback said stop is already in the array, so two of the four
    // possible entries are there.
    EXPECT_EQ(CFArrayGetCount(entries), 2);
    // The flag is set before the search starts, and this call takes the grep path, so both ways of
    // cancelling end in the same status.
    const volatile UInt8 cancelled = 1;
    EXPECT_EQ(SearchTextForMatches(nullptr, t, 0, 4, s, true, false, false, false, nullptr, nullptr, &cancelled,
                                   entries, nullptr),
              userCanceledErr);
}

// --- Reading files -----------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string bytes;
    std::u16string text;
    // A negative kind marks a row whose decoded text, kind and encoding are not compared; its
    // round trip back to bytes still is.
    SInt32 kind;
    UInt32 encoding;
    // The style code that the write-back loop below understands: 0 for CR, 2 for CRLF, otherwise
    // LF. Text without a break is expected to report 1.
    int lineBreaks;
};

TEST(PipelineTextFileRead, DecodesAsADocumentWould) {
    const auto folder = testsupport::MakeTemporaryFolder("read");
    // The UTF-16 row gives its length, 6, because the zero bytes would otherwise end the string
    // early. Decoded text has line feeds in place of CR and CRLF; the style field remembers what
    // the file used.
    const std::vector<ReadCase> cases = {
        {"utf-8", "caf\xC3\xA9\r\nx\r\n", u"caf\u00E9\nx\n", 3, '08nb', 2},
        {"utf-8 with a mark", "\xEF\xBB\xBFz\n", u"z\n", 259, 'utf8', 1},
        {"plain ascii, CR", "a\rb", u"a\nb", 3, '08nb', 0},
        {"utf-16 le with a mark", std::string("\xFF\xFEh\0i\0", 6), u"hi", 258, '61tu', 1},
        // Not UTF-8: the chain's 8-bit choice depends on the preferences; it must hold every byte.
        {"not utf-8", "caf\xE9", u"", -1, 0, 1},
    };
    int n = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / ("f" + std::to_string(n++));
        WriteFile(path, c.bytes);
        FileURL url(path);
        PipelineFileText text;
        ASSERT_EQ(ReadTextFileForPipeline(url, &text), noErr);
        // The string is built from pointer and length, so nothing here depends on a terminating
        // zero.
        const std::u16string read(reinterpret_cast<const char16_t*>(text.units.get()), text.length);
        if (c.kind >= 0) {
            EXPECT_EQ(read, c.text);
            EXPECT_EQ(text.kind, c.kind);
            EXPECT_EQ(text.encoding, c.encoding);
        }
        // Written back in the form read, the text gives the file's bytes again.
        std::u16string withBreaks;
        // Undoes the folding of line breaks before encoding: "a\nb" read with style 0 becomes
        // "a\rb" again, and with style 2 it would become "a\r\nb".
        for (char16_t unit : read)
            withBreaks += unit != u'\n' ? std::u16string(1, unit)
                          : text.lineBreakStyle == 0 ? u"\r" : text.lineBreakStyle == 2 ? u"\r\n" : u"\n";
        std::string bytes;
        EXPECT_EQ(EncodeTextFileContents(reinterpret_cast<const UniChar*>(withBreaks.data()), long(withBreaks.size()),
                                         UInt32(text.kind), text.encoding, bytes, nullptr),
                  noErr);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(text.lineBreakStyle, c.lineBreaks);
        EXPECT_TRUE(text.stamp.IsSet());
    }
}

TEST(PipelineTextFileRead, RefusesWhatItCannotRead) {
    const auto folder = testsupport::MakeTemporaryFolder("bad");
    // One result object serves all three refusals, so the last checks also show that no text is
    // left in it.
    PipelineFileText text;
    {
        FileURL missing(folder / "missing");
        EXPECT_EQ(ReadTextFileForPipeline(missing, &text), fnfErr);
    }
    {
        FileURL directory(folder);
        EXPECT_NE(ReadTextFileForPipeline(directory, &text), noErr);
    }
    // A sparse file past 2 GB is refused in words, without reading it.
    const auto huge = folder / "huge";
    WriteFile(huge, "x");
    // Extending with truncate adds a hole instead of data, so the file passes the limit by 10
    // bytes while taking almost no disk space.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(kPipelineMaximumFileBytes) + 10), 0);
    FileURL url(huge);
    EXPECT_EQ(ReadTextFileForPipeline(url, &text), kTextFileTooLargeErr);
    // The size refusal comes with a message for the user besides its error code, and without a
    // text buffer.
    EXPECT_TRUE(text.message);
    EXPECT_FALSE(text.units);
}

TEST(PipelineTextFileRead, AProvisionalEncodingIsResolvedOnlyForTheFileRead) {
    const auto folder = testsupport::MakeTemporaryFolder("prov");
    const auto path = folder / "plain.txt";
    WriteFile(path, "plain\n");
    FileURL url(path);
    PipelineFileText text;
    ASSERT_EQ(ReadTextFileForPipeline(url, &text), noErr);
    // Plain ASCII bytes read the same in many encodings, so the choice made while reading stays
    // open and is flagged as such.
    EXPECT_TRUE(text.provisionalEncoding);
    UInt32 encoding = 0;
    SInt32 kind = 0;
    EXPECT_EQ(ResolveProvisionalEncoding(url, text.stamp, &encoding, &kind), noErr);
    EXPECT_EQ(kind, 3);
    // The new contents are 17 bytes against 6 before. The stamp from the first read no longer fits
    // the file, so resolving must fail instead of answering for other contents.
    WriteFile(path, "plain but longer\n");
    EXPECT_EQ(ResolveProvisionalEncoding(url, text.stamp, &encoding, &kind), kFileChangedSinceReadErr);
}

}  // namespace
