// Going to the previous and next document (commands, swipes) and the menu of
// the window's documents with its marks, names and help tags.

#include "EditingWindowTestSupport.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"

using namespace ewtest;

namespace {

enum : UInt32 { kNextDocumentCommand = 905, kPreviousDocumentCommand = 906 };

class EditingWindowNavigation : public EditingWindowTest {
protected:
    void TearDown() override {
        CPrefManager::Shared()->SetBoolean(CFSTR("SurfNextPreviousInDisplayOrder"), false);
        CPrefManager::Shared()->SetBoolean(CFSTR("ReverseSwipeNavigationSense"), false);
        EditingWindowTest::TearDown();
    }
    void Command(UInt32 command) {
        int result = -1;
        EXPECT_TRUE(fWindow->ObeyCommand(command, &result));
        EXPECT_EQ(result, 0);
        Settle();
    }
    OSStatus Swipe(CGFloat x, CGFloat y) {
        EventRef event = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, kEventClassGesture, 5, 0, 0, &event), noErr);
        const HIPoint direction{x, y};
        SetEventParameter(event, 'swip', typeHIPoint, sizeof direction, &direction);
        const OSStatus status = fWindow->HandleGesture(event);
        ReleaseEvent(event);
        return status;
    }
    std::string MenuText() {
        MenuRef menu = fWindow->CopyDocumentsMenu();
        std::string text;
        for (MenuItemIndex item = 1; menu && item <= CountMenuItems(menu); ++item) {
            CFStringRef title = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &title);
            CharParameter mark = 0;
            GetItemMark(menu, item, &mark);
            text += (text.empty() ? "" : "|") + std::string(mark == checkMark ? "v " : mark == 0xA5 ? "* " : "") +
                    UTF8(title);
            if (title)
                CFRelease(title);
        }
        return text;
    }
};

TEST_F(EditingWindowNavigation, NextVisitsEveryDocumentInTheOrderTheyWereShownAndPreviousGoesBack) {
    Add("D.txt");
    Add("C.txt");
    Add("B.txt");
    Add("A.txt");  // list A B C D, A current
    std::string visited;
    for (int i = 0; i < 4; ++i) {
        Command(kNextDocumentCommand);
        visited += Current().substr(0, 1);
    }
    EXPECT_EQ(visited, "BCDA");
    Command(kNextDocumentCommand);
    EXPECT_EQ(Current(), "B.txt");
    Command(kPreviousDocumentCommand);
    EXPECT_EQ(Current(), "A.txt");
}

TEST_F(EditingWindowNavigation, InDisplayOrderNextGoesUpTheSortedListAndWraps) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    Add("c.txt");
    CPrefManager::Shared()->SetBoolean(CFSTR("SurfNextPreviousInDisplayOrder"), true);
    fWindow->SetSelectedDocument(b.Get());
    Command(kNextDocumentCommand);
    EXPECT_EQ(Current(), "a.txt");
    Command(kNextDocumentCommand);
    EXPECT_EQ(Current(), "c.txt");
    fWindow->SetSelectedDocument(b.Get());
    Command(kPreviousDocumentCommand);
    EXPECT_EQ(Current(), "c.txt");
}

TEST_F(EditingWindowNavigation, OneDocumentOffersNoNavigationAndSwipesDoNothing) {
    Add("only.txt");
    EXPECT_FALSE(fWindow->CanGoToNextDocument());
    EXPECT_FALSE(fWindow->CanGoToPreviousDocument());
    EXPECT_EQ(Swipe(1, 0), noErr);
    EXPECT_EQ(Current(), "only.txt");
    EXPECT_EQ(MenuText(), "v only.txt");
    EXPECT_EQ(fWindow->GetCurrentDocumentMenuItem(), 1);
}

TEST_F(EditingWindowNavigation, SwipesStepThroughTheDocuments) {
    CPrefManager::Shared()->SetBoolean(CFSTR("SwipeToNavigateBetweenDocuments"), true);
    Add("C.txt");
    Add("B.txt");
    Add("A.txt");  // A B C
    // (0, 0) is taken and does nothing; next from A is B; previous goes back;
    // reversed, a swipe to the right is previous: from A to C.
    struct Case {
        CGFloat x, y;
        bool reversed;
        const char* expected;
    } cases[] = {{0, 0, false, "A.txt"}, {1, 0, false, "B.txt"}, {-1, 0, false, "A.txt"}, {1, 0, true, "C.txt"}};
    for (const Case& c : cases) {
        CPrefManager::Shared()->SetBoolean(CFSTR("ReverseSwipeNavigationSense"), c.reversed);
        EXPECT_EQ(Swipe(c.x, c.y), noErr);
        EXPECT_EQ(Current(), c.expected) << c.x << "," << c.y << " reversed " << c.reversed;
    }
    EventRef other = nullptr;
    CreateEvent(nullptr, kEventClassGesture, 1, 0, 0, &other);
    EXPECT_EQ(fWindow->HandleGesture(other), eventNotHandledErr);
    ReleaseEvent(other);
    // Switched off, a swipe is taken and changes nothing.
    CPrefManager::Shared()->SetBoolean(CFSTR("SwipeToNavigateBetweenDocuments"), false);
    EXPECT_EQ(Swipe(1, 0), noErr);
    EXPECT_EQ(Current(), "C.txt");
}

