// CFileFilter on real files: a table of filters against four files, the
// AND and OR modes, the errors a term can give, and archive members. Grep,
// text reading and languages come from test services here (the program's
// own are installed by the application).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "TestSupport.h"
#include "ZipTestArchive.h"
#include "files/AEDescHolder.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"
#include "files/OwnedCF.h"
#include "files/ZipArchiveReader.h"

#include <gtest/gtest.h>
#include <regex.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test here turns a short list of terms into a dictionary, then into a record, and loads that
// into a filter. The answers usually come back as one string with a character per file, compared
// with an expected string. The fixture installs the services globally before a test and clears
// them afterwards, so a test may remove them halfway without affecting the next one. The counter
// below is shared between the text reader and the tests, which lets a test see how many files were
// actually read.
int gFileTextReads = 0;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 could give.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Grep for the tests: POSIX extended expressions without regard to case.
void* CompileForTest(CFStringRef pattern, OSStatus* status) {
    // The unique_ptr frees the structure when regcomp fails. On success release() passes ownership
    // to the caller, who must end with DisposeForTest.
    auto compiled = std::make_unique<regex_t>();
    // REG_NOSUB asks only for a yes or no, which is why MatchesForTest passes regexec no match
    // slots.
    if (regcomp(compiled.get(), CFStringGetUTF8(pattern).c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
        *status = paramErr;
        return nullptr;
    }
    return compiled.release();
}
// Finds the expression anywhere in the text unless the pattern itself is anchored with ^ or $. The
// pattern must come from CompileForTest and not be disposed yet.
bool MatchesForTest(void* pattern, CFStringRef text) {
    return regexec(static_cast<regex_t*>(pattern), CFStringGetUTF8(text).c_str(), 0, nullptr, 0) == 0;
}
// There are two allocations to release: regfree drops what regcomp allocated inside the structure,
// then the unique_ptr deletes the structure itself.
void DisposeForTest(void* pattern) {
    std::unique_ptr<regex_t> compiled(static_cast<regex_t*>(pattern));
    regfree(compiled.get());
}
CFStringRef ReadForTest(const FSRef* file, OSStatus* status) {
    // Counted before the read, so the counter shows attempts, whatever the file holds.
    ++gFileTextReads;
    *status = noErr;
    return CFStringCreateWithUTF8(testsupport::ReadFile(_FSRefGetPath(file)));
}
// Grep searches compile a pattern for this one call and dispose of it again; plain searches
// unescape the needle and compare both sides in lower case. An empty needle is never found. When
// the pattern does not compile, the error is returned and *found is left untouched.
OSStatus SearchForTest(CFStringRef text, CFStringRef searchString, bool grep, bool* found) {
    std::string haystack = CFStringGetUTF8(text);
    std::string needle = CFStringGetUTF8(searchString);
    if (grep) {
        OSStatus status = noErr;
        void* pattern = CompileForTest(searchString, &status);
        if (!pattern)
            return status;
        *found = MatchesForTest(pattern, text);
        DisposeForTest(pattern);
        return noErr;
    }
    // Turns the two characters \t into a tab and \n into a line feed; any other escaped character
    // stands for itself. So \treturn becomes a tab followed by "return", which is how the second
    // line of main.c begins.
    std::string unescaped;
    for (size_t i = 0; i < needle.size(); ++i)
        if (needle[i] == '\\' && i + 1 < needle.size()) {
            // Advancing i here consumes the escaped character too, so an escaped backslash
            // followed by t gives a backslash and a t, not a tab. A lone backslash at the very end
            // has no partner and is kept as it is.
            char c = needle[++i];
            unescaped += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            unescaped += needle[i];
        }
    *found = !unescaped.empty() && Lower(haystack).find(Lower(unescaped)) != std::string::npos;
    return noErr;
}
// Case matters here, and something must precede the ending: "main.c" gives 'C   ', while "MAIN.C"
// and a bare ".c" give 'null'. That result is a four-character code, not zero.
OSType LanguageOfNameForTest(CFStringRef name) {
    std::string text = CFStringGetUTF8(name);
    return text.size() > 2 && text.substr(text.size() - 2) == ".c" ? 'C   ' : 'null';
}
// The code for "C" must stay equal to the one LanguageOfNameForTest returns, three trailing spaces
// included, or the language row of the table stops matching. An unknown name gives 0, which
// differs from 'null'.
OSType LanguageCodeForTest(CFStringRef name) { return CFStringGetUTF8(name) == "C" ? 'C   ' : 0; }

// Goes through ReadForTest, so reading an archive member also raises gFileTextReads.
CFStringRef ZipTextForTest(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    reading->fileKind = 3;
    return ReadForTest(file, status);
}

// Reads the parts as local time and gives seconds from the Core Foundation epoch. The tm structure
// counts years from 1900 and months from 0, so March 2021 is stored as 121 and 2.
CFAbsoluteTime LocalMoment(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value lets mktime work out daylight saving for the date. The zero left by the
    // initialiser would claim standard time and could move a summer moment by an hour.
    local.tm_isdst = -1;
    return static_cast<CFAbsoluteTime>(std::mktime(&local)) - kCFAbsoluteTimeIntervalSince1970;
}

// One term in short form. The operator is a sign and three characters, padded with a space where
// the name is shorter, as in "+Gt ". The caller keeps data alive until LoadFilter returns.
struct TermSpec {
    const char* field;
    const char* op;
    CFTypeRef data;  // not owned
};

// A filter record made from the dictionary form, as the store makes it.
OSErr LoadFilter(CFileFilter* filter, CFStringRef mode, std::initializer_list<TermSpec> terms) {
    auto array = Own(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const TermSpec& term : terms) {
        auto field = Own(CFStringCreateWithUTF8(term.field));
        auto op = Own(CFStringCreateWithUTF8(term.op));
        const void* keys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
        const void* values[] = {field.get(), op.get(), term.data};
        auto dictionary = Own(CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
        // The array's callbacks retain the dictionary, so it outlives the local owner that goes
        // away at the end of this pass.
        CFArrayAppendValue(array.get(), dictionary.get());
    }
    // Keys and values are paired by position, and the count passed below must match both arrays.
    // With no terms the array is still present, only empty.
    const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
    const void* values[] = {CFSTR("T"), CFSTR("test"), mode, array.get()};
    auto dictionary = Own(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
    StAEDesc record;
    OSErr err = FileFilterRecordFromDictionary(dictionary.get(), record.get());
    // An error from the conversion is returned at once and the filter is not touched; otherwise
    // the result is that of the filter's own loading. Callers cannot tell the two stages apart.
    return err != noErr ? err : filter->SetFromRecord(record.get());
}

class FileFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileFilterServices services;
        services.compilePattern = CompileForTest;
        services.patternMatches = MatchesForTest;
        services.disposePattern = DisposeForTest;
        services.copyFileText = ReadForTest;
        services.searchText = SearchForTest;
        services.languageForFileName = LanguageOfNameForTest;
        services.languageForName = LanguageCodeForTest;
        // Must be in place before a filter is loaded, since a Grep term needs the pattern service
        // at load time, not only when matching.
        SetFileFilterServices(services);
        fRoot = testsupport::MakeTemporaryFolder("filter");
        fs::create_directory(fRoot / "src");
        // This order fixes the meaning of every expected string: the first character is main.c,
        // the last README. Adding or moving a file means changing all of those strings.
        fFiles = {fRoot / "src" / "main.c", fRoot / "src" / "notes.TXT", fRoot / "src" / ".hidden", fRoot / "README"};
        testsupport::WriteFile(fFiles[0], "int main() {\n\treturn 0; // TODO 1\n}");
        testsupport::WriteFile(fFiles[1], "plain notes");
        testsupport::WriteFile(fFiles[2], "x");
        testsupport::WriteFile(fFiles[3], "read me");
        // Only main.c gets a fixed time, 4 March 2021 at 9:30. The others keep the time of the
        // test run, which is why they count as later than that afternoon. Adding the epoch
        // difference undoes the subtraction in LocalMoment, as utime wants Unix seconds.
        struct utimbuf times {};
        times.actime = times.modtime =
            static_cast<std::time_t>(LocalMoment(2021, 3, 4, 9, 30) + kCFAbsoluteTimeIntervalSince1970);
        utime(fFiles[0].c_str(), &times);
    }
    void TearDown() override { SetFileFilterServices({}); }

    // What the filter answers for each file ('1' matched, '0' not, 'E' an error).
    std::string Answers(CFileFilter* filter) {
        std::string answers;
        for (const fs::path& path : fFiles) {
            FSRef ref{};
            _FSPathMakeRef(path.string(), 0, &ref, nullptr);
            // The item sees only what is requested here, so a term that needs other catalog
            // information would find zeros.
            FSCatalogInfo info{};
            FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoAllDates | kFSCatInfoFinderInfo, &info, nullptr,
                             nullptr, nullptr);
            FileFilterItem item(*filter, &ref, &info);
            bool matched = true;
            OSErr err = filter->MatchItem(&item, &matched);
            // The error is tested first, so an 'E' appears whatever matched holds.
            answers += err != noErr ? 'E' : matched ? '1' : '0';
        }
        return answers;
    }

    fs::path fRoot;
    std::vector<fs::path> fFiles;  // main.c, notes.TXT, .hidden (all in src), README
};

}  // namespace

