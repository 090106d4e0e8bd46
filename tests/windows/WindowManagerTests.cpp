// The window manager on real windows: the Window menu's items (names, marks,
// order, separators, the hierarchical and indented forms), items that outlive
// their window, key and main tracking, hiding and showing palettes, and the
// dirty flag with its notification.

#include "AppleEvents/AERecording.h"
#include "../scripting/InertApplication.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/ModalAnswers.h"
#include "Foundation/NSNotification.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "scripting/MAEDocument.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"
#include "windows/WindowMenu.h"
#include "windows/XQWindowDescription.h"

#include "CommandStatusRecorder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace {

// A null string reads as "". The string is not released here, so callers that hold a copied string
// wrap it in Adopt.
std::string Text(CFStringRef string) {
    if (!string)
        return "";
    return CFStringGetUTF8(string);
}

// Returns a string the caller owns, by the Create rule. Callers hand it to Adopt so that it is
// released at the end of their scope.
CFStringRef MakeString(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// A window of a given kind that may hold several documents.
class TestWindow : public CWindow {
public:
    // The checks are EXPECT because an ASSERT returns from its function, which a constructor does
    // not allow. QDRect lists top, left, bottom, right, so the window is 200 high and 300 wide.
    TestWindow(const std::string& title, OSType kind, WindowClass windowClass = kDocumentWindowClass)
        : fKind(kind) {
        QDRect bounds = {100, 100, 300, 400};
        EXPECT_EQ(noErr, Create(windowClass, 0, bounds));
        ObjectRef<CFStringRef> text = Adopt(MakeString(title));
        SetWindowTitleWithCFString(GetWindowRef(), text);
    }
    OSType GetWindowKind() override { return fKind; }
    // Settable through fPositionKey, because HideAndShowPalettes expects this code, and not the
    // window kind, in the list of hidden palettes.
    OSType GetPositionKey() override { return fPositionKey; }
    // The document added last becomes the current one, so the order of these calls decides which
    // name the window goes by in the menu.
    void AddDocument(CDocument* document) {
        fDocuments.emplace_back(document);
        SetCurrentDocument(document);
    }
    // '****' counts every document held; another class counts just the documents of that kind.
    // With countFails set it raises before counting, which lets a test see how the manager copes
    // with a window that cannot answer.
    long CountDocumentsOfClass(OSType docClass) override {
        if (countFails)
            RaiseOSErr(CODE_LOCATION, -43);
        long count = 0;
        for (auto& document : fDocuments)
            count += (docClass == '****' || document->IsKindOfClass(docClass)) ? 1 : 0;
        return count;
    }
    // The index starts at 1 and runs over the documents in the order they were added, whatever
    // class is asked for. With two documents, 2 gives the second, while 0 and 3 give an empty
    // pointer.
    SmartPtr<MAEDocument> GetDocument(OSType, long index) override {
        if (index < 1 || index > long(fDocuments.size()))
            return SmartPtr<MAEDocument>();
        return SmartPtr<MAEDocument>(fDocuments[size_t(index - 1)].Get());
    }
    OSType fPositionKey = 0;
    bool countFails = false;  // counting the documents raises

private:
    OSType fKind;
    // Holds a reference to each document, so a document lives at least as long as the window that
    // shows it.
    std::vector<SmartPtr<CDocument>> fDocuments;
};

// A copy of what one menu item shows. It holds no menu references, so rows stay valid after the
// menu is rebuilt.
struct MenuRow {
    std::string text;
    int mark;
    UInt32 indent;
    bool separator;
    bool hasSubmenu;
};

// Reads from the 1-based item first through the last one. A first beyond the end of the menu gives
// an empty list, which is how a menu without window items shows up.
std::vector<MenuRow> Rows(MenuRef menu, MenuItemIndex first = 1) {
    std::vector<MenuRow> rows;
    for (MenuItemIndex item = first; item <= CountMenuItems(menu); ++item) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, item, &text);
        CharParameter mark = 0;
        GetItemMark(menu, item, &mark);
        UInt32 indent = 0;
        GetMenuItemIndent(menu, item, &indent);
        MenuRef submenu = nullptr;
        GetMenuItemHierarchicalMenu(menu, item, &submenu);
        // The mark passes through UInt8 so that a character code above 127 stays positive: 0xA5
        // becomes 165 and not -91. Expected marks are compared as plain ints.
        rows.push_back({Text(text), int(UInt8(mark)), indent, IsMenuItemSeparator(menu, item), submenu != nullptr});
        // The menu hands out a copy of the text, so it has to be released once Text has turned it
        // into a std::string.
        if (text)
            CFRelease(text);
    }
    return rows;
}

// A separator is written as "-" whatever text it carries, so one list of strings can check both
// names and grouping.
std::vector<std::string> Texts(MenuRef menu, MenuItemIndex first) {
    std::vector<std::string> texts;
    for (const MenuRow& row : Rows(menu, first))
        texts.push_back(row.separator ? "-" : row.text);
    return texts;
}

// Turns the manager's window messages into short lines such as "BecomeKey Second", so that one
// comparison checks which messages came, for which window and in what order.
class MessageLog : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        std::string name = Text(message);
        // The prefix test has to come before the cast below: param is taken as a
        // WindowEntryMessage just for messages with this prefix, and other messages may carry
        // something else or nothing.
        if (name.rfind("WindowManagerWindowDid", 0) != 0 || !param)
            return;
        auto* record = static_cast<WindowEntryMessage*>(param);
        // The prefix is 22 characters long, so "WindowManagerWindowDidBecomeKey" leaves
        // "BecomeKey". CopyMenuTitle returns an owned string, hence Adopt.
        heard.push_back(name.substr(22) + " " + Text(Adopt(record->entry.window->CopyMenuTitle())));
    }
    std::vector<std::string> heard;
};

// The items SetUp puts in the menu itself. After them the tests find the separator at item 3 and
// the first window at item 4.
constexpr MenuItemIndex kFixedItems = 2;

