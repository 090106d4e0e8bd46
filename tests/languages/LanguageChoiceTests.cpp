// Which language a file is: by its name (suffixes, backup decorations,
// compression suffixes, user overrides, module name patterns), by an Emacs
// mode name, and by its content (the guessing contest).

#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"
#include "foundation/CPrefManager.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageRecognizers.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Spells a code from its high byte down, so 'ObjC' gives "ObjC". Padding is kept, which is why the
// expected texts below read "C   " and "P4  " with their trailing spaces.
std::string CodeText(OSType code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Builds the property list a language module would supply. The code may be shorter than four
// characters: "C" is registered below and comes back from the map as "C   ".
NSDictionary* Language(const char* code, const char* name, std::initializer_list<const char*> suffixes,
                       std::initializer_list<const char*> patterns = {}, bool guesses = false) {
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    plist->setObject(S(code), S("XQLMLanguageCode"));
    plist->setObject(S(name), S("XQLMLanguageDisplayName"));
    NSMutableArray* suffixList = NSMutableArray::array();
    for (const char* suffix : suffixes) {
        NSMutableDictionary* entry = NSMutableDictionary::dictionary();
        entry->setObject(S(suffix), S("XQLMLanguageSuffix"));
        suffixList->addObject(entry);
    }
    plist->setObject(suffixList, S("XQLMSuffixMap"));
    NSMutableArray* patternList = NSMutableArray::array();
    for (const char* pattern : patterns)
        patternList->addObject(S(pattern));
    plist->setObject(patternList, S("XQLMFileNamesToMatch"));
    // The key is left out rather than set to false for languages that do not guess.
    if (guesses)
        plist->setObject(NSNumber::numberWithBool(true), S("XQLMCanGuessLanguage"));
    return plist;
}

// One entry of the user's suffix overrides. The language is a dictionary of its own inside the
// entry, with the code one level further down than the extension.
NSDictionary* Override(const char* extension, const char* code) {
    NSMutableDictionary* language = NSMutableDictionary::dictionary();
    language->setObject(S(code), S("languageCode"));
    NSMutableDictionary* entry = NSMutableDictionary::dictionary();
    entry->setObject(S(extension), S("fileExtension"));
    entry->setObject(language, S("languageName"));
    return entry;
}

// The map with a handful of languages, each test with its own preferences.
class LanguageChoiceTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, and the shared map keeps these languages through all the
    // tests. The order of registration counts: Objective-C must follow Matlab, because both claim
    // ".m" and the later one is expected to win.
    static void SetUpTestSuite() {
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        map->addLanguagePropertyList(Language("C", "C", {".c", ".h"}), nullptr, nullptr, nullptr);
        map->addLanguagePropertyList(Language("Mtlb", "Matlab", {".m"}), nullptr, nullptr, nullptr);
        map->addLanguagePropertyList(Language("ObjC", "Objective-C", {".m", ".mm"}, {}, true), nullptr,
                                     &XQLMRecognizerEntry, nullptr, nullptr);
        map->addLanguagePropertyList(Language("Ruby", "Ruby", {".rb"}, {"Rakefile"}, true), nullptr,
                                     &XQLMRecognizerEntry, nullptr, nullptr);
        map->addLanguagePropertyList(Language("Perl", "Perl", {".pl", ".pm"}, {}, true), nullptr,
                                     &XQLMRecognizerEntry, nullptr, nullptr);
        // Language() returns an immutable type, so a mutable copy is made to take the extra Emacs
        // mode name. The copy belongs to this function, hence the release once the map has been
        // given it.
        NSMutableDictionary* shell = static_cast<NSMutableDictionary*>(
            Language("Shel", "Unix Shell Script", {".sh"}, {}, true)->mutableCopy());
        shell->setObject(NSArray::arrayWithObject(S("sh")), S("XQLMEmacsModeNames"));
        map->addLanguagePropertyList(shell, nullptr, &XQLMRecognizerEntry, nullptr, nullptr);
        shell->release();
        map->addLanguagePropertyList(Language("HTML", "HTML", {".html"}, {}, true), nullptr, &XQLMRecognizerEntry,
                                     nullptr, nullptr);
        // With no suffixes and no name patterns, this language can be reached only through its
        // content.
        map->addLanguagePropertyList(Language("P4  ", "Perforce", {}, {}, true), nullptr, &XQLMRecognizerEntry,
                                     nullptr, nullptr);
        map->addLanguagePropertyList(Language("XML ", "XML", {".xml"}, {}, true), nullptr, &XQLMRecognizerEntry,
                                     nullptr, nullptr);
    }
    // Gives each test an empty preference folder. The environment variable is set before the
    // defaults are reset and the preference manager is made, so that both start from the new
    // folder. The map outlives the tests, so it is told last to drop what it remembered under the
    // previous preferences.
    void SetUp() override {
        CPrefManager::DisposeShared();
        fConfig = testsupport::MakeTemporaryFolder("config");
        setenv("QUILLET_CONFIG_DIR", fConfig.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        XQLanguageMap::sharedLanguageMap()->suffixMapOverridesChanged();
    }
    void TearDown() override {
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        unsetenv("QUILLET_CONFIG_DIR");
    }
    // The map caches its answers by extension, so storing the preference is not enough: without
    // the second call, names already asked for could keep their old language.
    void SetOverrides(NSArray* overrides) {
        CPrefManager::Shared()->SetArray(CFSTR("XQSuffixMapOverrides"), overrides);
        XQLanguageMap::sharedLanguageMap()->suffixMapOverridesChanged();
    }
    // Runs the whole contest on a text. 'null' serves both as "no hint" and as the answer when no
    // module recognises the text.
    std::string Guess(const char* text, OSType hint = 'null') {
        NSString* string = S(text);
        return CodeText(XQLanguageMap::sharedLanguageMap()->guessLanguageCodeOfText(
            string->units(), UInt32(string->length()), hint));
    }
    std::filesystem::path fConfig;
};

TEST_F(LanguageChoiceTest, FileNamesMapBySuffixAfterBackupAndCompressionDecorations) {
    struct Row {
        const char* name;
        const char* language;
    };
    // Decorations come off before the suffix is looked up, and case is ignored throughout:
    // "MAIN.C.BZ2" loses ".BZ2", then ".C" finds C. "archive.tar.gz" is left with ".tar", which no
    // language here claims, so it gives "null". "DATA" is not registered by the fixture; the map
    // itself answers it for text files.
    const Row rows[] = {
        {"", "null"},
        {"main.c", "C   "},
        {"#main.c#", "C   "},
        {"main.c~", "C   "},
        {"main.c.gz", "C   "},
        {"MAIN.C.BZ2", "C   "},
        {"main.c.gzip", "C   "},
        {"lib.h", "C   "},
        {"x.m", "ObjC"},  // registered after the other "m" language
        {"notes.TXT", "DATA"},
        {"read.text", "DATA"},
        {"Makefile", "null"},
        {"Rakefile", "Ruby"},  // the module's name pattern
        {"Rakefile~", "Ruby"},
        {".bashrc", "null"},  // no extension
        {"archive.tar.gz", "null"},
        {"script.sh", "Shel"},
        {"trailingdot.", "null"},
    };
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    for (const Row& row : rows)
        EXPECT_EQ(CodeText(map->languageCodeForFileName(S(row.name))), row.language) << row.name;
}

TEST_F(LanguageChoiceTest, UserOverridesWinAndChangingThemEmptiesTheCache) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // Asked before the overrides exist, so that an answer for "h" is already cached and the next
    // lookup of "x.h" proves that the change discards it.
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("x.h"))), "C   ");
    // The star matches any ending, and a pattern may cover the whole name: ".bash*" catches
    // ".bashrc", which has no extension, and "Make*" catches "Makefile.am".
    SetOverrides(NSArray::arrayWithObjects(Override(".h", "ObjC"), Override(".bash*", "Shel"),
                                           Override("Make*", "Perl")));
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("x.h"))), "ObjC");
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S(".bashrc"))), "Shel");
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("Makefile.am"))), "Perl");
    // Cached under "am": every name of that extension follows until the overrides change.
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("other.am"))), "Perl");
    // An empty list takes back the overrides and the answers cached from them: "h" returns to the
    // module's own suffix, and "am" is unknown again.
    SetOverrides(NSArray::array());
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("x.h"))), "C   ");
    EXPECT_EQ(CodeText(map->languageCodeForFileName(S("other.am"))), "null");
}

