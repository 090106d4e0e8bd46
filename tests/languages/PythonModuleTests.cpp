// The Python module as the editor meets it: a real bundle in the build
// tree's plug-ins folder, found in the search order, loaded with dlopen
// through the entry its Info.plist names. Colour runs and function lists of
// small fixtures, run by run and entry by entry; an edit in a long file
// recolours only near the edit; blocks of another layout and unknown
// messages are refused.

#include "CoreFoundation/CFNumber.h"
#include "FunctionListText.h"
#include "LoadedModuleHarness.h"
#include "RandomTextEdits.h"
#include "TestSupport.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

// Runs the Python module both through the editor's classes and directly through its entry
// function. The fixture loads the installed modules once; its helpers colour a text as 'Pyth',
// then turn the runs, the function list and the folds into strings that the tests compare. Edits
// are checked against a fresh colouring of the same text. Other tests send hand-made parameter
// blocks to the entry, or collect what the segment painter would draw. The language map is shared
// by the whole process, so the test that adds an HTML module has to stay behind the one that
// expects none.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// The run kinds of these tests, shortened.
std::string Short(NSString* kind) {
    // Kinds are compared in full. A null kind or one that is missing here becomes "?", so an
    // unexpected kind shows up as a mismatch in the run string.
    static const std::pair<const char*, const char*> kNames[] = {
        {"com.orvane.xqlm.code", "code"},
        {"com.orvane.xqlm.number", "num"},
        {"com.orvane.xqlm.double-string", "str"},
        {"com.orvane.xqlm.single-string", "str1"},
        {"com.orvane.xqlm.line-comment", "lcom"},
        {"com.orvane.xqlm.block-comment", "bcom"},
        {"com.orvane.xqlm.Pyth.triple-string", "str3"},
        {"com.orvane.xqlm.Pyth.string-start", "open"},
        {"com.orvane.xqlm.Pyth.string-end", "close"},
        {"com.orvane.xqlm.Pyth.decorator", "deco"},
        {"com.orvane.xqlm.embedded-start", "embed"},
    };
    for (const auto& [name, shortName] : kNames)
        if (kind && kind->isEqualToString(S(name)))
            return shortName;
    return "?";
}

class PythonModuleTest : public ::testing::Test {
protected:
    // The map keeps what is loaded here, so the tests of this fixture share one module and its
    // last recalculated run count.
    static void SetUpTestSuite() { languagetests::LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('Pyth'); }

    static SmartPtr<CTextStorage> Coloured(const std::string& text) { return languagetests::ColouredAs('Pyth', text); }

    static std::string RunsOf(CTextStorage* storage) { return languagetests::RunsText(storage, Short); }

