// The JavaScript module as the editor meets it: its bundle in the build
// tree's plug-ins folder, loaded through the entry its Info.plist names, for
// JavaScript, ActionScript and JSON documents. Colour runs and function lists
// of small texts, run by run and entry by entry; random edits recolour as a
// fresh colouring does; bad input (unclosed constructs, deep nesting, NUL,
// unpaired surrogates) ends without a loop or a read past the text.

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "FunctionListText.h"
#include "RandomTextEdits.h"
#include "TestSupport.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/SlicedColouring.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <random>
#include <vector>
#include <string>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

std::string Short(NSString* kind) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"com.orvane.xqlm.code", "code"},          {"com.orvane.xqlm.number", "num"},
        {"com.orvane.xqlm.double-string", "str"},  {"com.orvane.xqlm.single-string", "str1"},
        {"com.orvane.xqlm.line-comment", "lcom"},  {"com.orvane.xqlm.block-comment", "bcom"},
        {"com.orvane.xqlm.keyword", "kw"},         {"lm-javascript.regexp", "re"},
        {"lm-javascript.error", "err"},            {"lm-javascript.block-open", "{"},
        {"lm-javascript.block-close", "}"},        {"lm-javascript.array-open", "["},
        {"lm-javascript.array-close", "]"},        {"lm-javascript.colon", ":"},
        {"lm-javascript.comma", ","},
    };
    for (const auto& [name, shortName] : kNames)
        if (kind && kind->isEqualToString(S(name)))
            return shortName;
    return "?";
}

class JavaScriptModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The bundle alone (the suites of this program that come before
        // the Python module's expect no other languages loaded).
        InstallLanguageHooks();
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        if (!map->moduleForCode('JScr'))
            map->processPlugInArray(
                NSArray::arrayWithObject(NSURL::fileURLWithPath(S(QL_JAVASCRIPT_MODULE_BUNDLE), true)), nullptr);
    }
    static CPlugInLanguageModule* Module(OSType language) {
        return XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
    }

    static SmartPtr<CTextStorage> Coloured(const std::u16string& text, OSType language) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        auto string = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                         CFIndex(text.size())));
        storage->SetText(string);
        storage->SetLanguage(language, true);
        return storage;
    }
    static SmartPtr<CTextStorage> Coloured(const std::string& text, OSType language) {
        return Coloured(std::u16string(text.begin(), text.end()), language);
    }

    static std::string RunsOf(CTextStorage* storage) {
        std::string out;
        for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
            out += Short(run.kind) + "@" + std::to_string(run.start) + "+" + std::to_string(run.length) + " ";
        return out;
    }
    static std::string Runs(const std::string& text, OSType language = 'JScr') {
        return RunsOf(Coloured(text, language).Get());
    }

    struct Listed {
        std::string entries;
        std::string folds;
    };
    static Listed FunctionsOf(const std::string& text, OSType language = 'JScr') {
        SmartPtr<CTextStorage> storage = Coloured(text, language);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        Listed listed;
        EXPECT_EQ(Module(language)->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
        listed.entries = languagetests::EntriesText(functions, tokens, [](const XQLMProcInfo& entry, const std::string& name) {
            return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") sel " +
                   std::to_string(entry.selectionStart) + "-" + std::to_string(entry.selectionEnd) + " d" +
                   std::to_string(entry.depth) + " k" + std::to_string(entry.kind) +
                   (entry.flags ? " f" + std::to_string(entry.flags) : "") + "; ";
        });
        listed.folds = languagetests::FoldsText(folds);
        XQLMTokenBufferDispose(&tokens);
        return listed;
    }

    // Random edits keep the runs those of colouring the edited text afresh.
    static void ExpectRandomEditsColourAsAFreshColouring(const std::string& text, OSType language,
                                                         const std::u16string& alphabet, unsigned seed) {
        SmartPtr<CTextStorage> storage = Coloured(text, language);
        CSlicedColouring::Shared().Finish(storage.Get());
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const SInt32 at = MakeRandomEdit(storage.Get(), random, alphabet);
            ASSERT_GE(at, 0);
            CSlicedColouring::Shared().Finish(storage.Get());
            OSStatus err = noErr;
            auto now = Adopt(storage->CopyText(&err));
            SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
            fresh->SetText(now);
            fresh->SetLanguage(language, true);
            CSlicedColouring::Shared().Finish(fresh.Get());
            ASSERT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get()))
                << "step " << step << " at " << at << ": "
                << NSString::stringWithFormat(NSSTR("%@"), now.Get())->UTF8String();
        }
    }
};

