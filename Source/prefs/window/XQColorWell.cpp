/*
 * Draws a swatch for one colour preference and connects it to the shared colour panel. The panel's
 * target alone records which well is active, so a well keeps no flag of its own. A pick travels
 * from the panel through the static callback to the change handler; the well stores nothing itself
 * and repaints when the user defaults change.
 */
#include "prefs/window/XQColorWell.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColorPanel.h"
#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "prefs/window/XQFontWell.h"

XQColorWell::XQColorWell(NSRect frame, NSString* key) : NSControl(frame), fKey(key) {
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { setNeedsDisplay(true); }, NSUserDefaultsDidChangeNotification, nullptr);
}

XQColorWell::~XQColorWell() {
    // The observer block captures this, so it has to be removed before the well is gone.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Testing for existence first avoids creating the panel just to compare its target.
    if (NSColorPanel::sharedColorPanelExists() && NSColorPanel::sharedColorPanel()->target() == this)
        NSColorPanel::sharedColorPanel()->setTarget(nullptr);
}

NSColor* XQColorWell::color() const {
    auto* text = dynamic_cast<NSString*>(NSUserDefaults::standardUserDefaults()->objectForKey(fKey.Get()));
    return XQStringToColorValueTransformer::transformedValue(text);
}

bool XQColorWell::isActive() const {
    return NSColorPanel::sharedColorPanelExists() && NSColorPanel::sharedColorPanel()->target() == this;
}

void XQColorWell::activate() {
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    panel->setTarget(nullptr);  // showing the well's colour is not a choice
    panel->setColor(color());
    panel->setTarget(this);
    panel->setAction(&XQColorWell::PanelChanged);
    panel->orderFront(nullptr);
    setNeedsDisplay(true);
}

void XQColorWell::PanelChanged(NSObject* target, NSColorPanel* panel) {
    // The cast holds because activate sets this action together with a well as target.
    auto* well = static_cast<XQColorWell*>(target);
    if (well->fChanged)
        well->fChanged(well, panel->color());
}

void XQColorWell::mouseUp(NSEvent*) { activate(); }

void XQColorWell::drawRect(NSRect) {
    const NSRect box = bounds();
    NSColor::colorWithCalibratedWhite(isActive() ? 0.35 : 0.7, 1)->set();
    NSRectFill(box);
    NSColor::whiteColor()->set();
    // Insets of 2 and 4 leave a 2-point frame, then a 2-point white band around the colour.
    NSRectFill(CGRectInset(box, 2, 2));
    color()->set();
    NSRectFill(CGRectInset(box, 4, 4));
}
