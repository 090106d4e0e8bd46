// Help tags of menu items: the menu's content callback is asked for the item
// under the mouse, by the Help Manager's request and by an open menu when the
// mouse rests over an item, and is told to dispose of what it gave.

#include "HIToolbox/HelpTags.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the callback, kept so that a test can check the order of the calls and what they
// were given.
struct Request {
    MenuItemIndex item;
    HMContentRequest request;
    QDRect itemRect;
};
std::vector<Request> gRequests;

// Gives "Tag of item N" for the items after the first; none for the first.
OSStatus TagCallback(const MenuTrackingData* tracking, HMContentRequest request, HMContentProvidedType* provided,
                     HMHelpContentRec* content) {
    // Recorded before the two kinds of request part, so disposals are listed as well.
    gRequests.push_back({tracking->itemUnderMouse, request, tracking->itemRect});
    if (request == kHMDisposeContent) {
        // Only a string that was given is released. The fresh record put in its place then reads
        // as having no content.
        if (content->content[0].contentType == kHMCFStringContent)
            CFRelease(content->content[0].tagCFString);
        content->content[0] = HMHelpContent();
        return noErr;
    }
    *provided = kHMContentNotProvided;
    // Having no tag is not an error: the status is noErr and the provided type alone tells the
    // caller that there is nothing to show or dispose of.
    if (tracking->itemUnderMouse < 2)
        return noErr;
    content->version = kMacHelpVersion;
    content->absHotRect = tracking->itemRect;
    content->content[0].contentType = kHMCFStringContent;
    // The created string's reference goes into the content record, and the dispose request is what
    // releases it.
    content->content[0].tagCFString =
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Tag of item %d"), int(tracking->itemUnderMouse));
    *provided = kHMContentProvided;
    return noErr;
}

MenuRef NewMenu(std::initializer_list<const char*> titles) {
    MenuRef menu = nullptr;
    CreateNewMenu(300, 0, &menu);
    for (const char* title : titles) {
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        CFRelease(text);
    }
    return menu;
}

// Finds the toolkit menu by the text of its first item, so that text must be unique among the
// menus alive. Gives null when none matches.
QMenu* ShownMenuWithFirstItem(const QString& title) {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget))
            if (!menu->actions().isEmpty() && menu->actions().first()->text() == title)
                return menu;
    return nullptr;
}

}  // namespace

TEST(MenuHelpTags, TheRequestAsksTheMenuCallbackAndDisposesThroughIt) {
    MenuRef menu = NewMenu({"one", "two"});
    HMHelpContentRec content;
    // Starts as provided, so the first request has to write the opposite to pass.
    HMContentProvidedType provided = kHMContentProvided;
    const QDRect rect = {10, 20, 30, 40};
    EXPECT_EQ(HMRequestMenuItemHelpContent(menu, 2, rect, &provided, &content), noErr);
    EXPECT_EQ(provided, kHMContentNotProvided);  // no callback yet

    gRequests.clear();
    ASSERT_EQ(HMInstallMenuItemContentCallback(menu, TagCallback), noErr);
    HMMenuItemContentUPP installed = nullptr;
    ASSERT_EQ(HMGetMenuItemContentCallback(menu, &installed), noErr);
    EXPECT_EQ(installed, &TagCallback);
    ASSERT_EQ(HMRequestMenuItemHelpContent(menu, 2, rect, &provided, &content), noErr);
    ASSERT_EQ(provided, kHMContentProvided);
    // The copied text has its own reference and is released apart from the content, which the
    // callback still has to dispose of.
    CFStringRef text = HMCopyTagText(content);
    EXPECT_EQ(CFStringGetUTF8(text), "Tag of item 2");
    CFRelease(text);
    EXPECT_EQ(HMDisposeMenuItemHelpContent(menu, 2, &content), noErr);
    EXPECT_EQ(content.content[0].contentType, kHMNoContent);
    // One request to supply and one to dispose: installing the callback and reading it back do not
    // call it.
    ASSERT_EQ(gRequests.size(), 2u);
    EXPECT_EQ(gRequests[0].request, kHMSupplyContent);
    // The rectangle is top, left, bottom, right, so 40 is its right edge, handed on to the
    // callback unchanged.
    EXPECT_EQ(gRequests[0].itemRect.right, 40);
    EXPECT_EQ(gRequests[1].request, kHMDisposeContent);

    // The menu has two items, so a third is not found, while a missing menu is a parameter error.
    EXPECT_EQ(HMRequestMenuItemHelpContent(menu, 3, rect, &provided, &content), menuItemNotFoundErr);
    EXPECT_EQ(HMRequestMenuItemHelpContent(nullptr, 1, rect, &provided, &content), paramErr);
    // Installing null removes the callback.
    ASSERT_EQ(HMInstallMenuItemContentCallback(menu, nullptr), noErr);
    ASSERT_EQ(HMGetMenuItemContentCallback(menu, &installed), noErr);
    EXPECT_EQ(installed, nullptr);
    ReleaseMenu(menu);
}

TEST(MenuHelpTags, AnOpenMenuShowsTheTagOfTheItemUnderTheMouse) {
    MenuRef menu = NewMenu({"help-tag menu first", "second", "third"});
    ASSERT_EQ(HMInstallMenuItemContentCallback(menu, TagCallback), noErr);
    // The first item's unusual text is what singles this menu out among the toolkit's menus.
    QMenu* shown = ShownMenuWithFirstItem("help-tag menu first");
    ASSERT_NE(shown, nullptr);
    shown->popup(QPoint(50, 50));
    // The items' geometry is used below, so the menu has to be on screen first.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return shown->isVisible(); }));

    // Actions count from 0 and items from 1, so action 2 asks for item 3. The case without a tag
    // comes first, while no earlier tag can still be showing.
    struct Case {
        int action;
        QString tag;
    } cases[] = {{0, ""}, {2, "Tag of item 3"}, {1, "Tag of item 2"}};  // none shown before the first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        gRequests.clear();
        const QRect area = shown->actionGeometry(shown->actions().at(c.action));
        // Sent directly, so the test need not wait for the mouse to rest. It carries the same
        // point in the menu's coordinates and in the screen's.
        QHelpEvent event(QEvent::ToolTip, area.center(), shown->mapToGlobal(area.center()));
        QApplication::sendEvent(shown, &event);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tag);
        ASSERT_FALSE(gRequests.empty());
        const QPoint topLeft = shown->mapToGlobal(area.topLeft());
        EXPECT_EQ(gRequests[0].item, MenuItemIndex(c.action + 1));
        // The callback gets the item's rectangle in screen coordinates, hence the mapping from the
        // menu's own.
        EXPECT_EQ(gRequests[0].itemRect.top, topLeft.y());
        EXPECT_EQ(gRequests[0].itemRect.left, topLeft.x());
        // Content that was given is disposed of once shown.
        EXPECT_EQ(gRequests.back().request, c.tag.isEmpty() ? kHMSupplyContent : kHMDisposeContent);
    }
    shown->hide();
    // The tooltip belongs to the whole application and could otherwise stay up into a later test.
    QToolTip::hideText();
    ReleaseMenu(menu);
}