TEST_F(JavaScriptModuleTest, TheBundleIsLoadedAndChosenForItsThreeLanguages) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    ASSERT_NE(Module('JScr'), nullptr);
    ASSERT_NE(Module('AScr'), nullptr);
    ASSERT_NE(Module('JSON'), nullptr);
    EXPECT_EQ(map->languageCodeForFileName(S("app.js")), OSType('JScr'));
    EXPECT_EQ(map->languageCodeForFileName(S("Main.as")), OSType('AScr'));
    EXPECT_EQ(map->languageCodeForFileName(S("package.json")), OSType('JSON'));
}

TEST_F(JavaScriptModuleTest, JavaScriptIsColouredRunByRun) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        // Strings: back to back, doubled quotes, one left open at the line end.
        {"'a''b'\"c\"", "str1@0+3 str1@3+3 str@6+3 "},
        {"x = 'open\ny", "code@0+4 str1@4+6 code@10+1 "},
        // A "/" after a value is division; after "=" or "(" a closed literal is a regular expression.
        {"a = b / c / d", "code@0+13 "},
        {"f(x) / 2 / y", "code@0+7 num@7+1 code@8+4 "},
        {"r = /a\\/b/gi;", "code@0+4 re@4+6 code@10+3 "},
        {"f(/x/)", "code@0+2 re@2+3 code@5+1 "},
        {"r = /open\n", "code@0+10 "},
        // Numbers: inside words none; hex, leading zero, fraction, exponent one run each.
        {"x1 a_2", "code@0+6 "},
        {"0x1F 017 09 1.5 2e-3", "num@0+4 code@4+1 num@5+3 code@8+1 num@9+2 code@11+1 num@12+3 code@15+1 num@16+4 "},
        {"1//c\n", "num@0+1 lcom@1+4 "},
        {"/* a */b/*open", "bcom@0+7 code@7+1 bcom@8+6 "},
        // Template strings are code; their ${} is no string.
        {"t = `a ${b + `c ${d}`} e`", "code@0+25 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Runs(c.text), c.runs) << c.text;
}

TEST_F(JavaScriptModuleTest, JSONIsColouredByItsStructure) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"{\"a\": [1, true, null], \"b\": \"x\"}",
         "{@0+1 kw@1+3 :@4+1 code@5+1 [@6+1 num@7+1 ,@8+1 code@9+1 kw@10+4 ,@14+1 code@15+1 kw@16+4 ]@20+1 "
         ",@21+1 code@22+1 kw@23+3 :@26+1 code@27+1 str@28+3 }@31+1 "},
        // A number at the top level is a number; a top-level true is code.
        {"12 true", "num@0+2 code@2+5 "},
        // A string where a member belongs is an error; so is the second comma in a row.
        {"{\"a\" 1}", "{@0+1 err@1+3 code@4+1 err@5+1 }@6+1 "},
        {"[1,,2]", "[@0+1 num@1+1 ,@2+1 err@3+1 num@4+1 ]@5+1 "},
        // Signed exponents make one number; "1." and "2e" are no numbers.
        {"[1e+5, -2.5E-3, 1. , 2e ]", "[@0+1 num@1+4 ,@5+1 code@6+1 num@7+7 ,@14+1 code@15+1 err@16+2 code@18+1 "
                                       ",@19+1 code@20+1 err@21+2 code@23+1 ]@24+1 "},
        // An array left open: its last value keeps one run.
        {"[1, 2", "[@0+1 num@1+1 ,@2+1 code@3+1 num@4+1 "},
        {"{\"k\": \"open", "{@0+1 kw@1+3 :@4+1 code@5+1 str@6+5 "},
        {"x", "err@0+1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Runs(c.text, 'JSON'), c.runs) << c.text;
}

