// Drag and drop on real windows: selections dragged with real mouse events
// within a view (moved, copied with Option, never into themselves) and to
// another window's view (copied), each undone in one step; files, folders
// and several files dropped from another program as the toolkit delivers
// them; and the pending drop items and their files.

#include "TextViewTestSupport.h"

#include "HIToolbox/Drag.h"
#include "HIToolbox/ThemeCursor.h"
#include "foundation/DrawingUtilities.h"
#include "textview/CPEDropItem.h"
#include "foundation/CRangeList.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace textviewtest;

namespace {

class TextViewDragTest : public ::testing::Test {
protected:
    void SetUp() override { SetDragTrackingDriver(DragDriverFollowMouse); }
    void TearDown() override { SetDragTrackingDriver({}); }
};

// A point just right of the boundary before offset, in content coordinates.
HIPoint PointOf(TextViewWindow& w, SInt32 offset) {
    CGPoint baseline = {};
    PEOffsetToCGPoint(w.view->GetActivePEView(), offset, &baseline);
    return {baseline.x + 1, baseline.y - 3};
}

// The point of another window's offset in this window's content coordinates.
HIPoint PointIn(TextViewWindow& from, TextViewWindow& to, SInt32 offset) {
    const HIPoint global = ConvertContentPointToScreen(to.window.GetWindowRef(), PointOf(to, offset));
    return ConvertScreenPointToContent(from.window.GetWindowRef(), global);
}

// Presses inside the selection (on its first character) and drags to the
// target, releasing there.
void DragSelection(TextViewWindow& w, HIPoint target, UInt32 modifiers = 0) {
    SInt32 start = 0, end = 0;
    w.view->GetSelection(&start, &end);
    const HIPoint press = PointOf(w, start);
    const HIPoint away = {press.x, press.y + 12};
    Gesture(w, {press, away, target, target}, modifiers);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));  // the queued drop processing
}

TEST_F(TextViewDragTest, DraggingASelectionWithinTheViewMovesOrCopiesIt) {
    struct Row {
        const char* name;
        const char* before;
        SInt32 drop;
        UInt32 modifiers;
        const char* after;
    };
    const Row rows[] = {
        {"a move to a later point lands where it was dropped", "[ab]cdef", 5, 0, "cde[ab]f"},
        {"a move to an earlier point", "abc[de]f", 1, 0, "a[de]bcf"},
        {"option copies and leaves the text in place", "[ab]cdef", 5, optionKey, "abcde[ab]f"},
        {"a drop onto the dragged text does nothing", "a[bcd]ef", 3, 0, "a[bcd]ef"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        DragSelection(w, PointOf(w, row.drop), row.modifiers);
        EXPECT_EQ(w.Marked(), row.after) << row.name;
        if (std::string(row.before) == row.after)
            continue;
        EXPECT_EQ(w.storage->CountUndoSteps(), 1) << row.name;
        ASSERT_EQ(w.view->Undo(), noErr) << row.name;
        EXPECT_EQ(UTF8(w.Text()), "abcdef") << row.name;
    }
}

TEST_F(TextViewDragTest, DraggingToAnotherWindowsViewCopiesTheText) {
    TextViewWindow source("[hello] world");
    TextViewWindow target("abc|", {}, {100, 520, 400, 920});
    DragSelection(source, PointIn(source, target, 3));
    EXPECT_EQ(target.Marked(), "abc[hello]");
    EXPECT_EQ(UTF8(source.Text()), "hello world");
    ASSERT_EQ(target.view->Undo(), noErr);
    EXPECT_EQ(UTF8(target.Text()), "abc");
}

TEST_F(TextViewDragTest, AColumnDraggedToAnotherViewIsInsertedAsAColumn) {
    TextViewWindow source("ab\ncd|");
    CRangeList column;
    column.AddRange(0, 1);
    column.AddRange(3, 4);
    ASSERT_EQ(source.view->SetSelectionRanges(&column), noErr);
    TextViewWindow target("xy\nzw|", {}, {100, 520, 400, 920});
    DragSelection(source, PointIn(source, target, 1));
    EXPECT_EQ(UTF8(target.Text()).substr(0, 7), "xay\nzcw");
    EXPECT_EQ(UTF8(source.Text()), "ab\ncd");
}

// Within its own view a column moves: the dragged ranges go, and the column
// goes in at the drop point (moved back by what went before it), as one step.
TEST_F(TextViewDragTest, AColumnMovedWithinItsViewLeavesItsPlace) {
    TextViewWindow w("ab12\ncd34\nef56");
    CRangeList column;
    column.AddRange(0, 1);
    column.AddRange(5, 6);
    ASSERT_EQ(w.view->SetSelectionRanges(&column), noErr);
    DragSelection(w, PointOf(w, 3));
    EXPECT_EQ(UTF8(w.Text()), "b1a2\nd3c4\nef56");
    EXPECT_EQ(w.storage->CountUndoSteps(), 1);
    ASSERT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "ab12\ncd34\nef56");
}

