// The Ruby module as the editor meets it: the bundle in the build tree's
// plug-ins folder, found and loaded through the entry its Info.plist names.
// Colour runs and function lists of small fixtures; random edits recolour
// as a fresh colouring does; hostile texts end; the standard library's
// files list their classes and methods.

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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Shortens a run kind to the label used in the expected strings. A null or unlisted kind becomes
// "?", so a run of an unexpected kind shows up as a mismatch in the text instead of being dropped.
std::string Short(NSString* kind) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"com.orvane.xqlm.code", "code"},
        {"com.orvane.xqlm.number", "num"},
        {"com.orvane.xqlm.double-string", "str"},
        {"com.orvane.xqlm.single-string", "str1"},
        {"com.orvane.xqlm.line-comment", "lcom"},
        {"com.orvane.xqlm.block-comment", "bcom"},
        {"com.orvane.xqlm.heredoc-string", "here"},
        {"lm-ruby.symbol", "sym"},
        {"lm-ruby.regexp", "re"},
        {"lm-ruby.gen-delim", "gen"},
        {"lm-ruby.heredoc-tag", "tag"},
        {"lm-ruby.heredoc-content", "between"},
        {"lm-ruby.heredoc-comment", "hcom"},
    };
    for (const auto& [name, shortName] : kNames)
        if (kind && kind->isEqualToString(S(name)))
            return shortName;
    return "?";
}

class RubyModuleTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so that Module() can find the Ruby module in
    // the shared map. RubyEntryTest does not use this fixture and opens the library by itself.
    static void SetUpTestSuite() { languagetests::LoadInstalledModules(); }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('Ruby'); }

    static SmartPtr<CTextStorage> Coloured(const std::string& text) { return languagetests::ColouredAs('Ruby', text); }
    static SmartPtr<CTextStorage> Fresh(CTextStorage* storage) { return languagetests::FreshCopy(storage, 'Ruby'); }

    static std::string RunsOf(CTextStorage* storage) { return languagetests::RunsText(storage, Short); }

    struct Listed {
        std::string entries;
        std::string folds;
        OSErr status = noErr;
    };
    // Colours the text first and then scans that storage, so a listing test goes through the
    // colouring as well. The result holds plain strings and the status, and nothing in it refers
    // to the storage or the token buffer after the return.
    static Listed FunctionsOf(const std::string& text, bool withRanges = true) {
        SmartPtr<CTextStorage> storage = Coloured(text);
        VArray<XQLMProcInfo> functions;
        XQLMTokenBuffer tokens;
        CFoldList folds;
        Listed listed;
        listed.status = Module()->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds);
        // Without ranges an entry is reduced to its name and kind, as in "run k0; ". With them it
        // also gives the range, the selection and the depth, as in "run[18,41) sel 22-25 d1 k0; ".
        listed.entries = languagetests::EntriesText(functions, tokens, [withRanges](const XQLMProcInfo& entry, const std::string& name) {
            if (!withRanges)
                return name + " k" + std::to_string(entry.kind) + "; ";
            return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") sel " +
                   std::to_string(entry.selectionStart) + "-" + std::to_string(entry.selectionEnd) + " d" +
                   std::to_string(entry.depth) + " k" + std::to_string(entry.kind) + "; ";
        });
        listed.folds = languagetests::FoldsText(folds);
        // The buffer is disposed of only after EntriesText has used it to write out the names.
        XQLMTokenBufferDispose(&tokens);
        return listed;
    }
};

TEST_F(RubyModuleTest, TheBundleIsFoundAndChosenForRubyFiles) {
    // The remaining checks depend on the module having been loaded, so a missing bundle ends the
    // test here.
    ASSERT_NE(Module(), nullptr);
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    EXPECT_EQ(map->languageCodeForFileName(S("tool.rb")), OSType('Ruby'));
    EXPECT_EQ(map->languageCodeForFileName(S("Rakefile")), OSType('Ruby'));
    // This text has no file name to go by; the language has to be recognised from its first line.
    NSString* script = S("#!/usr/bin/env ruby\nputs 1\n");
    EXPECT_EQ(map->guessLanguageCodeOfText(script->units(), UInt32(script->length()), 'null'), OSType('Ruby'));
}

