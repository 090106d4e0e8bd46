// Script files: the runnable test over real files, the argument values
// turned into arguments and variables by their descriptions, and a script
// without a panel handed on at once.

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/FileErrors.h"
#include "foundation/ObjectRef.h"
#include "CoreServices/Components.h"
#include "pipeline/OSAScriptFiles.h"
#include "pipeline/ScriptFiles.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace {

// The standard callbacks make the dictionary retain its keys and values, so the tests may let go
// of their own references after adding them.
ObjectRef<CFMutableDictionaryRef> Dictionary() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

TEST(ScriptFiles, TheRunnableTestKnowsProgramsScriptsAndOtherText) {
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("runnable");
    testsupport::WriteFile(folder / "shebang.txt", "#!/bin/sh\necho\n");
    testsupport::WriteFile(folder / "notes.txt", "just notes\n");
    // The length is given because the bytes begin with a zero; without it the string would end
    // there and the file would be empty.
    testsupport::WriteFile(folder / "blob.bin", std::string("\x00\x01\x02\xff\x00\x10", 6));
    struct Case {
        std::string path;
        bool runnable;
        OSStatus err;
    };
    // The two refusals differ: readable text without a "#!" line gives kTextNotScriptErr, while
    // bytes that are neither program nor text give kNotProgramOrTextErr.
    const Case cases[] = {
        {"/bin/sh", true, noErr},
        {(folder / "shebang.txt").string(), true, noErr},
        {(folder / "notes.txt").string(), false, kTextNotScriptErr},
        {(folder / "blob.bin").string(), false, kNotProgramOrTextErr},
        {(folder / "missing").string(), false, fnfErr},
    };
    for (const Case& row : cases) {
        // Starts at 1 so that a noErr afterwards must have been written by the call.
        OSStatus err = 1;
        EXPECT_EQ(IsRunnableScriptPath(row.path, &err), row.runnable) << row.path;
        EXPECT_EQ(err, row.err) << row.path;
    }
}

TEST(ScriptFiles, EachArgumentTypeGivesItsArgumentsOrVariable) {
    struct Case {
        const char* type;  // null: no description
        // Borrowed: the numbers and the URL are kept alive by the locals declared before the
        // table.
        CFTypeRef value;
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const SInt32 one = 1, zero = 0;
    auto on = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    auto off = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &zero));
    auto file = Adopt(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp/a b.txt"), kCFURLPOSIXPathStyle, false));
    // The argument is named "verbose" in every row. Standard types put one dash before it, Verbose
    // types two. A plain flag that is off gives nothing, an explicit one still says "=NO". A file
    // URL turns into its path, "x y" stays one argument, and an unknown or missing type is treated
    // like StandardArgument.
    const Case cases[] = {
        {"VerboseFlag", on.Get(), {"--verbose"}, {}},
        {"VerboseFlag", off.Get(), {}, {}},
        {"StandardFlag", on.Get(), {"-verbose"}, {}},
        {"ExplicitFlag", on.Get(), {"-verbose=YES"}, {}},
        {"VerboseExplicitFlag", off.Get(), {"--verbose=NO"}, {}},
        {"StandardArgument", CFSTR("x y"), {"-verbose", "x y"}, {}},
        {"VerboseArgument", file.Get(), {"--verbose", "/tmp/a b.txt"}, {}},
        {"StandardAssignment", CFSTR("v"), {"-verbose=v"}, {}},
        {"VerboseAssignment", CFSTR("v"), {"--verbose=v"}, {}},
        {"EnvironmentVariable", CFSTR("v"), {}, {{"verbose", "v"}}},
        {"Nonsense", CFSTR("v"), {"-verbose", "v"}, {}},
        {nullptr, CFSTR("v"), {"-verbose", "v"}, {}},
    };
    for (const Case& row : cases) {
        auto values = Dictionary(), descriptions = Dictionary();
        CFDictionarySetValue(values, CFSTR("verbose"), row.value);
        // Without a type the descriptions stay empty, so the value is there with nothing to say
        // how it should be passed.
        if (row.type) {
            auto description = Dictionary();
            auto type = Adopt(CFStringCreateWithUTF8(row.type));
            CFDictionarySetValue(description, CFSTR("ArgumentType"), type.Get());
            CFDictionarySetValue(descriptions, CFSTR("verbose"), description.Get());
        }
        UserScriptArguments made;
        AddUserArguments(descriptions, values, &made);
        EXPECT_EQ(made.arguments, row.arguments) << (row.type ? row.type : "none");
        EXPECT_EQ(made.environment, row.environment) << (row.type ? row.type : "none");
    }
}