// The cursor while the drag is over a view: within the dragged text's own
// window the arrow (a move) unless the option key is held, elsewhere the
// copy cursor; the arrow again once the drag has gone.
TEST_F(TextViewDragTest, TheCursorTellsAMoveFromACopy) {
    struct Row {
        bool otherWindow;
        UInt32 modifiers;
        ThemeCursor during;
    } rows[] = {{false, 0, kThemeArrowCursor}, {false, optionKey, kThemeCopyArrowCursor},
                {true, 0, kThemeCopyArrowCursor}};
    for (const Row& row : rows) {
        TextViewWindow source("[ab]cdef");
        TextViewWindow target("xyz", {}, {100, 520, 400, 920});
        // The keys are held from the press to the release, as a person holds them.
        WindowRef window = source.window.GetWindowRef();
        const HIPoint press = PointOf(source, 0);
        const HIPoint to = row.otherWindow ? PointIn(source, target, 1) : PointOf(source, 5);
        const HIPoint moves[] = {{press.x, press.y + 12}, to, to};
        for (size_t i = 0; i < std::size(moves); ++i)
            testsupport::Later(0.02 * double(i + 1), [window, p = moves[i], &row] {
                PlatformDeliverMouse(window, kPlatformMouseDrag, p, 1, row.modifiers);
            });
        ThemeCursor seen = 99;
        testsupport::Later(0.07, [&] { seen = GetCurrentThemeCursor(); });
        testsupport::Later(0.08, [window, to, &row] {
            PlatformDeliverMouse(window, kPlatformMouseRelease, to, 1, row.modifiers);
        });
        PlatformDeliverMouse(window, kPlatformMousePress, press, 1, row.modifiers);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));
        EXPECT_EQ(seen, row.during) << row.otherWindow << " " << row.modifiers;
    }
}

// Held just right of the pane, the drag scrolls the long line sideways.
TEST_F(TextViewDragTest, HeldRightOfThePaneTheDragScrollsSideways) {
    TextViewWindow w("[ab] " + std::string(400, 'x'), {}, {100, 100, 300, 300});
    const float before = w.view->GetHorizontalOffset();
    const Rect frame = w.view->GetActivePEView()->frame;
    const HIPoint press = PointOf(w, 0);
    const HIPoint outside = {CGFloat(frame.right + 4), press.y};
    std::vector<HIPoint> points = {press, {press.x, press.y + 12}};
    points.insert(points.end(), 30, outside);  // some 600 ms outside
    Gesture(w, points);
    EXPECT_GT(w.view->GetHorizontalOffset(), before);
}

