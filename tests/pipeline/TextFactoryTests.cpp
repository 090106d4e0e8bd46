// Text factories: the action registry and engine builder, the stages of the
// actions on real records, the Unix-script stage with real child processes,
// the factory file written and read back, and a whole factory over a folder
// tree on disk under its status window, each file compared byte for byte
// with the same steps applied one by one.

#include "TaskStatusTestSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/Components.h"
#include "find/CFindManager.h"
#include "find/CResultsWindow.h"
#include "find/XQResultEntry.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "documents/FileReferenceRecords.h"
#include "pipeline/CTextFactory.h"
#include "pipeline/CTextFactoryStatusWindow.h"
#include "pipeline/MPUnixScriptRunner.h"
#include "pipeline/TextFactoryEngines.h"
#include "pipeline/TextFactoryRun.h"
#include "pipeline/TextTransformStages.h"
#include "transforms/TabConversion.h"
#include "transforms/ZapGremlins.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;
using statustest::String;
using statustest::UTF8;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Holds the title and text of posted notifications for the run tests. The list is a static that
// outlives one test, so TextFactoryRunTest::SetUp empties it before it installs the notifier that
// appends here.
std::vector<std::pair<std::string, std::string>>& Notifications() {
    static std::vector<std::pair<std::string, std::string>> posted;
    return posted;
}

// Walks the window list from the front. The cast gives null for windows of another class, and
// results windows that are not open are left out. The pointers are gathered first so that TearDown
// can close the windows without disturbing the walk.
std::vector<CResultsWindow*> OpenResultsWindows() {
    std::vector<CResultsWindow*> found;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        auto* results = dynamic_cast<CResultsWindow*>(GetCWindowFromWindowRef(window));
        if (results && results->IsOpened())
            found.push_back(results);
    }
    return found;
}

// The CFType callbacks make the dictionary retain its keys and values, so callers may pass the
// Get() of a temporary: it only has to live until the end of the full expression.
ObjectRef<CFMutableDictionaryRef> Dictionary(const std::map<std::string, CFTypeRef>& values = {}) {
    auto made = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    for (const auto& [key, value] : values)
        CFDictionarySetValue(made, String(key).Get(), value);
    return made;
}

// Null arguments leave the arguments key out altogether instead of storing an empty dictionary.
// The builder cases "without options" depend on that difference.
ObjectRef<CFMutableDictionaryRef> Component(const char* name, CFDictionaryRef arguments = nullptr) {
    auto component = Dictionary({{"ComponentName", String(name).Get()}});
    if (arguments)
        CFDictionarySetValue(component, kComponentArgumentsKey, arguments);
    return component;
}

// The array retains its items, so the vector may go away once the list is made.
ObjectRef<CFMutableArrayRef> List(std::vector<ObjectRef<CFMutableDictionaryRef>> items) {
    auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (auto& item : items)
        CFArrayAppendValue(list, item.Get());
    return list;
}

// Makes the record under which a script action finds its file. The path is resolved to an FSRef
// here, so the script has to be on disk before this is called. The checks are EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value.
ObjectRef<CFDictionaryRef> ScriptRecordFor(const fs::path& script) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(script.string(), 0, &ref, nullptr), noErr) << script;
    OSErr err = noErr;
    auto record = Adopt(CreateFileReferenceRecord(&ref, 0, &err));
    EXPECT_EQ(err, noErr);
    return record;
}

// The text after the factory, or "error <code>".
std::string Apply(CFArrayRef actions, const std::string& text, CFMutableArrayRef results = nullptr) {
    // A null result is turned into text such as "error -50", so one expected string in a table can
    // stand for either a new text or a refusal.
    OSStatus err = noErr;
    auto result = Adopt(CreateTextByApplyingTextFactory(actions, String(text).Get(), results, &err));
    return result ? UTF8(result) : "error " + std::to_string(err);
}

// Widens byte by byte without decoding UTF-8, so the result is right for ASCII input only. In
// return the number of units equals the number of bytes.
std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// One core on UTF-16, back to UTF-8.
template <class Core> std::string ThroughCore(const std::string& text, Core core) {
    const std::u16string units = Units(text);
    auto result = Adopt(core(reinterpret_cast<const UniChar*>(units.data()), long(units.size())));
    return UTF8(result);
}

