// Codeless modules: languages defined by a property list alone, loaded from
// a module folder, validated (each problem logged under one header), and
// colouring and listing functions with their delimiters or their patterns.
// A pattern that would backtrack without end is stopped by its bound.

#include "Foundation/NSUserDefaults.h"
#include "FunctionListText.h"
#include "TestSupport.h"
#include "foundation/NSColor-XQTextForms.h"
#include "languages/CCodelessLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// A module property list of the given dictionary body, in a fresh folder.
fs::path WriteModule(const std::string& name, const std::string& body) {
    const fs::path file = testsupport::MakeTemporaryFolder("codeless") / (name + ".plist");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. The body goes in as it is and must already be valid XML.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
                        << "</dict></plist>\n";
    return file;
}

// Builds a key with a string value. The value is escaped because patterns such as "(?P<function>"
// hold characters that would otherwise be read as markup. The key isn't escaped, so it has to be
// plain text.
std::string Key(const char* key, const char* value) {
    std::string escaped;
    for (const char* c = value; *c; ++c)
        escaped += *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : *c == '&' ? "&amp;" : std::string(1, *c);
    return std::string("<key>") + key + "</key><string>" + escaped + "</string>";
}

// The start of most modules here: the language code, the display name and a keyword list. The
// keywords "if" and "while" matter to the function test, whose text uses both in front of blocks.
std::string Identity(const char* code, const char* name) {
    return Key("XQLMLanguageCode", code) + Key("XQLMLanguageDisplayName", name) +
           "<key>XQLMKeywordList</key><array><string>if</string><string>while</string></array>";
}

// Wraps the settings in the dictionary that validation demands. A module without it is refused, so
// even a test with no settings passes an empty body.
std::string Features(const std::string& body) {
    return "<key>Language Features</key><dict>" + body + "</dict>";
}

// A C-like language by its delimiters.
std::string DelimiterLanguage(const char* code) {
    // The code serves as the display name too, and the name is what the user defaults' keys end
    // in. The two string kinds differ on purpose: the first has an escape character and ends with
    // its line, the second has neither.
    return Identity(code, code) +
           Features(Key("Identifier and Keyword Characters",
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") +
                    Key("Open Line Comments", "//") + Key("Open Block Comments", "/*") +
                    Key("Close Block Comments", "*/") + Key("Open Strings 1", "\"") + Key("Close Strings 1", "\"") +
                    Key("Escape Char in Strings 1", "\\") + "<key>End-of-line Ends Strings 1</key><true/>" +
                    Key("Open Strings 2", "'") + Key("Close Strings 2", "'") + Key("Open Parameter Lists", "(") +
                    Key("Close Parameter Lists", ")") + Key("Open Statement Blocks", "{") +
                    Key("Close Statement Blocks", "}") + Key("Terminator for Prototypes 1", ";"));
}

// Helpers that load a module and turn its runs or functions into one line of text. Modules go into
// the shared language map and stay there for later tests, so every test that loads one uses a code
// of its own.
class CodelessModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallLanguageHooks(); }

    // Loads the module file as the language map loads a folder's modules.
    static CCodelessLanguageModule* Load(const fs::path& file, OSType code) {
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        map->processPlugInArray(NSArray::arrayWithObject(NSURL::fileURLWithPath(S(file.c_str()), false)), nullptr);
        // Null when no module has this code, as when validation refused the file, or when the
        // module isn't a codeless one. The tests check for null before using the result.
        return dynamic_cast<CCodelessLanguageModule*>(map->moduleForCode(code));
    }

    // Removes the common prefix where it is present and leaves other names whole, so an unexpected
    // kind shows up in full. A null kind becomes "?".
    static std::string Short(NSString* kind) {
        const std::string name(kind ? kind->UTF8String() : "?");
        const std::string prefix = "com.orvane.xqlm.";
        return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
    }

    // Colours through a real text storage: the text is set first, then the language, and the runs
    // are read from the storage's array. The module must be loaded beforehand, since the storage
    // knows it by its code.
    static std::string RunsOf(const std::string& text, OSType code) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        auto string = Adopt(CFStringCreateWithUTF8(text));
        storage->SetText(string);
        storage->SetLanguage(code, true);
        std::string out;
        for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
            out += Short(run.kind) + "@" + std::to_string(run.start) + "+" + std::to_string(run.length) + " ";
        return out;
    }

    // Asks the module directly for functions and folds, so the storage needs its text but no
    // language. The result reads "name[start,end) " for each entry, followed by "folds" and the
    // folds. The module must be in the map already.
    static std::string FunctionsOf(const std::string& text, OSType code) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        auto string = Adopt(CFStringCreateWithUTF8(text));
        storage->SetText(string);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        auto* module = XQLanguageMap::sharedLanguageMap()->moduleForCode(code);
        EXPECT_EQ(module->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
        std::string out = languagetests::EntriesText(functions, tokens, [](const XQLMProcInfo& entry, const std::string& name) {
            // The end is exclusive, as the bracket and the parenthesis show.
            return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") ";
        });
        out += "folds" + languagetests::FoldsText(folds);
        // The entries' names are read through the token buffer, so it is disposed of after the
        // text has been built.
        XQLMTokenBufferDispose(&tokens);
        return out;
    }
};

