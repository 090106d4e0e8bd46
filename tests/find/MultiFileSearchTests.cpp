// The multi-file search request on the find side: which sources each form of
// 'FnIn' gives (real files and folders on disk, real windows and documents)
// and the parameters the pipeline receives, caught by a pipeline installed
// for the test.
#include "find/MultiFileSearch.h"

#include "FindTestSupport.h"
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "Foundation/NSValue.h"
#include "ObjectModelSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/TextFileReader.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The last request the pipeline was given, or empty if it was not called. The catching function
// has no test object to write to, so the request is kept here, and SetUp and TearDown both clear
// it.
std::optional<MultiFileSearchRequest> gCaught;

void CatchRequest(MultiFileSearchRequest&& request) { gCaught = std::move(request); }

// Turns a thrown Exception into its error code, and a normal return into noErr. Other exception
// types pass through, so the test fails on them.
OSStatus ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

// The string values of a key of every source, in order.
std::vector<std::string> SourceValues(CFArrayRef sources, CFStringRef key) {
    std::vector<std::string> values;
    // A null array gives an empty list, so callers need not test for one.
    for (CFIndex i = 0; sources && i < CFArrayGetCount(sources); ++i) {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sources, i));
        values.push_back(UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(record, key))));
    }
    return values;
}

class MultiFileSearchRequestTest : public ::testing::Test {
protected:
    // Puts a test application, window manager and document manager in place of the real ones, then
    // builds the files. The old application is saved before it is replaced, so that TearDown can
    // put it back. The smart folder is just a directory with the savedSearch extension.
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        folder = testsupport::MakeTemporaryFolder("mfs");
        testsupport::WriteFile(folder / "a.c", "alpha\n");
        fs::create_directories(folder / "sub");
        testsupport::WriteFile(folder / "sub" / "b.c", "beta\n");
        fs::create_directories(folder / "Recent.savedSearch");
        SetMultiFileSearchPipeline(CatchRequest);
        gCaught.reset();
    }
    // Takes things down in reverse: the caught request and the windows go while both managers
    // still exist, and the old application comes back last. Closing without saving keeps the
    // changed untitled documents from asking anything.
    void TearDown() override {
        gCaught.reset();
        SetMultiFileSearchPipeline(nullptr);
        for (auto& window : shown)
            window->Close(kAESaveOptionDontSave, nullptr);
        shown.clear();
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // A window showing a file of the folder (with a document that has the file).
    CWindow* WindowWithFile(const char* name) {
        // The vector holds the reference that keeps the window alive, so the plain pointer
        // returned stays good until TearDown. Growing the vector moves the references, not the
        // windows.
        shown.push_back(SmartPtr<DocumentWindow>(new DocumentWindow));
        SmartPtr<CTextDocument> document = CTextDocument::New();
        ShowFileInWindow(document.Get(), *documents, folder / name, shown.back().Get());
        return shown.back().Get();
    }
    // A window showing untitled documents with the texts (none: an empty window).
    CWindow* WindowWithTexts(std::initializer_list<CFStringRef> texts) {
        shown.push_back(SmartPtr<DocumentWindow>(new DocumentWindow));
        // Opened even when there are no texts, as a window without documents is a case of its own
        // below.
        EXPECT_TRUE(shown.back()->Open(nullptr));
        for (CFStringRef text : texts) {
            SmartPtr<CTextDocument> document = CTextDocument::New();
            EXPECT_EQ(noErr, document->GetTextStorage()->SetText(text));
            shown.back()->ShowDocument(document.Get(), false);
        }
        return shown.back().Get();
    }

    // The request as the event asks it (parameters in AEBuild form).
    struct Outcome {
        // The two values give three results: handled, declined without an error, and failed. A
        // thrown error leaves handled at false, because the assignment is not reached.
        OSStatus error = noErr;
        bool handled = false;
    };
    // Builds the event and its reply and gives them straight to the handler without sending them.
    // The sources are passed beside the event, as the handler takes them as a separate argument.
    Outcome Request(AEEventID id, const char* parameters, const AEDesc& searchIn,
                    std::initializer_list<std::pair<AEKeyword, bool>> flags = {}) {
        CAETempDesc event, reply;
        ProcessSerialNumber self{0, kCurrentProcess};
        EXPECT_EQ(noErr, AEBuildAppleEvent('Q*lt', id, typeProcessSerialNumber, &self, sizeof self,
                                           kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr,
                                           parameters));
        // The flags are added to the finished event as Boolean parameters, through a view of it as
        // a record.
        for (const auto& [key, value] : flags)
            CAERecord::Over(*event.Ptr()).PutBoolean(key, value, 0);
        AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID,
                          reply.Ptr(), nullptr, "");
        // Declared after the event and the reply, so it is gone before they are disposed of.
        SmartPtr<TAEServerEvent> served = TAEServerEvent::New(*event.Ptr(), *reply.Ptr(), application.Get());
        Outcome outcome;
        outcome.error = ErrorOf([&] { outcome.handled = DoMultiFileSearchEvent(*served, searchIn); });
        return outcome;
    }
    // These accessors return borrowed references into the caught request, null when there is none;
    // the next request caught replaces what they point to.
    CFDictionaryRef Shared() const { return gCaught ? gCaught->sharedParameters.Get() : nullptr; }
    CFDictionaryRef Engine() const { return gCaught ? gCaught->engineArguments.Get() : nullptr; }
    CFArrayRef Sources() const {
        return Shared() ? static_cast<CFArrayRef>(CFDictionaryGetValue(Shared(), kMFSScanSourcesKey)) : nullptr;
    }
    // Needs a caught request, since the dictionary is not checked for null; the tests first assert
    // that the event was handled.
    std::string SharedString(CFStringRef key) const {
        return UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(Shared(), key)));
    }
    // "absent", "true" or "false".
    static std::string Flag(CFDictionaryRef dictionary, CFStringRef key) {
        // A missing key is kept apart from false, because it leaves the choice to the default of
        // whoever reads the dictionary.
        CFTypeRef value = CFDictionaryGetValue(dictionary, key);
        if (!value)
            return "absent";
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false";
    }

    static void FileDesc(const fs::path& path, CAEDesc& out) {
        // An FSRef can be made only for an item that exists, so the files must be on disk before
        // this is called. The assertion leaves only this helper, not the test that called it.
        FSRef ref;
        ASSERT_TRUE(CFURLGetFSRef(testsupport::FileURL(path), &ref)) << path;
        out.SetFSRef(&ref);
    }
    static void SpecifierOf(AEValue* object, CAEDesc& out) {
        CAEObjectSpecifier specifier;
        ASSERT_TRUE(object->MakeSpecifier(specifier, 0, nullptr, nullptr));
        // The specifier is local and ends here, so the caller gets a copy of its own.
        CAEDesc::AssignCopy(specifier, out);
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::vector<SmartPtr<DocumentWindow>> shown;
    fs::path folder;
};