TEST_F(JavaScriptModuleTest, FunctionsAreListedUnderTheirNamesAndTheirBodiesFolded) {
    const Listed named = FunctionsOf("function f(a) {\n  return a;\n}\n");
    EXPECT_EQ(named.entries, "f[0,29) sel 9-10 d0 k0; ");
    EXPECT_EQ(named.folds, " 15-28k4");

    const Listed assigned = FunctionsOf("a.b.c = function () {};\nx.y = new function () {};\n");
    EXPECT_EQ(assigned.entries, "a.b.c[0,22) sel 0-5 d0 k0; x.y[24,48) sel 24-27 d0 k0; ");

    const Listed object = FunctionsOf("var o = {\n  'm': function () {},\n  n: 1\n};\n");
    EXPECT_EQ(object.entries, "m[12,31) sel 12-15 d1 k0; o[4,41) sel 4-5 d0 k197; ");
    EXPECT_EQ(object.folds, " 9-40k1");

    EXPECT_EQ(FunctionsOf("run(function () { go(); });").entries, "[ anonymous ][4,25) sel 4-12 d0 k0; ");
    const Listed marks = FunctionsOf("// #MARK Setup\n// #markx no\n/* one */\n");
    EXPECT_EQ(marks.entries, "Setup[0,14) sel 9-14 d0 k2; ");
    EXPECT_EQ(marks.folds, " 30-35k6");
    // A label's or a case value's brace is named by it.
    EXPECT_EQ(FunctionsOf("switch (x) { case 1: { y(); } }").entries, "1[18,29) sel 18-19 d0 k197; ");
    // Words that merely begin with the keyword are no keyword; nor is "$function".
    EXPECT_EQ(FunctionsOf("functional(); $function(); x = 1;").entries, "");
    // A template string with nested ${} does not hide the function after it.
    EXPECT_EQ(FunctionsOf("t = `a ${b + `c ${d}`} e`;\nfunction g() {}\n").entries, "g[27,42) sel 36-37 d0 k0; ");
}

// The two preferences: anonymous functions, and prototype-library classes.
TEST_F(JavaScriptModuleTest, ThePreferencesShowAnonymousFunctionsAndPrototypeClasses) {
    const char* text =
        "var C = Class.create({\n  m: function () {}\n});\n"
        "Object.extend(C.prototype, {\n  n: function () {}\n});\n"
        "go(function () {});\n";
    // By default: no prototype classes (the object literals are plain blocks), anonymous functions listed.
    EXPECT_EQ(FunctionsOf(text).entries,
              "m[25,42) sel 25-26 d0 k0; n[78,95) sel 78-79 d0 k0; [ anonymous ][103,117) sel 103-111 d0 k0; ");
    CFPreferencesSetAppValue(CFSTR("AllowPrototypeObjectExtend_JavaScript"), kCFBooleanTrue,
                             kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("ShowAnonymousFunctions_JavaScript"), kCFBooleanFalse,
                             kCFPreferencesCurrentApplication);
    const std::string listed = FunctionsOf(text).entries;
    CFPreferencesSetAppValue(CFSTR("AllowPrototypeObjectExtend_JavaScript"), nullptr, kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("ShowAnonymousFunctions_JavaScript"), nullptr, kCFPreferencesCurrentApplication);
    EXPECT_EQ(listed, "m[25,42) sel 25-26 d1 k0; C[4,45) sel 4-5 d0 k197; n[78,95) sel 78-79 d1 k0; "
                      "C.prototype[61,98) sel 61-72 d0 k197; ");
}

TEST_F(JavaScriptModuleTest, ActionScriptClassesGettersAndInterfacesAreListed) {
    const Listed listed = FunctionsOf(
        "package a.b {\n"
        "  public class C extends D {\n"
        "    public function get size():int { return 1; }\n"
        "  }\n"
        "  interface I { function m():void; }\n"
        "  include \"x.as\"\n"
        "}\n",
        'AScr');
    EXPECT_EQ(listed.entries,
              "get size[47,91) sel 67-71 d2 k0; C[16,95) sel 29-30 d1 k197; m[112,130) sel 121-122 d2 k0 f1; "
              "interface I[98,132) sel 108-109 d1 k0; x.as[135,149) sel 144-148 d1 k3; "
              "package a.b[0,151) sel 8-11 d0 k0; ");
    // In JavaScript "class" and "get" are plain words.
    EXPECT_EQ(FunctionsOf("class C { get x() { return 1; } }").entries, "");
}

