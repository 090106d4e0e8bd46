// The Open dialog answered in the person's place: its options are offered as
// the accessory's check boxes and radio buttons, and the chosen files open
// through the open request the dialog sends to ourselves.

#include "ObjectModelSupport.h"

#include "CoreFoundation/ModalAnswers.h"
#include "browser/XQOpenPanelDelegate.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What the last open request asked for. The zero values stand for a request that never came.
struct OpenRequest {
    long files = 0;
    bool translate = false;
    OSType place = 0;
};
// A global because the handler is a plain function and is installed with a null reference
// constant, so it has no other way to reach the test.
OpenRequest gRequest;

// Stands in for the program's own open handler: it notes the parameters and returns noErr without
// opening a file.
OSErr RecordOpenRequest(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDesc list{typeNull, nullptr};
    // The list is disposed only when it was obtained. Asking for typeAEList also lets a single
    // file arrive as a list of one.
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) == noErr) {
        AECountItems(&list, &gRequest.files);
        AEDisposeDesc(&list);
    }
    Boolean translate = false;
    DescType type = 0;
    Size size = 0;
    AEGetParamPtr(event, 'LFtx', typeBoolean, &type, &translate, sizeof translate, &size);
    gRequest.translate = translate;
    AEGetParamPtr(event, 'OpnI', typeEnumerated, &type, &gRequest.place, sizeof gRequest.place, &size);
    return noErr;
}

}  // namespace

TEST(OpenDialog, OffersItsOptionsAndOpensTheChosenFiles) {
    testsupport::ScriptableDocuments scripting([] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
    // Without a stored preference the hidden items box starts unticked, as the expected list
    // requires, whatever an earlier run left behind.
    CPrefManager::Shared()->RemovePref(CFSTR("OpenDialogShowsHiddenItems"));
    const fs::path folder = testsupport::MakeTemporaryFolder("opendialog");
    testsupport::WriteFile(folder / "a.txt", "a\n");
    testsupport::WriteFile(folder / ".DS_Store", "x");
    AEInstallEventHandler('aevt', 'odoc', RecordOpenRequest, nullptr, false);
    gRequest = {};
    std::vector<std::pair<std::string, bool>> offered;
    bool finderFileRefused = false;
    {
        // The options are copied before the first click, so offered holds the states the dialog
        // opened with and not those after the clicks. The responder is in force only inside this
        // block.
        StModalResponder answers([&](const ModalQuestion& question) {
            offered = question.options;
            EXPECT_TRUE(question.clickOption("Show hidden items"));
            EXPECT_TRUE(question.clickOption("Translate line breaks"));
            EXPECT_TRUE(question.clickOption("Open in a new window"));
            // Hidden items are already switched on here, so the refusal is not merely due to the
            // leading dot in the name.
            finderFileRefused = !question.choosePath((folder / ".DS_Store").string());
            EXPECT_TRUE(question.choosePath((folder / "a.txt").string()));
            return question.defaultButton;
        });
        EXPECT_EQ(RunOpenDialog(folder.string()), noErr);
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Show hidden items", false},           {"Translate line breaks", true},
        {"Open where it usually opens", true},  {"Open in the front window", false},
        {"Open in a new window", false},        {"Open each in its own window", false}};
    // Compares order, titles and starting states together.
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(finderFileRefused);
    // The click was stored in the preference that the test removed at the start.
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(CFSTR("OpenDialogShowsHiddenItems")));
    // One request: the file, no line-break translation, a new window.
    EXPECT_EQ(gRequest.files, 1);
    // The box starts ticked, so the single click turned translation off.
    EXPECT_FALSE(gRequest.translate);
    EXPECT_EQ(gRequest.place, OSType('NewW'));
    AERemoveEventHandler('aevt', 'odoc', RecordOpenRequest, false);
}

TEST(OpenDialog, ACancelledDialogOpensNothing) {
    testsupport::ScriptableDocuments scripting([] { return SmartPtr<CDocument>(CTextDocument::New().Get()); });
    StModalResponder answers([&](const ModalQuestion& question) { return question.cancelButton; });
    // Cancelling is not an error: the dialog returns noErr, and the document count shows that
    // nothing was opened.
    EXPECT_EQ(RunOpenDialog(""), noErr);
    EXPECT_EQ(scripting.Documents().CountDocuments('docu'), 0);
}
