// The application's find manager: the multi-file requests it sends (caught
// by a handler of this process, as the program's own events are), and find
// all and extract in one document shown in a real window.
#include "compare/CTolvarFindManager.h"

#include "../find/FindTestSupport.h"
#include "AppleEvents/AEDataModel.h"
#include "ObjectModelSupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "documents/TextFileReader.h"
#include "foundation/Exception.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "transforms/NewTextDocument.h"
#include "windows/MAEWindowManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The requests the manager sent, as they arrived.
std::vector<std::unique_ptr<CAETempDesc>> gRequests;
std::vector<OSType> gRequestIDs;
std::vector<std::string> gExtracted;

OSErr CatchRequest(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    gRequestIDs.push_back(OSType(reinterpret_cast<uintptr_t>(refcon)));
    gRequests.push_back(std::make_unique<CAETempDesc>());
    CAEDesc::DuplicateDesc(*event, *gRequests.back()->Ptr());
    return noErr;
}

SmartPtr<CDocument> CatchExtract(CFStringRef text, CFStringRef, OSErr* err) {
    *err = noErr;
    gExtracted.push_back(UTF8(text));
    return SmartPtr<CDocument>(CTextDocument::New().Get());
}

OSStatus FilterWithName(CFStringRef, CFDictionaryRef, AERecord* out) {
    CAETempRecord term, filter;
    term.PutEnum('Fiel', 'Fnam', 0);
    term.PutEnum('Oper', '+Wld', 0);
    term.PutCFString('Opnd', CFSTR("*.c"), 0);
    CAEList terms;
    terms.SetEmptyList();
    terms.AppendDesc(term);
    filter.PutCFString('pnam', CFSTR("C sources"), 0);
    filter.PutEnum('FltM', 'andF', 0);
    filter.PutParamDesc('FltT', terms, 0);
    CAEDesc::DuplicateDesc(filter, *out);
    return noErr;
}

OSStatus ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

class CTolvarFindManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        for (AEEventID id : {AEEventID('Find'), AEEventID('Repl'), AEEventID('Extr')})
            ASSERT_EQ(noErr, AEInstallEventHandler('Q*lt', id, CatchRequest, reinterpret_cast<SRefCon>(uintptr_t(id)), false));
        SetNewTextDocumentMaker(CatchExtract);
        SetFileFilterRecordLookup(FilterWithName);
        folder = testsupport::MakeTemporaryFolder("tolvar");
        testsupport::WriteFile(folder / "a.c", "alpha\nbeta\nalpha beta\n");
        manager = std::make_unique<CTolvarFindManager>(FindPasteboard(std::string()));
        gRequests.clear();
        gRequestIDs.clear();
        gExtracted.clear();
    }
    void TearDown() override {
        manager.reset();
        gRequests.clear();  // their tokens are disposed while the accessors stand
        for (AEEventID id : {AEEventID('Find'), AEEventID('Repl'), AEEventID('Extr')})
            AERemoveEventHandler('Q*lt', id, CatchRequest, false);
        SetNewTextDocumentMaker(nullptr);
        SetFileFilterRecordLookup(nullptr);
        if (window)
            window->Close(kAESaveOptionDontSave, nullptr);
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    CTextView* ShowFile() {
        window = SmartPtr<DocumentWindow>(new DocumentWindow);
        document = CTextDocument::New();
        return ShowFileInWindow(document.Get(), *documents, folder / "a.c", window.Get());
    }

    // A multi-file request from the find window: the folder as its one source.
    bool PerformMultiFile(UInt32 what, bool filtering = false) {
        auto sources = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        auto source = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(source, CFSTR("SourceNodeType"), CFSTR("Folder"));
        CFDictionarySetValue(source, CFSTR("SourceNodeData"), CFURLGetString(testsupport::FileURL(folder)));
        CFArrayAppendValue(sources, source.Get());
        auto request = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(request, CFSTR("SearchString"), CFSTR("alpha"));
        CFDictionarySetValue(request, CFSTR("ReplaceString"), CFSTR("omega"));
        CFDictionarySetValue(request, CFSTR("CaseSensitive"), kCFBooleanTrue);
        CFDictionarySetValue(request, CFSTR("WrapAround"), kCFBooleanTrue);
        CFDictionarySetValue(request, CFSTR("SearchSources"), sources.Get());
        if (filtering) {
            CFDictionarySetValue(request, CFSTR("EnableFileFiltering"), kCFBooleanTrue);
            CFDictionarySetValue(request, CFSTR("UniqueID"), CFSTR("some-saved-filter"));
        }
        bool handled = true;
        EXPECT_EQ(noErr, manager->PerformFindRequest(what | kFindRequestMultiFile, request, nullptr, &handled));
        return handled;
    }
    const CAERecord& Last() {
        testsupport::RunMainLoopUntil([] { return !gRequests.empty(); });
        EXPECT_FALSE(gRequests.empty());
        return CAERecord::Over(*gRequests.back()->Ptr());
    }
    static CAETempDesc* Options(const CAERecord& event) {
        static CAETempDesc options;
        options.Dispose();
        event.GetParamDesc('Opts', options, typeAERecord, 0);
        return &options;
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::unique_ptr<CTolvarFindManager> manager;
    SmartPtr<DocumentWindow> window;
    SmartPtr<CTextDocument> document;
    fs::path folder;
};

TEST_F(CTolvarFindManagerTest, AMultiFileFindCarriesThePlacesAndOnlyTheOptionsThatApply) {
    EXPECT_FALSE(PerformMultiFile(kFindRequestFind));
    const CAERecord& event = Last();
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ("alpha", UTF8(Adopt(event.CopyCFString(keyDirectObject, 0)).Get()));
    CAETempDesc places;
    ASSERT_TRUE(event.GetParamDesc('FnIn', places, typeAEList, 0));
    EXPECT_EQ(1, places.CountItemsOrOne());
    const CAERecord& options = CAERecord::Over(*Options(event));
    EXPECT_TRUE(options.GetBoolean('Case', false, kAEFlagQuiet));
    EXPECT_FALSE(options.HasKey('Wrap'));  // never in a multi-file request
    EXPECT_FALSE(options.HasKey('STop'));
    EXPECT_FALSE(options.HasKey('Filt'));
    // The preferences are off: only what differs from the request's defaults is sent.
    EXPECT_FALSE(event.GetBoolean('Recu', true, kAEFlagQuiet));
    EXPECT_FALSE(event.GetBoolean('TxtO', true, kAEFlagQuiet));
    EXPECT_FALSE(event.GetBoolean('Cmp?', true, kAEFlagQuiet));
    EXPECT_FALSE(event.HasKey('Invi'));
    EXPECT_FALSE(event.HasKey('Excl'));

    // With the switch on, find next is a multi-file find as well.
    gRequests.clear();
    EXPECT_FALSE(manager->DoFindCommand(nullptr, kFindCommandFind, false));
    Last();
    EXPECT_EQ((std::vector<OSType>{'Find', 'Find'}), gRequestIDs);
}

TEST_F(CTolvarFindManagerTest, AMultiFileReplaceAsksForTheResultsAndTheSavingChoice) {
    EXPECT_FALSE(PerformMultiFile(kFindRequestReplace));
    const CAERecord& event = Last();
    EXPECT_EQ((std::vector<OSType>{'Repl'}), gRequestIDs);
    EXPECT_EQ("omega", UTF8(Adopt(event.CopyCFString('Repl', 0)).Get()));
    EXPECT_EQ(OSType(0x3F3F3F3F), event.GetEnum('savo', 0, 0));  // "????": no choice stored
    EXPECT_TRUE(CAERecord::Over(*Options(event)).GetBoolean('Orsl', false, 0));
}

TEST_F(CTolvarFindManagerTest, TheFilterTravelsWithoutItsName) {
    EXPECT_FALSE(PerformMultiFile(kFindRequestFind, true));
    CAETempDesc filter;
    ASSERT_TRUE(CAERecord::Over(*Options(Last())).GetParamDesc('Filt', filter, typeAERecord, 0));
    EXPECT_FALSE(CAERecord::Over(filter).HasKey('pnam'));
    EXPECT_TRUE(CAERecord::Over(filter).HasKey('FltT'));
    EXPECT_TRUE(CAERecord::Over(manager->MultiFileSettings()).HasKey('Filt'));
}

TEST_F(CTolvarFindManagerTest, WithTheSwitchOffTheMultiFileCommandsSearchTheTargetAlone) {
    CTextView* view = ShowFile();
    manager->SetSearchStrings(CFSTR("alpha"), nullptr, kSearchModeLiteral, false);
    EXPECT_EQ(errAECoercionFail, ErrorOf([&] { manager->DoFindCommand(nullptr, kFindCommandMultiFileFind, false); }));
    EXPECT_FALSE(manager->DoFindCommand(view, kFindCommandMultiFileExtract, false));
    const CAERecord& event = Last();
    EXPECT_EQ((std::vector<OSType>{'Extr'}), gRequestIDs);
    CAETempDesc places, only;
    ASSERT_TRUE(event.GetParamDesc('FnIn', places, typeAEList, 0));
    ASSERT_EQ(1, places.CountItemsOrOne());
    ASSERT_TRUE(CAEList::Over(places).GetNthDesc(1, only, typeWildCard, 0));
    EXPECT_EQ(DescType(typeObjectSpecifier), only.GetType());
    EXPECT_FALSE(event.HasKey('Recu'));  // the multi-file options stay out
}

TEST_F(CTolvarFindManagerTest, ExtractInOneDocumentOpensItsText) {
    CTextView* view = ShowFile();
    manager->SetSearchStrings(CFSTR("alpha"), nullptr, kSearchModeLiteral, false);
    manager->SetBooleanOption('STop', true);
    bool extracted = false;
    EXPECT_EQ(noErr, ErrorOf([&] { extracted = manager->DoFindCommand(view, kFindCommandExtract, false); }));
    EXPECT_TRUE(extracted);
    EXPECT_EQ((std::vector<std::string>{"alpha\nalpha\n"}), gExtracted);
    EXPECT_FALSE(CAERecord::Over(manager->Settings()).HasKey('STop'));
    EXPECT_TRUE(gRequests.empty());  // one document: no request

    manager->SetSearchStrings(CFSTR("gamma"), nullptr, kSearchModeLiteral, false);
    manager->SetBooleanOption('STop', true);
    EXPECT_EQ(noErr, ErrorOf([&] { extracted = manager->DoFindCommand(view, kFindCommandExtract, false); }));
    EXPECT_FALSE(extracted);
    EXPECT_TRUE(CAERecord::Over(manager->Settings()).HasKey('STop'));
    EXPECT_EQ(1u, gExtracted.size());
    EXPECT_EQ(errAECoercionFail, ErrorOf([&] { manager->DoFindCommand(nullptr, kFindCommandFindAll, false); }));
}

}  // namespace
