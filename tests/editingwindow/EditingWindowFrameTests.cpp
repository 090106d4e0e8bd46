// The editing window's frame and bar beyond the text: the title path menu
// and the folders it names for a document on a server, what a local
// document keeps of the frame's behaviour, and where the documents pop-up
// opens for a real click on the navigation bar.

#include "EditingWindowTestSupport.h"

#include "HIToolbox/Drag.h"
#include "HIToolbox/Menus.h"
#include "scripting/CAERecord.h"
#include "editingwindow/CNavbarDocumentPopupWidget.h"
#include "editingwindow/CNavbarView.h"
#include "foundation/DrawingUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ewtest::EditingWindowTest;
using ewtest::UTF8;

struct MenuItemRow {
    std::string text;
    MenuCommand command;
    bool operator==(const MenuItemRow&) const = default;
};

std::vector<MenuItemRow> Rows(MenuRef menu) {
    std::vector<MenuItemRow> rows;
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, i, &command);
        rows.push_back({UTF8(text), command});
        if (text)
            CFRelease(text);
    }
    return rows;
}

TEST(EditingWindowFrame, TheTitlePathMenuListsThePathFromTheDocumentUpAndThenTheHost) {
    MenuRef menu = NewRemotePathMenu("/a/b/c.txt", "h");
    ASSERT_TRUE(menu);
    EXPECT_EQ(Rows(menu), (std::vector<MenuItemRow>{
                              {"c.txt", kOpenRemoteFolderCommand}, {"b", kOpenRemoteFolderCommand},
                              {"a", kOpenRemoteFolderCommand}, {"h", 0}}));
    ReleaseMenu(menu);
}

TEST(EditingWindowFrame, EachPathMenuItemNamesItsFolder) {
    const struct {
        const char* path;
        int pieces;
        int item;
        const char* folder;
    } table[] = {
        {"/a/b/c.txt", 3, 1, "/a/b/c.txt"}, {"/a/b/c.txt", 3, 2, "/a/b/"}, {"/a/b/c.txt", 3, 3, "/a/"},
        {"/a/b/c.txt", 3, 4, "/a/b/c.txt"}, {"/x.txt", 1, 2, "/x.txt"},    {"/a//b/c", 3, 3, "/a/"},
    };
    for (const auto& row : table)
        EXPECT_EQ(RemoteFolderOfPathMenuItem(row.path, row.pieces, row.item), row.folder)
            << row.path << " item " << row.item;
}

TEST(EditingWindowFrame, TheDocumentsMenuOpensAtTheItemsLeftEdgeUnlessItWouldPassItsRightEdge) {
    const Rect item = {0, 100, 20, 300};
    const struct {
        float mouse, width, left;
    } table[] = {
        {150, 120, 100},  // near the left edge: the item's left edge
        {250, 120, 180},  // would pass the right edge: ends at it
        {115, 20, 100},   // within one menu width of the left edge
        {200, 40, 200},   // well inside: at the mouse
    };
    for (const auto& row : table)
        EXPECT_EQ(CNavbarDocumentPopupWidget::PopupMenuLeft(item, row.mouse, row.width), row.left)
            << row.mouse << " " << row.width;
}

class EditingWindowFrameInWindow : public EditingWindowTest {};

// A document that says it lives on host h at /a/b/c.txt.
class RemoteDocument : public CZendrelTextDocument {
public:
    static SmartPtr<RemoteDocument> Make() { return SmartPtr<RemoteDocument>(new RemoteDocument); }
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override {
        if (prop == 'FTP?') {
            const Boolean yes = true;
            AECreateDesc(typeBoolean, &yes, sizeof yes, out.Ptr());
            return typeBoolean;
        }
        if (prop == 'FTPp' || prop == 0x465450A5) {
            CAERecord record;
            record.MakeRecord(0);
            record.PutCFString('FTPc', CFSTR("/a/b/c.txt"), 0);
            record.PutCFString('FTPh', CFSTR("h"), 0);
            AEDuplicateDesc(record.Ptr(), out.Ptr());
            return typeAERecord;
        }
        return CZendrelTextDocument::GetPropertyData(prop, out, desired, flags, context, requested);
    }
};