TEST_F(MultiFileSearchRequestTest, EachFormOfTheSourcesGivesItsSourceRecords) {
    CWindow* withFile = WindowWithFile("a.c");
    CWindow* untitled = WindowWithTexts({CFSTR("one")});
    CWindow* another = WindowWithTexts({CFSTR("two")});
    CWindow* empty = WindowWithTexts({});

    struct Case {
        const char* what;
        // A function and not a finished descriptor, so each case builds its own just before use.
        std::function<void(CAEDesc&)> make;
        const char* options;
        OSStatus error;
        bool handled;
        // Compared only when a request was caught; cases that are declined or fail leave it empty.
        std::vector<std::string> types;
    };
    // The items are captured by value, since the returned function is called after this parameter
    // is gone.
    auto list = [](std::vector<std::function<void(CAEDesc&)>> items) {
        return [items](CAEDesc& out) {
            CAEList& result = CAEList::Over(*out.Ptr());
            result.SetEmptyList();
            for (const auto& make : items) {
                CAETempDesc item;
                make(item);
                result.AppendDesc(item);
            }
        };
    };
    auto file = [&](fs::path path) { return [path](CAEDesc& out) { FileDesc(path, out); }; };
    auto window = [&](CWindow* w) { return [w](CAEDesc& out) { SpecifierOf(w, out); }; };
    const std::string textPath = (folder / "sub" / "b.c").string();
    // A window whose document has a file counts as that file, while an untitled document is passed
    // as an object. One bad item fails a whole list: the window without documents rejects the good
    // file beside it too. A smart folder is declined without an error when alone, but is an error
    // inside a list. A single open document is declined unless results are wanted through Orsl.
    const Case cases[] = {
        {"a file", file(folder / "a.c"), "", noErr, true, {"FSRef"}},
        {"a folder", file(folder / "sub"), "", noErr, true, {"FSRef"}},
        {"a text path", [&](CAEDesc& out) { out.SetCFString(Adopt(CFStringCreateWithUTF8(textPath)).Get()); }, "",
         noErr, true, {"FSRef"}},
        {"a list with a folder and a document", list({file(folder / "sub"), window(withFile)}), "", noErr, true,
         {"FSRef", "FSRef"}},
        {"two windows with untitled documents, in a list", list({window(untitled), window(another)}), "", noErr,
         true,
         {"DocumentObjectRef", "DocumentObjectRef"}},
        {"a window giving no source, in a list", list({file(folder / "a.c"), window(empty)}), "",
         errAEEventNotHandled, false, {}},
        {"a smart folder alone", file(folder / "Recent.savedSearch"), "", noErr, false, {}},
        {"a smart folder alone in a list", list({file(folder / "Recent.savedSearch")}), "", errAEEventNotHandled,
         false, {}},
        {"one open document, no results wanted", window(withFile), "", noErr, false, {}},
        {"one open document, results wanted", window(withFile), ", Opts:{Orsl:true()}", noErr, true, {"FSRef"}},
    };
    for (const Case& c : cases) {
        // Without this the request of the case before would still be there and a declined case
        // would look caught.
        gCaught.reset();
        CAETempDesc searchIn;
        c.make(searchIn);
        // The options are either empty or begin with their own comma, so they can simply be
        // appended to the direct parameter.
        const std::string parameters = std::string("'----':“x”") + c.options;
        const Outcome outcome = Request('Find', parameters.c_str(), searchIn);
        EXPECT_EQ(c.error, outcome.error) << c.what;
        EXPECT_EQ(c.handled, outcome.handled) << c.what;
        EXPECT_EQ(c.handled, gCaught.has_value()) << c.what;
        if (gCaught) {
            EXPECT_EQ(c.types, SourceValues(Sources(), CFSTR("SourceDataType"))) << c.what;
        }
    }
}