class TextFactoryTest : public ::testing::Test {
protected:
    // Runs before each test, so within one process the actions are registered again and again, and
    // the folder is a new one for each test.
    void SetUp() override {
        RegisterTextFactoryActions();
        folder = testsupport::MakeTemporaryFolder("factory");
    }
    fs::path folder;
};

// --- The registry and the builder ----------------------------------------------------------

TEST_F(TextFactoryTest, EveryActionIsRegisteredInOrder) {
    // The whole list is compared at once, so a missing, extra, renamed or moved action fails the
    // test.
    auto names = Adopt(CopyRegisteredEngineNames());
    std::vector<std::string> listed;
    for (CFIndex i = 0; i < CFArrayGetCount(names); ++i)
        listed.push_back(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i))));
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "ChangeCase", "ZapGremlins", "NormalizeLineEndings", "Entab", "Detab", "ReplaceAll",
                          "ChangeLineEndings", "ChangeTextEncoding", "RunAppleScript", "RunUnixScript",
                          "EducateQuotes", "StraightenQuotes", "ConvertToASCII", "NumberLines", "PrefixSuffixLines",
                          "SortLines", "ProcessDuplicateLines", "ProcessLinesContaining"}));
}

// The components come from a function, so a row's list is made only when that row runs. For a
// refused list the expected number of entries is 0, as no chain is returned.
struct BuildCase {
    const char* name;
    std::function<ObjectRef<CFMutableArrayRef>()> components;
    OSErr expected;
    CFIndex entries;
};