// Gives each test a fresh manager and Window menu with known preferences. Open, Close and Document
// keep the manager's lists in step with the references held here, so tests should go through them
// unless they check registration itself.
class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(noErr, CPrefManager::MakeShared());
        // The preferences are shared and outlast a test, so they are set to known values before
        // the manager is made. A leftover PalettesAreHidden would otherwise start it in the hidden
        // state.
        for (const char* key : {"Display_FullPathInWindowMenu", "GroupWindowsMenuByKind",
                                "SortWindowsAndDocumentsByName", "AllowHierarchicalWindowMenu",
                                "PalettesAreHidden"})
            SetPref(key, false);
        manager = std::make_unique<CWindowManager>();
        ASSERT_EQ(noErr, CreateNewMenu(kWindowMenuID, 0, &menu));
        AppendMenuItemTextWithCFString(menu, CFSTR("Minimize"), 0, 1, nullptr);
        AppendMenuItemTextWithCFString(menu, CFSTR("Hide Palettes"), 0, kCommandTogglePalettes, nullptr);
        // Passes 4, the position at which the first window item appears; the separator goes in
        // just before it, at 3.
        manager->SetWindowMenu(menu, kFixedItems + 2);
    }
    // Windows leave the manager while they are still alive, and the manager goes before the menu
    // it was given. A window already taken out by Close is no longer in the list, so it is not
    // removed twice.
    void TearDown() override {
        for (auto& window : windows)
            manager->WindowRemoved(window.Get());
        windows.clear();
        manager.reset();
        ReleaseMenu(menu);
        // This preference holds a list and is not among the switches SetUp resets, so it is
        // dropped here to keep it from reaching the next test.
        CPrefManager::Shared()->RemovePref(CFSTR("HiddenPalettePropertyList"));
    }
    static void SetPref(const char* key, bool value) {
        ObjectRef<CFStringRef> name = Adopt(MakeString(key));
        CPrefManager::Shared()->SetBoolean(name, value);
    }
    // Shows the window before the manager hears of it. The returned pointer is borrowed: the
    // fixture owns the window until Close or TearDown. It survives growth of the vector, which
    // moves the smart pointers and not the windows.
    TestWindow* Open(const std::string& title, OSType kind = 'TxtW', WindowClass windowClass = kDocumentWindowClass) {
        windows.push_back(SmartPtr<TestWindow>(new TestWindow(title, kind, windowClass)));
        TestWindow* window = windows.back().Get();
        window->Show();
        manager->WindowAdded(window);
        return window;
    }
    // Tells the manager first, while the window still exists, then drops the fixture's reference.
    // Treat the pointer as dead afterwards. The Window menu is not rebuilt here, which the tests
    // on stale items rely on.
    void Close(TestWindow* window) {
        manager->WindowRemoved(window);
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (it->Get() == window) {
                windows.erase(it);
                // erase invalidates the iterator, so the loop has to stop here.
                break;
            }
        }
    }
    // Makes an untitled document known to the manager, but in no window until AddDocument. The
    // documents stay in creation order, so a test can refer to documents[1] for the second one
    // made.
    SmartPtr<CZendrelTextDocument> Document(const std::string& name) {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        ObjectRef<CFStringRef> text = Adopt(MakeString(name));
        document->SetUntitledName(text);
        manager->RegisterDocument(document.Get());
        documents.push_back(document);
        return document;
    }
    // Brings the menu up to date first, then lists it from the leading separator on. With no
    // windows the list is empty, without even the separator.
    std::vector<std::string> WindowItems() {
        manager->UpdateWindowMenu();
        return Texts(menu, kFixedItems + 1);
    }
    // Finds the first item with this text, counting the fixed items too, and gives 0 if there is
    // none. Where a window and its document share a name, the window's item comes first and is the
    // one found.
    MenuItemIndex ItemNamed(MenuRef in, const std::string& text) {
        for (MenuItemIndex item = 1; item <= CountMenuItems(in); ++item) {
            CFStringRef shown = nullptr;
            CopyMenuItemTextAsCFString(in, item, &shown);
            bool same = Text(shown) == text;
            if (shown)
                CFRelease(shown);
            if (same)
                return item;
        }
        return 0;
    }

    // Held by pointer so that a test can destroy it and build another under changed preferences,
    // as a new run of the program would.
    std::unique_ptr<CWindowManager> manager;
    MenuRef menu = nullptr;
    std::vector<SmartPtr<TestWindow>> windows;
    std::vector<SmartPtr<CZendrelTextDocument>> documents;
};

// Three documents in two windows: Alpha holds "notes"; Beta holds "one"
// (changed) and "two" (current) and is the key window.
class ThreeDocumentsInTwoWindows : public WindowManagerTest {
protected:
    // The documents are made in the order notes, one, two, so documents[1] is "one". Adding "two"
    // last makes it current, which leaves the changed document in the background of the key
    // window.
    void SetUp() override {
        WindowManagerTest::SetUp();
        alpha = Open("Alpha");
        alpha->AddDocument(Document("notes").Get());
        beta = Open("Beta");
        SmartPtr<CZendrelTextDocument> one = Document("one");
        beta->AddDocument(one.Get());
        beta->AddDocument(Document("two").Get());
        one->SetDirty(true);
        manager->WindowActivated(beta);
    }
    TestWindow* alpha = nullptr;
    TestWindow* beta = nullptr;
};