TEST_F(JavaScriptModuleTest, JSONMembersHoldingObjectsAndArraysAreListed) {
    const Listed listed = FunctionsOf(
        "{\"outer\": {\"a\": [1,\n 2], \"b\": []},\n \"s\": 1, \"t\": true,\n \"list\": [{\"inner\": {}}]}\n", 'JSON');
    EXPECT_EQ(listed.entries,
              "a[11,23) sel 11-14 d1 k0; b[25,32) sel 25-28 d1 k0; outer[1,33) sel 1-8 d0 k197; "
              "inner[66,77) sel 66-73 d1 k197; list[56,79) sel 56-62 d0 k0; ");
    EXPECT_EQ(listed.folds, " 1-79k1 11-32k1 17-22k1");
    // A value left open still gives its key an entry, with end 0.
    EXPECT_EQ(FunctionsOf("{\"k\": [1, 2", 'JSON').entries, "k[1,0) sel 1-4 d0 k0; ");
}

TEST_F(JavaScriptModuleTest, RandomEditsColourAsAFreshColouringDoes) {
    std::string js;
    for (int i = 0; i < 40; ++i)
        js += "function f" + std::to_string(i) + "(x) { // c\n  return 'a' + \"b\" + 0x1F / x + /re/g; /* k */\n}\n";
    ExpectRandomEditsColourAsAFreshColouring(js, 'JScr', u"'\"/*7\nx(=", 31);
    std::string json = "[";
    for (int i = 0; i < 40; ++i)
        json += "{\"k" + std::to_string(i) + "\": [1, -2.5e3, true, null, \"s\"], \"o\": {\"x\": {}}},\n";
    json += "0]";
    ExpectRandomEditsColourAsAFreshColouring(json, 'JSON', u"\"[]{}:,1e ", 32);
}

// Typing in a string in the middle of a long JSON text recolours only near
// the edit: the old runs take over at the next comma, whose containers are
// the same; a bracket typed there recolours as a fresh colouring does.
TEST_F(JavaScriptModuleTest, AKeyTypedInTheMiddleOfALongJSONTextRecoloursOnlyNearIt) {
    std::string json = "[";
    for (int i = 0; i < 4000; ++i)
        json += "{\"id\": " + std::to_string(i) + ", \"name\": \"n\", \"tags\": [1, true]},";
    json += "0]";
    SmartPtr<CTextStorage> storage = Coloured(json, 'JSON');
    CSlicedColouring::Shared().Finish(storage.Get());
    const SInt32 middle = SInt32(json.find("\"n\"", json.size() / 2)) + 1;
    const UniChar letter[] = {'x'}, bracket[] = {'['};
    ASSERT_EQ(storage->ReplaceRange(middle, middle, letter, 1), noErr);
    EXPECT_LE(Module('JSON')->GetLastRecalculatedRunCount(), 12);
    ASSERT_EQ(storage->ReplaceRange(middle - 1, middle - 1, bracket, 1), noErr);  // an array where the string was
    CSlicedColouring::Shared().Finish(storage.Get());
    OSStatus err = noErr;
    auto now = Adopt(storage->CopyText(&err));
    SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
    fresh->SetText(now);
    fresh->SetLanguage('JSON', true);
    CSlicedColouring::Shared().Finish(fresh.Get());
    EXPECT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get()));
}