// Checks which component lists give a chain and which error the others give. Some actions need
// options and some do not: SortLines without any is refused, EducateQuotes is accepted.
TEST_F(TextFactoryTest, TheBuilderAcceptsAndRefusesComponentsAsTheTableSays) {
    // A comment alone does not count as an option. ChangeCase with only this dictionary is
    // refused, while a comment together with ChangeCaseAction builds one entry.
    auto commentOnly = [] { return Dictionary({{"Comment", CFSTR("mine")}}); };
    const BuildCase cases[] = {
        {"empty list", [] { return List({}); }, noErr, 0},
        {"sort without options", [] { return List({Component("SortLines")}); }, kActionNeedsArgumentsErr, 0},
        {"educate without options", [] { return List({Component("EducateQuotes")}); }, noErr, 1},
        {"case with a comment only", [&] { return List({Component("ChangeCase", commentOnly())}); },
         kActionNeedsArgumentsErr, 0},
        {"case with a comment and an option",
         [] {
             return List({Component("ChangeCase", Dictionary({{"Comment", CFSTR("x")},
                                                              {"ChangeCaseAction", CFSTR("RaiseCase")}}))});
         },
         noErr, 1},
        {"name in another case", [] { return List({Component("changecase", Dictionary({{"a", CFSTR("b")}}))}); },
         kUnknownActionErr, 0},
        {"no name", [] { return List({Dictionary({{"ComponentArguments", Dictionary().Get()}})}); },
         kMalformedComponentErr, 0},
        {"arguments not a dictionary",
         [] {
             // Component takes only a dictionary for the arguments, so the string of the wrong
             // type is put in afterwards.
             auto c = Component("Entab");
             CFDictionarySetValue(c, kComponentArgumentsKey, CFSTR("4"));
             return List({c});
         },
         kMalformedComponentErr, 0},
    };
    for (const BuildCase& row : cases) {
        // Starts at a value that no row expects, so an expected noErr shows that the builder
        // really set the result.
        OSErr err = 1;
        auto chain = Adopt(BuildEngineChain(row.components(), nullptr, nullptr, &err));
        EXPECT_EQ(err, row.expected) << row.name;
        EXPECT_EQ(chain ? CFArrayGetCount(chain) : 0, row.entries) << row.name;
        // Tells an empty chain from a refusal: the empty list gives a chain with 0 entries and
        // noErr, a refused one gives no chain at all. The count above is 0 in both cases.
        EXPECT_EQ(chain.Get() != nullptr, row.expected == noErr) << row.name;
    }
    OSErr err = 0;
    // No list is an error, paramErr, unlike the empty list in the table.
    EXPECT_EQ(BuildEngineChain(nullptr, nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
    auto two = Adopt(BuildEngineChain(List({Component("EducateQuotes"), Component("EducateQuotes")}), nullptr,
                                      nullptr, &err));
    ASSERT_TRUE(two);
    // Reads the ID from the chain's entry. Two equal actions in one factory would share their
    // parameters if their IDs were the same, since a stage's options are looked up by its ID.
    auto id = [&](CFIndex i) {
        return UTF8(CFDictionaryGetString(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(two, i)),
                                          CFSTR("EngineUniqueID")));
    };
    EXPECT_NE(id(0), id(1)) << "each component gets its own unique ID";
}

// --- The stages on one text ----------------------------------------------------------------

struct StageCase {
    // A row with no options is run with no arguments dictionary at all. The expected text may be
    // an error in the form that Apply writes.
    const char* action;
    std::map<std::string, CFTypeRef> options;
    std::string input, expected;
};

TEST_F(TextFactoryTest, EachActionChangesTheTextAsItsCommandDoes) {
    // The temporary array lasts until the end of the statement, which is enough because
    // CFNumberCreate copies the value.
    auto four = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, std::array<SInt32, 1>{4}.data()));
    // An empty file record that names no file, so the RunAppleScript row stops with -35 while the
    // script is being looked up.
    auto nowhere = Dictionary();
    // With a tab width of 4, eight spaces become two tabs. In the ReplaceAll row \1 is "me" and \2
    // is "here", which gives "here at me". Only the first character of "?!" is used as the
    // replacement. An empty sort pattern sorts by the whole line, and a search that matches no
    // line leaves the text as it was instead of emptying it. Literals such as "a\x01" "b" are
    // split because the hex escape would otherwise take the b as another digit.
    const StageCase cases[] = {
        {"ChangeCase", {{"ChangeCaseAction", CFSTR("RaiseCase")}}, "Mixed case\n", "MIXED CASE\n"},
        {"ChangeCase", {{"ChangeCaseAction", CFSTR("Nonsense")}}, "x\n", "error -50"},
        {"ZapGremlins", {{"ZapGremlinsAction", CFSTR("ZapDelete")}, {"ZapControls", kCFBooleanTrue}},
         "a\x01" "b\x7f" "c\n", "abc\n"},
        {"ZapGremlins", {{"ZapGremlinsAction", CFSTR("ReplaceWithChar")}, {"ReplacementChar", CFSTR("?!")},
                         {"ZapControls", kCFBooleanTrue}}, "a\x02" "b\n", "a?b\n"},
        {"ZapGremlins", {{"ZapControls", kCFBooleanTrue}}, "a\x02\n", "error -50"},
        {"Entab", {{"TabWidth", four.Get()}}, "        x\n", "\t\tx\n"},
        {"Detab", {{"TabWidth", four.Get()}}, "\tx\n", "    x\n"},
        {"Entab", {{"Comment", CFSTR("no width")}, {"Other", CFSTR("")}}, "    x\n", "error -50"},
        {"NormalizeLineEndings", {}, "a\rb\r\nc", "a\nb\nc"},
        {"NumberLines", {{"Comment", CFSTR("defaults")}, {"X", CFSTR("")}}, "a\nb\n", "1 a\n2 b\n"},
        {"PrefixSuffixLines", {{"PrefixString", CFSTR("> ")}}, "a\nb\n", "> a\n> b\n"},
        {"SortLines", {{"SortReverseOrder", kCFBooleanTrue}}, "b\na\nc\n", "c\nb\na\n"},
        {"SortLines", {{"SortUsingPattern", kCFBooleanTrue}, {"SortPattern", CFSTR("")}}, "b\na\n", "a\nb\n"},
        {"ProcessDuplicateLines", {{"ProcessAllMatches", kCFBooleanFalse}}, "a\nb\na\n", "a\nb\n"},
        {"ProcessLinesContaining", {{"SearchString", CFSTR("x")}}, "ax\nb\ncx\n", "ax\ncx\n"},
        {"ProcessLinesContaining", {{"SearchString", CFSTR("x")}, {"ExcludeMatches", kCFBooleanTrue}},
         "ax\nb\ncx\n", "b\n"},
        {"ProcessLinesContaining", {{"SearchString", CFSTR("zzz")}}, "a\nb\n", "a\nb\n"},
        {"EducateQuotes", {}, "say \"hi\"", "say \u201Chi\u201D"},
        {"StraightenQuotes", {}, "\u2018a\u2019", "'a'"},
        {"ReplaceAll", {{"SearchString", CFSTR("(\\w+)@(\\w+)")}, {"ReplaceString", CFSTR("\\2 at \\1")},
                        {"UseGrep", kCFBooleanTrue}}, "me@here\n", "here at me\n"},
        {"RunAppleScript", {{"ScriptFile", nowhere.Get()}}, "x", "error -35"},
    };
    // The options dictionary has its own variable, so it outlives the choice between it and null
    // in the next statement.
    for (const StageCase& row : cases) {
        auto options = Dictionary(row.options);
        auto actions = List({Component(row.action, row.options.empty() ? nullptr : options.Get())});
        EXPECT_EQ(Apply(actions, row.input), row.expected) << row.action;
    }
}

