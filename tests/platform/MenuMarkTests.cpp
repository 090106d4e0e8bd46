// Item marks: a mark from 0x80 to 0xFF is a Mac Roman character (the
// bullet 0xA5 of unsaved documents, the 0xC5 of classes in a function list,
// the pilcrow 0xA6), drawn as that character in front of the item; other
// marks are UTF-16 units; the check mark checks the item.

#include "HIToolbox/Menus.h"
#include "HIToolbox/MenusInternal.h"

#include <QAction>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage MarkImage(CharParameter mark) {
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("item"), 0, 0, nullptr);
    SetItemMark(menu, 1, mark);
    const QImage image = menu->items[0].action->icon().pixmap(16, 16).toImage();
    ReleaseMenu(menu);
    return image;
}

}  // namespace

TEST(MenuMarks, MarksAboveASCIIAreMacRomanCharacters) {
    const struct {
        CharParameter mark;
        UniChar shown;
    } table[] = {
        {CharParameter(0xA5), 0x2022}, {CharParameter(0xC5), 0x2248}, {CharParameter(0xA6), 0x00B6},
        {CharParameter(0x80), 0x00C4}, {CharParameter(0xFF), 0x02C7}, {CharParameter('%'), '%'},
        {CharParameter(0x2022), 0x2022}, {CharParameter(0x25C6), 0x25C6},
    };
    for (const auto& row : table)
        EXPECT_EQ(MenuMarkCharacter(row.mark), row.shown) << std::hex << row.mark;
}

TEST(MenuMarks, TheBulletMarkIsDrawnAsABullet) {
    const QImage bullet = MarkImage(CharParameter(0x2022));
    ASSERT_FALSE(bullet.isNull());
    EXPECT_EQ(MarkImage(CharParameter(0xA5)), bullet);
    EXPECT_NE(MarkImage(CharParameter(0x00A5 | 0x100)), bullet) << "another character draws otherwise";
    EXPECT_EQ(MarkImage(CharParameter(0xC5)), MarkImage(CharParameter(0x2248)));
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("item"), 0, 0, nullptr);
    SetItemMark(menu, 1, checkMark);
    EXPECT_TRUE(menu->items[0].action->isChecked());
    CharParameter read = noMark;
    GetItemMark(menu, 1, &read);
    EXPECT_EQ(read, checkMark);
    ReleaseMenu(menu);
}