TEST_F(EditingWindowNavigation, TheDocumentsMenuMarksTheCurrentAndChangedDocumentsAndNamesDuplicatesByPath) {
    auto same1 = Add("one/same.txt");
    Add("two/same.txt");
    auto unique = Add("unique.txt");
    Change(same1.Get(), u"changed");
    const std::string text = MenuText();
    // The same names show their paths; the changed one has the bullet, the current one the check.
    EXPECT_NE(text.find("* "), std::string::npos) << text;
    EXPECT_NE(text.find("one/same.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("two/same.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("v unique.txt"), std::string::npos) << text;
    MenuRef menu = fWindow->CopyDocumentsMenu();
    EXPECT_EQ(fWindow->GetDocumentOfMenuItem(menu, fWindow->GetCurrentDocumentMenuItem()), unique.Get());
    // Each item shows its document's icon, which the document keeps.
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item)
        EXPECT_TRUE(MenuItemHasIcon(menu, item)) << item;
    EXPECT_NE(unique->GetIcon(), nullptr);
    EXPECT_EQ(unique->GetIcon(), unique->GetIcon());
}

TEST_F(EditingWindowNavigation, MenuItemsNameTheirDocumentsByIDAndNameNothingOnceTheyClose) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    MenuRef menu = fWindow->CopyDocumentsMenu();
    RetainMenu(menu);  // as a pop-up that is still open would
    EXPECT_EQ(fWindow->GetDocumentOfMenuItem(menu, 1), a.Get());
    auto tip = Adopt(fWindow->CopyDocumentsMenuItemHelpTag(menu, 1));
    EXPECT_NE(UTF8(tip).find("a.txt"), std::string::npos) << UTF8(tip);
    fWindow->DocumentClosed(a.Get());
    EXPECT_EQ(fWindow->GetDocumentOfMenuItem(menu, 1), nullptr);
    EXPECT_EQ(fWindow->CopyDocumentsMenuItemHelpTag(menu, 1), nullptr);
    // Choosing a document that is gone shows no document and changes nothing.
    EXPECT_EQ(Current(), "b.txt");
    ReleaseMenu(menu);
}

TEST_F(EditingWindowNavigation, TheMenuItemPropertiesCheckTheirSizes) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("x"), 0, 0, nullptr);
    bool shows = false;
    EXPECT_EQ(GetMenuItemShowsLocationTip(menu, 1, &shows), menuItemPropertyNotFoundErr);
    const UInt32 wide = 1;
    SetMenuItemProperty(menu, 1, kDocumentMenuPropertyCreator, kDocumentMenuItemLocationTipTag, sizeof wide, &wide);
    EXPECT_EQ(GetMenuItemShowsLocationTip(menu, 1, &shows), kMenuItemPropertySizeErr);
    EXPECT_EQ(SetMenuItemShowsLocationTip(menu, 1, true), noErr);
    EXPECT_EQ(GetMenuItemShowsLocationTip(menu, 1, &shows), noErr);
    EXPECT_TRUE(shows);
    ReleaseMenu(menu);
}

}  // namespace

namespace {

std::vector<SmartPtr<CWindow>> gMadeWindows;

CWindow* MakeEditingWindow(CDocument* document) {
    SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
    window->SetDocument(document);
    gMadeWindows.push_back(window);
    return window.Get();
}

// Move to New Window takes the current document out into a window of its
// own; Open in Additional Window shows it in a second one as well.
TEST_F(EditingWindowNavigation, TheCurrentDocumentMovesToANewWindowOrOpensInAnAdditionalOne) {
    SetDocumentWindowMaker(MakeEditingWindow);
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    ASSERT_TRUE(fWindow->IsUserFocusWindow());
    int result = -1;
    EXPECT_TRUE(fWindow->ObeyCommand(526, &result));
    EXPECT_EQ(b->CountWindows('cwin'), 2);
    EXPECT_EQ(fWindow->CountDocumentsOfClass('docu'), 2);
    EXPECT_TRUE(fWindow->ObeyCommand(525, &result));
    EXPECT_EQ(ListOrder(), "a.txt");
    EXPECT_EQ(Current(), "a.txt");
    EXPECT_EQ(b->CountWindows('cwin'), 2);  // the additional window and the new one
    // One document left in a window that closes with its last one: nothing to move.
    fWindow->SetClosesWithLastDocument(true);
    EXPECT_FALSE(fWindow->CanMoveDocumentToNewWindow());
    fWindow->SetClosesWithLastDocument(false);
    EXPECT_TRUE(fWindow->CanMoveDocumentToNewWindow());
    SetDocumentWindowMaker(nullptr);
    EXPECT_FALSE(fWindow->CanOpenDocumentInAdditionalWindow());
    for (SmartPtr<CWindow>& window : gMadeWindows)
        window->Close(kAESaveOptionDontSave, nullptr);
    gMadeWindows.clear();
}

}  // namespace
