// Plug-in modules in real bundles: a ".xqlm" folder with its Info.plist and a
// shared object, loaded with dlopen through the entry its Info.plist names.
// A module of another layout, without an entry, or whose code is no shared
// object is refused with its status and a log line; the rest go on. A loaded
// module colours a document, and an edit in a long document recolours only
// the runs near it.

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "TestSupport.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/SlicedColouring.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes module bundles into temporary folders, loads them through the shared language map and
// checks what comes back. MakeBundle turns a table row into a folder, Load hands it to the map,
// and CallsOf asks the loaded shared object how often its entry ran. The colouring tests then put
// text into a CTextStorage, edit it and compare its runs as strings. The map lives as long as the
// process, so modules loaded by one test stay for the next, and each bundle here uses a language
// code of its own. The last test checks how module paths are picked from command line arguments.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// One bundle to build together with what loading it must give: the status, and the log text if
// there is any.
struct BundleCase {
    const char* name;
    const char* code;
    const char* executable;  // a built module, or null for a text file
    const char* entryName;   // null: the Info.plist names none
    OSErr expected;
    const char* logged;  // part of the log line, or null for none
};

// Makes <folder>/<name>.xqlm with Contents/Info.plist and Contents/MacOS/module.
fs::path MakeBundle(const fs::path& folder, const BundleCase& row) {
    fs::path bundle = folder / (std::string(row.name) + ".xqlm");
    // Creates the bundle folder and Contents on the way, so it has to come before the executable
    // and the Info.plist are written.
    fs::create_directories(bundle / "Contents/MacOS");
    fs::path executable = bundle / "Contents/MacOS/module.so";
    // The built module is copied rather than referred to, so each bundle loads as a separate
    // object with a call counter of its own. "Lines" and "NoSuchEntry" share a source file and
    // still count 1 and 0.
    if (row.executable)
        fs::copy_file(row.executable, executable);
    else
        std::ofstream(executable) << "this is not a shared object\n";
    NSMutableDictionary* language = NSMutableDictionary::dictionary();
    language->setObject(S(row.code), S("XQLMLanguageCode"));
    language->setObject(S(row.name), S("XQLMLanguageDisplayName"));
    language->setObject(NSNumber::numberWithBool(true), S("XQLMColorsSyntax"));
    language->setObject(NSNumber::numberWithBool(true), S("XQLMCanGuessLanguage"));
    // With no entry name the key is left out altogether, which is the case the "did not designate"
    // message is about.
    if (row.entryName)
        language->setObject(S(row.entryName), S("XQLMEntryPointName"));
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    // Must be the name of the file written to Contents/MacOS above, or the loader would look for
    // code that is not there.
    info->setObject(S("module.so"), S("CFBundleExecutable"));
    info->setObject(NSArray::arrayWithObject(language), S("com.orvane.xqlminfo"));
    // The create function returns an owned object, released once its bytes are written. The
    // temporary stream closes at the end of its statement, so the file is complete before anyone
    // loads the bundle.
    CFDataRef data = CFPropertyListCreateData(nullptr, info, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    std::ofstream(bundle / "Contents/Info.plist", std::ios::binary) << data->view();
    CFRelease(data);
    return bundle;
}

OSErr Load(const fs::path& bundle) {
    NSURL* url = NSURL::fileURLWithPath(S(bundle.c_str()), true);
    return XQLanguageMap::sharedLanguageMap()->loadPlugInBundle(url, nullptr);
}

// Packs four characters with the first in the highest byte: "Lin1" gives 0x4C696E31. The text
// needs at least four characters. The UInt8 casts keep a character above 0x7F from spreading its
// sign bit over the other bytes.
OSType Code(const char* text) {
    return (OSType(UInt8(text[0])) << 24) | (OSType(UInt8(text[1])) << 16) | (OSType(UInt8(text[2])) << 8) |
           OSType(UInt8(text[3]));
}

// How often a built module's entry was called (the copy in the bundle).
int CallsOf(const fs::path& bundle) {
    // RTLD_NOLOAD yields a handle only for an object that is already in memory, so asking for the
    // count never loads the module itself. The handle still adds a reference, which dlclose gives
    // back.
    void* handle = dlopen((bundle / "Contents/MacOS/module.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return 0;  // never even loaded
    auto* count = reinterpret_cast<int (*)()>(dlsym(handle, "LineModuleCallCount"));
    // A loaded object without the counter function gives -1, which fails both the check for 1 and
    // the check for 0.
    int calls = count ? count() : -1;
    dlclose(handle);
    return calls;
}

TEST(PlugInModuleTest, ForeignOrDamagedBundlesAreRefusedWithTheirStatusAndNeverCalled) {
    const fs::path folder = testsupport::MakeTemporaryFolder("modules");
    // Each refused row differs from the good one in the thing named by its first column, besides
    // its code, so the status can be traced to a single cause.
    const BundleCase rows[] = {
        {"Lines", "Lin1", QL_LINE_MODULE_native, "LineModuleMain", noErr, nullptr},
        {"OldLayout", "Lin2", QL_LINE_MODULE_foreign, "LineModuleMain", kXQLMForeignVersionErr,
         "built for another module interface (error 13909)"},
        {"NoLayout", "Lin3", QL_LINE_MODULE_nolayout, "LineModuleMain", kXQLMForeignSignatureErr,
         "built for another module interface (error 13908)"},
        {"NoSuchEntry", "Lin4", QL_LINE_MODULE_native, "NoSuchMain", kXQLMEntryPointNotFoundErr,
         "its main entry point (NoSuchMain) could not be resolved"},
        {"NoEntryNamed", "Lin5", QL_LINE_MODULE_native, nullptr, kXQLMIncompleteModuleErr,
         "did not designate its main entry point"},
        {"NotCode", "Lin6", nullptr, "LineModuleMain", kXQLMUnloadableModuleErr,
         "because its code could not be loaded"},
    };
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    for (const BundleCase& row : rows) {
        fs::path bundle = MakeBundle(folder, row);
        // Capturing starts after the bundle is built, so the log holds what loading wrote and
        // nothing else.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(bundle), row.expected) << row.name;
        std::string log = testing::internal::GetCapturedStderr();
        if (row.logged) {
            EXPECT_NE(log.find(row.logged), std::string::npos) << row.name << ": " << log;
        } else {
            EXPECT_EQ(log, "") << row.name;
        }
        // The map must know a code exactly when loading succeeded; a refused bundle may not leave
        // a half-registered module behind.
        EXPECT_EQ(map->moduleForCode(Code(row.code)) != nullptr, row.expected == noErr) << row.name;
        if (row.expected == noErr) {
            EXPECT_EQ(CallsOf(bundle), 1) << row.name;  // the init message
        } else if (row.executable) {
            // Zero covers two outcomes: the object is no longer loaded, or it is loaded and its
            // entry was never called. The row with a text file is left out, having no counter to
            // read.
            EXPECT_EQ(CallsOf(bundle), 0) << row.name;
        }
    }
    // The editor goes on with the module it could load.
    NSString* marked = S("#!line\nsome text\n");
    EXPECT_EQ(map->guessLanguageCodeOfText(marked->units(), UInt32(marked->length()), 'null'), Code("Lin1"));
}

class PlugInColouringTest : public ::testing::Test {
protected:
    // Runs once for the suite, because the map keeps the module between tests and a single load
    // serves them both.
    static void SetUpTestSuite() {
        InstallLanguageHooks();
        fs::path folder = testsupport::MakeTemporaryFolder("colouring");
        ASSERT_EQ(Load(MakeBundle(folder, {"Lines", "LinC", QL_LINE_MODULE_native, "LineModuleMain", noErr, nullptr})),
                  noErr);
    }
    static CPlugInLanguageModule* Module() { return XQLanguageMap::sharedLanguageMap()->moduleForCode('LinC'); }

    // Writes each run as start+length, with "c" for a comment: "6+7c" is a comment of seven units
    // from offset 6. Two colourings can then be compared as plain strings.
    static std::string RunsOf(CTextStorage* storage) {
        RunArray* runs = *storage->GetRunArraySlot();
        std::string text;
        for (const XQLMRunRec& run : runs->Records())
            text += std::to_string(run.start) + "+" + std::to_string(run.length) +
                    (run.kind->isEqualToString(NSSTR("com.orvane.xqlm.comment")) ? "c " : " ");
        return text;
    }
};

TEST_F(PlugInColouringTest, ThePlugInsRunsForASmallTextRunByRun) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(CFSTR("a = 1\n# note\n\nb"));
    storage->SetLanguage('LinC', true);
    EXPECT_EQ(RunsOf(storage.Get()), "0+6 6+7c 13+1 14+1 ");
    const UniChar hash[] = {'#'};
    // An empty range at 14 makes this an insertion. The last run grows to two units and turns into
    // a comment, and the runs before it must not move.
    ASSERT_EQ(storage->ReplaceRange(14, 14, hash, 1), noErr);  // "b" becomes "#b"
    EXPECT_EQ(RunsOf(storage.Get()), "0+6 6+7c 13+1 14+2c ");
}

TEST_F(PlugInColouringTest, AnEditInTheMiddleOfALongTextRecoloursOnlyTheRunsNearIt) {
    std::string text;
    // Every third line, from the first on, is a comment, so neighbouring runs often differ in kind
    // and the number of runs equals the number of lines.
    for (int line = 0; line < 200000; ++line)
        text += line % 3 ? "some code\n" : "# a comment\n";
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    auto string = Adopt(CFStringCreateWithUTF8(text));
    storage->SetText(string);
    storage->SetLanguage('LinC', true);
    // A text this long is coloured in slices; the rest is coloured here at once.
    CSlicedColouring::Shared().Finish(storage.Get());
    ASSERT_EQ((*storage->GetRunArraySlot())->count(), 200000);

    // The text has 2133334 units, so this is 1066667: the line break that ends a comment line. The
    // "x" therefore lengthens that comment, and the break typed next at the same offset pushes "x"
    // onto a line of its own.
    const SInt32 middle = SInt32(text.size() / 2);
    const UniChar typed[] = {'x'};
    ASSERT_EQ(storage->ReplaceRange(middle, middle, typed, 1), noErr);
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 3);
    const UniChar lineBreak[] = {'\n'};
    ASSERT_EQ(storage->ReplaceRange(middle, middle, lineBreak, 1), noErr);
    // The bound is one higher than for the letter, since the split leaves one run more than
    // before.
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 4);
    ASSERT_EQ(storage->ReplaceRange(middle, middle + 1, nullptr, 0), noErr);  // the break removed again
    EXPECT_LE(Module()->GetLastRecalculatedRunCount(), 4);

    // The same runs as colouring the edited text from scratch.
    std::string edited = RunsOf(storage.Get());
    // Colouring a second storage from the start gives the reference. The bounds above show that
    // little was recalculated, and this comparison shows that it was enough.
    SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
    OSStatus err = noErr;
    auto now = Adopt(storage->CopyText(&err));
    fresh->SetText(now);
    fresh->SetLanguage('LinC', true);
    CSlicedColouring::Shared().Finish(fresh.Get());
    EXPECT_EQ(edited, RunsOf(fresh.Get()));
    // One break was added and one removed, so the number of runs is back where it began.
    EXPECT_EQ((*storage->GetRunArraySlot())->count(), 200000);
}

}  // namespace

