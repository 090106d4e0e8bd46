// The file well: files dropped through the Drag Manager (a folder or two
// files refused), the listener told of each change, the placeholder, the
// middle-truncated path and its help tag.
#include "controls/XTFileWellView.h"

#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/FSRefHolder.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::RunMainLoopFor;

namespace {

// A null string becomes "<null>", so a test can tell "no string" from an empty one, which comes
// back as "".
std::string Text(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("<null>"); }

// Keeps one path per ItemChanged call, in order, so a test can check both what was told and how
// often. A cleared well is recorded as an empty string, not skipped.
struct Listener : XTFileWellListener {
    void ItemChanged(XTFileWellView*, const FSRef* item) override {
        // The path object ends with this call; Text copies its characters into a std::string, so
        // the stored entry does not depend on it.
        FSRefPathString path(item, false);
        changes.push_back(Text(path.GetString()));
    }
    std::vector<std::string> changes;
};

// A window holding one well, with a listener attached. The listener is a member, so it is still
// alive while the destructor's body releases the window; members are destroyed after that.
struct WellWindow {
    WindowRef window = nullptr;
    HIViewRef view = nullptr;
    XTFileWellView* well = nullptr;
    Listener listener;

    explicit WellWindow(float width) {
        // Classic order is top, left, bottom, right, so the window is 400 wide and 200 high. A
        // well of width 360 placed at x = 20 ends at 380, inside the content.
        QDRect bounds = {100, 100, 300, 500};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window);
        // Controls of a window receive drag events only when this is switched on; without it the
        // drop would never reach the well.
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
        // Runs for each WellWindow, so registering the class again must also answer noErr; one
        // test below makes two of them.
        EXPECT_EQ(XTFileWellView::RegisterClass(), noErr);
        HIObjectRef object = nullptr;
        EXPECT_EQ(HIObjectCreate(XTFileWellView::GetClassID(), nullptr, &object), noErr);
        view = reinterpret_cast<HIViewRef>(object);
        well = XTFileWellView::FromHIView(view);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        const HIRect frame = CGRectMake(20, 20, width, 22);
        HIViewSetFrame(view, &frame);
        HIViewAddSubview(content, view);
        // A view made through HIObjectCreate starts out hidden.
        HIViewSetVisible(view, true);
        well->SetListener(&listener);
        ShowWindow(window);
        SelectWindow(window);
        RunMainLoopFor(std::chrono::milliseconds(30));
    }
    ~WellWindow() { ReleaseWindow(window); }

    // Drags the files (one item each) onto the well and drops them there.
    OSErr DropFiles(const std::vector<std::filesystem::path>& files) {
        DragRef drag = nullptr;
        NewDrag(&drag);
        // Item references count up from 1, so two files arrive as two separate drag items and not
        // as two flavors of one item.
        DragItemRef item = 1;
        for (const auto& file : files) {
            // A folder's URL ends in a slash. The path goes in without percent escapes, so the
            // files need names that are plain in a URL.
            const std::string url = "file://" + file.string() + (std::filesystem::is_directory(file) ? "/" : "");
            AddDragItemFlavor(drag, item++, 'furl', url.data(), Size(url.size()), 0);
        }
        // The well covers y 20 to 42 and starts at x = 20, so (40, 30) lies inside it at both
        // widths used here, 80 and 360.
        const HIPoint target = ConvertContentPointToScreen(window, CGPointMake(40, 30));
        bool hilitedWhileOver = false;
        // Stands in for the mouse while TrackDrag runs. The highlight has to be read between the
        // last move and the drop, because the well is expected to have dropped it again once
        // tracking ends.
        SetDragTrackingDriver([&](DragRef d) {
            DragDriverMoveTo(d, target, 0);
            DragDriverMoveTo(d, HIPoint{target.x + 2, target.y}, 0);
            hilitedWhileOver = well->IsDropHilited();
            return DragDriverDrop(d, 0);
        });
        EventRecord down;
        // A classic Point holds the vertical coordinate first, hence y before x.
        down.where = {SInt16(target.y), SInt16(target.x)};
        const OSErr status = TrackDrag(drag, &down, nullptr);
        // The driver captures locals of this method by reference, so it is taken away before they
        // go out of scope.
        SetDragTrackingDriver({});
        DisposeDrag(drag);
        hilited = hilitedWhileOver;
        return status;
    }
    // Whether the well was highlighted during the latest DropFiles; each call overwrites it.
    bool hilited = false;
};

}  // namespace