    // The function list and the folds of one scan, already copied into strings, so they outlive
    // the token buffer.
    struct Listed {
        std::string entries;
        std::string folds;
    };
    // Colours the text first and then scans the storage. The entry strings are built with the help
    // of the token buffer, so it is disposed of only after they are made. An entry reads
    // name[start,end), the selected name, depth and kind.
    static Listed FunctionsOf(const std::string& text) {
        SmartPtr<CTextStorage> storage = Coloured(text);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        Listed listed;
        EXPECT_EQ(Module()->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
        listed.entries = languagetests::EntriesText(functions, tokens, [](const XQLMProcInfo& entry, const std::string& name) {
            return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") sel " +
                   std::to_string(entry.selectionStart) + "-" + std::to_string(entry.selectionEnd) + " d" +
                   std::to_string(entry.depth) + " k" + std::to_string(entry.kind) + "; ";
        });
        listed.folds = languagetests::FoldsText(folds);
        XQLMTokenBufferDispose(&tokens);
        return listed;
    }
};

TEST_F(PythonModuleTest, TheBundleInThePlugInsFolderIsFoundAndChosenForPythonFiles) {
    ASSERT_NE(Module(), nullptr);
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // "tool.py" is recognised by its extension and "SConstruct" by its whole name; the guess below
    // has nothing but the first line of the text to go by.
    EXPECT_EQ(map->languageCodeForFileName(S("tool.py")), OSType('Pyth'));
    EXPECT_EQ(map->languageCodeForFileName(S("SConstruct")), OSType('Pyth'));
    NSString* script = S("#!/usr/bin/env python3\nprint(1)\n");
    EXPECT_EQ(map->guessLanguageCodeOfText(script->units(), UInt32(script->length()), 'null'), OSType('Pyth'));
}

TEST_F(PythonModuleTest, ASmallFileIsColouredRunByRun) {
    const std::string text =
        "@dec\n"
        "def f(x): # note\n"
        "    return 'a' + 0x1F\n"
        "\"\"\"doc\nstring\"\"\"\n";
    // Blanks, line breaks and plain words between two special runs join into one code run: 4+11
    // covers the break after "@dec" and "def f(x): ". The string 'a' carries the double-string
    // kind although it is written with single quotes.
    EXPECT_EQ(RunsOf(Coloured(text).Get()),
              "deco@0+4 code@4+11 lcom@15+6 code@21+12 str@33+3 code@36+3 num@39+4 code@43+1 str3@44+16 "
              "code@60+1 ");
    // Two comment lines in a row become one block comment, without the last line break. "12abc" is
    // no number, so it stays inside the code run.
    EXPECT_EQ(RunsOf(Coloured("# a\n# b\nx = 12abc\n").Get()), "bcom@0+7 code@7+11 ");
}

TEST_F(PythonModuleTest, AnHTMLStringWithoutAnHTMLModuleIsColouredAsAStringAfterItsMarker) {
    // The empty run at 7 marks where the HTML would begin. With no module to colour it, the 13
    // units of the body and the three closing quotes form one string run, 7+16, and there is no
    // separate run for the end.
    EXPECT_EQ(RunsOf(Coloured("s = '''\n<div>x</div>'''\n").Get()), "code@0+4 open@4+3 embed@7+0 str3@7+16 code@23+1 ");
}

TEST_F(PythonModuleTest, ClassesFunctionsAndMarksAreListedAndTheirBodiesFolded) {
    const Listed classes = FunctionsOf(
        "class A:\n"
        "    def m(self):\n"
        "        pass\n"
        "    def n(self):\n"
        "        pass\n");
    // A class is listed when it ends, thus after its methods. An entry runs past the last line
    // break of its body: "m" starts at its "def" at 13 and ends at 39, where the next line starts.
    EXPECT_EQ(classes.entries,
              "m[13,39) sel 17-18 d1 k0; n[43,69) sel 47-48 d1 k0; class A[0,69) sel 6-7 d0 k197; ");
    // Folds are ordered by their start, so the class comes first here. Each runs from the line
    // break after the colon to the last line break of the body: for "m" from 25 to 38.
    EXPECT_EQ(classes.folds, " 8-68k3 25-38k3 55-68k3");

    const Listed oneLine = FunctionsOf("def f(): return 1\n");
    EXPECT_EQ(oneLine.entries, "f[0,16) sel 4-5 d0 k0; ");
    // The body stands on the line of the "def", so there is nothing to fold.
    EXPECT_EQ(oneLine.folds, "");

    const Listed mixed = FunctionsOf(
        "#mark Section One\n"
        "x = [1,\n"
        "     2]\n"
        "y = f(1,\n"
        "      2)\n"
        "# a\n# b\n# c\n"
        "def (x): pass\n");
    // The mark is listed with its text selected, 6-17. The "def" without a name gives no entry.
    EXPECT_EQ(mixed.entries, "Section One[0,18) sel 6-17 d0 k2; ");
    // The list folds between its brackets, from 23 after "[" to 32 at "]". The call's parentheses
    // span two lines as well but give no fold. The three comment lines fold from the end of the
    // first, 55, to the end of the last, 63.
    EXPECT_EQ(mixed.folds, " 23-32k1 55-63k6");
}

TEST_F(PythonModuleTest, AnEditInTheMiddleOfALongFileRecoloursOnlyNearIt) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "def f" + std::to_string(i) + "(x):\n    return x + 1  # add\n";
    SmartPtr<CTextStorage> storage = Coloured(text);
    const SInt32 total = (*storage->GetRunArraySlot())->count();
    // A first colouring calculates each run once. This ties the counter to the number of runs and
    // gives the small bounds below their meaning.
    EXPECT_EQ(Module()->GetLastRecalculatedRunCount(), total);
    const SInt32 middle = SInt32(text.find("return", text.size() / 2));
    const UniChar quote[] = {'\''};
    ASSERT_EQ(storage->ReplaceRange(middle, middle, quote, 1), noErr);  // a string opens and ends at the line
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 6);
    const UniChar digit[] = {'7'};
    // Takes the quote away again by putting a digit in its place, so the string run has to
    // disappear and the comment behind it has to return.
    ASSERT_EQ(storage->ReplaceRange(middle, middle + 1, digit, 1), noErr);
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 6);

    OSStatus err = noErr;
    auto now = Adopt(storage->CopyText(&err));
    SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
    fresh->SetText(now);
    fresh->SetLanguage('Pyth', true);
    // A low count alone could also mean that stale runs were left behind; the comparison with a
    // fresh storage rules that out.
    EXPECT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get()));
}