TEST_F(MultiFileSearchRequestTest, AFileSourceNamesItsFileAndLocation) {
    CAETempDesc searchIn;
    FileDesc(folder / "a.c", searchIn);
    ASSERT_TRUE(Request('Find', "'----':“x”", searchIn).handled);
    ASSERT_EQ(1, CFArrayGetCount(Sources()));
    auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(Sources(), 0));
    EXPECT_EQ("a.c", UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(record, CFSTR("SourceDataName")))));
    auto location = static_cast<CFURLRef>(CFDictionaryGetValue(record, CFSTR("SourceDataLocation")));
    ASSERT_TRUE(location);
    FSRef fromRecord, fromPath;
    auto bytes = static_cast<CFDataRef>(CFDictionaryGetValue(record, CFSTR("SourceDataRef")));
    // The record holds the bytes of an FSRef in a data object. The length is checked first, as the
    // copy below reads exactly that many.
    ASSERT_EQ(CFIndex(sizeof fromRecord), CFDataGetLength(bytes));
    ASSERT_TRUE(CFURLGetFSRef(location, &fromPath));
    CFDataGetBytes(bytes, CFRangeMake(0, sizeof fromRecord), reinterpret_cast<UInt8*>(&fromRecord));
    // The reference in the record and the one made from its location must name the same file, so
    // that a reader can use either.
    EXPECT_EQ(0, memcmp(&fromRecord, &fromPath, sizeof fromPath));
    EXPECT_TRUE(CFDictionaryGetValue(record, CFSTR("SourceDataProperties")));
}

