// The built-in languages as the editor registers them at launch: the
// application's language list read from its resources, each language served
// by the built-in module. Names map to the languages, and a document of each
// kind is coloured by the module with the list's keywords.

#include "BuiltInModuleHarness.h"
#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

class BuiltInLanguageList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadBuiltInLanguages(); }

    // The kinds of the runs of text coloured as language, without the prefix.
    static std::set<std::string> RunKindsOf(const std::string& text, OSType language) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        storage->SetText(Adopt(CFStringCreateWithUTF8(text)));
        storage->SetLanguage(language, true);
        std::set<std::string> kinds;
        for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
            if (run.kind)
                kinds.insert(run.kind->UTF8String());
        return kinds;
    }
};

TEST_F(BuiltInLanguageList, FileNamesMapToTheBuiltInLanguages) {
    const std::pair<const char*, OSType> kCases[] = {
        {"main.c", 'C   '},      {"list.h", 'C   '},       {"view.cpp", 'C++ '},   {"view.hpp", 'C++ '},
        {"App.m", 'ObjC'},       {"Bridge.mm", 'ObC+'},    {"Menus.r", 'Rez '},    {"unit.pas", 'Pasc'},
        {"solve.f", 'Fort'},     {"solve.f90", 'F90 '},    {"gui.tcl", 'Tcl '},    {"Tool.pm", 'Perl'},
        {"build.sh", 'Shel'},    {".bashrc", 'Shel'},      {"index.html", 'HTML'}, {"page.php", 'PHP '},
        {"layout.xml", 'XML '},  {"view.jsp", 'JSP '},     {"task.vbs", 'VBSc'},   {"main.c~", 'C   '},
        {"notes.unknown", 'null'},
    };
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    for (const auto& [name, code] : kCases)
        EXPECT_EQ(map->languageCodeForFileName(S(name)), code) << name;
    for (const auto& [name, code] : kCases)
        if (code != 'null') {
            EXPECT_NE(map->moduleForCode(code), nullptr) << name;
        }
}

TEST_F(BuiltInLanguageList, DocumentsAreColouredWithTheirKeywordsCommentsAndStrings) {
    const std::set<std::string> c = RunKindsOf("int main(void) { /* go */ return puts(\"hi\"); } // end\n", 'C   ');
    EXPECT_TRUE(c.count("com.orvane.xqlm.block-comment")) << c.size();
    EXPECT_TRUE(c.count("com.orvane.xqlm.line-comment"));
    EXPECT_TRUE(c.count("com.orvane.xqlm.double-string"));

    const std::set<std::string> perl = RunKindsOf("my $x = 'a'; # note\n", 'Perl');
    EXPECT_TRUE(perl.count("com.orvane.xqlm.line-comment"));

    const std::set<std::string> shell = RunKindsOf("#!/bin/sh\necho 'hi' # done\n", 'Shel');
    EXPECT_TRUE(shell.count("com.orvane.xqlm.line-comment"));
    EXPECT_TRUE(shell.count("com.orvane.xqlm.single-string"));

    // The find fields' pattern languages are in no menu but are coloured.
    EXPECT_TRUE(RunKindsOf("a{2,3}b", 'GrpS').count("com.orvane.xqlm.grep.repeat"));
    EXPECT_TRUE(RunKindsOf("\\1&", 'GrpR').count("com.orvane.xqlm.grep.metachar"));
    EXPECT_FALSE(XQLanguageMap::sharedLanguageMap()->moduleForCode('GrpS'));

    const std::set<std::string> html = RunKindsOf("<p class=\"a\">x</p><!-- c -->\n", 'HTML');
    EXPECT_GT(html.size(), 1u);
}

// A pattern typed one character at a time is recoloured after each key.
TEST_F(BuiltInLanguageList, APatternTypedKeyByKeyIsRecoloured) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetLanguage('GrpS', true);
    const std::u16string typed = u"a{2,3}[bc]+(?:x|y)\\1";
    for (size_t i = 0; i < typed.size(); ++i) {
        const UniChar unit = typed[i];
        ASSERT_EQ(storage->ReplaceRange(SInt32(i), SInt32(i), &unit, 1), noErr);
    }
    std::set<std::string> kinds;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        if (run.kind)
            kinds.insert(run.kind->UTF8String());
    EXPECT_TRUE(kinds.count("com.orvane.xqlm.grep.charclass"));
}

// The function scanners report folds in the same pass, so a document of a
// built-in language has folds for its bodies and blocks.
TEST_F(BuiltInLanguageList, FunctionScansGiveTheDocumentItsFolds) {
    const std::pair<const char*, OSType> kCases[] = {
        {"int main(void) {\n    if (x) {\n        y();\n    }\n    return 0;\n}\n", 'C   '},
        {"sub go {\n    my $x = 1;\n    return $x;\n}\n", 'Perl'},
        {"<html>\n<body>\n<p>x</p>\n</body>\n</html>\n", 'HTML'},
    };
    for (const auto& [text, language] : kCases) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        storage->SetText(Adopt(CFStringCreateWithUTF8(text)));
        storage->SetLanguage(language, true);
        EXPECT_GT(storage->GetFoldPointCount(), 0) << text;
    }
}

}  // namespace
