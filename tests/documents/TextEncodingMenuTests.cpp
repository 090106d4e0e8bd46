/*
 * Builds encoding menus and checks their order, check marks and the way from a menu item back to
 * its encoding. One test fills a whole menu, the other fills a document's menu below an item that
 * must stay. Expected lengths come from the enabled encodings list at run time, but the fixed item
 * positions rely on the Unicode forms coming first.
 */
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "documents/TextEncodingMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns one menu reference and releases it at the end of the test. Copying is barred because two
// owners would release the same menu twice.
class Menu {
public:
    Menu() { CreateNewMenu(1, 0, &fMenu); }
    ~Menu() { ReleaseMenu(fMenu); }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    operator MenuRef() const { return fMenu; }

private:
    MenuRef fMenu = nullptr;
};

// The Copy call hands over a reference, hence the release; an item without text gives an empty
// string.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    std::string utf8 = text ? CFStringGetUTF8(text) : std::string();
    if (text)
        CFRelease(text);
    return utf8;
}

UInt32 CountEnabled() {
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    UInt32 count = 0;
    for (SInt32 i = 0; i < list->GetCount(); ++i)
        count += list->GetItemAt(i).isEnabled ? 1 : 0;
    return count;
}

}  // namespace

TEST(TextEncodingMenus, TheMenuListsTheEnabledEncodingsUnicodeFirstWithTheCurrentChecked) {
    Menu menu;
    // Must be gone after the build, or item 1 would not be UTF-8.
    AppendMenuItemTextWithCFString(menu, CFSTR("stale"), 0, 1, nullptr);
    // The list is passed without a length; kNoTextEncoding ends it and hides nothing itself.
    const UInt32 hide[] = {kPseudoEncodingUTF16LE, kPseudoEncodingUTF16LEBOM, kNoTextEncoding};
    ASSERT_EQ(BuildTextEncodingMenu(menu, nullptr, 0x0500, hide), noErr);

    EXPECT_EQ(ItemText(menu, 1), "Unicode (UTF-8)");
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, 1, &command);
    EXPECT_EQ(command, kPseudoEncodingUTF8);
    // Four Unicode forms, the separator, then the rest.
    EXPECT_TRUE(IsMenuItemSeparator(menu, 5));
    // Two encodings are hidden and one separator is added: 20 enabled ones would make 19 items.
    EXPECT_EQ(UInt32(CountMenuItems(menu)), CountEnabled() - 2 + 1);

    SInt16 found = 0;
    ASSERT_TRUE(FindEncodingMenuItem(menu, 0x0500, &found));
    CharParameter mark = noMark;
    GetItemMark(menu, MenuItemIndex(found), &mark);
    EXPECT_EQ(mark, checkMark);
    UInt32 named = 0;
    ASSERT_TRUE(GetEncodingOfMenuItem(menu, MenuItemIndex(found), &named));
    EXPECT_EQ(named, 0x0500u);
    // A failed search also resets the index to 0.
    EXPECT_FALSE(FindEncodingMenuItem(menu, kPseudoEncodingUTF16LE, &found));
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(GetEncodingOfMenuItem(menu, 5, &named));  // the separator
    EXPECT_EQ(AppendEncodingsToMenu(nullptr, 0, nullptr), 0u);
}

TEST(TextEncodingMenus, TheDocumentsMenuKeepsItsOwnItemsAndTellsTheChosenEncoding) {
    Menu menu;
    AppendMenuItemTextWithCFString(menu, CFSTR("Reopen Using Encoding"), kMenuItemAttrDisabled, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("old entry"), 0, 7, nullptr);
    // The 1 is the number of leading items to keep, so the title stays and "old entry" goes.
    ASSERT_EQ(CTextDocument::BuildTextEncodingsMenu(menu, 1, 10127, kPseudoEncodingUTF8BOM, nullptr), noErr);
    EXPECT_EQ(ItemText(menu, 1), "Reopen Using Encoding");
    EXPECT_EQ(UInt32(CountMenuItems(menu)), 1 + CountEnabled() + 1);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, 3, &command);
    // Here the item carries the command passed in, not its encoding as in the test above, so the
    // encoding has to be asked for separately.
    EXPECT_EQ(command, 10127u);
    UInt32 chosen = 0;
    ASSERT_TRUE(CTextDocument::GetChosenMenuEncoding(menu, 3, &chosen));
    EXPECT_EQ(chosen, kPseudoEncodingUTF8BOM);
    CharParameter mark = noMark;
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    // The kept title stands for no encoding.
    EXPECT_FALSE(CTextDocument::GetChosenMenuEncoding(menu, 1, &chosen));
    EXPECT_EQ(CTextDocument::BuildTextEncodingsMenu(nullptr, 0, 1, 0, nullptr), paramErr);
}