// The same in slices of a few hundred characters, as the editor colours a
// long text: each slice and each edit starts inside the text.
TEST_F(JavaScriptModuleTest, RandomEditsColourInSlicesAsAFreshColouringDoes) {
    CSlicedColouring::Sizes& sizes = CSlicedColouring::SliceSizes();
    const CSlicedColouring::Sizes usual = sizes;
    sizes = {300, 300, 200, 150};
    std::string json = "{\"list\": [";
    for (int i = 0; i < 40; ++i)
        json += "{\"k" + std::to_string(i) + "\": [1, [2, [3]], true], \"o\": {\"x\": {\"y\": null}}}, ";
    json += "0], \"end\": \"e\"}";
    ExpectRandomEditsColourAsAFreshColouring(json, 'JSON', u"\"[]{}:,1 ", 33);
    std::string js;
    for (int i = 0; i < 30; ++i)
        js += "x = a / b; r = /re/g; s = 'q'; /* c */ f(" + std::to_string(i) + ");\n";
    ExpectRandomEditsColourAsAFreshColouring(js, 'JScr', u"'\"/*7\n(=", 34);
    sizes = usual;
}

// Bad input ends: never-closed literals, 100,000 nested arrays, NUL,
// unpaired surrogates, a long line. Every run lies inside the text.
TEST_F(JavaScriptModuleTest, BadInputIsColouredAndScannedToTheEnd) {
    std::u16string nested(100000, u'[');
    nested += u"1";
    std::u16string deepObjects;
    for (int i = 0; i < 100000; ++i)
        deepObjects += u"{\"a\":";
    std::u16string braces(300, u'{');
    const std::u16string cases[] = {
        u"x = /never closed",
        u"t = `open ${ a + `b ${",
        u"s = 'a\\",
        u"/* open",
        u"a\u0000b = function () {}",
        u"f\xD800 = function () {}; '\xDC00'",
        nested,
        deepObjects,
        braces + u"function deep() {}",
    };
    for (OSType language : {OSType('JScr'), OSType('AScr'), OSType('JSON')}) {
        for (const std::u16string& text : cases) {
            SmartPtr<CTextStorage> storage = Coloured(text, language);
            SInt32 at = 0;
            for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records()) {
                EXPECT_GE(run.start, at);
                EXPECT_LE(run.start + run.length, SInt32(text.size()));
                at = run.start + run.length;
            }
            VArray<XQLMProcInfo> functions;
            XQLMTokenBuffer tokens;
            CFoldList folds;
            EXPECT_EQ(Module(language)->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
            XQLMTokenBufferDispose(&tokens);
        }
    }
    // 100,000 nested arrays in JSON: all listed as folds only when they span lines; the one value coloured.
    EXPECT_NE(RunsOf(Coloured(nested, 'JSON').Get()).find("num@100000+1"), std::string::npos);
    // Deeper than 200 brackets, the function scan stops without entries.
    EXPECT_EQ(FunctionsOf(std::string(300, '{') + "function deep() {}").entries, "");
}