TEST_F(RubyModuleTest, SmallTextsAreColouredRunByRun) {
    // Runs are written as kind@start+length and follow each other without gaps. In the first case
    // 4+2+3+4+1 adds up to the 14 units of the text, with the closing line break in the last code
    // run.
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"x = 12 + \"ab\"\n", "code@0+4 num@4+2 code@6+3 str@9+4 code@13+1 "},
        {"r = %r{a+}i\n", "code@0+6 re@6+4 code@10+2 "},
        {"w = %w(a b)\n", "code@0+6 gen@6+5 code@11+1 "},
        {"x = <<-A, <<B # note\n a\n  A\nb\nB\ny\n",
         "code@0+4 tag@4+4 between@8+2 tag@10+3 between@13+1 hcom@14+6 here@20+12 code@32+2 "},
        {":sym 'one' `cmd`\n/re/ # c\n", "sym@0+4 code@4+1 str1@5+5 code@10+1 str1@11+5 code@16+1 re@17+4 code@21+1 lcom@22+3 code@25+1 "},
        {"# a\n# b\ny = ?a\n", "bcom@0+7 code@7+5 num@12+2 code@14+1 "},
    };
    // In the heredoc case both bodies form one run: it starts at the line break at 20, after the
    // trailing comment, and ends at 32, behind the line of the second terminator. In the last case
    // two adjacent comment lines make one block comment of 7 units, and the break after them is
    // code again.
    for (const auto& row : cases)
        EXPECT_EQ(RunsOf(Coloured(row.text).Get()), row.runs) << row.text;
}

TEST_F(RubyModuleTest, ClassesMethodsAndCommentsAreListedAndFolded) {
    // The method starts at its "def" at 18 and ends at 41, behind the line break that follows its
    // "end". The class covers all 45 units, and its selection 6-15 takes in the superclass. The
    // inner method is expected ahead of the class that encloses it.
    const Listed classes = FunctionsOf(
        "class Foo < Bar\n"
        "  def run(a)\n"
        "    a\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(classes.entries, "run[18,41) sel 22-25 d1 k0; Foo < Bar[0,45) sel 6-15 d0 k197; ");
    // A fold runs from the line break after the header to the closing "end": 15 to 41 for the
    // class, 28 to 37 for the method. The header and the word "end" therefore remain visible when
    // it is closed.
    EXPECT_EQ(classes.folds, " 15-41k3 28-37k4");

    const struct {
        const char* text;
        const char* entries;
    } cases[] = {
        {"module Outer::Inner\nend\n", "Outer::Inner k37; "},
        {"class << self\n  def a\n  end\nend\n", "a k0; [self] k197; "},
        {"x.class\nobj.class_eval\n", ""},
        {"Foo.class_eval do\n  def b\n  end\nend\n", "b k0; [Foo] k197; "},
        // The body of a one-line method opens at the line break after its "end".
        {"def reset; @n = 0; end\ndef other\nend\n", "other k0; "},
        {"Foo.class_eval {\n  x\n}\n", "[Foo] k197; "},
        {"def self.create(a, b)\nend\ndef name= v\nend\ndef ==(other)\nend\ndef [](i)\nend\n",
         "self.create k0; name= k0; == operator k0; [] operator k0; "},
        {"define_method(:greet) do |x|\n  x\nend\ndefine_method(:other) { }\n", ":greet k0; "},
        {"# TODO: tidy up\n# !!!: danger\n#fixme now\n# #mark Drawing\n",
         "TODO: tidy up k6; !!!: danger k9; fixme now k5; Drawing k2; "},
        {"class Foo < Struct.new(:a)\n  def x\n  end\nend\n", ""},
        {"abc", ""},
    };
    // Ranges are left out here, as the cases are about names and kinds. Among the rules they fix:
    // "class" after a dot opens nothing, "class << self" and class_eval blocks are named in
    // brackets, operator methods get the word "operator", and define_method is listed with a do
    // block over several lines but not with an empty one-line brace block.
    for (const auto& row : cases)
        EXPECT_EQ(FunctionsOf(row.text, false).entries, row.entries) << row.text;
}

TEST_F(RubyModuleTest, ConstructsAndLiteralsThatSpanLinesAreFolded) {
    const struct {
        const char* text;
        const char* folds;
    } cases[] = {
        {"x = 1 if y\ny += 1 while y < 3\n", ""},
        {"if a\n  b\nelsif c\n  d\nelse\n  e\nend\n", " 4-8k1 16-20k1 25-30k1"},
        {"# a\n# b\n# c\nx\n", " 3-11k6"},
        {"s = 'one'\nt = \"two\nlines\"\n", " 15-24k1"},
        {"x = <<EOS\nbody\nEOS\n", " 9-15k7"},
        {"w = %w(a b)\n", " 7-10k1"},
        {"[1, 2].each do |i|\n  i\nend\n", " 14-23k1"},
    };
    // A trailing "if" or "while" opens no fold. In the if/elsif/else case the first branch runs
    // from the break at 4 to the break at 8, just before "elsif", while the last one runs from 25
    // to the "end" at 30. A string folds between its quotes, 15-24, and only when it spans lines,
    // whereas the word list folds 7-10 although it stands on one line.
    for (const auto& row : cases)
        EXPECT_EQ(FunctionsOf(row.text).folds, row.folds) << row.text;
}

TEST_F(RubyModuleTest, RandomEditsKeepTheRunsOfAFreshColouring) {
    std::string text;
    // Each method mixes a heredoc, a symbol, an interpolation, a word list, a regular expression
    // and a hexadecimal number, so an edit nearly anywhere lands close to a literal whose extent
    // it can change.
    for (int i = 0; i < 40; ++i)
        text += "def f" + std::to_string(i) + "(x) # c\n  y = <<-EOS, :s\n  a #{x}\n  EOS\n  %w(a b) + /re/ + 0x1F\nend\n";
    SmartPtr<CTextStorage> storage = Coloured(text);
    // The fixed seed gives the same sequence of random numbers on each run, so the step named in a
    // failure can be reached again.
    std::mt19937 random(21);
    for (int step = 0; step < 300; ++step) {
        // The characters offered include quotes, comment signs, line breaks and the beginnings of
        // heredocs, %-literals and regular expressions. One of them can change the meaning of text
        // far behind the edit, which is where recolouring that stops too early would leave stale
        // runs.
        const SInt32 at = MakeRandomEdit(storage.Get(), random, u"'\"#7\nx <-%(/:=");
        ASSERT_GE(at, 0);
        // Compared after each edit rather than once at the end, because a later edit could
        // recolour and hide a wrong run. The assertion stops at the first difference, as the
        // following steps would only carry it along.
        ASSERT_EQ(RunsOf(storage.Get()), RunsOf(Fresh(storage.Get()).Get())) << "step " << step << " at " << at;
    }
}

TEST_F(RubyModuleTest, AnEditInTheMiddleOfALongFileRecoloursOnlyNearIt) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "def f" + std::to_string(i) + "(x)\n  x + 1 # add\nend\n";
    SmartPtr<CTextStorage> storage = Coloured(text);
    // The search starts at the half of the text, so thousands of runs lie before the edit and
    // after it.
    const SInt32 middle = SInt32(text.find("x + 1", text.size() / 2));
    const UniChar digit[] = {'7'};
    // Start and end are equal, so nothing is replaced: the digit is inserted and "x + 1" becomes
    // "7x + 1".
    ASSERT_EQ(storage->ReplaceRange(middle, middle, digit, 1), noErr);
    // The count belongs to the module's last colouring, so it is read before the comparison below
    // colours a fresh copy. The bound of 8 does not grow with the file; recolouring to the end
    // would exceed it by far.
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 8);
    // A small count alone would also result from recolouring too little, so the runs must match a
    // full colouring too.
    EXPECT_EQ(RunsOf(storage.Get()), RunsOf(Fresh(storage.Get()).Get()));
}