TEST(FileWell, ADroppedFileBecomesItsItemAndAFolderOrTwoFilesAreRefused) {
    const auto folder = testsupport::MakeTemporaryFolder("well");
    const auto script = folder / "filter.sh";
    const auto other = folder / "other.sh";
    testsupport::WriteFile(script, "#!/bin/sh\n");
    testsupport::WriteFile(other, "#!/bin/sh\n");
    // Canonical, so that a symbolic link on the way to the temporary folder cannot make the
    // comparison with the reported path fail.
    const std::string scriptPath = std::filesystem::canonical(script).string();

    WellWindow w(360);
    EXPECT_EQ(Text(w.well->CopyDisplayText()), "(none selected)");
    FSRef item;
    EXPECT_FALSE(w.well->GetItem(&item));

    // The refused drops come first. That way the single entry expected in the listener afterwards
    // also proves that neither refusal was reported as a change.
    struct Case {
        std::vector<std::filesystem::path> files;
        bool accepted;
    } cases[] = {{{folder}, false}, {{script, other}, false}, {{script}, true}};
    for (const Case& c : cases) {
        const OSErr status = w.DropFiles(c.files);
        // The drop's status must agree with the case: noErr for the script alone, some error for
        // the folder and for the pair.
        EXPECT_EQ(status == noErr, c.accepted) << c.files.front();
        EXPECT_EQ(w.hilited, c.accepted);
        EXPECT_FALSE(w.well->IsDropHilited());
    }
    ASSERT_TRUE(w.well->GetItem(&item));
    EXPECT_EQ(w.listener.changes, std::vector<std::string>{scriptPath});
    // CopyItemURL hands over a reference, which Adopt takes on without retaining it again.
    ObjectRef<CFURLRef> url = Adopt(w.well->CopyItemURL());
    ASSERT_TRUE(url);

    // Folders are taken once allowed.
    w.well->SetAcceptsFolders(true);
    EXPECT_EQ(w.DropFiles({folder}), noErr);
    EXPECT_EQ(w.listener.changes.size(), 2u);

    // Clearing is told to the listener as well: a third entry, the empty string, follows the
    // script and the folder.
    w.well->ClearItem();
    EXPECT_FALSE(w.well->GetItem(&item));
    EXPECT_EQ(Text(w.well->CopyDisplayText()), "(none selected)");
    EXPECT_EQ(w.listener.changes.back(), "");
}

TEST(FileWell, ALongPathIsTruncatedAndItsHelpTagShowsItWhole) {
    WellWindow narrow(80);
    narrow.well->SetDisplayName(CFSTR("/a/rather/long/path/to/a/script/in/a/folder/filter.sh"));
    // The view is drawn before it is asked about truncation, since the name has to be laid out in
    // the 80-point width first.
    HIViewRender(narrow.view);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(narrow.well->TextWasTruncated());
    CFStringRef main = nullptr;
    CFStringRef extended = nullptr;
    Rect hot;
    HMTagDisplaySide side = 0;
    ASSERT_TRUE(narrow.well->CopyHelpTagContent(CGPointMake(10, 10), &main, &extended, &hot, &side));
    EXPECT_EQ(Text(main), "/a/rather/long/path/to/a/script/in/a/folder/filter.sh");
    EXPECT_EQ(side, 19);
    // The caller owns the copied tag text and releases it.
    CFRelease(main);

    WellWindow wide(360);
    wide.well->SetDisplayName(CFSTR("/tmp/short.sh"));
    HIViewRender(wide.view);
    RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(wide.well->TextWasTruncated());
    // The variable still holds the pointer released above; without the reset the check for nullptr
    // could not show that a text that fits gets no tag.
    main = nullptr;
    wide.well->CopyHelpTagContent(CGPointMake(10, 10), &main, &extended, &hot, &side);
    EXPECT_EQ(main, nullptr);
}