// Runs validation alone, without adding anything to the map. The rows cover problems that refuse a
// module and one module whose problems are just warnings. A row gives one message that must be in
// the log.
TEST_F(CodelessModuleTest, ValidationRefusesSeriousProblemsAndLogsEachUnderOneHeader) {
    const struct {
        const char* name;
        std::string body;
        bool loads;
        const char* logged;
    } cases[] = {
        {"long-code", Identity("ABCDE", "Long") + Features(""), false,
         "XQLMLanguageCode key is missing, or longer than four characters."},
        {"patterns-dictionary",
         Identity("KPD ", "KPD") + "<key>XQLMKeywordPatterns</key><dict/><key>XQLMSuffixMap</key><string/>", false,
         "XQLMKeywordPatterns should be an array, but is not."},
        {"warnings-only",
         Identity("WARN", "Warn") + Features("") +
             "<key>XQLMSuffixMap</key><array><dict><key>XQLMLanguageSuffix</key><string></string></dict></array>"
             "<key>XQLMFileNamesToMatch</key><array><string></string></array>",
         true, "XQLMFileNamesToMatch: item 0 is zero length (and will be ignored)."},
        {"no-features", Identity("NOFE", "NoFeatures"), false, "The Language Features key is missing."},
        {"bad-pattern", Identity("BADP", "BadPattern") + Features(Key("String Pattern", "(unclosed")), false,
         "The String Pattern was invalid ("},
        {"nothing-on",
         Identity("OFF ", "Off") + Features("") +
             "<key>XQLMColorsSyntax</key><false/><key>XQLMScansFunctions</key><false/>"
             "<key>XQLMIsCaseSensitive</key><false/>",
         false, "XQLMColorsSyntax and XQLMScansFunctions were both missing."},
    };
    for (const auto& row : cases) {
        const fs::path file = WriteModule(row.name, row.body);
        // Capturing anew for each row keeps the header count below from including another module's
        // log.
        testing::internal::CaptureStderr();
        NSDictionary* list = NSDictionary::dictionaryWithContentsOfURL(NSURL::fileURLWithPath(S(file.c_str()), false));
        ASSERT_NE(list, nullptr) << row.name;
        const bool loads =
            CCodelessLanguageModule::ValidatePropertyList(NSURL::fileURLWithPath(S(file.c_str()), false), list);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loads, row.loads) << row.name;
        EXPECT_NE(log.find(row.logged), std::string::npos) << row.name << ": " << log;
        const std::string header = "The following problem(s) were encountered while loading the language module at";
        // The first and the last position agree when the header occurs no more than once, however
        // many problems are listed under it.
        EXPECT_EQ(log.find(header), log.rfind(header)) << row.name;
        // The sentence about not loading has to appear for refused modules and stay away for the
        // one that loads.
        EXPECT_EQ(log.find("will prevent the language module from loading") != std::string::npos, !row.loads);
        // This module has a wrong suffix map as well. It isn't reported, because the keyword
        // patterns already settled the matter.
        if (std::string(row.name) == "patterns-dictionary") {
            EXPECT_EQ(log.find("XQLMSuffixMap"), std::string::npos) << "validation ends at the first";
        }
        // Warnings don't end validation, so the second harmless problem is logged along with the
        // one in the table.
        if (std::string(row.name) == "warnings-only") {
            EXPECT_NE(log.find("item 0's XQLMLanguageSuffix is zero length"), std::string::npos);
        }
    }
}