// Five rows come out: the separator, Alpha under the name "notes", Beta under the name "two", then
// Beta's two documents. Alpha's single document gets no row of its own, as its window's item
// already stands for it.
TEST_F(ThreeDocumentsInTwoWindows, IndentedDocumentItemsFollowTheirWindow) {
    manager->UpdateWindowMenu();
    std::vector<MenuRow> rows = Rows(menu, kFixedItems + 1);
    ASSERT_EQ(5u, rows.size());
    EXPECT_TRUE(rows[0].separator);
    struct Expected {
        // The third field is the indent: 0 for a window and 2 for a document below it. Beta's own
        // row has the key mark although "one" is changed, so key wins over dirty in the menu.
        const char* text;
        int mark;
        UInt32 indent;
    } expected[] = {{"notes", 0, 0}, {"two", kWindowKeyMark, 0}, {"one", kWindowDirtyMark, 2},
                    {"two", kWindowKeyMark, 2}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(expected[i].text, rows[i + 1].text);
        EXPECT_EQ(expected[i].mark, rows[i + 1].mark);
        EXPECT_EQ(expected[i].indent, rows[i + 1].indent);
        EXPECT_FALSE(rows[i + 1].hasSubmenu);
        MenuCommand command = 0;
        // rows[0] is the separator, so rows[i + 1] is menu item kFixedItems + 2 + i: i = 0 is item
        // 4 and i = 3 is item 7.
        GetMenuItemCommandID(menu, MenuItemIndex(kFixedItems + 2 + i), &command);
        EXPECT_EQ(UInt32(kCommandSelectWindowMenuItem), command);
    }
    // Document items name their window and document by id.
    UInt32 windowID = 0, documentID = 0;
    // "one" is safe to look up by name because it occurs once. "two" would find Beta's window item
    // before the document's.
    MenuItemIndex one = ItemNamed(menu, "one");
    ASSERT_EQ(noErr, GetWindowMenuItemWindowID(menu, one, &windowID));
    ASSERT_EQ(noErr, GetWindowMenuItemDocumentID(menu, one, &documentID));
    EXPECT_EQ(beta->GetUniqueID(), windowID);
    EXPECT_EQ(documents[1]->GetUniqueID(), documentID);
    // A window item of an ordinary window names no document.
    EXPECT_EQ(menuItemPropertyNotFoundErr, GetWindowMenuItemDocumentID(menu, kFixedItems + 2, &documentID));
}

TEST_F(ThreeDocumentsInTwoWindows, HierarchicalFormPutsDocumentsInASubmenu) {
    SetPref("AllowHierarchicalWindowMenu", true);
    // Changing this preference does not mark the menu dirty by itself, as
    // DirtyFlagCoalescesRebuilds checks, so the list is reported as changed by hand.
    manager->WindowListChanged();
    // Windows are titled by their current documents.
    EXPECT_EQ((std::vector<std::string>{"-", "notes", "two"}), WindowItems());
    // Item 5: the separator is 3, "notes" is 4, and Beta follows, with no document rows between
    // them in this form.
    MenuItemIndex betaItem = kFixedItems + 3;
    MenuRef submenu = nullptr;
    ASSERT_EQ(noErr, GetMenuItemHierarchicalMenu(menu, betaItem, &submenu));
    ASSERT_NE(nullptr, submenu);
    EXPECT_TRUE(GetMenuAttributes(submenu) & kMenuAttrDoNotUseUserCommandKeys);
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, betaItem, &attributes);
    // Without this attribute an item with a submenu cannot be chosen itself, and the window could
    // be reached just through its documents.
    EXPECT_TRUE(attributes & kMenuItemAttrSubmenuParentChoosable);
    // Starts as true so that the false checked below must have been written by the call.
    bool showsTag = true;
    ASSERT_EQ(noErr, GetWindowMenuItemShowsHelpTag(menu, betaItem, &showsTag));
    EXPECT_FALSE(showsTag);
    std::vector<MenuRow> rows = Rows(submenu);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("one", rows[0].text);
    EXPECT_EQ(int(kWindowDirtyMark), rows[0].mark);
    // In the submenu the parent item already shows which window the documents belong to, so the
    // indent of 2 from the flat form is gone.
    EXPECT_EQ(0u, rows[0].indent);
    EXPECT_EQ("two", rows[1].text);
    EXPECT_EQ(int(kWindowKeyMark), rows[1].mark);
    // The document submenu shows help tags as the Window menu does.
    HMMenuItemContentUPP callback = nullptr;
    ASSERT_EQ(noErr, HMGetMenuItemContentCallback(submenu, &callback));
    EXPECT_EQ(callback, &WindowMenuItemHelpContentCallback);
}

TEST_F(ThreeDocumentsInTwoWindows, ChoosingADocumentItemMakesItCurrent) {
    manager->UpdateWindowMenu();
    // Starts at 1, so that noErr afterwards proves the command wrote its result.
    OSStatus err = 1;
    EXPECT_TRUE(manager->ObeyCommand(kHICommandFromMenu, kCommandSelectWindowMenuItem, menu, ItemNamed(menu, "one"),
                                     &err));
    EXPECT_EQ(noErr, err);
    // GetCurrentDocument hands over a reference, which is why it is released below.
    CDocument* current = beta->GetCurrentDocument();
    EXPECT_EQ(documents[1].Get(), current);
    current->Release();
}

