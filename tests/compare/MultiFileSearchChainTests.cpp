// Multi-file find and replace from end to end: real 'Q*lt' events sent to
// this process, through the text search events and the dispatcher to the
// request, the stage chain on its tasks over a real folder tree on disk, and
// the reply the status window gives.
#include "pipeline/MultiFileSearchChain.h"

#include "../find/FindTestSupport.h"
#include "AppleEvents/AEDataModel.h"
#include "ObjectModelSupport.h"
#include "find/TextSearchEvents.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// The application's part: a find, replace or extract over places goes to the multi-file request.
class SearchingApplication : public DispatchingApplication {
public:
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override {
        const AEEventID id = event.GetEventID();
        CAETempDesc searchIn;
        if (event.GetEventClass() == 'Q*lt' && (id == 'Find' || id == 'Repl' || id == 'Extr') &&
            CAERecord::Over(event.GetEvent()).GetParamDesc('FnIn', searchIn, typeWildCard, kAEFlagQuiet) &&
            DoMultiFileSearchEvent(event, searchIn))
            return kAEValueStatusDone;
        return InertApplication::HandleEvent(event, target, flags, location);
    }
};

class MultiFileSearchChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<SearchingApplication>(new SearchingApplication);
        AEValue::SetApplication(application.Get());
        application->InstallHandler(typeWildCard, typeWildCard, 0);
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        InstallTextSearchEvents();
        InstallMultiFileSearchChain();
        folder = testsupport::MakeTemporaryFolder("chain");
        fs::create_directories(folder / "sub" / "deeper");
        fs::create_directories(folder / ".hidden");
        testsupport::WriteFile(folder / "a.c", "alpha\nbeta\n");
        testsupport::WriteFile(folder / "sub" / "b.c", "one alpha two alpha\n");
        testsupport::WriteFile(folder / "sub" / "deeper" / "c.txt", "gamma alpha\n");
        testsupport::WriteFile(folder / ".hidden" / "d.c", "alpha\n");
    }
    void TearDown() override {
        InstallMultiFileSearchChain(false);
        RemoveTextSearchEvents();
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }

    // Sends the request over the folder (one 'furl' in a list) and waits for the reply.
    OSErr Send(AEEventID id, const char* more, CAEDesc& reply) {
        FSRef ref;
        EXPECT_TRUE(CFURLGetFSRef(testsupport::FileURL(folder), &ref));
        CAETempDesc place;
        place.SetFSRef(&ref);
        const std::string format = std::string("'----':“alpha”, FnIn:[@], Opts:{Rrsl:true()}") + more;
        return AESendToSelf('Q*lt', id, kAENormalPriority, reply.Ptr(), format.c_str(), place.Ptr());
    }
    // The files of the reply's matches, relative to the folder, one per match.
    std::multiset<std::string> MatchedFiles(const CAEDesc& reply) {
        std::multiset<std::string> files;
        CAETempDesc result, matches;
        CAERecord::Over(reply).GetParamDesc(keyDirectObject, result, typeAERecord, 0);
        CAERecord::Over(result).GetParamDesc('MLst', matches, typeAEList, 0);
        const long count = CAEList::Over(matches).CountItems();
        for (long i = 1; i <= count; ++i) {
            CAETempDesc entry;
            CAEList::Over(matches).GetNthDesc(i, entry, typeAERecord, 0);
            auto url = Adopt(CAERecord::Over(entry).CopyCFURL('Efil', 0));
            auto path = url ? Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)) : ObjectRef<CFStringRef>();
            files.insert(fs::relative(UTF8(path), folder).string());
        }
        return files;
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<SearchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    fs::path folder;
};

TEST_F(MultiFileSearchChainTest, AFindOverAFolderTreeAnswersItsMatches) {
    CAETempDesc reply;
    ASSERT_EQ(noErr, Send('Find', "", reply));
    CAETempDesc result;
    ASSERT_TRUE(CAERecord::Over(reply).GetParamDesc(keyDirectObject, result, typeAERecord, 0));
    EXPECT_TRUE(CAERecord::Over(result).GetBoolean('Fnd?', false, 0));
    // Invisible folders are left out unless asked for.
    EXPECT_EQ((std::multiset<std::string>{"a.c", "sub/b.c", "sub/b.c", "sub/deeper/c.txt"}), MatchedFiles(reply));

    CAETempDesc shallow;
    ASSERT_EQ(noErr, Send('Find', ", Recu:fals()", shallow));
    EXPECT_EQ((std::multiset<std::string>{"a.c"}), MatchedFiles(shallow));
}

TEST_F(MultiFileSearchChainTest, AReplaceSavesTheChangedFiles) {
    CAETempDesc reply;
    ASSERT_EQ(noErr, Send('Repl', ", Repl:“omega”, savo:enum('yes ')", reply));
    EXPECT_EQ("omega\nbeta\n", testsupport::ReadFile(folder / "a.c"));
    EXPECT_EQ("one omega two omega\n", testsupport::ReadFile(folder / "sub" / "b.c"));
    EXPECT_EQ("alpha\n", testsupport::ReadFile(folder / ".hidden" / "d.c"));
}

}  // namespace