TEST_F(MultiFileSearchRequestTest, TheStringsAreLiteralOrGrepAsTheModeSays) {
    CAETempDesc searchIn;
    FileDesc(folder, searchIn);
    // The C++ "\\t" reaches the event as a backslash and a "t". In literal mode that becomes a
    // tab; in grep mode it is left for the pattern engine to read. The third case holds a real
    // carriage return, which comes out as a line feed.
    struct Case {
        const char* parameters;
        std::string expected;
        const char* grep;
    } cases[] = {
        {"'----':“a\\tb”", "a\tb", "false"},
        {"'----':“a\\tb”, Opts:{SMod:enum('Grep')}", "a\\tb", "true"},
        {"'----':“one\rtwo”", "one\ntwo", "false"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Request('Find', c.parameters, searchIn).handled) << c.parameters;
        EXPECT_EQ(c.expected, SharedString(kMFSSearchStringKey)) << c.parameters;
        // The search string is given twice, to the scan and to the engine, and both must have the
        // same converted form.
        EXPECT_EQ(c.expected, UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(Engine(), kMFSSearchStringKey))));
        EXPECT_EQ(c.grep, Flag(Engine(), kMFSUseGrepKey)) << c.parameters;
    }
}

TEST_F(MultiFileSearchRequestTest, TheFlagsReachThePipelineOnlyWhenTheyAskForSomething) {
    CAETempDesc searchIn;
    FileDesc(folder, searchIn);
    ASSERT_TRUE(Request('Find', "'----':“x”", searchIn).handled);
    EXPECT_EQ("true", Flag(Shared(), kMFSSearchRecursiveKey));
    EXPECT_EQ("true", Flag(Shared(), kMFSTextFilesOnlyKey));
    EXPECT_EQ("absent", Flag(Shared(), kMFSSearchCompressedFilesKey));  // the scanner's default: searched
    EXPECT_EQ("absent", Flag(Shared(), kMFSSearchInvisiblesKey));
    EXPECT_EQ("true", Flag(Engine(), kMFSRecordReplaceResultsKey));
    EXPECT_FALSE(CFDictionaryGetValue(Shared(), kMFSFilterInstanceKey));
    // The engine's arguments sit inside the shared dictionary under the engine's own ID, and it is
    // the same object, not a copy.
    EXPECT_EQ(Engine(), CFDictionaryGetValue(Shared(), gCaught->engineID.Get()));
    EXPECT_TRUE(CFDictionaryGetValue(Shared(), kMFSResultsKey));

    // Turning a flag off shows in two ways: recursion is left out of the dictionary, while
    // compressed files get an explicit false, because there a missing key means that they are
    // searched.
    ASSERT_TRUE(Request('Find', "'----':“x”", searchIn,
                        {{'Cmp?', false}, {'Recu', false}, {'Excl', true}, {'Invi', true}})
                    .handled);
    EXPECT_EQ("false", Flag(Shared(), kMFSSearchCompressedFilesKey));
    EXPECT_EQ("absent", Flag(Shared(), kMFSSearchRecursiveKey));
    EXPECT_EQ("true", Flag(Shared(), kMFSExcludeMatchesKey));
    EXPECT_EQ("true", Flag(Shared(), kMFSSearchInvisiblesKey));
}