TEST_F(FileFilterTest, TermsAgainstRealFiles) {
    // The same day as the time set on main.c but hours later, 14:00 against 9:30. The day field
    // therefore finds it equal, while the date and time field does not.
    auto afternoon = Own(CFDateCreate(nullptr, LocalMoment(2021, 3, 4, 14, 0)));
    // Rows with a minus sign expect the exact opposite of the plus form: an empty value matches no
    // file, and its negation matches all four. In the digit row, ? takes the i of .hidden, but #
    // then meets an e, which is no digit, so nothing matches. A filter without terms matches
    // nothing, even in AND mode.
    struct Case {
        const char* label;
        CFStringRef mode;
        std::initializer_list<TermSpec> terms;
        const char* expected;  // main.c, notes.TXT, .hidden, README
    } cases[] = {
        {"wildcard", kFilterModeAllValue, {{"FileName", "+Wld", CFSTR("*.C")}}, "1000"},
        {"not wildcard", kFilterModeAllValue, {{"FileName", "-Wld", CFSTR("*.c")}}, "0111"},
        {"wildcard digit and quote", kFilterModeAllValue, {{"FileName", "+Wld", CFSTR("\\.h?dd#n")}}, "0000"},
        {"extension is", kFilterModeAllValue, {{"FileNameExtension", "+Equ", CFSTR("txt")}}, "0100"},
        {"root begins", kFilterModeAllValue, {{"FileNameRoot", "+Beg", CFSTR("MA")}}, "1000"},
        {"parent is", kFilterModeAllValue, {{"ParentFolderName", "+Equ", CFSTR("src")}}, "1110"},
        {"path contains", kFilterModeAllValue, {{"FilePath", "+Cnt", CFSTR("/src/")}}, "1110"},
        {"longer than the value", kFilterModeAllValue, {{"FileName", "+Cnt", CFSTR("a name longer than any")}}, "0000"},
        {"not longer", kFilterModeAllValue, {{"FileName", "-Cnt", CFSTR("a name longer than any")}}, "1111"},
        {"empty begins", kFilterModeAllValue, {{"FileName", "+Beg", CFSTR("")}}, "0000"},
        {"empty not ends", kFilterModeAllValue, {{"FileName", "-End", CFSTR("")}}, "1111"},
        {"visible", kFilterModeAllValue, {{"FileVisibility", "+Equ", kCFBooleanFalse}}, "1101"},
        {"invisible", kFilterModeAllValue, {{"FileVisibility", "-Equ", kCFBooleanFalse}}, "0010"},
        {"unlocked", kFilterModeAllValue, {{"FileLockState", "-Equ", kCFBooleanFalse}}, "1111"},
        {"that day", kFilterModeAllValue, {{"FileModificationDate", "+Equ", afternoon.get()}}, "1000"},
        {"that moment", kFilterModeAllValue, {{"FileModificationDateAndTime", "+Equ", afternoon.get()}}, "0000"},
        {"after that moment", kFilterModeAllValue, {{"FileModificationDateAndTime", "+Gt ", afternoon.get()}}, "0111"},
        {"begins on a date is false", kFilterModeAllValue, {{"FileModificationDate", "+Beg", afternoon.get()}}, "0000"},
        {"grep on the name", kFilterModeAllValue, {{"FileName", "+Grp", CFSTR("^ma.n\\.C$")}}, "1000"},
        {"not grep", kFilterModeAllValue, {{"FileName", "-Grp", CFSTR("^ma.n\\.C$")}}, "0111"},
        {"contents escape", kFilterModeAllValue, {{"FileContents", "+Cnt", CFSTR("\\treturn")}}, "1000"},
        {"contents at the end", kFilterModeAllValue, {{"FileContents", "+Cnt", CFSTR("me")}}, "0001"},
        {"contents grep", kFilterModeAllValue, {{"FileContents", "+Grp", CFSTR("todo[[:space:]]+[0-9]")}}, "1000"},
        {"language", kFilterModeAllValue, {{"FileLanguageCode", "+Equ", CFSTR("C")}}, "1000"},
        {"and", kFilterModeAllValue,
         {{"FileName", "+End", CFSTR(".c")}, {"FileContents", "+Cnt", CFSTR("absent")}}, "0000"},
        {"or", kFilterModeAnyValue,
         {{"FileName", "+End", CFSTR(".txt")}, {"FileName", "+Beg", CFSTR("READ")}}, "0101"},
        {"no terms", kFilterModeAllValue, {}, "0000"},
        {"less than on a name", kFilterModeAllValue, {{"FileName", "+Lt ", CFSTR("m")}}, "EEEE"},
        {"a date as text", kFilterModeAllValue, {{"FileModificationDate", "+Equ", CFSTR("today")}}, "EEEE"},
    };
    for (const Case& c : cases) {
        // A fresh filter for each row keeps terms from leaking into the next. Loading must succeed
        // even for the rows that expect "EEEE", because an operator or value unsuited to its field
        // is reported only on matching.
        CFileFilter filter;
        ASSERT_EQ(LoadFilter(&filter, c.mode, c.terms), noErr) << c.label;
        EXPECT_EQ(Answers(&filter), c.expected) << c.label;
    }
}