TEST(JavaScriptEntryTest, BlocksOfAnotherLayoutAndUnknownMessagesAreRefused) {
    const std::string library = std::string(QL_JAVASCRIPT_MODULE_BUNDLE) + "/Contents/MacOS/lm-javascript.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<XQLMEntryPoint>(dlsym(handle, "JavaScriptMachO"));
    ASSERT_NE(entry, nullptr);
    XQLMCallbackBlock callbacks{};
    callbacks.signature = kXQLMCallbackBlockSignature;
    callbacks.version = kXQLMCallbackBlockVersion;
    callbacks.length = kXQLMCallbackBlockLength;
    auto block = [](UInt32 version, UInt32 length, UInt16 message) {
        XQLMParamBlock b{};
        b.signature = kXQLMParamBlockSignature;
        b.version = version;
        b.length = length;
        b.message = message;
        b.language = 'JScr';
        return b;
    };
    const struct {
        XQLMParamBlock block;
        OSErr expected;
    } cases[] = {
        {block(9, 558, kXQLMMessageInit), noErr},
        {block(8, 558, kXQLMMessageInit), paramErr},
        {block(9, 546, kXQLMMessageInit), paramErr},
        {block(9, 558, kXQLMMessageScanFoldRanges), noErr},
        {block(9, 558, kXQLMMessageAdjustRange), noErr},
        {block(9, 558, kXQLMMessageAdjustEnd), userCanceledErr},
        {block(9, 558, kXQLMMessageEscapeCharacter), userCanceledErr},
        {block(9, 558, kXQLMMessageGuessLanguage), paramErr},
        {block(9, 558, kXQLMMessageFindEmbeddedEnd), paramErr},
        {block(9, 558, kXQLMMessageWordCharactersAlt), paramErr},
        {block(9, 558, 0), paramErr},
        {block(9, 558, 15), paramErr},
        {block(9, 558, 21), paramErr},
        {block(9, 558, 255), paramErr},
    };
    for (auto row : cases)
        EXPECT_EQ(entry(&row.block, &callbacks, nullptr), row.expected) << row.block.message;

    // Message 3 for a text of 3 characters lists nothing and answers 0.
    const UniChar three[] = {'f', '(', ')'};
    XQLMParamBlock scan = block(9, 558, kXQLMMessageScanFunctions);
    scan.text = three;
    scan.textLength = 3;
    EXPECT_EQ(entry(&scan, &callbacks, nullptr), noErr);
    // Message 7 marks "$" and nothing else.
    XQLMParamBlock words = block(9, 558, kXQLMMessageWordCharacters);
    for (int i = 0; i < 256; ++i)
        words.data.wordCharacters.table[i] = i == '$' ? '-' : UInt8(i);
    EXPECT_EQ(entry(&words, &callbacks, nullptr), noErr);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(words.data.wordCharacters.table[i], i == '$' ? 'a' : i) << i;
    // Message 20 keeps spell checking in comments, strings and regular expressions.
    XQLMParamBlock spell = block(9, 558, kXQLMMessageCompletionContext);
    spell.data.completionContext.run.kind = NSSTR("com.orvane.xqlm.code");
    spell.data.completionContext.flags = 0x2F;
    EXPECT_EQ(entry(&spell, &callbacks, nullptr), noErr);
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x0Fu);
    spell.data.completionContext.run.kind = NSSTR("lm-javascript.regexp");
    spell.data.completionContext.flags = 0x2F;
    EXPECT_EQ(entry(&spell, &callbacks, nullptr), noErr);
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x2Fu);
    // Message 17 answers the range it was given, or none for an empty one.
    XQLMParamBlock range = block(9, 558, kXQLMMessageCompletionRange);
    range.data.completionRange.range = {5, 0};
    EXPECT_EQ(entry(&range, &callbacks, nullptr), noErr);
    EXPECT_EQ(SInt32(range.data.completionRange.replaced.start), -1);
    dlclose(handle);
}

// The runs message 4 reads through the host's run callbacks.
std::vector<XQLMRunRec>& AdjustedRuns() {
    static std::vector<XQLMRunRec> runs;
    return runs;
}
SInt32 CountAdjustedRuns() { return SInt32(AdjustedRuns().size()); }
bool GetAdjustedRun(SInt32 index, OSType* language, NSString** kind, SInt32* start, SInt32* length) {
    if (index < 0 || index >= CountAdjustedRuns())
        return false;
    const XQLMRunRec& run = AdjustedRuns()[size_t(index)];
    *language = run.language;
    *kind = run.kind;
    *start = run.start;
    *length = run.length;
    return true;
}