TEST_F(MultiFileSearchRequestTest, ReplaceAndExtractCarryWhatTheirStagesNeed) {
    CAETempDesc searchIn;
    FileDesc(folder, searchIn);
    ASSERT_TRUE(Request('Repl', "'----':“x”, Repl:“y\\n”, savo:enum('yes ')", searchIn).handled);
    EXPECT_EQ("y\n", SharedString(kMFSReplaceStringKey));
    // The save mode travels as a string made from the four-character code, so the trailing space
    // belongs to it.
    EXPECT_EQ("yes ", SharedString(kMFSSaveModeKey));
    ASSERT_TRUE(Request('Repl', "'----':“x”, Repl:“y”", searchIn).handled);
    // With no savo parameter the mode falls back to asking.
    EXPECT_EQ("ask ", SharedString(kMFSSaveModeKey));
    // Only the fact of an error is checked, not which one.
    EXPECT_EQ(1, Request('Repl', "'----':“x”", searchIn).error != noErr);  // no replacement

    ASSERT_TRUE(Request('Extr', "'----':“x”", searchIn).handled);
    ASSERT_TRUE(gCaught->extractBuffer);
    auto boxed = static_cast<const NSValue*>(CFDictionaryGetValue(Engine(), kMFSAccumulatedTextKey));
    ASSERT_TRUE(boxed);
    // The engine gets just the address of the buffer, boxed in an NSValue, while the request owns
    // it. The request therefore has to live as long as the engine writes to the text.
    EXPECT_EQ(gCaught->extractBuffer.get(), boxed->pointerValue());
    EXPECT_EQ("absent", Flag(Engine(), kMFSRecordReplaceResultsKey));
}

TEST_F(MultiFileSearchRequestTest, NamePatternsBuildTheFilter) {
    CAETempDesc searchIn;
    FileDesc(folder, searchIn);
    ASSERT_TRUE(Request('Find', "'----':“x”, Npat:[“*.c”, “*.h”]", searchIn).handled);
    ASSERT_TRUE(gCaught->filter);
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(Shared(), kMFSFilterInstanceKey));
    ASSERT_TRUE(number);
    SInt64 address = 0;
    CFNumberGetValue(number, kCFNumberSInt64Type, &address);
    // The filter is handed on in the same manner, as its address in a number, and stays owned by
    // the request.
    EXPECT_EQ(reinterpret_cast<intptr_t>(gCaught->filter.get()), intptr_t(address));

    // From here the record behind the filter is built directly, to look at its terms: one for each
    // name pattern, joined so that any of them is enough.
    CAETempRecord given, filter;
    CAETempDesc patterns;
    ASSERT_EQ(noErr, AEBuildDesc(patterns.Ptr(), nullptr, "[“*.c”, “*.h”]"));
    given.PutParamDesc('Npat', patterns, 0);
    ASSERT_TRUE(FilterRecordFromNamePatterns(given, filter.Ptr()));
    EXPECT_EQ(OSType('orF '), filter.GetEnum('FltM', 0, 0));
    CAETempDesc terms, second;
    ASSERT_TRUE(filter.GetParamDesc('FltT', terms, typeAEList, 0));
    ASSERT_EQ(2, terms.CountItemsOrOne());
    // Descriptor lists count from 1, so 2 is the last pattern, "*.h".
    ASSERT_TRUE(CAEList::Over(terms).GetNthDesc(2, second, typeAERecord, 0));
    EXPECT_EQ(OSType('Fnam'), CAERecord::Over(second).GetEnum('Fiel', 0, 0));
    EXPECT_EQ(OSType('+Wld'), CAERecord::Over(second).GetEnum('Oper', 0, 0));
    EXPECT_EQ("*.h", UTF8(Adopt(CAERecord::Over(second).CopyCFString('Opnd', 0)).Get()));
    // Without name patterns there is nothing to build, and the false result tells the caller so.
    EXPECT_FALSE(FilterRecordFromNamePatterns(CAETempRecord(), filter.Ptr()));
}

}  // namespace
