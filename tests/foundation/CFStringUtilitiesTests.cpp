/*
 * Exercises the string helpers group by group: four-character codes, file names and paths,
 * truncation, case and whitespace, Apple event text, string lists, rectangles and colours, menu
 * titles and file writing. Most tests build a string, pass it through one helper and compare the
 * UTF-8 form of the result, often from a table of cases. Strings from Create and Copy functions
 * are owned by the test, so they are wrapped in a small scope guard or released by hand. Output
 * variables often start at a value the call must change, which shows whether it was written.
 */
#include "foundation/CFStringUtilities.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
using testsupport::ReadFile;

// A CF object released at the end of the scope.
struct CF {
    CFTypeRef object;
    explicit CF(CFTypeRef o) : object(o) {}
    ~CF() {
        if (object)
            CFRelease(object);
    }
    // A copy would hold the same pointer and release it a second time, so copying is ruled out.
    CF(const CF&) = delete;
    CF& operator=(const CF&) = delete;
    CFStringRef string() const { return static_cast<CFStringRef>(object); }
    std::string utf8() const { return CFStringGetUTF8(string()); }
};

// The caller owns the result and must release it, usually by wrapping it in CF.
CFStringRef Make(const char* utf8) { return CFStringCreateWithUTF8(utf8); }

// The bytes 0x54, 0x45, 0x58 and 0x54 are T, E, X and T, with the first character in the highest
// byte.
constexpr OSType kTEXT = 0x54455854;

TEST(FourCharCodes, TextAndBack) {
    OSType type = 1;
    EXPECT_TRUE(CFStringGetOSType(CFSTR("TEXT"), &type));
    EXPECT_EQ(type, kTEXT);
    // The first three have the wrong length. The last two are four UTF-16 units long but contain a
    // unit without a Mac OS Roman form: a Chinese character and a combining accent. A refusal also
    // sets the output to 0.
    for (const char* text : {"TEX", "TEXTS", "", "\u4e2dABC", "e\u0301ab"}) {
        CF string(Make(text));
        type = 1;
        EXPECT_FALSE(CFStringGetOSType(string.string(), &type)) << text;
        EXPECT_EQ(type, 0u) << text;
    }
    EXPECT_FALSE(CFStringGetOSType(nullptr, &type));
    EXPECT_FALSE(CFStringGetOSType(CFSTR("TEXT"), nullptr));
    DescType desc = 0;
    EXPECT_TRUE(CFStringGetDescType(CFSTR("Q*lt"), &desc));
    EXPECT_EQ(desc, 0x512A6C74u);

    CF text(CFStringCreateWithOSType(nullptr, kTEXT));
    EXPECT_EQ(text.utf8(), "TEXT");
    CF copyright(CFStringCreateWithDescType(nullptr, 0xA9616C62));  // Mac Roman 0xA9 is the copyright sign
    EXPECT_EQ(copyright.utf8(), "\u00a9alb");
    OSType back = 0;
    EXPECT_TRUE(CFStringGetOSType(copyright.string(), &back));
    EXPECT_EQ(back, 0xA9616C62u);
    // The third byte is zero. It must become a character of its own instead of ending the string,
    // so the length stays 4.
    CF withNul(CFStringCreateWithOSType(nullptr, 0x61620063));
    EXPECT_EQ(CFStringGetLength(withNul.string()), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(withNul.string(), 2), 0);
    // Written as a subtraction because 2147483648 does not fit in an int, and the minus sign would
    // be applied only afterwards.
    CF number(CFStringCreateWithSInt32(nullptr, -2147483647 - 1));
    EXPECT_EQ(number.utf8(), "-2147483648");
}