TEST_F(CodelessModuleTest, CodesDefaultsAndTheWordClass) {
    NSMutableDictionary* list = NSMutableDictionary::dictionary();
    list->setObject(S("C"), S("XQLMLanguageCode"));
    // A code shorter than four characters is padded with spaces on the right.
    EXPECT_EQ(CCodelessLanguageModule::LanguageCodeFromPropertyList(list), OSType('C   '));
    const fs::path file = WriteModule(
        "classy", Identity("CLSY", "Classy") +
                      Features(Key("Identifier and Keyword Character Class", "A-Za-z0-9_") +
                               "<key>Run Scan Look Behind Lines</key><integer>-5</integer>" +
                               Key("Open Block Comments", "/*")));
    CCodelessLanguageModule* module = Load(file, 'CLSY');
    ASSERT_NE(module, nullptr);
    int words = 0;
    // Counts over every UTF-16 unit. The counter is wider than a UniChar, which would wrap at
    // 65535 and never end the loop. The class gives 26 + 26 + 10 letters and digits and the
    // underscore, 63 in all, so no unit outside ASCII slips in.
    for (UInt32 unit = 0; unit < 65536; ++unit)
        words += module->IsWordCharacter(UniChar(unit)) ? 1 : 0;
    EXPECT_EQ(words, 63);
    // The module asks for -5 lines and gets 1.
    EXPECT_EQ(module->LookBehindLines(), 1);
    EXPECT_EQ(module->MatchTimeout(), 0u);  // no preference: the default bound
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // A block comment needs both delimiters before they are stored as defaults, and this module
    // gives just the opening one.
    EXPECT_EQ(defaults->objectForKey(S("CommentPrefix_Classy")), nullptr);  // no closing delimiter

    // A character class that can't be compiled doesn't refuse the module. It loads without any
    // word characters as far as 'a' shows, and the log names the module and the key at fault.
    testing::internal::CaptureStderr();
    CCodelessLanguageModule* broken = Load(
        WriteModule("broken-class", Identity("BRKC", "Broken") +
                                        Features(Key("Identifier and Keyword Character Class", "[:nothing:]"))),
        'BRKC');
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsWordCharacter('a'));
    EXPECT_NE(log.find("While loading the Broken language module:"), std::string::npos) << log;
    EXPECT_NE(log.find("Pattern: \"Identifier and Keyword Character Class\""), std::string::npos) << log;
}