// A document on a server: its path menu, the folder an item names handed
// to the remote files with the password, and its drag without it.
TEST_F(EditingWindowFrameInWindow, ARemoteDocumentsPathMenuFolderAndDrag) {
    SmartPtr<RemoteDocument> document = RemoteDocument::Make();
    fWindow->SetDocument(document.Get());
    Settle();
    ASSERT_TRUE(CTolvarEditingWindow::IsRemoteDocument(document.Get()));
    MenuRef menu = nullptr;
    ASSERT_EQ(fWindow->CopyExtraState(&menu), noErr);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Rows(menu).size(), 4u);
    std::vector<std::pair<std::string, bool>> asked;
    SetRemoteURLMaker([&](const CAERecord& connection, bool withPassword) -> CFURLRef {
        auto path = Adopt(connection.CopyCFString('FTPc', kAEFlagQuiet));
        asked.emplace_back(UTF8(path), withPassword);
        return CFURLCreateWithString(nullptr, CFSTR("sftp://h/"), nullptr);
    });
    std::vector<std::string> alerts;
    StModalResponder answers([&](const ModalQuestion& question) {
        alerts.push_back(question.title);
        return 0;
    });
    fWindow->OpenRemoteFolderFromPathMenu(menu, 1);  // the document itself: nothing
    fWindow->OpenRemoteFolderFromPathMenu(menu, 2);
    fWindow->OpenRemoteFolderFromPathMenu(menu, 3);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"/a/b/", true}, {"/a/", true}}));
    asked.clear();
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_TRUE(fWindow->ApplyExtraState(drag));
    UInt32 documentID = 0;
    Size size = sizeof documentID;
    DragItemRef item = 0;
    ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &item), noErr);
    EXPECT_EQ(GetFlavorData(drag, item, 'TxtD', &documentID, &size, 0), noErr);
    EXPECT_EQ(documentID, document->GetUniqueID());
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"/a/b/c.txt", false}}));
    DisposeDrag(drag);
    ReleaseMenu(menu);
    SetRemoteURLMaker(nullptr);
}

TEST_F(EditingWindowFrameInWindow, ALocalDocumentHasNoPathMenuAndAddsNothingToTheProxyDrag) {
    auto document = Add("local.c");
    EXPECT_FALSE(CTolvarEditingWindow::IsRemoteDocument(document.Get()));
    MenuRef menu = reinterpret_cast<MenuRef>(1);
    EXPECT_EQ(fWindow->CopyExtraState(&menu), noErr);
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(fWindow->ApplyExtraState(nullptr));
    // The folder command of a local document does nothing.
    OSStatus status = -1;
    EXPECT_TRUE(fWindow->ObeyCommand(kOpenRemoteFolderCommand, &status));
    EXPECT_EQ(status, noErr);
}

// A press on the documents pop-up shows the window's documents menu at the
// item's left edge, in screen coordinates, below the bar's top.
TEST_F(EditingWindowFrameInWindow, APressOnTheDocumentsPopupPlacesItsMenuAtTheBarsLeftEdge) {
    Add("first.c");
    Add("second.c");
    CNavbarView* bar = fWindow->MNavigationBarHost::GetNavigationBarView();
    ASSERT_TRUE(bar);
    CNavbarDocumentPopupWidget* popup = nullptr;
    for (size_t i = 0; CStatusBarItem* each = bar->GetItem(i); ++i)
        if (auto* found = dynamic_cast<CNavbarDocumentPopupWidget*>(each))
            popup = found;
    ASSERT_TRUE(popup && popup->IsVisible());
    Point shownAt{};
    int shown = 0;
    const ContextualMenuChooser previous =
        SetContextualMenuChooser([&](MenuRef, Point where, MenuID*, MenuItemIndex*) {
            shownAt = where;
            ++shown;
            return false;
        });
    const Rect r = bar->GetItemRect(popup);
    const HIPoint press = CGPointMake(r.left + 4, (r.top + r.bottom) / 2);
    WindowRef ref = fWindow->GetWindowRef();
    testsupport::Later(0.03, [ref, press] { PlatformDeliverMouse(ref, kPlatformMouseRelease, press, 1, 0); });
    PlatformDeliverMouse(ref, kPlatformMousePress, press, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(80));
    SetContextualMenuChooser(previous);
    ASSERT_EQ(shown, 1);
    const HIPoint corner = ConvertContentPointToScreen(ref, CGPointMake(r.left, r.top));
    EXPECT_EQ(shownAt.h, SInt16(corner.x));
    EXPECT_EQ(shownAt.v, SInt16(corner.y));
}

}  // namespace
