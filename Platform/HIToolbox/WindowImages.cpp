/*
 * Numbers windows on first request and renders one numbered window into an image. A map from
 * window to number links the two calls: the first fills it, the second searches it.
 */
#include "HIToolbox/WindowImages.h"

#include "Graphics/CGImageQt.h"
#include "HIToolbox/MacWindowInternal.h"

#include <QPainter>
#include <QWidget>

#include <map>

namespace {

// Numbers handed out, by window; a window that went is found dead by MacWindowOf.
std::map<WindowRef, CGWindowID>& Numbers() {
    static std::map<WindowRef, CGWindowID> numbers;
    return numbers;
}

CGWindowID gLastNumber = 0;

// Erases dead entries it passes, stopping at a match. Numbers start at 1, so searching for
// kCGNullWindowID matches nothing and sweeps the whole map.
MacWindow* WindowNumbered(CGWindowID number) {
    for (auto it = Numbers().begin(); it != Numbers().end();) {
        MacWindow* window = MacWindowOf(it->first);
        if (!window) {
            it = Numbers().erase(it);
            continue;
        }
        if (it->second == number)
            return window;
        ++it;
    }
    return nullptr;
}

}  // namespace

CGWindowID HIWindowGetCGWindowID(WindowRef window) {
    if (!MacWindowOf(window))
        return kCGNullWindowID;
    WindowNumbered(kCGNullWindowID);  // forgets windows that went, whose addresses may come again
    auto [entry, added] = Numbers().emplace(window, 0);
    if (added)
        entry->second = ++gLastNumber;
    return entry->second;
}

CGImageRef CGWindowListCreateImage(CGRect screenBounds, CGWindowListOption listOption, CGWindowID windowID,
                                   CGWindowImageOption) {
    if (!CGRectIsNull(screenBounds) || listOption != kCGWindowListOptionIncludingWindow)
        return nullptr;
    MacWindow* window = WindowNumbered(windowID);
    if (!window || !window->widget)
        return nullptr;
    const QRect structure = window->Structure();
    QImage image(structure.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter painter(&image);
        const QPixmap content = window->widget->grab();
        // Offsets the content within the structure: structure at (100, 100) and widget at (100,
        // 122) draw at (0, 22), leaving 22 clear rows above.
        painter.drawPixmap(window->WidgetGeometry().topLeft() - structure.topLeft(), content);
    }
    return CGImageCreateWithQImage(image);
}