// The run kind follows the setting's number and not the quote: Strings 1 uses the double quote
// here and is coloured single-string, Strings 2 the reverse. The escaped quote doesn't close its
// string, which gives 6 units from 4. An open first string ends with its newline, the second kind
// runs on across it, and an unclosed block comment reaches the end of the text.
TEST_F(CodelessModuleTest, DelimiterModeColoursCommentsAndStringsRunByRun) {
    ASSERT_NE(Load(WriteModule("cish", DelimiterLanguage("CISH")), 'CISH'), nullptr);
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"int x = 1;\n", "code@0+11 "},
        {"a // note", "code@0+2 line-comment@2+7 "},
        {"a /* b */ c", "code@0+2 block-comment@2+7 code@9+2 "},
        {"s = \"a\\\"b\" + 'c'", "code@0+4 single-string@4+6 code@10+3 double-string@13+3 "},
        {"s = \"open\nx\n", "code@0+4 single-string@4+6 code@10+2 "},
        {"t = 'open\nx'", "code@0+4 double-string@4+8 "},
        {"/* to the end\n", "block-comment@0+14 "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(row.text, 'CISH'), row.runs) << row.text;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Loading a module also stores its line comment delimiter in the user defaults, under a key
    // that ends in the display name.
    auto* line = dynamic_cast<NSString*>(defaults->objectForKey(S("CommentLine_CISH")));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isEqualToString(S("//")));
}

// The delimiter is given as "REM" and has to match "rem" and "Rem" too. A line comment includes
// its newline, hence three runs of 6 units.
TEST_F(CodelessModuleTest, ALanguageThatIgnoresCaseOpensCommentsInAnyCase) {
    ASSERT_NE(Load(WriteModule("basic", Identity("BASI", "Basic") + "<key>XQLMIsCaseSensitive</key><false/>" +
                                            Features(Key("Open Line Comments", "REM"))),
                   'BASI'),
              nullptr);
    EXPECT_EQ(RunsOf("rem a\nRem b\nREM c\nx", 'BASI'), "line-comment@0+6 line-comment@6+6 line-comment@12+6 code@18+1 ");
}

TEST_F(CodelessModuleTest, PatternModeColoursByTheGroupThatMatched) {
    CCodelessLanguageModule* module =
        Load(WriteModule("patterned", Identity("PATT", "Patterned") +
                                          Features(Key("Comment Pattern", "#.*$") + Key("String Pattern", "\"[^\"]*\""))),
             'PATT');
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->RunsPatternReady());
    const std::string prefix(module->DefinitionsPrefix().begin(), module->DefinitionsPrefix().end());
    // The prefix defines the named groups without matching them. Its condition looks ahead for a
    // code unit or the end of the text, which holds at every position, so the branch behind the
    // bar with the groups is never taken. Later parts of the pattern can still call the groups by
    // name.
    EXPECT_EQ(prefix.find("(?(?=\\C|\\z)(?=\\C|\\z)(?=\\C|\\z)|(?P<comment>"), 0u) << prefix;
    // The comment's pattern stops before the newline, which therefore begins the next code run:
    // "\ny = " is 5 units from 11. The number is coloured although the module gives no pattern for
    // it.
    EXPECT_EQ(RunsOf("x = \"s\" # c\ny = 12", 'PATT'),
              "code@0+4 single-string@4+3 code@7+1 block-comment@8+3 code@11+5 number@16+2 ");
    // A text without a match is still covered, by a single code run.
    EXPECT_EQ(RunsOf("nothing here", 'PATT'), "code@0+12 ");
}

// The pattern can split 60 letters into ones and twos in more than a trillion ways. The character
// it needs behind them is never there, as a newline follows, so each split fails and the next is
// tried.
TEST_F(CodelessModuleTest, APatternThatBacktracksWithoutEndIsStoppedByItsBound) {
    CCodelessLanguageModule* module =
        Load(WriteModule("runaway", Identity("RUNA", "Runaway") + Features(Key("Comment Pattern", "(a|aa)+(?!a)[^a\\n]"))),
             'RUNA');
    ASSERT_NE(module, nullptr);
    const std::string text = "x " + std::string(60, 'a') + "\n";
    testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    const std::string runs = RunsOf(text, 'RUNA');
    const auto took = std::chrono::steady_clock::now() - began;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("*** Regular expression error"), std::string::npos) << log;
    EXPECT_EQ(runs, "");  // the scan ended at the failed search
    // A generous limit that allows for slow machines. It tells a bounded search from an endless
    // one and doesn't measure the bound itself.
    EXPECT_LT(took, std::chrono::seconds(20));
}