// The palette gets one node per window, with child nodes for the documents. The test checks the
// marks and names, that unchanged nodes are reused, and that nodes let go of a window when it
// loses its last document.
TEST_F(ThreeDocumentsInTwoWindows, DescriptionsForThePalette) {
    CFArrayRef nodes = manager->CopyWindowDescriptions();
    ASSERT_EQ(2, CFArrayGetCount(nodes));
    auto node = [&](CFIndex i) { return (XQWindowDescription*)CFArrayGetValueAtIndex(nodes, i); };
    EXPECT_EQ("notes", Text(node(0)->windowTitle()));
    EXPECT_EQ(alpha, node(0)->window());
    EXPECT_EQ(0, node(0)->itemMark());
    // A single document still has its node, but the window cannot be expanded to show it, much as
    // the menu gives it no row of its own.
    EXPECT_EQ(1, CFArrayGetCount(node(0)->mutableDocumentNodes()));
    EXPECT_FALSE(node(0)->canHaveChildren());

    XQWindowDescription* betaNode = node(1);
    // 0x2022 is the bullet. Beta is the key window here too, so the node reports the changes where
    // the menu item shows the key mark.
    EXPECT_EQ(0x2022, betaNode->itemMark());  // a child has changes
    CFArrayRef children = betaNode->mutableDocumentNodes();
    ASSERT_EQ(2, CFArrayGetCount(children));
    auto child = [&](CFIndex i) { return (XQWindowDescription*)CFArrayGetValueAtIndex(children, i); };
    // A display name is a mark, a tab and the name. An unchanged document has an em space, U+2003,
    // in place of the bullet, so the name still follows a mark column.
    EXPECT_EQ("\u2022\tone", Text(Adopt(child(0)->copyDisplayName())));
    EXPECT_EQ("\u2003\ttwo", Text(Adopt(child(1)->copyDisplayName())));
    EXPECT_FALSE(child(0)->isForegroundDocument());
    EXPECT_TRUE(child(1)->isForegroundDocument());
    EXPECT_EQ(beta, child(1)->window());

    // Unchanged: the same nodes; a window losing its last document drops the bridges to it.
    EXPECT_EQ(betaNode, (XQWindowDescription*)CFArrayGetValueAtIndex(manager->CopyWindowDescriptions(), 1));
    // Beta itself still exists and the nodes are still held by the test; the message alone has to
    // cut the links from Beta's node and its children. Alpha's node must keep its window.
    beta->BroadcastMessage(kMsgWindowRemovedLastDocument, beta, nullptr, kBroadcastParamPointer);
    EXPECT_EQ(nullptr, betaNode->window());
    EXPECT_EQ(nullptr, child(1)->window());
    EXPECT_EQ(alpha, node(0)->window());
}

// An error from one window must not lose the list: both nodes are still there, Beta's with no
// children, and the error reaches the user as an alert.
TEST_F(ThreeDocumentsInTwoWindows, AWindowWhoseDocumentsCannotBeCountedIsListedWithoutThem) {
    beta->countFails = true;
    int alerts = 0;
    // Answers the alert in place of a user and counts it. It must stay in scope until the main
    // loop has run below, since the alert may come up after CopyWindowDescriptions has returned.
    StModalResponder responder([&](const ModalQuestion&) {
        ++alerts;
        return 0;
    });
    CFArrayRef nodes = manager->CopyWindowDescriptions();
    ASSERT_EQ(2, CFArrayGetCount(nodes));
    auto* betaNode = (XQWindowDescription*)CFArrayGetValueAtIndex(nodes, 1);
    EXPECT_EQ(beta, betaNode->window());
    EXPECT_EQ(0, CFArrayGetCount(betaNode->mutableDocumentNodes()));
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return alerts > 0; }));  // the error is shown
    // Counting works again before TearDown takes the window out of the manager.
    beta->countFails = false;
}

// Runs the same three windows through the preferences for order. Sorted by name, "Doc 2" precedes
// "doc 10" because 2 is less than 10; a comparison by characters would put "10" first.
TEST_F(WindowManagerTest, OrderOfTheWindowMenu) {
    struct Case {
        const char* name;
        bool group;
        bool sort;
        std::vector<std::string> expected;
    } cases[] = {
        {"creation order", false, false, {"-", "doc 10", "Palette", "Doc 2"}},
        {"by name, numeric and ignoring case", false, true, {"-", "Doc 2", "doc 10", "Palette"}},
        {"text windows first, each kind after a separator", true, false, {"-", "doc 10", "Doc 2", "-", "Palette"}},
    };
    Open("doc 10");
    Open("Palette", 'Pale');
    Open("Doc 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPref("GroupWindowsMenuByKind", c.group);
        SetPref("SortWindowsAndDocumentsByName", c.sort);
        EXPECT_EQ(c.expected, WindowItems());
        // Back to creation order for the next case.
        SetPref("GroupWindowsMenuByKind", false);
        SetPref("SortWindowsAndDocumentsByName", false);
        // Called for the rebuild, not for its result. The grouped case expects "doc 10" before
        // "Doc 2", which is creation order and the reverse of the name order the case before it
        // produced.
        WindowItems();
    }
}

// With equal titles the text cannot tell the items apart, so the test compares window ids. Items 4
// and 5 must follow the order of opening.
TEST_F(WindowManagerTest, EqualTitlesFallBackToCreation) {
    SetPref("SortWindowsAndDocumentsByName", true);
    TestWindow* first = Open("Same");
    TestWindow* second = Open("Same");
    manager->UpdateWindowMenu();
    UInt32 firstID = 0, secondID = 0;
    GetWindowMenuItemWindowID(menu, kFixedItems + 2, &firstID);
    GetWindowMenuItemWindowID(menu, kFixedItems + 3, &secondID);
    EXPECT_EQ(first->GetUniqueID(), firstID);
    EXPECT_EQ(second->GetUniqueID(), secondID);
}