TEST(FourCharCodes, CocoaCategory) {
    NSAutoreleasePool pool;
    EXPECT_EQ(CFStringGetUTF8(NSStringFourCharCode::stringWithFourCharCode(kTEXT)), "TEXT");
    // The init function takes a newly allocated string and returns the one to use, so the release
    // below goes to the returned pointer.
    NSString* made = NSStringFourCharCode::initWithFourCharCode(new NSString(), 0x6F647363);
    EXPECT_EQ(CFStringGetUTF8(made), "odsc");
    made->release();
    EXPECT_EQ(NSStringFourCharCode::fourCharCode(NSSTR("TEXT")), kTEXT);
    // The conversion stops at the first character without a Mac OS Roman form.
    EXPECT_EQ(NSStringFourCharCode::fourCharCode(NSSTR("ab\u4e2dz")), 0x61620000u);
    // Extra characters are ignored here and only the first four count, whereas CFStringGetOSType
    // refuses a string such as "TEXTS".
    EXPECT_EQ(NSStringFourCharCode::fourCharCode(NSSTR("abcdef")), 0x61626364u);
    EXPECT_EQ(NSStringFourCharCode::fourCharCode(nullptr), 0u);
}

TEST(FileNameExtensions, SeparatorBaseNameAndExtension) {
    struct Case {
        const char* name;
        CFIndex separator;
        const char* base;
        const char* extension;
    };
    // The last dot counts, at index 11 in "archive.tar.gz", unless a space, slash, colon, tab or
    // line break follows it; then there is no extension and the base is the whole name. A dot at
    // the very end is still a separator: "file." gives index 4 and an empty extension, while
    // "noextension" gives -1.
    const Case cases[] = {
        {"archive.tar.gz", 11, "archive.tar", "gz"},
        {"my file. txt", -1, "my file. txt", ""},
        {"a.b/c", -1, "a.b/c", ""},
        {"a.b:c", -1, "a.b:c", ""},
        {"x.y\tz", -1, "x.y\tz", ""},
        {"note.txt\n", -1, "note.txt\n", ""},
        {".profile", 0, "", "profile"},
        {"file.", 4, "file", ""},
        {"noextension", -1, "noextension", ""},
        {"", -1, "", ""},
    };
    for (const Case& c : cases) {
        CF name(Make(c.name));
        EXPECT_EQ(CFStringFindExtensionSeparator(name.string()), c.separator) << c.name;
        CF base(CFStringCopyBaseName(name.string()));
        CF extension(CFStringCopyPathExtension(name.string()));
        EXPECT_EQ(base.utf8(), c.base) << c.name;
        EXPECT_EQ(extension.utf8(), c.extension) << c.name;
    }
    EXPECT_EQ(CFStringFindExtensionSeparator(nullptr), -1);
}

TEST(FileNameExtensions, FromTheFileSystemAndTildes) {
    auto folder = testsupport::MakeTemporaryFolder("ext");
    std::ofstream(folder / "report.Final.md") << "x";
    FSRef ref;
    ASSERT_EQ(_FSPathMakeRef((folder / "report.Final.md").string(), 0, &ref, nullptr), noErr);
    CF extension(CFStringCopyFilenameExtension(ref));
    EXPECT_EQ(extension.utf8(), "md");
    // A copy of the ref taken while the file existed. Once the file is gone it no longer leads to
    // a name, and the result is null rather than an empty string.
    FSRef stale = ref;
    std::filesystem::remove(folder / "report.Final.md");
    EXPECT_EQ(CFStringCopyFilenameExtension(stale), nullptr);

    // HOME must be set for this test, since a std::string cannot be built from a null pointer.
    std::string home = std::getenv("HOME");
    CF inHome(Make((home + "/Documents/x.txt").c_str()));
    CF abbreviated(CFStringCreateByAbbreviatingWithTildeInPath(nullptr, inHome.string()));
    EXPECT_EQ(abbreviated.utf8(), "~/Documents/x.txt");
    CF expanded(CFStringCreateByExpandingTildeInPath(nullptr, abbreviated.string()));
    EXPECT_EQ(expanded.utf8(), home + "/Documents/x.txt");
    // A null path gives an empty string, not null.
    CF none(CFStringCreateByAbbreviatingWithTildeInPath(nullptr, nullptr));
    EXPECT_EQ(none.utf8(), "");

    // The accented letter takes two bytes in UTF-8, so the buffer must be sized in bytes, not
    // characters. The caller frees it with std::free.
    char* path = CFStringAllocateBufferAndCopyFileSystemPathToCString(CFSTR("/tmp/\u00e9"));
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/tmp/\xc3\xa9");
    std::free(path);
}