TEST_F(LanguageChoiceTest, EmacsModesAndExtensionListsOfALanguage) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // The shell answers to two names in either case: its display name in lower case with hyphens
    // for spaces, and "sh" from its list of mode names. Asked the other way round, the map gives
    // the first of these.
    for (const char* mode : {"unix-shell-script", "UNIX-Shell-Script", "sh", "SH"})
        EXPECT_EQ(CodeText(map->languageCodeForEmacsModeName(S(mode))), "Shel") << mode;
    EXPECT_EQ(CodeText(map->languageCodeForEmacsModeName(S("cobol"))), "null");
    EXPECT_TRUE(map->languageEmacsModeName('Shel')->isEqualToString(S("unix-shell-script")));
    // C and Objective-C share one list that joins the suffixes of both, so either code returns the
    // same four extensions.
    NSArray* objc = map->fileExtensionListForLanguageCode('ObjC');
    EXPECT_TRUE(objc->isEqual(map->fileExtensionListForLanguageCode('C   ')));
    // Stops the test on a wrong count, since index 3 is read next.
    ASSERT_EQ(objc->count(), 4u);  // c, h, m, mm
    EXPECT_TRUE(static_cast<NSString*>(objc->objectAtIndex(3))->isEqualToString(S("mm")));
}

TEST_F(LanguageChoiceTest, ContentIsGuessedByShebangLinesAndTheFirstCertainModuleWins) {
    struct Row {
        const char* text;
        const char* language;
    };
    // The interpreter's name must end where the match does, though a version digit may follow:
    // "perl5" is Perl and "perlx" is not. The shell still gives "perlx" its 128, and nothing else
    // scores higher.
    const Row rows[] = {
        {"#!/usr/bin/perl -w\nprint 1;\n", "Perl"},
        {"#!/usr/bin/perl5", "Perl"},
        {"#!/usr/bin/env ruby\nputs 1\n", "Ruby"},
        {"#!/usr/bin/perlx\n", "Shel"},  // not perl; the shell's 128 is the best score
        {"#!/bin/sh\necho\n", "Shel"},
        {"echo 1\n#!/usr/bin/perl\n", "null"},  // a "#!" line that is not the first
        {"#import <Foundation/Foundation.h>\n@interface A\n@end\n", "ObjC"},
        {"@interface A\n", "ObjC"},  // 127
        {"<?php echo 1; ?>\n", "HTML"},
        {"From someone\n<?php\n", "null"},
        {"# A Perforce Client Specs.\n\nClient: ws\n", "P4  "},
        {"\n# A Perforce Client Specs.\n", "null"},  // the header is the first line
        {"plain words\n", "null"},
        {"", "null"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Guess(row.text), row.language) << row.text;
}

TEST_F(LanguageChoiceTest, MarkupIsRecognisedByDoctypeElementsAndXMLDeclaration) {
    struct Row {
        const char* text;
        OSType language;
        UInt16 score;
    };
    // Scores of a single recognizer call, without the contest. The HTML family shares its rules,
    // so the rows vary the code among 'HTML', 'PHTM', 'RHTM' and 'JSP '. An XHTML doctype is a
    // certain sign of XML, while a plain HTML doctype scores 0 there.
    const Row rows[] = {
        {"<html><head><title>t</title>", 'HTML', 130},
        {"<p>a<p>b<p>c", 'HTML', 0},
        {"<!DOCTYPE html>\n<p>", 'PHTM', 255},
        {"<?php\n", 'RHTM', 255},
        {"From me\n<!DOCTYPE html>\n", 'JSP ', 0},  // a mail message
        {"<html>", 'HTML', 0},                       // one element
        {"<?xml version=\"1.0\"?>\n<a/>", 'XML ', 255},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x.dtd\">", 'XML ', 255},
        {"\n<?xml version=\"1.0\"?>\n<a/>", 'XML ', 0},  // not at the start; "/>" alone is no sign
        {"<!DOCTYPE html>\n<a/>", 'XML ', 0},
        {"<a><b/></a>", 'XML ', 0},
    };
    for (const Row& row : rows) {
        NSString* text = S(row.text);
        // Zeroing the block leaves the gap empty, so the text is read as one run. The recognizer
        // picks its rules by the language code, which is why each row sets it.
        XQLMParamBlock block = {};
        block.text = text->units();
        block.textLength = UInt32(text->length());
        block.language = row.language;
        EXPECT_EQ(RecognizeLanguage(&block), row.score) << row.text << " as " << CodeText(row.language);
    }
    EXPECT_EQ(Guess("<?xml version=\"1.0\"?>\n<notes/>\n"), "XML ");
    EXPECT_EQ(Guess("<!DOCTYPE html>\n<p>x</p>\n"), "HTML");
    // The XML hint is asked first but scores 0 for this doctype, so the contest goes on and HTML
    // wins.
    EXPECT_EQ(Guess("<!DOCTYPE html>\n<p>x</p>\n", 'XML '), "HTML");
}