// These two actions leave the text alone and note in the file's record how it is to be saved.
// Apply returns only text, so the stages are run directly here and the record that they pass on is
// examined.
TEST_F(TextFactoryTest, TheSavingActionsChangeOnlyTheRecordsForm) {
    // A before of -1 leaves the key out of the record, an after of -1 expects it to be missing
    // still, and a kind of -1 means that the text kind is not checked.
    struct Case {
        StageFactory factory;
        const char* key;
        CFTypeRef value;
        const char* recordKey;
        SInt32 before;
        bool changed;
        SInt32 after;
        SInt32 kind;
    };
    const SInt32 utf8 = kEncodingFormUTF8, roman = 0, latin1 = 0x0201;
    auto number = [](SInt32 v) { return Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &v)); };
    auto utf8Number = number(utf8), latin1Number = number(latin1);
    // CRLF asked of a record that already has 2 changes nothing, and neither does "CR  " asked of
    // a record without an entry. An unknown name is taken as 1, so a record with 0 is changed. The
    // encoding rows also expect a new text kind, 259 for UTF-8 and 4 for Latin-1.
    const Case cases[] = {
        {MPLineEndingChanger::Create, "LineEndType", CFSTR("CRLF"), "TextFileLineEnds", 2, false, 2, -1},
        {MPLineEndingChanger::Create, "LineEndType", CFSTR("CR  "), "TextFileLineEnds", -1, false, -1, -1},
        {MPLineEndingChanger::Create, "LineEndType", CFSTR("odd"), "TextFileLineEnds", 0, true, 1, -1},
        {MPTextEncodingChanger::Create, "TextEncoding", utf8Number.Get(), "TextFileEncoding", roman, true, utf8, 259},
        {MPTextEncodingChanger::Create, "TextEncoding", latin1Number.Get(), "TextFileEncoding", roman, true, latin1, 4},
    };
    for (const Case& row : cases) {
        MPQueueID out = nullptr;
        ASSERT_EQ(MPCreateQueue(&out), noErr);
        // The factory returns a plain pointer that the caller has to delete. The "s" given here is
        // the ID under which the stage's options are filed below.
        std::unique_ptr<MPTransformTask> stage(row.factory(nullptr, CFSTR("s"), nullptr, nullptr, 0, nullptr));
        stage->SetOutputQueue(out);
        auto record = Dictionary({{"SourceData", Dictionary().Get()}});
        if (row.before >= 0)
            CFDictionarySetSInt32(record, String(row.recordKey).Get(), row.before);
        // Parameters hold one dictionary for each stage, keyed by the stage's ID. ProcessRecord
        // gets both the whole set, to pass on, and this stage's own part.
        auto parameters = Dictionary({{"s", Dictionary({{row.key, row.value}}).Get()}});
        stage->ProcessRecord(parameters, static_cast<CFDictionaryRef>(CFDictionaryGetValue(parameters, CFSTR("s"))),
                             record);
        void *p = nullptr, *r = nullptr, *u = nullptr;
        // No waiting is needed: ProcessRecord ran on this thread, so its message is already in the
        // queue when it returns. A stage that passed nothing on fails here at once instead of
        // hanging the test.
        ASSERT_EQ(MPWaitOnQueue(out, &p, &r, &u, kDurationImmediate), noErr);
        // The message carries a reference to the record and one to the parameters, and the
        // receiver has to release both. Adopt takes them over.
        auto passed = Adopt(static_cast<CFDictionaryRef>(r));
        auto passedParameters = Adopt(static_cast<CFDictionaryRef>(p));
        EXPECT_EQ(CFDictionaryGetBoolean(passed, kPipelineContentsChangedKey, false), row.changed) << row.key;
        EXPECT_EQ(CFDictionaryGetSInt32(passed, String(row.recordKey).Get(), -1), row.after) << row.key;
        if (row.kind >= 0) {
            EXPECT_EQ(CFDictionaryGetSInt32(passed, kPipelineTextKindKey, -1), row.kind);
        }
        MPDeleteQueue(out);
    }
}