TEST(ScriptFiles, AScriptWithoutAPanelIsHandedOnAtOnce) {
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("nopanel");
    testsupport::WriteFile(folder / "Scripts" / "plain.sh", "#!/bin/sh\n");
    auto url = Adopt(CFURLCreateWithFileSystemPath(
        nullptr, Adopt(CFStringCreateWithUTF8((folder / "Scripts" / "plain.sh").string())).Get(),
        kCFURLPOSIXPathStyle, false));
    bool called = false;
    EXPECT_EQ(RunWithUserArguments(nullptr, url, [&](CFURLRef script, CFDictionaryRef values, CFDictionaryRef info) {
        // Without a panel nobody was asked, so values and info must both be null. The callback
        // writes to a local that is checked right after the call, so it has to run before
        // RunWithUserArguments returns.
        called = script && !values && !info;
    }),
              noErr);
    EXPECT_TRUE(called);
    // An empty path is the answer for "no panel", which is why the script was handed on directly.
    EXPECT_EQ(UserScriptPanelPath((folder / "Scripts" / "plain.sh").string()), "");
    // A null script is answered as a missing file, not as a bad parameter.
    EXPECT_EQ(RunWithUserArguments(nullptr, nullptr, [](CFURLRef, CFDictionaryRef, CFDictionaryRef) {}), fnfErr);
}

}  // namespace

// Compiled scripts need the scripting component, which this system lacks:
// the open counts and succeeds with no instance, the calls answer as through
// a missing instance after their own argument checks.

TEST(ScriptingComponent, WithoutAComponentTheCallsAnswerBadComponentInstance) {
    // Opens are counted, not merged: two opens give a use count of 2 and need two closes.
    EXPECT_EQ(OpenScriptingComponent(), noErr);
    EXPECT_EQ(OpenScriptingComponent(), noErr);
    EXPECT_EQ(ScriptingComponentUseCount(), 2);
    EXPECT_FALSE(HasScriptingComponentInstance());
    FSRef script{};
    // The missing handler name is found before the missing instance, so this gives paramErr; the
    // next call has a name and gets as far as badComponentInstance.
    EXPECT_EQ(OSARunScriptFileHandler(&script, nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(OSARunScriptFileHandler(&script, CFSTR("ApplyTextTransform"), nullptr, nullptr), badComponentInstance);
    EXPECT_EQ(OSASendEventToScriptFile(&script, nullptr, nullptr), badComponentInstance);
    EXPECT_EQ(OSAExecuteEventInScriptFile(&script, nullptr, nullptr), badComponentInstance);
    // Both results start with other values, so the checks prove that the failing call cleared them
    // instead of leaving them alone.
    CFStringRef message = CFSTR("x");
    SInt32 number = 7;
    EXPECT_EQ(OSARunScriptFile(&script, &message, &number), badComponentInstance);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(number, 0);
    CloseScriptingComponent();
    CloseScriptingComponent();
    CloseScriptingComponent();  // below zero: nothing
    // Three closes after two opens end at 0, not -1, so a later open would count as 1 again.
    EXPECT_EQ(ScriptingComponentUseCount(), 0);
}