TEST_F(WindowManagerTest, ItemsOfAClosedWindowPointAtNothing) {
    TestWindow* gone = Open("Gone");
    Open("Stays");
    manager->UpdateWindowMenu();
    MenuItemIndex stale = ItemNamed(menu, "Gone");
    ASSERT_NE(0, stale);
    // No rebuild follows, so the menu still holds the item "Gone" with the id of a window the
    // manager no longer knows.
    Close(gone);

    // The menu that is still up: its item finds no window.
    OSStatus err = noErr;
    // The item carries an id and not a pointer, so the lookup fails cleanly: the command is
    // refused and err says that there is no such object.
    EXPECT_FALSE(manager->ObeyCommand(kHICommandFromMenu, kCommandSelectWindowMenuItem, menu, stale, &err));
    EXPECT_EQ(errAENoSuchObject, err);
    HICommand status;
    status.attributes = kHICommandFromMenu;
    status.commandID = kCommandSelectWindowMenuItem;
    status.menu.menuRef = menu;
    status.menu.menuItemIndex = stale;
    CommandStatusRecorder commands;
    // The status does not look for the window: the stale item is still enabled, and the missing
    // window is noticed when the item is chosen.
    EXPECT_EQ(noErr, manager->GetCommandStatus(status, 0, true));
    EXPECT_TRUE(commands.IsCommandEnabled(kCommandSelectWindowMenuItem));
    // Window items are off while a modal window is the target.
    EXPECT_EQ(noErr, manager->GetCommandStatus(status, 0, false));
    EXPECT_FALSE(commands.IsCommandEnabled(kCommandSelectWindowMenuItem));
    // Asked a third time to show that the item comes back on, and that the off state does not
    // stick.
    EXPECT_EQ(noErr, manager->GetCommandStatus(status, 0, true));
    EXPECT_TRUE(commands.IsCommandEnabled(kCommandSelectWindowMenuItem));

    // The next rebuild lists no item for it.
    EXPECT_EQ((std::vector<std::string>{"-", "Stays"}), WindowItems());
    for (MenuItemIndex item = kFixedItems + 1; item <= CountMenuItems(menu); ++item) {
        UInt32 windowID = 0;
        // The separator has no window id and is skipped; an id that is present must lead to a
        // window that is still open.
        if (GetWindowMenuItemWindowID(menu, item, &windowID) == noErr) {
            EXPECT_NE(nullptr, manager->FindWindowByID(windowID));
        }
    }
    // An item without a window property reports the Menu Manager's status.
    EXPECT_FALSE(manager->ObeyCommand(kHICommandFromMenu, kCommandSelectWindowMenuItem, menu, 1, &err));
    EXPECT_EQ(menuItemPropertyNotFoundErr, err);
}

// Key and main are tracked apart: WindowActivated moves key, and the ByKey calls move main. When
// either changes hands, the old window's resign message comes before the new one's become message.
TEST_F(WindowManagerTest, KeyAndMainTracking) {
    MessageLog log;
    TestWindow* first = Open("First");
    TestWindow* second = Open("Second");
    manager->WindowActivated(first);
    manager->WindowActivatedByKey(first);
    // Added after First has become key and main, so the log starts with the change to Second.
    manager->AddListener(&log);
    manager->WindowActivated(second);
    manager->WindowActivated(second);  // already key: nothing
    manager->WindowActivatedByKey(second);
    // Takes main from Second without giving it to another window. Second stays key, which the
    // entry checked below confirms.
    manager->WindowDeactivatedByKey(second);
    manager->WindowDeactivated(nullptr);  // ignored
    EXPECT_EQ((std::vector<std::string>{"ResignKey First", "BecomeKey Second", "ResignMain First",
                                        "BecomeMain Second", "ResignMain Second"}),
              log.heard);
    manager->UpdateWindowMenu();
    // Starts one item later than WindowItems does, to leave out the separator.
    std::vector<MenuRow> rows = Rows(menu, kFixedItems + 2);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(0, rows[0].mark);
    EXPECT_EQ(int(kWindowKeyMark), rows[1].mark);
    WindowEntry entry;
    // GetEntry counts from 0, unlike the menu and GetDocument, so 1 is the second window.
    ASSERT_EQ(noErr, manager->GetEntry(1, &entry));
    EXPECT_TRUE(entry.isKey);
    EXPECT_FALSE(entry.isMain);
    // The log lives on this function's stack, while the manager lasts until TearDown and still has
    // windows removed from it there.
    manager->RemoveListener(&log);
}

// The entry keeps the dirty mark apart from the mark the menu shows. Becoming key covers the dirty
// mark, and losing key brings it back without another WindowChanged.
TEST_F(WindowManagerTest, DirtyDocumentMarksItsWindowUnlessKey) {
    TestWindow* window = Open("Edited");
    SmartPtr<CZendrelTextDocument> document = Document("edited");
    window->AddDocument(document.Get());
    document->SetDirty(true);
    manager->WindowChanged(window);
    WindowEntry entry;
    ASSERT_EQ(noErr, manager->GetEntry(0, &entry));
    EXPECT_EQ(kWindowDirtyMark, entry.dirtyMark);
    EXPECT_EQ(char(kWindowDirtyMark), entry.menuMark);
    manager->WindowActivated(window);
    // entry is filled in by the call and does not follow later changes, so it is read again after
    // each step.
    ASSERT_EQ(noErr, manager->GetEntry(0, &entry));
    EXPECT_EQ(char(kWindowKeyMark), entry.menuMark);
    manager->WindowDeactivated(window);
    ASSERT_EQ(noErr, manager->GetEntry(0, &entry));
    EXPECT_EQ(char(kWindowDirtyMark), entry.menuMark);
}

// Changes to the list just set a flag and post a notification; the menu is built by the next
// UpdateWindowMenu. Two windows added and two updates therefore give one rebuild.
TEST_F(WindowManagerTest, DirtyFlagCoalescesRebuilds) {
    int posted = 0;
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        const_cast<NSString*>(kWindowListIsDirtyNotification), nullptr, [&](NSNotification*) { ++posted; });
    int rebuilds = 0;
    struct RebuildLog : CListener {
        int* count;
        void ListenToMessage(CFStringRef message, TObject*, void*) override {
            if (CFEqual(message, kMsgWindowManagerMenuWillRebuild))
                ++*count;
        }
    } rebuildLog;
    // Has to be set before the listener is added, since the first rebuild message writes through
    // it.
    rebuildLog.count = &rebuilds;
    manager->AddListener(&rebuildLog);

    Open("One");
    Open("Two");
    EXPECT_LE(2, posted);  // each window added (the platform's focus changes may add more)
    manager->UpdateWindowMenu();
    manager->UpdateWindowMenu();
    EXPECT_EQ(1, rebuilds);
    EXPECT_FALSE(manager->IsMenuDirty());

    struct PrefCase {
        const char* key;
        bool dirties;
    } prefs[] = {{"Display_FullPathInWindowMenu", true},
                 {"GroupWindowsMenuByKind", true},
                 {"SortWindowsAndDocumentsByName", true},
                 {"AllowHierarchicalWindowMenu", false}};
    for (const PrefCase& pref : prefs) {
        SCOPED_TRACE(pref.key);
        int before = posted;
        SetPref(pref.key, true);
        EXPECT_EQ(pref.dirties, manager->IsMenuDirty());
        // A preference that affects the list posts exactly one notification more; the hierarchical
        // one posts none and leaves the menu clean.
        EXPECT_EQ(pref.dirties ? before + 1 : before, posted);
        // Clears the flag before the preference is set back, and the update after that clears it
        // again, so the next case starts from a clean menu.
        manager->UpdateWindowMenu();
        SetPref(pref.key, false);
        manager->UpdateWindowMenu();
    }
    manager->RemoveListener(&rebuildLog);
    // The block counts into a local variable by reference, so it must be unregistered before this
    // function returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