// --- The Unix script stage -----------------------------------------------------------------

TEST_F(TextFactoryTest, ArgumentsAreSplitLikeAShellWithoutSubstitution) {
    std::vector<std::string> words;
    // Single quotes keep their words together, \" inside double quotes gives a plain quote, and a
    // backslash before a space joins "back slash". $HOME and the backquotes come through as typed,
    // since nothing is expanded or run.
    ASSERT_TRUE(SplitScriptArguments(R"(-n 'two words' "a \"q\"" $HOME back\ slash `x`)", &words));
    EXPECT_EQ(words, (std::vector<std::string>{"-n", "two words", "a \"q\"", "$HOME", "back slash", "`x`"}));
    // A quote that is not closed refuses the whole line.
    EXPECT_FALSE(SplitScriptArguments("'open", &words));
}

TEST_F(TextFactoryTest, AScriptFiltersTheTextByItsInterpreterAndAFailingOneChangesNothing) {
    // The space and the apostrophe in the folder's name show that the script's path reaches the
    // interpreter whole, without being split or ended at a quote.
    const fs::path dir = folder / "with space's";
    fs::create_directories(dir);
    // Not executable: its "#!" line names the interpreter (a "#" ends the line's words).
    WriteFile(dir / "upper.sh", "#!/bin/sh -e # comment\ntr a-z A-Z; echo \"$1|$2\"; echo note >&2\n");
    // Writes to the error output and ends with a status other than 0, which makes the stage fail.
    WriteFile(dir / "fail.sh", "#!/bin/sh\necho broken >&2\nexit 3\n");
    WriteFile(dir / "none.txt", "no interpreter\n");
    // Runs one script on "abc\n" and returns the text or error followed by the kind of each result
    // entry in brackets, so "error -128 [2]" means failure with one entry of kind 2. The results
    // array is new for each call, so entries from one script do not show up in the next.
    auto run = [&](const char* script, const char* arguments) {
        auto options = Dictionary({{"ScriptFile", ScriptRecordFor(dir / script).Get()},
                                   {"Arguments", String(arguments).Get()}});
        auto results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        std::string text = Apply(List({Component("RunUnixScript", options)}), "abc\n", results);
        auto copy = Adopt(CopyResultEntries(results));
        for (CFIndex i = 0; i < CFArrayGetCount(copy); ++i) {
            auto* entry = static_cast<XQResultEntry*>(const_cast<void*>(CFArrayGetValueAtIndex(copy, i)));
            text += " [" + std::to_string(entry->resultKind()) + "]";
        }
        return text;
    };
    // The script upper-cases its input and then prints its first two arguments. "'a b' ;rm"
    // arrives as the two words "a b" and ";rm"; no shell reads the semicolon as the end of a
    // command.
    EXPECT_EQ(run("upper.sh", "'a b' ;rm"), "ABC\na b|;rm\n") << "no warning without a source to put it at";
    EXPECT_EQ(run("fail.sh", ""), "error -128 [2]") << "one error entry; the text is not replaced";
    EXPECT_EQ(run("none.txt", ""), "error -128 [2]");
    // A compiled script needs the scripting component, which is not here.
    auto apple = Dictionary({{"ScriptFile", ScriptRecordFor(dir / "none.txt").Get()}});
    // The file exists this time, so the stage gets past the lookup that gave -35 in the table and
    // fails at opening the component.
    EXPECT_EQ(Apply(List({Component("RunAppleScript", apple)}), "x"), "error " + std::to_string(badComponentInstance));
}

// --- The factory file ------------------------------------------------------------------------

TEST_F(TextFactoryTest, AFactoryFileIsReadBackAsItWasWritten) {
    CTextFactory factory;
    // The third argument is the action's comment. It is kept among the arguments and is read back
    // below under "Comment".
    factory.AddAction(CFSTR("Entab"), Dictionary({{"TabWidth", Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type,
                                                                                    std::array<SInt32, 1>{8}.data()))
                                                                       .Get()}}),
                      CFSTR("tabs of eight"));
    factory.AddAction(CFSTR("EducateQuotes"), nullptr);
    // Puts EducateQuotes before Entab, so the order read back has to be the changed one and not
    // the order of adding.
    factory.MoveAction(1, 0);
    factory.SetSources({"/one", "/two"});
    // The value is four characters long including its two trailing spaces, and the file has to
    // keep them.
    CFDictionarySetValue(factory.Options(), CFSTR("SaveMode"), CFSTR("no  "));
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "my.textfactory").c_str()),
        CFIndex((folder / "my.textfactory").native().size()), false));
    ASSERT_EQ(factory.Write(url), noErr);
    // A second, empty factory does the reading, so whatever it holds afterwards can only have come
    // from the file.
    CTextFactory read;
    ASSERT_EQ(read.Read(url), noErr);
    ASSERT_EQ(read.CountActions(), 2);
    EXPECT_EQ(UTF8(read.ActionName(0)), "EducateQuotes");
    EXPECT_EQ(UTF8(read.ActionName(1)), "Entab");
    EXPECT_EQ(UTF8(CFDictionaryGetString(read.ActionArguments(1), CFSTR("Comment"))), "tabs of eight");
    EXPECT_EQ(read.Sources(), (std::vector<std::string>{"/one", "/two"}));
    EXPECT_EQ(UTF8(CFDictionaryGetString(read.Options(), CFSTR("SaveMode"))), "no  ");
    EXPECT_EQ(read.Validate(), noErr);
    EXPECT_TRUE(IsTextFactoryFile(url));
    WriteFile(folder / "plain.textfactory", "just text");
    auto plain = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "plain.textfactory").c_str()),
        CFIndex((folder / "plain.textfactory").native().size()), false));
    // Reads into the factory that is already filled. The actions must be replaced only after the
    // file has proved good, or the failed read would lose the two that were there.
    EXPECT_NE(read.Read(plain), noErr);
    EXPECT_EQ(read.CountActions(), 2) << "a failed read leaves the factory as it was";
}