struct TempFolder {
    TempFolder() {
        path = std::filesystem::temp_directory_path() / ("quillet-drop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "folder");
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
    std::filesystem::path path;
};

TEST_F(TextViewDragTest, DroppedFilesAreInsertedAsTheirDropRecordsSay) {
    TempFolder temp;
    const std::string one = temp.Write("one.txt", "first");
    const std::string two = temp.Write("two.txt", "second\n");
    const std::string three = temp.Write("three.txt", "third");
    const std::string binary = temp.Write("image.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    temp.Write("folder/inside.txt", "x");
    const std::string folder = (temp.path / "folder").string();
    struct Row {
        const char* name;
        std::vector<std::string> files;
        UInt32 modifiers;
        std::string inserted;  // empty: nothing
    };
    const Row rows[] = {
        {"a text file gives its contents", {one}, 0, "first"},
        {"several files come one per line, ending with a line break", {one, two, three}, 0,
         "first\nsecond\n\nthird\n"},
        {"with the command key a file gives its path", {one}, cmdKey, one},
        {"a file that is not text is refused", {binary}, 0, ""},
    };
    for (const Row& row : rows) {
        TextViewWindow w("ab|cd");
        bool accepted = false;
        ASSERT_EQ(PlatformDeliverDrop(w.window.GetWindowRef(), PointOf(w, 2), row.files, "", row.modifiers, &accepted),
                  noErr);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
        EXPECT_EQ(UTF8(w.Text()), "ab" + row.inserted + "cd") << row.name;
        EXPECT_EQ(w.view->CountPendingDropItems(), 0u) << row.name;
        if (row.inserted.empty())
            continue;
        EXPECT_TRUE(accepted) << row.name;
        ASSERT_EQ(w.view->Undo(), noErr) << row.name;
        EXPECT_EQ(UTF8(w.Text()), "abcd") << row.name;
    }
    // A folder gives its listing.
    TextViewWindow w("|");
    ASSERT_EQ(PlatformDeliverDrop(w.window.GetWindowRef(), PointOf(w, 0), {folder}, "", 0, nullptr), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_NE(UTF8(w.Text()).find("folder"), std::string::npos) << UTF8(w.Text());
    EXPECT_NE(UTF8(w.Text()).find("inside.txt"), std::string::npos) << UTF8(w.Text());
}

TEST_F(TextViewDragTest, TextDroppedFromAnotherProgramHasItsLineBreaksMadeInternal) {
    TextViewWindow w("ab|cd");
    ASSERT_EQ(PlatformDeliverDrop(w.window.GetWindowRef(), PointOf(w, 2), {}, "x\r\ny", 0, nullptr), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_EQ(w.Marked(), "ab[x\ny]cd");
}

// The text for each language is ColorDropTests'; here the drop itself: a
// colour alone from another program, through the toolkit's drop events.
TEST_F(TextViewDragTest, AColourDroppedOnTheApplicationsViewInsertsItsText) {
    TextViewWindow w("ab|cd", {}, {100, 100, 400, 500}, TextViewWindow::Kind::kZendrelTextView);
    bool accepted = false;
    ASSERT_EQ(PlatformDeliverColorDrop(w.window.GetWindowRef(), PointOf(w, 2), 1, 0x66 / 255.0, 0, 1, &accepted),
              noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(w.Marked(), "ab[hsla(0.07, 1.00, 1.00, 1.00)]cd");
    ASSERT_EQ(w.view->Undo(), noErr);  // one step, as every drop
    EXPECT_EQ(UTF8(w.Text()), "abcd");

    // The plain text view takes no colours.
    TextViewWindow plain("ab|cd");
    accepted = true;
    ASSERT_EQ(PlatformDeliverColorDrop(plain.window.GetWindowRef(), PointOf(plain, 2), 1, 0, 0, 1, &accepted), noErr);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(plain.Marked(), "ab|cd");
}

TEST(CPEDropItem, TextAndFileItemsAndTheFilesTheyOwn) {
    CPEDropItem empty;
    empty.SetText(nullptr, false);
    EXPECT_EQ(empty.GetKind(), CPEDropItem::kEmpty);

    TempFolder temp;
    for (bool owned : {true, false}) {
        const std::string path = temp.Write("made.txt", "made");
        {
            CPEDropItem item;
            FSRef ref;
            ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
            item.SetFile(ref, owned);
            bool isFolder = true;
            EXPECT_TRUE(item.GetFile(nullptr, &isFolder));
            EXPECT_FALSE(isFolder);
            OSErr err = -1;
            EXPECT_EQ(item.CopyText(&err), nullptr);
            EXPECT_EQ(err, noErr);
        }
        EXPECT_EQ(std::filesystem::exists(path), !owned) << owned;
    }
}

}  // namespace