TEST(Truncation, MiddleTruncationKeepsBothEnds) {
    // Neighbouring characters differ and the pattern repeats only after 90, so a piece taken from
    // the wrong position would not match.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(static_cast<char>('!' + i % 90));
    CF source(Make(hundred.c_str()));
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, source.string());
    CFStringTruncateForMenu(text);
    // The menu limit keeps 64 characters and adds the mark: 32 from the front, the mark at index
    // 32, then 32 from the end. With 100 characters the tail starts at 100 - 32 = 68.
    ASSERT_EQ(CFStringGetLength(text), 65);
    EXPECT_EQ(CFStringGetCharacterAtIndex(text, 32), kTruncationMark);
    std::u16string units = CFStringGetU16(text);
    std::u16string original = CFStringGetU16(source.string());
    EXPECT_EQ(units.substr(0, 32), original.substr(0, 32));
    EXPECT_EQ(units.substr(33), original.substr(68));
    CFRelease(text);

    CFMutableStringRef shortText = CFStringCreateMutableCopy(nullptr, 0, CFSTR("short enough"));
    // The text is exactly 12 characters long, and a text at the limit is left as it is.
    CFStringTruncate(shortText, 12);
    EXPECT_EQ(CFStringGetUTF8(shortText), "short enough");
    CFRelease(shortText);

    bool truncated = true;
    CF same(CFStringCopyTruncated(nullptr, CFSTR("abc"), 3, &truncated));
    // Compares pointers: when nothing has to be cut, the source string itself comes back, not a
    // copy. The caller still owns a reference to it.
    EXPECT_EQ(same.string(), CFSTR("abc"));
    EXPECT_FALSE(truncated);
    // The limit counts the kept characters without the mark, so a limit of 4 gives two from each
    // end and a result of 5 characters.
    CF cut(CFStringCopyTruncated(nullptr, CFSTR("abcdefgh"), 4, &truncated));
    EXPECT_EQ(cut.utf8(), "ab\u2026gh");
    EXPECT_TRUE(truncated);
}

TEST(Truncation, MenuCopies) {
    NSAutoreleasePool pool;
    bool truncated = true;
    // A null title gives an empty string and resets the flag from true to false.
    CF empty(CFStringCopyTruncatedForMenu(nullptr, nullptr, &truncated));
    EXPECT_EQ(empty.utf8(), "");
    EXPECT_FALSE(truncated);
    NSString* longTitle = NSString::stringWithUTF8String(std::string(70, 'm').c_str());
    CF menu(CFStringCopyTruncatedForMenu(nullptr, longTitle, &truncated));
    EXPECT_EQ(CFStringGetLength(menu.string()), 65);
    EXPECT_TRUE(truncated);

    std::string home = std::getenv("HOME");
    NSString* path = NSString::stringWithUTF8String((home + "/notes/todo.txt").c_str());
    // The file name comes first, then a dash and the folder. The second argument chooses whether
    // the home folder is shortened to a tilde.
    CF plain(CFStringCopyTruncatedPathForMenu(nullptr, false, path, nullptr, &truncated));
    EXPECT_EQ(plain.utf8(), "todo.txt \u2014 " + home + "/notes");
    CF tilde(CFStringCopyTruncatedPathForMenu(nullptr, true, path, nullptr, &truncated));
    EXPECT_EQ(tilde.utf8(), "todo.txt \u2014 ~/notes");
    EXPECT_TRUE(truncated);  // the length differs from the path's
}