// Hiding must remember which palettes were visible, so that showing brings back those and leaves
// alone a palette the user had already hidden. The document window is not touched by either.
TEST_F(WindowManagerTest, HideAndShowPalettes) {
    TestWindow* visible = Open("Visible", 'Pal1', kFloatingWindowClass);
    visible->fPositionKey = 'PalV';
    TestWindow* alreadyHidden = Open("Hidden", 'Pal2', kFloatingWindowClass);
    alreadyHidden->Hide();
    TestWindow* document = Open("Document");

    HICommand status;
    status.attributes = kHICommandFromMenu;
    status.commandID = kCommandTogglePalettes;
    status.menu.menuRef = menu;
    status.menu.menuItemIndex = 2;
    // What the window manager tells the application's record of the command.
    CommandStatusRecorder commands;
    // Asks the manager for the status first, because that call is what records the item's text;
    // the text is then read back from the recorder.
    auto itemText = [&] {
        manager->GetCommandStatus(status, 0, true);
        EXPECT_TRUE(commands.IsCommandEnabled(kCommandTogglePalettes));
        return commands.GetCommandText(kCommandTogglePalettes);
    };
    EXPECT_EQ("Hide Palettes", itemText());

    OSStatus err = 1;
    EXPECT_TRUE(manager->ObeyCommand(kHICommandFromMenu, kCommandTogglePalettes, menu, 2, &err));
    EXPECT_TRUE(manager->ArePalettesHidden());
    EXPECT_FALSE(IsWindowVisible(visible->GetWindowRef()));
    EXPECT_FALSE(IsWindowVisible(alreadyHidden->GetWindowRef()));
    EXPECT_TRUE(IsWindowVisible(document->GetWindowRef()));
    EXPECT_EQ("Show Palettes", itemText());
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(CFSTR("PalettesAreHidden")));
    OSStatus arrayErr = noErr;
    CFArrayRef recorded = CPrefManager::Shared()->CopyArray(CFSTR("HiddenPalettePropertyList"), &arrayErr);
    ASSERT_NE(nullptr, recorded);
    // One entry, although there are two floating windows: the palette hidden beforehand is not
    // recorded. The visible one is stored by its position key, as the four-character string
    // "PalV".
    ASSERT_EQ(1, CFArrayGetCount(recorded));
    EXPECT_EQ("PalV", Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(recorded, 0))));
    CFRelease(recorded);

    // The second call must not disturb the record of what was visible, or the ShowPalettes that
    // follows could not bring the palette back.
    manager->HidePalettes();  // already hidden: nothing
    manager->ShowPalettes();
    EXPECT_FALSE(manager->ArePalettesHidden());
    EXPECT_TRUE(IsWindowVisible(visible->GetWindowRef()));
    EXPECT_FALSE(IsWindowVisible(alreadyHidden->GetWindowRef()));
    EXPECT_FALSE(CPrefManager::Shared()->GetBoolean(CFSTR("PalettesAreHidden")));
    EXPECT_FALSE(CPrefManager::Shared()->HasPref(CFSTR("HiddenPalettePropertyList")));
    EXPECT_EQ("Hide Palettes", itemText());
}

namespace {

// A palette the application names by its property 'PalV'.
class PaletteValue : public AEValue {
public:
    // Describes this value as the property 'PalV', so an event about the palette carries that code
    // as its key, where RecordOpenEvent reads it.
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) override {
        out.SetProperty('PalV');
        return true;
    }
};

class PaletteApplication : public InertApplication {
public:
    // Only 'PalV' names a palette; nothing is stored for other codes.
    int ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags) override {
        return state.SetValue(prop == 'PalV' ? palette.Get() : nullptr, kAEKindObject);
    }
    SmartPtr<PaletteValue> palette = SmartPtr<PaletteValue>(new PaletteValue);
};

// The properties named by the open events the application sent itself.
std::vector<OSType> gOpenedProperties;

// A plain function, as the Apple Event Manager calls it through a pointer, so it reports through a
// global. The object starts as typeNull so that it can be disposed of even when the parameter is
// missing.
OSErr RecordOpenEvent(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDesc object = {typeNull, nullptr};
    // Asking for the specifier as a record makes its fields readable by key; for a property
    // specifier the key data is the property's code.
    if (AEGetParamDesc(event, keyDirectObject, typeAERecord, &object) == noErr) {
        OSType property = 0;
        AEGetKeyPtr(&object, keyAEKeyData, typeType, nullptr, &property, sizeof property, nullptr);
        gOpenedProperties.push_back(property);
    }
    AEDisposeDesc(&object);
    return noErr;
}

}  // namespace

