// The system colours of NSColor, from the application palette.

#include "Graphics/NSColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The palette is read on each call and nothing is cached here, so a colour asked for after a
// palette change follows the new palette.
NSColor* ColorOfPalette(QPalette::ColorGroup group, QPalette::ColorRole role) {
    QColor color = QGuiApplication::palette().color(group, role);
    return NSColor::colorWithCalibratedRed(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

}  // namespace

NSColor* NSColor::selectedTextBackgroundColor() { return ColorOfPalette(QPalette::Active, QPalette::Highlight); }

// The Inactive group holds the palette's colours for windows without keyboard focus.
NSColor* NSColor::secondarySelectedControlColor() {
    return ColorOfPalette(QPalette::Inactive, QPalette::Highlight);
}

NSColor* NSColor::keyboardFocusIndicatorColor() { return ColorOfPalette(QPalette::Active, QPalette::Highlight); }
