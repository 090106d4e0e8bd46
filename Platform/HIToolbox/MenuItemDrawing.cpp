// Menu items the program measures and draws itself (kMenuItemAttrCustomDraw):
// the toolkit menu asks the menu's event target for each such item's width
// and height, and for its content once the item's background (and its
// highlight while under the mouse) is drawn.

#include "HIToolbox/MenusInternal.h"

#include "Graphics/CGContextQt.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HelpTags.h"
#include "HIToolbox/HIGeometry.h"

#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

class MenuWidget;

// Draws and sizes the custom items of the menu it styles; every other item
// as the application's style does.
class ItemDrawingStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// The toolkit menu of a MenuRef. The style is told which item it is given,
// since the style options carry no item: the menu sets them up just before.
class MenuWidget : public QMenu {
public:
    explicit MenuWidget(OpaqueMenuRef* owner) : fOwner(owner) {
        auto* style = new ItemDrawingStyle;
        style->setParent(this);
        setStyle(style);
    }
    // The custom item whose options were set up last, or null.
    MenuItemIndex StyledItem() const { return fStyled; }
    OpaqueMenuRef* Owner() const { return fOwner; }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        fStyled = 0;
        for (size_t i = 0; i < fOwner->items.size(); ++i)
            if (fOwner->items[i].action == action && (fOwner->items[i].attributes & kMenuItemAttrCustomDraw))
                fStyled = MenuItemIndex(i + 1);
    }

private:
    OpaqueMenuRef* fOwner;
    mutable MenuItemIndex fStyled = 0;
};

const MenuWidget* CustomItemMenu(const QWidget* widget) {
    const auto* menu = dynamic_cast<const MenuWidget*>(widget);
    return menu && menu->StyledItem() ? menu : nullptr;
}

// One of the item's measurements from the menu's handlers; 0 when none answered.
SInt16 MeasureItem(const MenuWidget* menu, UInt32 kind, EventParamName answer) {
    MenuRef ref = menu->Owner();
    const MenuItemIndex item = menu->StyledItem();
    StEventRef event(kEventClassMenu, kind);
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof ref, &ref);
    SetEventParameterValue(event, kEventParamMenuItemIndex, typeMenuItemIndex, item);
    if (SendEventToEventTarget(event, &ref->target) != noErr)
        return 0;
    SInt16 value = 0;
    return GetEventParameterValue(event, answer, typeSInt16, &value) ? value : 0;
}

QSize ItemDrawingStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const {
    const MenuWidget* menu = type == CT_MenuItem ? CustomItemMenu(widget) : nullptr;
    if (menu) {
        const SInt16 width = MeasureItem(menu, kEventMenuMeasureItemWidth, kEventParamMenuItemWidth);
        const SInt16 height = MeasureItem(menu, kEventMenuMeasureItemHeight, kEventParamMenuItemHeight);
        if (width > 0 && height > 0)
            return QSize(width, height);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void ItemDrawingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    const MenuWidget* menu = element == CE_MenuItem ? CustomItemMenu(widget) : nullptr;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!menu || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The background and highlight, without the toolkit's text.
    QStyleOptionMenuItem background = *item;
    background.text.clear();
    background.icon = QIcon();
    QProxyStyle::drawControl(element, &background, painter, widget);
    // The content, in a context whose y axis goes up from the item's bottom
    // edge, as the handlers expect (they flip it to draw top down).
    const QRect rect = item->rect;
    painter->save();
    CGContextRef context = CGContextCreateWithQPainter(painter);
    CGContextTranslateCTM(context, rect.left(), rect.top() + rect.height());
    CGContextScaleCTM(context, 1, -1);
    MenuRef ref = menu->Owner();
    const MenuItemIndex index = menu->StyledItem();
    const QDRect bounds = {0, 0, SInt16(rect.height()), SInt16(rect.width())};
    StEventRef event(kEventClassMenu, kEventMenuDrawItemContent);
    SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof ref, &ref);
    SetEventParameterValue(event, kEventParamMenuItemIndex, typeMenuItemIndex, index);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    SetEventParameterValue(event, kEventParamMenuItemBounds, typeQDRectangle, bounds);
    SendEventToEventTarget(event, &ref->target);
    CGContextRelease(context);
    painter->restore();
}

}  // namespace

std::unique_ptr<QMenu> NewMenuWidget(OpaqueMenuRef* owner) { return std::make_unique<MenuWidget>(owner); }

OSStatus GetMenuTrackingData(MenuRef menu, MenuTrackingData* outData) {
    if (!menu || !outData)
        return paramErr;
    if (!menu->menu->isVisible())
        return menuNotFoundErr;
    *outData = MenuTrackingData{};
    outData->menu = menu;
    const QAction* active = menu->menu->activeAction();
    for (size_t i = 0; active && i < menu->items.size(); ++i)
        if (menu->items[i].action == active)
            outData->itemSelected = outData->itemUnderMouse = MenuItemIndex(i + 1);
    return noErr;
}