// The open panel is answered in the person's place: the responder sees where
// the panel opens and chooses as a person would, or cancels.
TEST(FileWell, ChoosingWithThePanelStartsAtTheItemAndTakesOnlyTheKindAsked) {
    const auto folder = testsupport::MakeTemporaryFolder("well-panel");
    const auto inner = folder / "scripts";
    std::filesystem::create_directory(inner);
    const auto script = inner / "filter.sh";
    testsupport::WriteFile(script, "#!/bin/sh\n");
    const std::string folderPath = std::filesystem::canonical(folder).string();
    const std::string innerPath = std::filesystem::canonical(inner).string();
    const std::string scriptPath = std::filesystem::canonical(script).string();

    WellWindow w(360);
    // What the responder saw of one panel: its kind, the folder it opened in, and whether it took
    // the path offered.
    struct Seen {
        ModalQuestion::Kind kind;
        std::string directory;
        bool taken;
    };
    std::vector<Seen> seen;
    // These two carry the next reply from choose() to the responder, which captures them by
    // reference. They must be set before the panel opens.
    std::string choice;
    int answer = 0;
    // The path is offered whatever the answer will be, so "taken" tells whether the panel allowed
    // the choice, not whether the person confirmed it. A question without choosePath counts as not
    // taken.
    StModalResponder responder([&](const ModalQuestion& q) {
        const bool taken = q.choosePath && q.choosePath(choice);
        seen.push_back({q.kind, q.directory, taken});
        return answer;
    });
    auto choose = [&](bool folders, const std::string& path, int button) {
        choice = path;
        answer = button;
        folders ? w.well->ChooseFolder() : w.well->ChooseFile();
        // The panel is a sheet, so the loop has to run until the window is no longer modal. The
        // further 20 ms leave time for the result to reach the well and its listener.
        testsupport::RunMainLoopUntil([&] { return !HIWindowIsDocumentModalTarget(w.window, nullptr); });
        RunMainLoopFor(std::chrono::milliseconds(20));
    };

    choose(false, scriptPath, 0);
    ASSERT_EQ(w.listener.changes, std::vector<std::string>{scriptPath});
    choose(true, innerPath, 1);  // cancelled
    choose(true, scriptPath, 0);  // a file where a folder is asked for
    // The accepting answer is given here and in the line before, yet the panel refuses both paths,
    // so the well must stay as it was.
    choose(false, folderPath + "/missing.sh", 0);
    EXPECT_EQ(w.listener.changes, std::vector<std::string>{scriptPath}) << "only an accepted choice changes the well";
    // SetAcceptsFolders was not called on this well: that switch was needed for a dropped folder,
    // but a folder picked through ChooseFolder is taken without it.
    choose(true, folderPath, 0);
    EXPECT_EQ(w.listener.changes.back(), folderPath);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].kind, ModalQuestion::Kind::sheet);
    // The second panel opens after filter.sh was chosen, so it starts in "scripts", the folder
    // holding that file.
    EXPECT_EQ(seen[1].directory, innerPath) << "a folder chosen starts in the item's folder";
    // The second entry is true although that panel was cancelled: the folder was a valid choice,
    // but the answer 1 discarded it.
    const std::vector<bool> taken = {seen[0].taken, seen[1].taken, seen[2].taken, seen[3].taken, seen[4].taken};
    EXPECT_EQ(taken, (std::vector<bool>{true, true, false, false, true}));
}

TEST(FileWell, WithNobodyToAnswerThePanelIsCancelledAndTheWellKeepsItsItem) {
    WellWindow w(360);
    w.well->ChooseFile();
    // No responder is set up here. The loop runs on for a while so that a late result would still
    // show up in the checks below.
    RunMainLoopFor(std::chrono::milliseconds(50));
    FSRef item;
    EXPECT_FALSE(w.well->GetItem(&item));
    EXPECT_TRUE(w.listener.changes.empty());
}