// --- A whole factory over a folder tree -------------------------------------------------------

class TextFactoryRunTest : public TextFactoryTest {
protected:
    // The base class goes first, since it registers the actions and makes the folder that the run
    // needs.
    void SetUp() override {
        TextFactoryTest::SetUp();
        Notifications().clear();
        SetFindNotifier([](CFStringRef title, CFStringRef text) {
            Notifications().push_back({UTF8(title), UTF8(text)});
        });
    }
    // The results windows are closed without saving, as a window left open would be counted by the
    // next test's OpenResultsWindows. The short turn of the main loop lets work left over from
    // closing finish before the fixture is destroyed.
    void TearDown() override {
        for (CResultsWindow* results : OpenResultsWindows())
            results->Close(kAESaveOptionDontSave, nullptr);
        SetFindNotifier(nullptr);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
    // As a member it is made before SetUp and destroyed after TearDown, so it is there for the
    // whole run and for the closing of the windows.
    statustest::ObjectModel model;
};

// The four steps one by one: the zap and entab cores, a regular expression,
// and upper case as the script's tr does it; line breaks as the file has them.
std::string StepsOneByOne(std::string text) {
    // The steps work on plain line feeds, so CRLF is taken out first and put back at the end. One
    // CRLF is enough to have the whole file written with CRLF.
    const bool crlf = text.find("\r\n") != std::string::npos;
    if (crlf)
        text = std::regex_replace(text, std::regex("\r\n"), "\n");
    OSErr err = noErr;
    bool changed = false;
    // The temporary from Units lives until the call is over. text.size() may serve as the number
    // of units because the test files hold only ASCII.
    auto zapped = Adopt(ZapGremlins(reinterpret_cast<const UniChar*>(Units(text).data()), long(text.size()),
                                    kGremlinControls, kZapDelete, 0, &changed, &err));
    text = UTF8(zapped);
    // Made anew because the zap may have shortened the text; the length has to belong to these
    // units.
    const std::u16string units = Units(text);
    auto entabbed = Adopt(CreateStringByEntabOrDetab(reinterpret_cast<const UniChar*>(units.data()),
                                                     long(units.size()), true, 4, &changed, &err));
    text = UTF8(entabbed);
    // Has to come before upper case, since the pattern finds only small letters. std::regex writes
    // the groups as $2 and $1 where the factory's own pattern has \2 and \1.
    text = std::regex_replace(text, std::regex("([a-z]+)@([a-z]+)"), "$2 at $1");
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    if (crlf)
        text = std::regex_replace(text, std::regex("\n"), "\r\n");
    return text;
}

// Builds a tree with files that should change and two that should not, saves a factory of four
// actions, reads it back and runs it. Then it checks the bytes, the permissions, the results
// windows and the closing notification.
TEST_F(TextFactoryRunTest, AFactoryOverAFolderTreeChangesEachFileAsItsStepsOneByOne) {
    const fs::path tree = folder / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    // The files lie at three depths and differ in line breaks. a.txt should end as "HELLO WORLD",
    // then two tabs and "INDENTED EXAMPLE AT USER": the \x01 is zapped, eight spaces become two
    // tabs, the address is turned round, and the script raises the case last.
    std::map<fs::path, std::string> files = {
        {tree / "a.txt", "hello\x01 world\n        indented user@example\n"},
        {tree / "sub" / "b.txt", "line\x07one\r\n    four spaces\r\nbob@host and amy@site\r\n"},
        {tree / "sub" / "deeper" / "c.txt", "plain text\twith tab\n"},
    };
    // The length 12 is given because the bytes begin with a zero, at which a plain C string would
    // end: five bytes from the escapes and seven for " binary".
    const std::string refused = "please FAILME\n", binary("\x00\x01\x02\xff\xfe binary", 12);
    for (const auto& [path, bytes] : files)
        WriteFile(path, bytes);
    WriteFile(tree / "sub" / "refused.txt", refused);
    WriteFile(tree / "image.bin", binary);
    // A mode unlike the usual default, to show that saving the changed file keeps its permissions.
    fs::permissions(tree / "a.txt", fs::perms(0640));
    // The script and the factory file lie beside the tree and not in it, so the run does not take
    // them as files to change.
    const fs::path script = folder / "upper";
    // $(...) drops trailing newlines, so an x is added after the input and cut off again, which
    // keeps the file's last line break. Input with FAILME gets a message on the error output and
    // status 3, and nothing is printed for it.
    WriteFile(script, "#!/bin/sh\ninput=$(cat; echo x); input=${input%x}\n"
                      "case \"$input\" in *FAILME*) echo refused >&2; exit 3;; esac\n"
                      "printf '%s' \"$input\" | tr a-z A-Z\n");
    fs::permissions(script, fs::perms(0700));

    CTextFactory made;
    made.AddAction(CFSTR("ZapGremlins"), Dictionary({{"ZapGremlinsAction", CFSTR("ZapDelete")},
                                                    {"ZapControls", kCFBooleanTrue}}));
    SInt32 width = 4;
    made.AddAction(CFSTR("Entab"), Dictionary({{"TabWidth", Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &width)).Get()}}));
    made.AddAction(CFSTR("ReplaceAll"), Dictionary({{"SearchString", CFSTR("([a-z]+)@([a-z]+)")},
                                                   {"ReplaceString", CFSTR("\\2 at \\1")},
                                                   {"UseGrep", kCFBooleanTrue}}));
    made.AddAction(CFSTR("RunUnixScript"), Dictionary({{"ScriptFile", ScriptRecordFor(script).Get()}}));
    made.SetSources({tree.string()});
    const fs::path saved = folder / "four steps.textfactory";
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(saved.c_str()), CFIndex(saved.native().size()), false));
    ASSERT_EQ(made.Write(url), noErr);
    CTextFactory factory;  // the factory as a later session finds it
    ASSERT_EQ(factory.Read(url), noErr);

    // Returns the status window while the work is still going on, so the files may be compared
    // only after the window has reported its results.
    SmartPtr<CTextFactoryStatusWindow> window = RunTextFactoryOverItems(factory, factory.Sources(), nullptr);
    ASSERT_TRUE(window);
    // The main loop has to turn while the test waits, and a run that does not finish ends the test
    // here before the files are read.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return window->HaveResultsBeenReported(); }));

    for (const auto& [path, bytes] : files)
        EXPECT_EQ(ReadFile(path), StepsOneByOne(bytes)) << path;
    EXPECT_EQ(ReadFile(tree / "sub" / "refused.txt"), refused) << "a failing script leaves its file as it was";
    EXPECT_EQ(ReadFile(tree / "image.bin"), binary) << "not a text file: not touched";
    struct stat info{};
    ASSERT_EQ(::stat((tree / "a.txt").c_str(), &info), 0);
    // The mask leaves the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Notes each entry as its kind and the name of the file it points to, such as "2 refused.txt".
    // The temporary folder's path differs between runs and is left out.
    std::vector<std::string> kinds;
    for (CResultsWindow* results : OpenResultsWindows())
        for (const auto& entry : results->Entries()) {
            auto path = Adopt(CFURLCopyFileSystemPath(entry->locatorAsCFURL(), kCFURLPOSIXPathStyle));
            kinds.push_back(std::to_string(entry->resultKind()) + " " + fs::path(UTF8(path)).filename().string());
        }
    // One refused file gives two entries, in this order: its error output as a warning (1) at the
    // script, its status as an error (2) at the text file. The other files leave none.
    EXPECT_EQ(kinds, (std::vector<std::string>{"1 upper", "2 refused.txt"}))
        << "the script's warning at the script, its failure at the file";
    // One notification for the whole run, not one for each file or message; the 2 in its text is
    // the number of entries above.
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].first, "Text Factory Completed");
    EXPECT_EQ(Notifications()[0].second, "The text factory left 2 messages.");
}