TEST_F(WindowManagerTest, PalettesHiddenInAnEarlierRunAreReopenedThroughTheApplication) {
    // The application object and the open handler are global to the process, so both are saved
    // here and put back at the end of the test.
    SmartPtr<AEValue> previous = AEValue::GetApplication();
    SmartPtr<PaletteApplication> application(new PaletteApplication);
    AEValue::SetApplication(application.Get());
    AEEventHandlerUPP previousHandler = nullptr;
    SRefCon previousRefcon = nullptr;
    const bool hadHandler =
        AEGetEventHandler(kCoreEventClass, kAEOpenDocuments, &previousHandler, &previousRefcon, false) == noErr;
    ASSERT_EQ(noErr, AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, RecordOpenEvent, nullptr, false));
    gOpenedProperties.clear();

    // The old manager goes before the preferences are written and the new one is made after, so
    // the new one meets them as it would at launch.
    manager.reset();
    SetPref("PalettesAreHidden", true);
    // One palette the application knows, one it does not, and entries that are no codes.
    const void* codes[] = {CFSTR("PalV"), CFSTR("Gone"), CFSTR("toolong"), kCFBooleanTrue};
    CFArrayRef recorded = CFArrayCreate(nullptr, codes, 4, &kCFTypeArrayCallBacks);
    CPrefManager::Shared()->SetArray(CFSTR("HiddenPalettePropertyList"), recorded);
    CFRelease(recorded);
    manager = std::make_unique<CWindowManager>();
    // A new manager knows no menu, so it is given the fixture's again.
    manager->SetWindowMenu(menu, kFixedItems + 2);
    EXPECT_TRUE(manager->ArePalettesHidden());
    manager->ShowPalettes();
    EXPECT_FALSE(manager->ArePalettesHidden());
    EXPECT_FALSE(CPrefManager::Shared()->GetBoolean(CFSTR("PalettesAreHidden")));
    EXPECT_FALSE(CPrefManager::Shared()->HasPref(CFSTR("HiddenPalettePropertyList")));
    // The open event may be delivered after ShowPalettes returns, so the main loop runs until the
    // handler has seen one.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([] { return !gOpenedProperties.empty(); }));
    EXPECT_EQ(gOpenedProperties, std::vector<OSType>{'PalV'});

    AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, RecordOpenEvent, false);
    if (hadHandler)
        AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, previousHandler, previousRefcon, false);
    AEValue::SetApplication(previous.Get());
}

TEST_F(WindowManagerTest, ChoosingAWindowItemIsToldToARecorder) {
    // Windows are named within the application.
    SmartPtr<AEValue> previousApplication = AEValue::GetApplication();
    SmartPtr<PaletteApplication> application(new PaletteApplication);
    AEValue::SetApplication(application.Get());
    Open("First");
    Open("Second");
    manager->UpdateWindowMenu();
    std::vector<std::string> recorded;
    // Returns the recorder that was set before. The new one writes to a local vector by reference,
    // so the old one has to be put back before this function ends.
    AERecorder previous = AESetRecorder([&](const AppleEvent& event) {
        OSType eventClass = 0, eventID = 0;
        AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
        AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
        AEDesc object = {typeNull, nullptr};
        // typeWildCard takes the object without coercion, so descriptorType tells what was really
        // sent.
        AEGetParamDesc(&event, keyDirectObject, typeWildCard, &object);
        recorded.push_back(std::string(reinterpret_cast<const char*>(&eventClass), 4) + "/" +
                           std::string(reinterpret_cast<const char*>(&eventID), 4) + " " +
                           (object.descriptorType == typeObjectSpecifier ? "obj" : "none"));
        AEDisposeDesc(&object);
    });
    OSStatus err = noErr;
    EXPECT_TRUE(manager->ObeyCommand(kHICommandFromMenu, kCommandSelectWindowMenuItem, menu, ItemNamed(menu, "First"),
                                     &err));
    EXPECT_EQ(noErr, err);
    // The recorder and the application are put back before the ASSERT below, which would leave the
    // function on failure and skip them.
    AESetRecorder(previous);
    AEValue::SetApplication(previousApplication.Get());
    ASSERT_EQ(1u, recorded.size());
    // Four-character codes as their bytes lie in memory.
    OSType misc = 'misc', slct = 'slct';
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&misc), 4) + "/" +
                  std::string(reinterpret_cast<const char*>(&slct), 4) + " obj",
              recorded[0]);
}

// Windows with the same name are listed by path, or by name if there is none, and their help tags
// come from the same text. The tag is fetched through the callback directly and then through the
// Help Manager.
TEST_F(WindowManagerTest, SameNamesShowPathsAndHelpTags) {
    TestWindow* first = Open("first");
    TestWindow* second = Open("second");
    first->AddDocument(Document("same").Get());
    second->AddDocument(Document("same").Get());
    TestWindow* unique = Open("unique window");
    unique->AddDocument(Document("only").Get());
    // Untitled documents have no path: their name stands for it.
    EXPECT_EQ((std::vector<std::string>{"-", "same", "same", "only"}), WindowItems());
    MenuItemIndex item = ItemNamed(menu, "only");
    bool shows = false;
    ASSERT_EQ(noErr, GetWindowMenuItemShowsHelpTag(menu, item, &shows));
    EXPECT_TRUE(shows);

    HMHelpContentRec content;
    HMContentProvidedType provided = kHMContentNotProvided;
    // The order is top, left, bottom, right, so the hot rectangle checked below has left 20 and
    // bottom 30.
    QDRect bounds = {10, 20, 30, 40};
    ASSERT_EQ(noErr, WindowMenuItemHelpTagCallback(menu, item, bounds, kHMSupplyContent, &provided, &content));
    ASSERT_EQ(kHMContentProvided, provided);
    EXPECT_EQ(kMacHelpVersion, content.version);
    EXPECT_EQ(20, content.absHotRect.left);
    EXPECT_EQ(kHMCFStringContent, content.content[0].contentType);
    EXPECT_EQ("only", Text(content.content[0].tagCFString));
    // Supplying the content hands out a string that the dispose request takes back. The field is
    // null afterwards, so the string cannot be released twice.
    WindowMenuItemHelpTagCallback(menu, item, bounds, kHMDisposeContent, &provided, &content);
    EXPECT_EQ(nullptr, content.content[0].tagCFString);

    // The same through the Help Manager, as an open menu asks for it: the
    // first rebuild installed the callback on the Window menu.
    HMMenuItemContentUPP installed = nullptr;
    ASSERT_EQ(noErr, HMGetMenuItemContentCallback(menu, &installed));
    EXPECT_EQ(installed, &WindowMenuItemHelpContentCallback);
    ASSERT_EQ(noErr, HMRequestMenuItemHelpContent(menu, item, bounds, &provided, &content));
    ASSERT_EQ(kHMContentProvided, provided);
    EXPECT_EQ(30, content.absHotRect.bottom);
    EXPECT_EQ("only", Text(content.content[0].tagCFString));
    HMDisposeMenuItemHelpContent(menu, item, &content);
    EXPECT_EQ(kHMNoContent, content.content[0].contentType);

    // 'TTip' of another size counts as absent: no tag.
    UInt32 wide = 1;
    SetMenuItemProperty(menu, item, kWindowMenuPropertyCreator, kWindowMenuHelpTagTag, sizeof wide, &wide);
    EXPECT_EQ(errDataSizeMismatch, GetWindowMenuItemShowsHelpTag(menu, item, &shows));
    ASSERT_EQ(noErr, WindowMenuItemHelpTagCallback(menu, item, bounds, kHMSupplyContent, &provided, &content));
    EXPECT_EQ(kHMContentNotProvided, provided);
}