TEST_F(RubyModuleTest, HostileTextsAreColouredAndListedWithoutEndlessWork) {
    // 100000 blocks that are never closed: work that searches or walks all open blocks for each
    // new line would grow with the square of the depth.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "a do\n";
    // The same depth again, but with each block closed, so the unwinding of the nesting is
    // exercised as well as its growth.
    std::string closedNested;
    for (int i = 0; i < 100000; ++i)
        closedNested += "if x\n";
    for (int i = 0; i < 100000; ++i)
        closedNested += "end\n";
    // None of these 2000 heredocs has a terminator line, so a search for one can run to the end of
    // the text each time.
    std::string heredocs;
    for (int i = 0; i < 2000; ++i)
        heredocs += "x = <<EOS" + std::to_string(i) + "\n";
    std::string literals;
    // Tries each printable character from 33 to 126 as a delimiter, letters and digits included.
    // The first literal repeats its delimiter, which does not close it for opening brackets such
    // as "("; the %q and %w ones are left open.
    for (char d = 33; d < 127; ++d)
        literals += std::string("%") + d + "a b" + d + " %q" + d + "x" + " %w" + d + "\n";
    const std::string longLine = "x = \"" + std::string(10 * 1024 * 1024, 'a');
    const std::string groups = "def f" + std::string(100000, '(') + "\n" + std::string(50000, '[');
    // The list holds pointers, so the texts, one of them over 10 MB, are not copied into it.
    for (const std::string* text : std::initializer_list<const std::string*>{&nested, &closedNested, &heredocs, &literals, &longLine, &groups}) {
        SmartPtr<CTextStorage> storage = Coloured(*text);
        // No time limit is set here. The test shows that the work ends by getting through the
        // texts, and checks only that there are runs and that the scan reports no error.
        EXPECT_GT((*storage->GetRunArraySlot())->count(), 0);
        const Listed listed = FunctionsOf(*text);
        EXPECT_EQ(listed.status, noErr);
    }
}