// The contents term is given first, yet after loading the name term stands at index 0. In AND mode
// a failed name then settles the answer without opening the file.
TEST_F(FileFilterTest, CheapTermsDecideBeforeTheTextIsRead) {
    CFileFilter filter;
    ASSERT_EQ(LoadFilter(&filter, kFilterModeAllValue,
                         {{"FileContents", "+Cnt", CFSTR("notes")}, {"FileName", "+End", CFSTR(".txt")}}),
              noErr);
    ASSERT_EQ(filter.GetCriteria().size(), 2u);
    EXPECT_EQ(filter.GetCriteria()[0].field, kFilterFieldName);
    EXPECT_TRUE(filter.HasCriterionForField(kFilterFieldContents));
    EXPECT_FALSE(filter.HasCriterionForField(kFilterFieldLabel));
    // Reset just before matching, because earlier tests in the same process may have raised the
    // counter.
    gFileTextReads = 0;
    EXPECT_EQ(Answers(&filter), "0100");
    EXPECT_EQ(gFileTextReads, 1);  // only notes.TXT got as far as its text
}

TEST_F(FileFilterTest, LoadingFailsCleanlyWithoutServicesOrWithABadPattern) {
    CFileFilter filter;
    // The unclosed parenthesis makes regcomp fail, so the error surfaces at loading and the filter
    // is left without criteria.
    EXPECT_NE(LoadFilter(&filter, kFilterModeAllValue, {{"FileName", "+Grp", CFSTR("(unclosed")}}), noErr);
    EXPECT_TRUE(filter.GetCriteria().empty());
    // Without services a Grep term fails to load, as its pattern cannot be compiled. A plain
    // contents term loads, and the lack of a reader shows only when files are matched.
    SetFileFilterServices({});
    EXPECT_EQ(LoadFilter(&filter, kFilterModeAllValue, {{"FileName", "+Grp", CFSTR("x")}}), unimpErr);
    ASSERT_EQ(LoadFilter(&filter, kFilterModeAllValue, {{"FileContents", "+Cnt", CFSTR("x")}}), noErr);
    EXPECT_EQ(Answers(&filter), "EEEE");
}