// The function f runs from its name at 4 to just behind its closing brace at 33. The prototype h
// ends in the terminator and gets no entry, and the while block gets none either, its name being a
// keyword. Folds cover what lies between delimiters, so "int x" gives 6-11 and the body 14-33. The
// lists inside the body, "(x)" and "()", have no fold.
TEST_F(CodelessModuleTest, FunctionsWithoutPrefixesAreNamedBlocksBehindParameterLists) {
    ASSERT_NE(Load(WriteModule("cfun", DelimiterLanguage("CFUN")), 'CFUN'), nullptr);
    const std::string text =
        "int f(int x) {\n"
        "  if (x) { g(); }\n"
        "}\n"
        "int h(void);\n"
        "while (1) { }\n";
    EXPECT_EQ(FunctionsOf(text, 'CFUN'), "f[4,34) folds 6-11k1 14-33k1 25-31k1 41-45k1 55-56k1 59-60k1");
}

// Covers the two other ways to find functions: a word in front of the name, and a pattern with
// named groups.
TEST_F(CodelessModuleTest, FunctionsWithPrefixesAndByPattern) {
    ASSERT_NE(Load(WriteModule("pasc", Identity("PASC", "Pasc") +
                                           Features(Key("Identifier and Keyword Characters",
                                                        "abcdefghijklmnopqrstuvwxyz") +
                                                    Key("Prefix for Procedures", "procedure") +
                                                    Key("Open Parameter Lists", "(") +
                                                    Key("Close Parameter Lists", ")") +
                                                    Key("Open Statement Blocks", "begin") +
                                                    Key("Close Statement Blocks", "end") +
                                                    Key("Terminator for Prototypes 1", ";"))),
                   'PASC'),
              nullptr);
    // The terminator behind go(a) makes it a prototype, which leaves no entry but keeps the fold
    // of its list. The entry for run starts at its name, 35, and ends behind "end" at 50.
    EXPECT_EQ(FunctionsOf("procedure go(a); forward\nprocedure run begin x end\n", 'PASC'), "run[35,50) folds 13-14k1 44-47k1");

    ASSERT_NE(Load(WriteModule("pfun", Identity("PFUN", "Pfun") +
                                           Features(Key("Function Pattern",
                                                        "(?P<function>^def (?P<function_name>\\w+)[^\\n]*\\n(?: .*\\n)*)"))),
                   'PFUN'),
              nullptr);
    // By pattern an entry spans the whole function group, so a starts at 0 and not at its name.
    // Its lines of 6, 4 and 4 units end it at 14. The fold starts behind the heading at 6 and
    // stops before the last newline at 13. The second function is a heading alone and has nothing
    // to fold.
    EXPECT_EQ(FunctionsOf("def a\n  x\n  y\ndef b\nz\n", 'PFUN'), "a[0,14) b[14,20) folds 6-13k4");
}

}  // namespace

namespace {

// Gives a colour as text in the form that modules use, so that colours can be compared by value
// and a failure prints readably.
std::string HSLA(NSColor* color) { return NSColorXQExtensions::HSLAString(color)->UTF8String(); }

// A run colour may be a value or, after "==", the name of another kind whose colour it takes. The
// test reads both forms, adds one that can't be read, and then changes colours to see what
// follows.
TEST_F(CodelessModuleTest, RunColoursFollowTheModuleEquivalencesAndLaterChanges) {
    // Capturing starts before the load and ends after the colours are set up, so the messages are
    // found whichever of the two steps logs them.
    testing::internal::CaptureStderr();
    CCodelessLanguageModule* module = Load(
        WriteModule("colours", Identity("COLR", "Colours") + Features(Key("Open Line Comments", "#")) +
                                   "<key>XQLMRunColors</key><dict>" +
                                   Key("com.orvane.xqlm.line-comment", "hsla(0.30, 0.50, 0.50, 1.00)") +
                                   Key("com.orvane.xqlm.double-string", "==com.orvane.xqlm.line-comment") +
                                   Key("com.orvane.xqlm.bogus", "not a colour") + "</dict>"),
        'COLR');
    ASSERT_NE(module, nullptr);
    module->InitializeRunColors();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("contains one or more colors it cannot read"), std::string::npos) << log;
    EXPECT_NE(log.find("com.orvane.xqlm.bogus: not a colour"), std::string::npos) << log;
    // The unreadable entry doesn't spoil the others: the equivalence beside it still gives the
    // line comment's colour.
    EXPECT_EQ(HSLA(module->GetColorForRunKind(S("com.orvane.xqlm.double-string"))), "hsla(0.30, 0.50, 0.50, 1.00)");
    const std::string code = HSLA(module->GetColorForRunKind(S("com.orvane.xqlm.code")));
    // A kind that has no colour of its own is shown in the colour of code.
    EXPECT_EQ(HSLA(module->GetColorForRunKind(S("com.orvane.xqlm.never-coloured"))), code);