// Calls the module's entry function directly with hand-made blocks, without the language map or a
// text storage. This reaches texts, messages and preset values that the editor's own calls would
// not show one by one.
TEST(RubyEntryTest, BlocksShortTextsAndTheCommonAnswers) {
    const std::string library = std::string(QL_RUBY_MODULE_BUNDLE) + "/Contents/MacOS/lm-ruby.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<XQLMEntryPoint>(dlsym(handle, "RubyMachO"));
    ASSERT_NE(entry, nullptr);
    // Zeroed first, so callbacks that are not filled in below are null. The messages sent here
    // have to manage with the two that are.
    XQLMCallbackBlock callbacks{};
    callbacks.signature = kXQLMCallbackBlockSignature;
    callbacks.version = kXQLMCallbackBlockVersion;
    callbacks.length = kXQLMCallbackBlockLength;
    // Static, because the callback must convert to a plain function pointer and so cannot capture
    // a local variable.
    static int added = 0;
    callbacks.addProcToList = [](void*, const XQLMProcInfo*, UInt32*) -> OSErr { return ++added, noErr; };
    callbacks.addCFStringToTokenBuffer = [](XQLMTokenBuffer*, CFStringRef, UInt32*) -> OSErr { return noErr; };
    // Builds a zeroed block for one message. With a text, the gap is put at its end with length 0,
    // so the units are contiguous. The block only points at the caller's string, which is why each
    // text is a named variable that outlives the call.
    auto block = [](UInt16 message, const std::u16string* text = nullptr) {
        XQLMParamBlock b{};
        b.signature = kXQLMParamBlockSignature;
        b.version = kXQLMParamBlockVersion;
        b.length = kXQLMParamBlockLength;
        b.message = message;
        if (text) {
            b.text = reinterpret_cast<const UniChar*>(text->data());
            b.textLength = b.gapStart = UInt32(text->size());
        }
        return b;
    };
    const std::u16string shortText = u"def";
    // A text of just "def" is accepted without an error, yet must not report a function.
    XQLMParamBlock scan = block(kXQLMMessageScanFunctions, &shortText);
    EXPECT_EQ(entry(&scan, &callbacks, nullptr), noErr);
    EXPECT_EQ(added, 0);
    const std::u16string method = u"def a\nend\n";
    XQLMParamBlock scanMethod = block(kXQLMMessageScanFunctions, &method);
    EXPECT_EQ(entry(&scanMethod, &callbacks, nullptr), noErr);
    // The counter is not reset between the scans; the first one left it at 0, so 1 means exactly
    // one entry from this text.
    EXPECT_EQ(added, 1);
    // These messages are answered with noErr even though their blocks carry no text.
    for (UInt16 message : {UInt16(6), UInt16(8), UInt16(18), UInt16(19)}) {
        XQLMParamBlock b = block(message);
        EXPECT_EQ(entry(&b, &callbacks, nullptr), noErr) << message;
    }
    // These messages are refused with paramErr, so a caller can tell them from the ones answered
    // above.
    for (UInt16 message : {UInt16(10), UInt16(11), UInt16(12), UInt16(15), UInt16(16), UInt16(21)}) {
        XQLMParamBlock b = block(message);
        EXPECT_EQ(entry(&b, &callbacks, nullptr), paramErr) << message;
    }
    const std::u16string shell = u"#!/bin/sh\n";
    XQLMParamBlock guess = block(kXQLMMessageGuessLanguage, &shell);
    // A preset value other than 0 shows that a shell script leaves the score as the caller set it,
    // rather than resetting it.
    guess.data.guessLanguage.score = 7;
    EXPECT_EQ(entry(&guess, &callbacks, nullptr), noErr);
    EXPECT_EQ(UInt16(guess.data.guessLanguage.score), 7);
    XQLMParamBlock spell = block(kXQLMMessageCompletionContext);
    spell.data.completionContext.run.kind = NSSTR("com.orvane.xqlm.double-string");
    // 0x21 is 0x20 plus 0x01. In a double-quoted string the call must clear the first bit and keep
    // the second, hence 0x01 below.
    spell.data.completionContext.flags = 0x21;
    EXPECT_EQ(entry(&spell, &callbacks, nullptr), noErr);
    EXPECT_EQ(UInt32(spell.data.completionContext.flags), 0x01u);
    // Closed last, since the entry pointer leads into the library and must not be called
    // afterwards.
    dlclose(handle);
}