TEST_F(FileFilterTest, ArchiveMembersAreJudgedByTheirPathDateAndText) {
    fs::path archive = fRoot / "bundle.zip";
    ASSERT_TRUE(ziptest::WriteArchive(archive, {{"docs/guide.md", "see TODO 2 here"}, {"docs/other.md", "nothing"}}));
    // This reader is set apart from the filter services, so TearDown does not clear it; the test
    // removes it itself further down.
    SetZipEntryTextReader(ZipTextForTest);
    testsupport::FileURL archiveURL(archive);
    auto memberURL = [&](const char* entry) {
        auto entryPath = Own(CFStringCreateWithUTF8(entry));
        OSStatus status = noErr;
        return Own(CreateZipFileURL(archiveURL, entryPath.get(), nullptr, &status));
    };
    auto guide = memberURL("docs/guide.md");
    auto other = memberURL("docs/other.md");
    // WriteArchive is given no date, so this day must agree with the one the archive helper stamps
    // on its entries.
    auto june2021 = Own(CFDateCreate(nullptr, LocalMoment(2021, 6, 12, 12, 0)));
    CFileFilter filter;
    ASSERT_EQ(LoadFilter(&filter, kFilterModeAllValue,
                         {{"ParentFolderName", "+Equ", CFSTR("docs")},
                          {"FileModificationDate", "+Equ", june2021.get()},
                          {"FileContents", "+Grp", CFSTR("todo [0-9]")}}),
              noErr);
    for (auto [url, expected] : {std::pair{guide.get(), true}, std::pair{other.get(), false}}) {
        FileFilterItem item(filter, url);
        EXPECT_TRUE(item.IsArchiveMember());
        // Starts as the wrong answer, so the check fails if MatchItem leaves it unset.
        bool matched = !expected;
        EXPECT_EQ(filter.MatchItem(&item, &matched), noErr);
        EXPECT_EQ(matched, expected);
    }
    FileFilterItem guideItem(filter, guide.get());
    // The path is the one inside the archive, without the archive's own name or folder.
    EXPECT_EQ(CFStringGetUTF8(guideItem.GetPath()), "docs/guide.md");
    EXPECT_EQ(CFStringGetUTF8(guideItem.GetNameRoot()), "guide");
    EXPECT_EQ(CFStringGetUTF8(guideItem.GetExtension()), "md");
    SetZipEntryTextReader(nullptr);
    // A URL that is neither a file nor an archive member still makes an item, one with an empty
    // name.
    auto nowhere = Own(CFURLCreateWithString(nullptr, CFSTR("https://example.invalid/a.txt"), nullptr));
    FileFilterItem empty(filter, nowhere.get());
    EXPECT_EQ(CFStringGetLength(empty.GetName()), 0);
}