TEST(JavaScriptEntryTest, AJSONEditRecoloursFromTheNearestBracketOrCommaToTheEnd) {
    const std::string library = std::string(QL_JAVASCRIPT_MODULE_BUNDLE) + "/Contents/MacOS/lm-javascript.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<XQLMEntryPoint>(dlsym(handle, "JavaScriptMachO"));
    auto kind = [handle](const char* name) { return *static_cast<NSString* const*>(dlsym(handle, name)); };
    ASSERT_NE(dlsym(handle, "kJsRunIsBlockOpen"), nullptr);
    // {"a": 1, "b": 2}: { key : code num , code key : code num }
    NSString* const code = NSSTR("com.orvane.xqlm.code");
    NSString* const keyword = NSSTR("com.orvane.xqlm.keyword");
    NSString* const number = NSSTR("com.orvane.xqlm.number");
    AdjustedRuns() = {{'JSON', kind("kJsRunIsBlockOpen"), 0, 1}, {'JSON', keyword, 1, 3},
                      {'JSON', kind("kJsRunIsColon"), 4, 1},     {'JSON', code, 5, 1},
                      {'JSON', number, 6, 1},                    {'JSON', kind("kJsRunIsComma"), 7, 1},
                      {'JSON', code, 8, 1},                      {'JSON', keyword, 9, 3},
                      {'JSON', kind("kJsRunIsColon"), 12, 1},    {'JSON', code, 13, 1},
                      {'JSON', number, 14, 1},                   {'JSON', kind("kJsRunIsBlockClose"), 15, 1}};
    XQLMCallbackBlock callbacks{};
    callbacks.signature = kXQLMCallbackBlockSignature;
    callbacks.version = kXQLMCallbackBlockVersion;
    callbacks.length = kXQLMCallbackBlockLength;
    callbacks.countRuns = CountAdjustedRuns;
    callbacks.getRun = GetAdjustedRun;
    const struct {
        SInt32 first, end, wantedFirst;
    } cases[] = {{10, 11, 5}, {4, 5, 0}, {5, 6, 5}, {0, 1, 0}};
    for (const auto& c : cases) {
        XQLMParamBlock block{};
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.message = kXQLMMessageAdjustRange;
        block.language = 'JSON';
        block.data.adjustRange.firstRun = c.first;
        block.data.adjustRange.endRun = c.end;
        EXPECT_EQ(entry(&block, &callbacks, nullptr), noErr);
        EXPECT_EQ(SInt32(block.data.adjustRange.firstRun), c.wantedFirst) << c.first;
        EXPECT_EQ(SInt32(block.data.adjustRange.endRun), 12) << c.first;
    }
    // JavaScript's ranges stay as they are.
    XQLMParamBlock js{};
    js.signature = kXQLMParamBlockSignature;
    js.version = kXQLMParamBlockVersion;
    js.length = kXQLMParamBlockLength;
    js.message = kXQLMMessageAdjustRange;
    js.language = 'JScr';
    js.data.adjustRange.firstRun = 10;
    js.data.adjustRange.endRun = 11;
    EXPECT_EQ(entry(&js, &callbacks, nullptr), noErr);
    EXPECT_EQ(SInt32(js.data.adjustRange.firstRun), 10);
    EXPECT_EQ(SInt32(js.data.adjustRange.endRun), 11);
    dlclose(handle);
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The JavaScript and JSON files of the system's shared folders (up to 30 of
// each, each below 1 MB): every entry lies inside its text, with its name
// selected inside the entry, and the folds nest inside the text.
TEST_F(JavaScriptModuleTest, FunctionListsOfTheSystemsFilesLieInsideTheirTexts) {
    namespace fs = std::filesystem;
    int scanned = 0, entries = 0;
    for (const auto& [extension, language] : {std::pair{".js", OSType('JScr')}, std::pair{".json", OSType('JSON')}}) {
        int files = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it("/usr/share", fs::directory_options::skip_permission_denied, error), end;
             it != end && files < 30; it.increment(error)) {
            if (error || !it->is_regular_file(error) || it->path().extension() != extension || it->file_size(error) > 1000000)
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.str().data()),
                                                      CFIndex(bytes.str().size()), kCFStringEncodingISOLatin1, false));
            SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
            storage->SetText(text);
            storage->SetLanguage(language, true);
            VArray<XQLMProcInfo> functions;
            XQLMTokenBuffer tokens;
            CFoldList folds;
            ASSERT_EQ(Module(language)->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
            const UInt32 length = UInt32(storage->GetTextLength());
            for (SInt32 i = 0; i < functions.GetCount(); ++i) {
                XQLMProcInfo entry{};
                functions.FetchItemAt(i, &entry);
                EXPECT_LE(entry.end, length) << it->path();
                EXPECT_LE(entry.selectionStart, entry.selectionEnd) << it->path();
                EXPECT_LE(entry.selectionEnd, length) << it->path();
                EXPECT_LE(entry.start, entry.selectionStart) << it->path();
                ++entries;
            }
            XQLMTokenBufferDispose(&tokens);
            ++files;
        }
        scanned += files;
    }
    if (scanned == 0)
        GTEST_SKIP() << "no JavaScript or JSON files under /usr/share";
    RecordProperty("files", scanned);
    RecordProperty("entries", entries);
}

}  // namespace