TEST(CaseAndWhitespace, CopiesAndCompression) {
    CF lower(CFStringCreateLowercaseString(nullptr, CFSTR("\u00c9T\u00c9 Two")));
    EXPECT_EQ(lower.utf8(), "\u00e9t\u00e9 two");
    // The sharp s becomes two letters, so the result is longer than its source and cannot be made
    // by replacing characters one for one.
    CF upper(CFStringCreateUppercaseString(nullptr, CFSTR("stra\u00dfe")));
    EXPECT_EQ(upper.utf8(), "STRASSE");
    EXPECT_TRUE(static_cast<CFStringRef>(upper.object)->isMutable());

    struct Case {
        const char* text;
        const char* expected;
    };
    // A run of two or more whitespace characters becomes one space, and whitespace at either end
    // disappears, so "\n\n" leaves nothing. The no-break space does not count as whitespace.
    const Case cases[] = {
        {"  a \t b\nc  ", "a b c"},
        {"a\tb", "a\tb"},       // a single tab stays
        {"a\rb\nc", "a b c"},   // a single CR or LF becomes a space
        {"a\r\nb", "a b"},      // CRLF is a run of two
        {"a\u00a0b", "a\u00a0b"},
        {"\n\n", ""},
    };
    for (const Case& c : cases) {
        CF source(Make(c.text));
        CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, source.string());
        CFStringCompressWhitespaceRuns(text);
        EXPECT_EQ(CFStringGetUTF8(text), c.expected) << c.text;
        CFRelease(text);
    }
}

class UnicodeTextDescriptors : public ::testing::Test {
protected:
    // Initialised before each test so that TearDown can dispose the descriptor even if the test
    // stops before filling it.
    void SetUp() override { AEInitializeDesc(&desc); }
    void TearDown() override { AEDisposeDesc(&desc); }
    AEDesc desc;
};

