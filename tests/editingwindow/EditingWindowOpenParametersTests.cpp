// What an open event asks of a new untitled document in an editing window:
// the text of a file, the caret's place, a clean start, and the removal of
// the file only when it is one of the program's own temporary files.

#include "EditingWindowTestSupport.h"

#include "CoreServices/Folders.h"
#include "scripting/CAEDesc.h"

using namespace ewtest;

namespace {

class EditingWindowOpenParameters : public EditingWindowTest {
protected:
    // Applies an open event naming the file, with the extra parameters
    // (AEBuild text), to a new untitled document of the window.
    SmartPtr<CZendrelTextDocument> OpenUntitledWith(const std::filesystem::path& file, const std::string& extra) {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        fWindow->SetDocument(document.Get());
        AEDisposeDesc(&fEvent);
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, 'core', 'crel', extra.c_str()));
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(file.c_str()), CFIndex(file.string().size()), false));
        CAETempDesc data;
        data.SetCFURL(url, typeFileURL);
        EXPECT_EQ(AEPutParamDesc(&fEvent, 'data', data.Ptr()), noErr);
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
        fWindow->ApplyOpenParameters(document.Get(), server.Get());
        return document;
    }
    SInt32 Caret(CDocument* document) {
        SInt32 start = -1, end = -1;
        fWindow->GetEditingTextView(document)->GetSelection(&start, &end);
        EXPECT_EQ(start, end);
        return start;
    }
};

TEST_F(EditingWindowOpenParameters, TheFilesTextComesInAndTheCaretGoesWhereAsked) {
    const auto file = Write("given.txt", "one\ntwo\nthird line\nfour\n");
    struct Case {
        std::string extra;
        SInt32 caret;
    } cases[] = {
        {"PSLn:3, PSCh:100", 18},  // the end of line 3, not line 4
        {"PSLn:2, PSCh:2", 5},
        {"VTop:bool(1)", 0},
        {"", 24},  // after the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        auto document = OpenUntitledWith(file, c.extra);
        EXPECT_EQ(TextOf(document.Get()), "one\ntwo\nthird line\nfour\n");
        EXPECT_EQ(Caret(document.Get()), c.caret);
        fWindow->DocumentClosed(document.Get());
    }
    auto clean = OpenUntitledWith(file, "Clen:bool(1)");
    EXPECT_FALSE(clean->IsDirty());
}

TEST_F(EditingWindowOpenParameters, NukeRemovesOnlyTheProgramsOwnTemporaryFiles) {
    const auto users = Write("keep.txt", "mine\n");
    OpenUntitledWith(users, "Nuke:bool(1)");
    EXPECT_TRUE(std::filesystem::exists(users));

    const std::filesystem::path temporary = std::filesystem::path(Folders::TemporaryItemsFolder()) / "ewin-handed.txt";
    testsupport::WriteFile(temporary, "handed over\n");
    auto document = OpenUntitledWith(temporary, "Nuke:bool(1)");
    EXPECT_EQ(TextOf(document.Get()), "handed over\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // A link in the temporary folder to a file of the user's is not removed, nor its target.
    const std::filesystem::path link = std::filesystem::path(Folders::TemporaryItemsFolder()) / "ewin-link.txt";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(users, link);
    OpenUntitledWith(link, "Nuke:bool(1)");
    EXPECT_TRUE(std::filesystem::exists(users));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::filesystem::remove(link);
}

}  // namespace