// Loads the library without the language map, so the answers come straight from the module's entry
// and not from checks made by the editor.
TEST(PythonEntryTest, BlocksOfAnotherLayoutAndUnknownMessagesAreRefused) {
    const std::string library = std::string(QL_PYTHON_MODULE_BUNDLE) + "/Contents/MacOS/lm-python.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<XQLMEntryPoint>(dlsym(handle, "PythonMachO"));
    ASSERT_NE(entry, nullptr);
    // A valid callback block for the whole test, so that a refusal in the table must come from the
    // parameter block.
    XQLMCallbackBlock callbacks{};
    callbacks.signature = kXQLMCallbackBlockSignature;
    callbacks.version = kXQLMCallbackBlockVersion;
    callbacks.length = kXQLMCallbackBlockLength;
    // The other fields stay zero, so a message that is accepted works on an empty text.
    auto block = [](UInt32 signature, UInt32 version, UInt32 length, UInt16 message) {
        XQLMParamBlock b{};
        b.signature = signature;
        b.version = version;
        b.length = length;
        b.message = message;
        return b;
    };
    // The first row is accepted as it stands. The next three change one field each: signature,
    // version or length. The other refused rows have a correct layout and a message number the
    // module does not know.
    const struct {
        XQLMParamBlock block;
        OSErr expected;
    } cases[] = {
        {block('Q*lt', 9, 558, kXQLMMessageInit), noErr},
        {block('XXXX', 9, 558, kXQLMMessageInit), paramErr},
        {block('Q*lt', 8, 558, kXQLMMessageInit), paramErr},
        {block('Q*lt', 9, 546, kXQLMMessageInit), paramErr},
        {block('Q*lt', 9, 558, 0), paramErr},
        {block('Q*lt', 9, 558, 15), paramErr},
        {block('Q*lt', 9, 558, 23), paramErr},
        {block('Q*lt', 9, 558, 255), paramErr},
        {block('Q*lt', 9, 558, kXQLMMessageGuessLanguage), noErr},
    };
    // The rows are copied because the entry takes a block it may write to.
    for (auto row : cases)
        EXPECT_EQ(entry(&row.block, &callbacks, nullptr), row.expected) << row.block.message;
    // Here the parameter block is correct and the callback block has the old version, so this
    // shows that the entry checks both.
    XQLMParamBlock wrongCallbacks = block('Q*lt', 9, 558, kXQLMMessageInit);
    XQLMCallbackBlock old = callbacks;
    old.version = 7;
    EXPECT_EQ(entry(&wrongCallbacks, &old, nullptr), paramErr);

    // Message 17 answers the range it was given, or none for an empty one.
    XQLMParamBlock range = block('Q*lt', 9, 558, kXQLMMessageCompletionRange);
    // The range is a start and a length: three units from 5. The same start with length 0 is
    // answered with -1 below.
    range.data.completionRange.range = {5, 3};
    EXPECT_EQ(entry(&range, &callbacks, nullptr), noErr);
    EXPECT_EQ(SInt32(range.data.completionRange.replaced.start), 5);  // packed fields, by value
    EXPECT_EQ(SInt32(range.data.completionRange.replaced.length), 3);
    range.data.completionRange.range = {5, 0};
    EXPECT_EQ(entry(&range, &callbacks, nullptr), noErr);
    EXPECT_EQ(SInt32(range.data.completionRange.replaced.start), -1);
    // Message 20 keeps spell checking in comments and strings only.
    XQLMParamBlock spell = block('Q*lt', 9, 558, kXQLMMessageCompletionContext);
    spell.data.completionContext.run.kind = NSSTR("com.orvane.xqlm.code");
    spell.data.completionContext.flags = 0x2F;
    EXPECT_EQ(entry(&spell, &callbacks, nullptr), noErr);
    // For plain code the bit 0x20 is cleared and the four lower bits stay: 0x2F becomes 0x0F. In a
    // comment the flags come back unchanged.
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x0Fu);
    spell.data.completionContext.run.kind = NSSTR("com.orvane.xqlm.line-comment");
    spell.data.completionContext.flags = 0x2F;
    EXPECT_EQ(entry(&spell, &callbacks, nullptr), noErr);
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x2Fu);
    dlclose(handle);
}

}  // namespace