TEST_F(FileFilterTest, CodesAndLabelsComeFromTheFinderInformation) {
    FSRef notes{};
    _FSPathMakeRef(fFiles[1].string(), 0, &notes, nullptr);
    FSCatalogInfo info{};
    // The Finder flags keep the label in bits 1 to 3, so label 3 is stored as 3 << 1, which is 6.
    FileInfo finder{'TEXT', 'R*ch', static_cast<UInt16>(3 << 1), 0, 0, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    if (FSSetCatalogInfo(&notes, kFSCatInfoFinderInfo, &info) != noErr)
        GTEST_SKIP() << "this file system keeps no Finder information";
    SInt32 three = 3;
    auto label = Own(CFNumberCreate(nullptr, kCFNumberSInt32Type, &three));
    // The label is asked for once as the number 3 and once by its name, and both must find
    // notes.TXT. The negated creator row also accepts the three files on which no creator was set.
    struct Case {
        const char* label;
        std::initializer_list<TermSpec> terms;
        const char* expected;
    } cases[] = {
        {"type", {{"FileTypeCode", "+Equ", CFSTR("TEXT")}}, "0100"},
        {"not creator", {{"FileCreatorCode", "-Equ", CFSTR("R*ch")}}, "1011"},
        {"label", {{"FileLabel", "+Equ", label.get()}}, "0100"},
        {"label by name", {{"FileLabel", "+Equ", CFSTR("Purple")}}, "0100"},
    };
    for (const Case& c : cases) {
        CFileFilter filter;
        ASSERT_EQ(LoadFilter(&filter, kFilterModeAllValue, c.terms), noErr) << c.label;
        EXPECT_EQ(Answers(&filter), c.expected) << c.label;
    }
}