    // The equivalence is a lasting link and not a copy made at load: changing the line comment's
    // colour changes the string's as well.
    module->SetRunColor(S("com.orvane.xqlm.line-comment"), S("hsla(0.60, 0.40, 0.40, 1.00)"));
    EXPECT_EQ(HSLA(module->GetColorForRunKind(S("com.orvane.xqlm.double-string"))), "hsla(0.60, 0.40, 0.40, 1.00)");
    // Setting a colour for a kind the module doesn't know has no effect, and the kind keeps the
    // code colour.
    module->SetRunColor(S("com.orvane.xqlm.never-coloured"), S("hsla(0.10, 0.40, 0.40, 1.00)"));
    EXPECT_EQ(HSLA(module->GetColorForRunKind(S("com.orvane.xqlm.never-coloured"))), code);
}

}  // namespace

namespace {

// Lists the completions as "text/kind " in the order given. The error starts at -1, so the check
// proves that the call set it to noErr.
std::string CompletionsOf(CPlugInLanguageModule* module, const char* prefix) {
    OSErr err = -1;
    auto entries = Adopt(module->CopyKeywordCompletions(S(prefix), &err));
    EXPECT_EQ(err, noErr);
    std::string out;
    for (NSUInteger i = 0; i < entries->count(); ++i) {
        auto* entry = static_cast<NSDictionary*>(entries->objectAtIndex(i));
        out += std::string(static_cast<NSString*>(entry->objectForKey(S("CompletionText")))->UTF8String()) + "/" +
               static_cast<NSString*>(entry->objectForKey(S("SymbolType")))->UTF8String() + " ";
    }
    return out;
}

// The language ignores case, so "be" finds both BEGIN and Beta. They are offered in the spelling
// of the module's lists, keywords ahead of predefined names, and END is left out.
TEST_F(CodelessModuleTest, KeywordsThatStartWithAPrefixAreOfferedForCompletion) {
    CCodelessLanguageModule* module = Load(
        WriteModule("completing", Key("XQLMLanguageCode", "CMPL") + Key("XQLMLanguageDisplayName", "Completing") +
                                      "<key>XQLMIsCaseSensitive</key><false/>"
                                      "<key>XQLMKeywordList</key><array><string>BEGIN</string><string>END</string>"
                                      "</array><key>XQLMPredefinedNameList</key><array><string>Beta</string></array>" +
                                      Features("")),
        'CMPL');
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CompletionsOf(module, ""), "");
    EXPECT_EQ(CompletionsOf(module, "be"), "BEGIN/com.orvane.xqlm.keyword Beta/com.orvane.xqlm.predefined ");
    // Custom keywords join the predefined names, and a trailing newline, as a list read by lines
    // might leave, isn't part of the offered text.
    module->AddCustomKeywords(NSArray::arrayWithObject(S("bespoke\n")));
    EXPECT_EQ(CompletionsOf(module, "bes"), "bespoke/com.orvane.xqlm.predefined ");
}

}  // namespace