#include "foundation/NSColor-XQTextForms.h"
#include "languages/SyntaxColouring.h"

namespace {

// What the segment colouring painted, as "start+length=colour[!]" items.
std::string PaintedOf(CTextStorage* storage, SInt32 start, SInt32 length, CFSetRef symbols = nullptr,
                      const std::vector<SegmentHighlight>& highlights = {}) {
    // Nothing is drawn. The callback writes down each stretch in the order it arrives, and "!"
    // marks those painted with force.
    std::string out;
    ColourTextSegment(storage, start, length, symbols, highlights, NSColor::blackColor(),
                      [&out](SInt32 from, SInt32 count, NSColor* color, bool force) {
                          out += std::to_string(from) + "+" + std::to_string(count) + "=" +
                                 NSColorXQExtensions::HSLAString(color)->UTF8String() + (force ? "! " : " ");
                      });
    return out;
}

CFStringRef const kSymbolF = CFSTR("f");

TEST_F(PythonModuleTest, ASegmentIsPaintedByItsRunsAndItsKeywords) {
    SmartPtr<CTextStorage> storage = Coloured("def f(): return None  # x\n");
    CPlugInLanguageModule* module = Module();
    const std::string keyword = NSColorXQExtensions::HSLAString(module->GetColorForRunKind(NSSTR("com.orvane.xqlm.keyword")))->UTF8String();
    const std::string comment = NSColorXQExtensions::HSLAString(module->GetColorForRunKind(NSSTR("com.orvane.xqlm.line-comment")))->UTF8String();
    // Offsets for this line: "def" at 0, "return" at 9, "None" at 16 and the comment at 22. The
    // name "f" and the punctuation have no item, as plain code is not painted.
    EXPECT_EQ(PaintedOf(storage.Get(), 0, 26),
              "0+3=" + keyword + " 9+6=" + keyword + " 16+4=" + keyword + " 22+3=" + comment + " ");
    // A word begun on the segment before is recognised whole; only its part here is painted.
    EXPECT_EQ(PaintedOf(storage.Get(), 11, 4), "0+4=" + keyword + " ");
    // A highlight inside the segment goes back to the plain colour; one that only overlaps it does not.
    const std::string highlighted = PaintedOf(storage.Get(), 0, 26, nullptr, {{4, 5}, {20, 30}});
    EXPECT_NE(highlighted.find("4+1=hsla(0.00, 0.00, 0.00, 1.00)!"), std::string::npos) << highlighted;
    EXPECT_EQ(highlighted.find("20+"), std::string::npos) << highlighted;
    // An indexed symbol of the document is painted too.
    const void* names[] = {kSymbolF};
    auto symbols = Adopt(CFSetCreate(nullptr, names, 1, &kCFTypeSetCallBacks));
    // The same "f" at 4 got no colour above, when no symbol set was passed.
    EXPECT_NE(PaintedOf(storage.Get(), 0, 8, symbols.Get()).find("4+1="), std::string::npos);
}

}  // namespace