TEST_F(TextFactoryRunTest, AFactoryThatCannotBeBuiltRunsNothing) {
    CTextFactory factory;
    // Adding an unknown action is accepted; it is refused only when the run builds its chain. The
    // action has an argument, so the error is about its name and not about missing options.
    factory.AddAction(CFSTR("NoSuchAction"), Dictionary({{"x", CFSTR("y")}}));
    WriteFile(folder / "f.txt", "text\n");
    // The chain is built before any file is opened, and a failure comes as an exception instead of
    // a null window. Reaching the line after the call is therefore a failure of its own.
    try {
        RunTextFactoryOverItems(factory, {folder.string()}, nullptr);
        ADD_FAILURE() << "no run expected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), kUnknownActionErr);
    }
    EXPECT_EQ(ReadFile(folder / "f.txt"), "text\n");
}

}  // namespace

namespace {

// Escape in the status window stops the run: the script that is running is
// ended, and no file is changed.
TEST_F(TextFactoryRunTest, EscapeStopsTheRunAndLeavesEveryFileAsItWas) {
    const fs::path tree = folder / "slow";
    fs::create_directories(tree);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(tree / name, std::string(name) + " text\n");
    // The script creates this file as its first act. The test waits for it, so Escape is pressed
    // while a child process is really running and not before the run has begun.
    const fs::path started = folder / "started";
    const fs::path script = folder / "slow.sh";
    // The sleep of 30 seconds is longer than the 20 that the test waits after Escape. Results
    // reported in time mean that the script was ended and did not simply finish.
    WriteFile(script, "#!/bin/sh\ntouch '" + started.string() + "'\nsleep 30\ncat\n");
    CTextFactory factory;
    factory.AddAction(CFSTR("RunUnixScript"), Dictionary({{"ScriptFile", ScriptRecordFor(script).Get()}}));
    SmartPtr<CTextFactoryStatusWindow> window = RunTextFactoryOverItems(factory, {tree.string()}, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return fs::exists(started); }, std::chrono::seconds(20)));
    // 53 is the key code of Escape and 0x1B its character. The key goes to the status window
    // itself, whichever window has the focus.
    PlatformDeliverKeyCode(window->GetWindowRef(), 53, 0x1B, 0);
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return window->HaveResultsBeenReported(); },
                                              std::chrono::seconds(20)));
    // Shows that the run ended by being cancelled, as results are also reported after a run that
    // went through.
    EXPECT_TRUE(window->IsCancelled());
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(ReadFile(tree / name), std::string(name) + " text\n") << name;
}

}  // namespace