namespace {

TEST(ModuleArgumentsTest, OnlyAnExistingPathAfterTheDebugArgumentIsTaken) {
    const fs::path folder = testsupport::MakeTemporaryFolder("arguments");
    const fs::path module = folder / "x.plist";
    // The temporary stream is closed at the end of the statement, so the file exists when the
    // arguments are examined.
    std::ofstream(module) << "<plist/>";
    auto arguments = [](std::initializer_list<const char*> words) {
        NSMutableArray* list = NSMutableArray::array();
        for (const char* word : words)
            list->addObject(NSString::stringWithUTF8String(word));
        return list;
    };
    testing::internal::CaptureStderr();
    // The argument stands twice, the second time as the last word. With no path after it, it must
    // be passed over without reading past the end of the list, which leaves one module.
    NSArray* found = XQLanguageMap::modulesFromArguments(
        arguments({"quillet", "--debugLanguageModule", module.c_str(), "--debugLanguageModule"}));
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(found->count(), 1u);
    EXPECT_NE(log.find("Will attempt to load language module from"), std::string::npos);
    testing::internal::CaptureStderr();
    // A path that does not exist gives an empty list and no log line.
    EXPECT_EQ(
        XQLanguageMap::modulesFromArguments(arguments({"--debugLanguageModule", "/no/such/module.xqlm"}))->count(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