// The .rb files of the installed Ruby's standard library (at most 400 of
// them): none stops the scan, and the methods and classes they define are
// listed.
TEST_F(RubyModuleTest, TheStandardLibrarysFilesListTheirClassesAndMethods) {
    const std::filesystem::path root = "/usr/lib/ruby";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "no Ruby standard library under /usr/lib/ruby";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error code overloads are used so that an unreadable directory does not throw. The limit
    // of 400 applies while walking, so on a larger library the directory order decides which files
    // are taken; the sort below only fixes the order in which those are read.
    for (auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, error);
         it != std::filesystem::recursive_directory_iterator() && files.size() < 400; it.increment(error)) {
        if (error)
            break;
        // On failure file_size returns the largest possible value, so a file whose size cannot be
        // read is passed over like one that is too big.
        if (it->is_regular_file(error) && it->path().extension() == ".rb" && it->file_size(error) < 200000)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    // The first method and the first class or module of each file, by its
    // line: "def name" / "class Name" / "module Name" after indentation.
    auto firstNamed = [](const std::string& source, const std::string& keyword, bool capital) {
        // Works line by line and knows nothing of Ruby's syntax, so it is an independent yardstick
        // for the scanner. It can therefore also pick up a "def" inside a heredoc or a block
        // comment.
        std::istringstream lines(source);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find_first_not_of(" \t");
            // The keyword must be followed by a space, so a line starting with "default" does not
            // count as a "def".
            if (at == std::string::npos || line.compare(at, keyword.size() + 1, keyword + " ") != 0)
                continue;
            size_t from = at + keyword.size() + 1, to = from;
            // The cast matters for bytes above 127: passing a negative char to isalnum is
            // undefined. The name ends at the first other character, so "def self.create" yields
            // "self".
            while (to < line.size() && (std::isalnum(UInt8(line[to])) || line[to] == '_'))
                ++to;
            // An empty name, as in "def ==(other)", moves the search on to the next line. The
            // capital letter requirement does the same for names such as "class foo".
            if (to > from && (!capital || std::isupper(UInt8(line[from]))))
                return line.substr(from, to - from);
        }
        return std::string();
    };
    size_t withDefs = 0, defsListed = 0, withClasses = 0, classesListed = 0;
    std::string missed;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        const Listed listed = FunctionsOf(source, false);
        ASSERT_EQ(listed.status, noErr) << file;
        const std::string method = firstNamed(source, "def", false);
        if (!method.empty()) {
            ++withDefs;
            // A plain substring search: a name also counts when it is only part of a longer entry,
            // so the figure is a generous one.
            if (listed.entries.find(method) != std::string::npos)
                ++defsListed;
            else
                missed += "def " + method + " in " + file.string() + "\n";
        }
        std::string type = firstNamed(source, "class", true);
        // A module is looked for only when the file has no class line, so each file adds at most
        // one to the class count.
        if (type.empty())
            type = firstNamed(source, "module", true);
        if (!type.empty()) {
            ++withClasses;
            if (listed.entries.find(type) != std::string::npos)
                ++classesListed;
            else
                missed += "class " + type + " in " + file.string() + "\n";
        }
    }
    // Heuristics miss a few (a class header the scanner does not take);
    // nearly every file lists its first top-level method and its classes.
    EXPECT_GE(defsListed * 10, withDefs * 9) << defsListed << " of " << withDefs << " listed; missed:\n" << missed;
    // Nine tenths in whole numbers: with 10 classes, 9 listed give 90 >= 90 and pass, while 8 give
    // 80 and fail. With none found, 0 >= 0 passes.
    EXPECT_GE(classesListed * 10, withClasses * 9) << classesListed << " of " << withClasses << " listed; missed:\n" << missed;
    std::printf("Ruby standard library: %zu files, first methods listed %zu of %zu, first classes %zu of %zu\n",
                files.size(), defsListed, withDefs, classesListed, withClasses);
}

}  // namespace