TEST_F(WindowManagerTest, SameFileNamesInTwoFoldersShowTheirPaths) {
    // HOME has to be set, since the result goes straight into a path. Folders below it let the
    // test check that the menu shortens paths to "~/".
    std::filesystem::path home = std::getenv("HOME");
    std::filesystem::path left = home / "left", right = home / "right";
    std::filesystem::create_directories(left);
    std::filesystem::create_directories(right);
    std::ofstream(left / "notes.txt") << "left\n";
    std::ofstream(right / "notes.txt") << "right\n";
    // Both windows and both files have the same name, so the folder is the one thing that can tell
    // them apart.
    for (const auto& [folder, title] : {std::pair{left, "notes.txt"}, std::pair{right, "notes.txt"}}) {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        std::string path = (folder / "notes.txt").string();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                               CFIndex(path.size()), false);
        AEFileRecord file((NSURL*)url);
        document->OpenFromFile(file, nullptr);
        // Released after the document has been opened, because the file record above was made from
        // this URL.
        CFRelease(url);
        manager->RegisterDocument(document.Get());
        documents.push_back(document);
        Open(title)->AddDocument(document.Get());
    }
    EXPECT_EQ((std::vector<std::string>{"-", "~/left/notes.txt", "~/right/notes.txt"}), WindowItems());
    MenuItemIndex item = ItemNamed(menu, "~/left/notes.txt");
    HMHelpContentRec content;
    HMContentProvidedType provided = kHMContentNotProvided;
    ASSERT_EQ(noErr, WindowMenuItemHelpTagCallback(menu, item, QDRect{}, kHMSupplyContent, &provided, &content));
    ASSERT_EQ(kHMContentProvided, provided);
    EXPECT_EQ("~/left/notes.txt", Text(content.content[0].tagCFString));
    WindowMenuItemHelpTagCallback(menu, item, QDRect{}, kHMDisposeContent, &provided, &content);

    // With full paths asked for, a unique name shows its path too.
    Close(windows.back().Get());
    // Closing the window does not unregister its document here, so this is done by hand. With the
    // second "notes.txt" gone from both lists, the name is unique again.
    manager->_UnregisterDocument(documents.back().Get());
    SetPref("Display_FullPathInWindowMenu", true);
    EXPECT_EQ((std::vector<std::string>{"-", "~/left/notes.txt"}), WindowItems());
    // Changing this preference marks the menu dirty, so WindowItems rebuilds it and the unique
    // name loses its path.
    SetPref("Display_FullPathInWindowMenu", false);
    EXPECT_EQ((std::vector<std::string>{"-", "notes.txt"}), WindowItems());
}

// A window from the nib registers when it opens and leaves when it closes;
// the menu built while it was open keeps no way to reach it.
TEST_F(WindowManagerTest, OpeningAndClosingAWindowRegistersIt) {
    // Opened and closed through its own methods and not the fixture's, so the manager can learn of
    // it just from the window itself.
    class NibWindow : public CWindow {
    public:
        NibWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {}
    };
    SmartPtr<NibWindow> window(new NibWindow);
    ASSERT_TRUE(window->Open(nullptr));
    ASSERT_EQ(1, manager->CountEntries());
    window->SetName(CFSTR("Opened"));
    EXPECT_EQ((std::vector<std::string>{"-", "Opened"}), WindowItems());
    // Taken before closing and used after it: the menu is not rebuilt in between, so this item
    // still holds the id of the closed window.
    MenuItemIndex item = ItemNamed(menu, "Opened");
    EXPECT_TRUE(window->Close(kAESaveOptionAsk, nullptr));
    // The window is not in the fixture's list, so TearDown would not remove it; it has to have
    // left the manager on closing.
    EXPECT_EQ(0, manager->CountEntries());
    OSStatus err = noErr;
    EXPECT_FALSE(manager->ObeyCommand(kHICommandFromMenu, kCommandSelectWindowMenuItem, menu, item, &err));
    EXPECT_EQ(errAENoSuchObject, err);
    EXPECT_EQ((std::vector<std::string>{}), WindowItems());
}

// Positions count from 0, so with one window 0 is valid and 3 is out of range, which is reported
// as an error code.
TEST_F(WindowManagerTest, SelectingEntriesByPosition) {
    Open("Only");
    EXPECT_EQ(noErr, manager->SelectWindowMenuEntry(0));
    EXPECT_EQ(VArrayBase::kIndexOutOfRangeErr, manager->SelectWindowMenuEntry(3));
    // Text windows have the group 0 and 'Pale' keeps its own code. Zero is the lowest value, which
    // agrees with text windows coming first when the menu is grouped.
    EXPECT_EQ(0u, manager->GetWindowMenuGroupClass('TxtW'));
    EXPECT_EQ(UInt32('Pale'), manager->GetWindowMenuGroupClass('Pale'));
}

}  // namespace