TEST_F(LanguageChoiceTest, AScoreOf255EndsTheContestAndTheHintIsAskedFirst) {
    // A Perl script scores 255 for Perl and 128 for the shell.
    const char* script = "#!/usr/bin/perl\n";
    EXPECT_EQ(Guess(script, 'Shel'), "Perl");  // the hint is not certain: the contest decides
    EXPECT_EQ(Guess(script, 'Perl'), "Perl");
    EXPECT_EQ(Guess("#import \"a.h\"\n", 'Ruby'), "ObjC");
    XQLMParamBlock block = {};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    // Two import lines, one in angle brackets and one in quotes, make Objective-C certain.
    NSString* two = S("#import <a.h>\n#import \"b.h\"\n");
    block.text = two->units();
    block.textLength = UInt32(two->length());
    block.language = 'ObjC';
    EXPECT_EQ(RecognizeLanguage(&block), 255);
}

TEST_F(LanguageChoiceTest, NewDocumentsTakeTheLanguageNamedByNameOrEmacsMode) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(CodeText(map->defaultLanguageCode()), "null");
    // The preference is tried against display names and Emacs mode names alike: "Ruby" is the
    // former, "sh" below is the latter.
    CPrefManager::Shared()->SetString(CFSTR("DefaultLanguageNameForNewDocuments"), S("Ruby"));
    EXPECT_EQ(CodeText(map->defaultLanguageCode()), "Ruby");
    CPrefManager::Shared()->SetString(CFSTR("DefaultLanguageNameForNewDocuments"), S("sh"));
    EXPECT_EQ(CodeText(map->defaultLanguageCode()), "Shel");
    CPrefManager::Shared()->SetString(CFSTR("DefaultLanguageNameForNewDocuments"), S("Klingon"));
    // The unknown name is asked for twice while the log is captured, to show that the complaint is
    // not repeated.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CodeText(map->defaultLanguageCode()), "null");
    EXPECT_EQ(CodeText(map->defaultLanguageCode()), "null");
    std::string log = testing::internal::GetCapturedStderr();
    // The first and last positions agree when the message does not occur a second time. The next
    // check makes sure that the log names the language that was not found.
    EXPECT_EQ(log.find("no language module was found"), log.rfind("no language module was found"));
    EXPECT_NE(log.find("Default language name was \"Klingon\""), std::string::npos);
    // Display-name order.
    NSArray* sorted = map->propertiesInDisplayNameOrder();
    // Each name is compared with the one before it, and equal names are allowed.
    for (NSUInteger i = 1; i < sorted->count(); ++i)
        EXPECT_NE(map->nameAtIndex(i - 1)->localizedStandardCompare(map->nameAtIndex(i)), NSOrderedDescending);
    // The index one past the end gives a code of four question marks, not 'null'. The backslash
    // keeps the last two marks and the closing quote from being read as a trigraph.
    EXPECT_EQ(map->languageCodeAtIndex(sorted->count()), OSType('???\?'));
}

}  // namespace