TEST_F(UnicodeTextDescriptors, RoundTripAndLineBreaks) {
    // Holds four kinds of break: CRLF, CR and the Unicode paragraph separator, with CRLF first.
    // The plain reader must return them unchanged; the converting one turns each into a single LF,
    // so CRLF must not become two.
    CF source(Make("one\r\ntwo\rthree\u2029four"));
    ASSERT_EQ(AECreateDescWithCFString(source.string(), &desc), noErr);
    EXPECT_EQ(desc.descriptorType, typeUnicodeText);
    OSErr err = 1;
    CF same(CFStringCreateWithAEDesc(nullptr, &desc, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(same.utf8(), "one\r\ntwo\rthree\u2029four");
    int style = -1;
    CF converted(CFStringCreateWithAEDescConvertingLineBreaks(nullptr, &desc, &style, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(converted.utf8(), "one\ntwo\nthree\nfour");
    EXPECT_EQ(style, 2);  // CRLF came first
    // The style pointer is required; without it the call fails even though the text is valid.
    EXPECT_EQ(CFStringCreateWithAEDescConvertingLineBreaks(nullptr, &desc, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST_F(UnicodeTextDescriptors, StylesAndFailures) {
    struct Case {
        const char* text;
        int style;
    };
    // The style comes from the first break alone: 0 for CR, 1 for LF, 2 for CRLF and 3 for the
    // Unicode line separator. "a\nb\r" therefore gives 1, and so does text without breaks.
    for (const Case& c : {Case{"no breaks", 1}, Case{"a\rb", 0}, Case{"a\nb\r", 1}, Case{"a\u2028b", 3}}) {
        CF text(Make(c.text));
        AEDesc d;
        ASSERT_EQ(AECreateDescWithCFString(text.string(), &d), noErr);
        int style = -1;
        OSErr err = 1;
        CF result(CFStringCreateWithAEDescConvertingLineBreaks(nullptr, &d, &style, &err));
        EXPECT_EQ(style, c.style) << c.text;
        AEDisposeDesc(&d);
    }
    OSErr err = 0;
    EXPECT_EQ(CFStringCreateWithAEDesc(nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    // Three bytes are not a whole number of two-byte UTF-16 units, so the data is refused.
    const char odd[] = {'a', 0, 'b'};
    ASSERT_EQ(AECreateDesc(typeUnicodeText, odd, 3, &desc), noErr);
    EXPECT_EQ(CFStringCreateWithAEDesc(nullptr, &desc, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    // The descriptor is filled again below, and creating a new one over it would lose the old
    // data.
    AEDisposeDesc(&desc);
    // No data at all is valid and means an empty string, unlike the odd length above.
    ASSERT_EQ(AECreateDesc(typeUnicodeText, nullptr, 0, &desc), noErr);
    CF empty(CFStringCreateWithAEDesc(nullptr, &desc, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(empty.utf8(), "");
    AEDisposeDesc(&desc);
    // In Mac OS Roman the byte 0x8E is an e with an acute accent.
    const char macRoman[] = {'c', 'a', 'f', '\x8e'};
    ASSERT_EQ(AECreateDesc(typeChar, macRoman, 4, &desc), noErr);  // coerced to Unicode text
    CF coerced(CFStringCreateWithAEDesc(nullptr, &desc, &err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(coerced.utf8(), "caf\u00e9");
    EXPECT_EQ(AECreateDescWithCFString(nullptr, &desc), paramErr);
}

TEST_F(UnicodeTextDescriptors, RecordParameters) {
    // The true asks for a record, whose items are found by keyword, instead of a plain list.
    ASSERT_EQ(AECreateList(nullptr, 0, true, &desc), noErr);
    CF text(Make("line\rnext"));
    AEDesc item;
    ASSERT_EQ(AECreateDescWithCFString(text.string(), &item), noErr);
    const AEKeyword key = 0x6E616D65;  // 'name'
    // The record takes a copy of the item, which is why the item can be disposed straight away.
    ASSERT_EQ(AEPutParamDesc(&desc, key, &item), noErr);
    AEDisposeDesc(&item);
    OSErr err = 1;
    CF plain(CFStringCreateWithAERecord(nullptr, &desc, key, &err));
    EXPECT_EQ(plain.utf8(), "line\rnext");
    int style = -1;
    CF converted(CFStringCreateWithAERecordConvertingLineBreaks(nullptr, &desc, key, &style, &err));
    EXPECT_EQ(converted.utf8(), "line\nnext");
    EXPECT_EQ(style, 0);
    // A keyword the record does not hold gives the Apple Event Manager's own error, while a null
    // record gives paramErr.
    EXPECT_EQ(CFStringCreateWithAERecord(nullptr, &desc, 0x6D697373, &err), nullptr);
    EXPECT_EQ(err, errAEDescNotFound);
    EXPECT_EQ(CFStringCreateWithAERecord(nullptr, nullptr, key, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST(StringLists, ItemsAndFormatsFromTheApplicationsLists) {
    CF item(CFStringCreateFromStringListResource(nullptr, 205, 78));
    EXPECT_EQ(item.utf8(), "Copy Explanation");
    CF quoted(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, 203, 3, CFSTR("src")));
    EXPECT_EQ(quoted.utf8(), "Listing the folder \u201csrc\u201d");  // through Mac OS Roman and back
    CF number(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, 26666, 2, -43L));
    EXPECT_EQ(number.utf8(), "An error occurred (-43).");
    // Item numbers start at 1. Zero, negative numbers and numbers past the end give an empty
    // string, not null.
    for (SInt16 index : {SInt16{0}, SInt16{-1}, SInt16{999}}) {
        CF missing(CFStringCreateFromStringListResource(nullptr, 205, index));
        EXPECT_EQ(missing.utf8(), "");
    }
    // Without the list there is no format, so the result is empty and the argument goes unused.
    CF noList(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, 31000, 1, 5));
    EXPECT_EQ(noList.utf8(), "");
}

TEST(RectsAndColours, TextForms) {
    // The fields are written in the order top, left, bottom, right.
    CF rect(CFStringCreateWithRect(nullptr, QDRect{1, -2, 300, 32767}));
    EXPECT_EQ(rect.utf8(), "rect(1,-2,300,32767)");
    struct Case {
        const char* text;
        bool ok;
        QDRect rect;
    };
    // Spaces around the numbers are accepted, but not before the word, and there must be exactly
    // four values and a closing bracket. A value that is not a number is read as 0 and does not
    // make the call fail.
    const Case cases[] = {
        {"rect(1,2,3,4)", true, {1, 2, 3, 4}},
        {"rect( 5, -6,7 ,8)", true, {5, -6, 7, 8}},
        {"rect(a,2,3,4)", true, {0, 2, 3, 4}},
        {"rect(1,2,3)", false, {}},
        {"rect(1,2,3,4", false, {}},
        {"rect(1,2,3,4,5)", false, {}},
        {" rect(1,2,3,4)", false, {}},
        {"rgb(1,2,3,4)", false, {}},
    };
    for (const Case& c : cases) {
        CF text(Make(c.text));
        // Filled with 9, a value no case expects, so a field left unwritten is noticed.
        QDRect out{9, 9, 9, 9};
        EXPECT_EQ(CFStringGetRect(text.string(), &out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out.top, c.rect.top) << c.text;
            EXPECT_EQ(out.left, c.rect.left) << c.text;
            EXPECT_EQ(out.bottom, c.rect.bottom) << c.text;
            EXPECT_EQ(out.right, c.rect.right) << c.text;
        }
    }
    // 65535 and 32768 lie beyond the signed 16-bit range, so they show that the components are
    // handled as unsigned.
    RGBColor color{65535, 0, 32768};
    CF rgb(CFStringCreateWithRGBColor(nullptr, &color));
    EXPECT_EQ(rgb.utf8(), "rgb(65535,0,32768)");
    RGBColor back{};
    EXPECT_TRUE(CFStringGetRGBColor(rgb.string(), &back));
    EXPECT_EQ(back.red, 65535);
    EXPECT_EQ(back.blue, 32768);
    EXPECT_FALSE(CFStringGetRGBColor(CFSTR("rgb(1,2)"), &back));
    EXPECT_FALSE(CFStringGetRGBColor(CFSTR("rect(1,2,3)"), &back));
}

TEST(CBuffers, ConvertedUpToTheFirstUnconvertibleCharacter) {
    // The conversion stops before the Chinese character, so the x after it is dropped too and no
    // substitute is put in.
    char* buffer = CFStringAllocateBufferAndCopyToCString(CFSTR("caf\u00e9\u4e2dx"), kCFStringEncodingMacRoman);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "caf\x8e");
    std::free(buffer);
    // An empty string still gives an allocated buffer holding just the terminator, which must be
    // freed; a null string gives null.
    buffer = CFStringAllocateBufferAndCopyToCString(CFSTR(""), kCFStringEncodingUTF8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    std::free(buffer);
    EXPECT_EQ(CFStringAllocateBufferAndCopyToCString(nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(Comparison, CaseInsensitivePrefix) {
    // An empty prefix matches any text. A prefix longer than the text fails, and so does one found
    // further inside it.
    EXPECT_TRUE(CFStringHasPrefixCaseInsensitive(CFSTR("anything"), CFSTR("")));
    EXPECT_TRUE(CFStringHasPrefixCaseInsensitive(CFSTR("HELLO world"), CFSTR("hello")));
    EXPECT_FALSE(CFStringHasPrefixCaseInsensitive(CFSTR("he"), CFSTR("hello")));
    EXPECT_FALSE(CFStringHasPrefixCaseInsensitive(CFSTR("say hello"), CFSTR("hello")));
}

TEST(Dates, DateStringsForTheCurrentLocale) {
    // No time style is given, so only the date is formatted. Its layout depends on the locale, so
    // part of the text is looked for instead of a fixed string.
    CF text(CFStringCreateDateString(nullptr, 0.0, kCFDateFormatterMediumStyle, kCFDateFormatterNoStyle));
    ASSERT_NE(text.object, nullptr);
    EXPECT_NE(text.utf8().find("2001"), std::string::npos);  // the reference date
}

TEST(MenuTitles, SortingPrefixesAndSeparators) {
    struct Case {
        const char* title;
        bool separators;
        const char* expected;
    };
    // A sorting prefix is two characters followed by ")", neither of them a ")" itself, and
    // something must come after it; so "ab)" stays whole while "ab)x" becomes "x". With separators
    // on, "-***" after such a prefix, or directly after two characters, becomes "-". Standing
    // alone it is kept.
    const Case cases[] = {
        {"01)Open", false, "Open"},   {"1)Open", false, "1)Open"},   {")1)Open", false, ")1)Open"},
        {"a))x", false, "a))x"},      {"ab)", false, "ab)"},         {"ab)x", false, "x"},
        {"xx-***", true, "-"},        {"xx-***", false, "xx-***"},  {"-***", true, "-***"},
        {"01)-***", true, "-"},       {"", true, ""},
    };
    for (const Case& c : cases) {
        CF title(Make(c.title));
        CF stripped(CFStringCreateCopyWithoutSortingCharacters(nullptr, title.string(), c.separators));
        EXPECT_EQ(stripped.utf8(), c.expected) << c.title;
    }
}

TEST(WritingFiles, ReplacesTheFileAtomicallyKeepingItsPermissions) {
    auto folder = testsupport::MakeTemporaryFolder("write");
    auto path = folder / "target.txt";
    std::ofstream(path) << "old text";
    // The replacement must take over this mode instead of the one a newly created file would get.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    FSRef ref;
    ASSERT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr);
    ASSERT_EQ(CFStringWriteToFSRef(CFSTR("new \u00e9 text"), &ref), noErr);
    EXPECT_EQ(ReadFile(path), "new \xc3\xa9 text");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(CFStringWriteToFSRef(nullptr, &ref), paramErr);
}

TEST(WritingFiles, TemporaryFilesArePrivateAndNeverReused) {
    FSRef first, second, named;
    ASSERT_EQ(CFStringWriteToTemporaryFile(CFSTR("one"), nullptr, &first), noErr);
    ASSERT_EQ(CFStringWriteToTemporaryFile(CFSTR("two"), nullptr, &second), noErr);
    std::filesystem::path a = _FSRefGetPath(&first), b = _FSRefGetPath(&second);
    // Without a given name a default is used, and the second file gets a number because the first
    // still exists. The number goes before an extension, as in "notes-1.txt" below.
    EXPECT_EQ(a.filename(), ".zendrel_temp_file");
    EXPECT_EQ(b.filename(), ".zendrel_temp_file-1");
    EXPECT_EQ(ReadFile(a), "one");
    EXPECT_EQ(ReadFile(b), "two");
    struct stat info;
    ASSERT_EQ(::stat(a.c_str(), &info), 0);
    // Read and write for the owner only, so other users cannot open the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(CFStringWriteToTemporaryFile(CFSTR("x"), CFSTR("notes.txt"), &named), noErr);
    ASSERT_EQ(CFStringWriteToTemporaryFile(CFSTR("y"), CFSTR("notes.txt"), &named), noErr);
    EXPECT_EQ(std::filesystem::path(_FSRefGetPath(&named)).filename(), "notes-1.txt");
    // Names that contain a path separator or stand for a folder could lead outside the temporary
    // folder, so they are refused with bdNamErr.
    for (const char* bad : {"../escape", "a/b", "..", "."}) {
        CF name(Make(bad));
        EXPECT_EQ(CFStringWriteToTemporaryFile(CFSTR("x"), name.string(), &named), bdNamErr) << bad;
    }
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

}  // namespace