#include <random>

namespace {

// Random edits (quotes, hashes, digits, line breaks, deletions) keep the runs
// equal to colouring the edited text from scratch.
TEST_F(PythonModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    // Strings, triple strings, comments and numbers stand close together, so a single typed quote
    // can change the kind of much that follows it.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "def f" + std::to_string(i) + "(x):  # c\n    return 'a' + \"\"\"b\"\"\" + 0x1F\n";
    SmartPtr<CTextStorage> storage = Coloured(text);
    // The fixed seed starts the same number sequence on each run, so a failing step can be
    // repeated.
    std::mt19937 random(20);
    for (int step = 0; step < 300; ++step) {
        const SInt32 at = MakeRandomEdit(storage.Get(), random, u"'\"#7\nx @");
        ASSERT_GE(at, 0);
        OSStatus err = noErr;
        auto now = Adopt(storage->CopyText(&err));
        SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
        fresh->SetText(now);
        fresh->SetLanguage('Pyth', true);
        // Comparing after each edit stops the test at the first step whose runs differ, before
        // later edits can hide it.
        ASSERT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get()))
            << "step " << step << " at " << at << ": "
            << std::string(NSString::stringWithFormat(NSSTR("%@"), now.Get())->UTF8String()).substr(600, 50);
    }
}

}  // namespace

#include <fstream>

namespace {

// With an HTML module loaded (here a codeless one), the body of a triple
// string that holds HTML is coloured by it between Python's string runs.
// (Last in this file: from here on the process has an HTML module.)
TEST_F(PythonModuleTest, AnHTMLStringIsColouredByTheHTMLModuleBetweenItsQuotes) {
    // The module consists of a property list alone, so its strings and block comments are
    // described by the "Language Features" entries and no entry function is involved.
    const auto file = testsupport::MakeTemporaryFolder("html") / "html.plist";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>XQLMLanguageCode</key><string>HTML</string>"
                           "<key>XQLMLanguageDisplayName</key><string>Markup</string>"
                           "<key>XQLMKeywordList</key><array><string>b</string></array>"
                           "<key>Language Features</key><dict>"
                           "<key>Open Block Comments</key><string>&lt;!--</string>"
                           "<key>Close Block Comments</key><string>--&gt;</string>"
                           "<key>Open Strings 1</key><string>\"</string><key>Close Strings 1</key><string>\"</string>"
                           "</dict></dict></plist>";
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->processPlugInArray(NSArray::arrayWithObject(NSURL::fileURLWithPath(S(file.c_str()), false)), nullptr);
    // Without this module the text below would be coloured as in the earlier test, with a plain
    // triple string.
    ASSERT_NE(map->moduleForCode('HTML'), nullptr);
    SmartPtr<CTextStorage> storage = Coloured("s = '''\n<b class=\"x\"><!-- c --></b>'''\n");
    std::string runs;
    // RunsOf does not show a run's language, so the string is put together here, with "html:"
    // before the runs that belong to the other module.
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        runs += (run.language == 'HTML' ? "html:" : "") + Short(run.kind) + "@" + std::to_string(run.start) + "+" +
                std::to_string(run.length) + " ";
    // The HTML runs count their offsets in the whole document: the body starts at 7, and its
    // comment lies at 21+10. Unlike the case without an HTML module, the closing quotes now have a
    // run of their own, 35+3, in Python's language.
    EXPECT_EQ(runs, "code@0+4 open@4+3 html:embed@7+0 html:code@7+10 html:str1@17+3 html:code@20+1 html:bcom@21+10 "
                    "html:code@31+4 close@35+3 code@38+1 ");
}

}  // namespace
