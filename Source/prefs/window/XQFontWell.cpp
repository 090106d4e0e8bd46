/*
 * Shows a font, lets the font panel change it and keeps it in step with a user-defaults key. After
 * construction, setTargetFont is the one place where the shown font changes: readBoundValue feeds
 * it from the defaults and changeFont from the panel. A pick is also written back, under a flag
 * that keeps the well from reading its own write. The display cell is a cache, dropped when the
 * font or frame changes and rebuilt when next needed.
 */
#include "prefs/window/XQFontWell.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSFontPanel.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "editingwindow/FontPanel.h"
#include "foundation/NSColor-XQTextForms.h"

#include <algorithm>
#include <cmath>

NSString* const kXQFontWellUserFontKey = NSSTR("XQFontWellNSUserFontDefaultsKey");

namespace {

constexpr CGFloat kDisplayInset = 2;
constexpr CGFloat kSmallestShrunkSize = 9;

// The descender is normally negative, so subtracting it adds its depth. Ascender 9.3, descender
// -2.4 and no leading give 11.7, rounded up to 12.
CGFloat CellHeight(NSFont* font) { return std::ceil(font->ascender() - font->descender() + font->leading()); }

// The program's user font: "NSFont" at "NSFontSize", else the system font.
NSFont* UserFont() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // A missing size reads as 0, which is why both uses below test for a positive size. A name
    // that makes no font falls back to the system font but keeps the stored size.
    const double size = defaults->doubleForKey(NSSTR("NSFontSize"));
    NSString* name = defaults->stringForKey(NSSTR("NSFont"));
    NSFont* font = name ? NSFont::fontWithName(name, size > 0 ? size : NSFont::systemFontSize()) : nullptr;
    return font ? font : NSFont::systemFontOfSize(size > 0 ? size : NSFont::systemFontSize());
}

}  // namespace

// --- Transformers --------------------------------------------------------------

NSFont* XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(const NSObject* value) {
    NSFontDescriptor* descriptor = value ? NSFontDescriptor::fontDescriptorWithArchivedDictionary(value) : nullptr;
    // Size 0 means the descriptor's own size is used.
    return descriptor ? NSFont::fontWithDescriptor(descriptor, 0) : nullptr;
}

NSFont* XQFontFromFontDescriptorDataValueTransformer::transformedValue(const NSObject* value) const {
    NSFont* font = fontFromStoredValue(value);
    return font ? font : fFallback.Get();
}

NSDictionary* XQFontFromFontDescriptorDataValueTransformer::reverseTransformedValue(const NSObject* value) {
    // A cast of nil gives nil, so a nil font falls through to the nil result, which
    // writeToUserDefaults takes as the sign to remove the key.
    if (auto* font = dynamic_cast<const NSFont*>(value))
        return font->fontDescriptor()->archivedDictionary();
    if (auto* descriptor = dynamic_cast<const NSFontDescriptor*>(value))
        return descriptor->archivedDictionary();
    return nullptr;
}

NSColor* XQStringToColorValueTransformer::transformedValue(NSString* text) {
    NSColor* color = text ? NSColorXQExtensions::colorWithExternalRepresentation(text, 65536) : nullptr;
    // Unreadable text gives the clear colour just as nil does, so callers such as XQColorWell can
    // use the result without a null check.
    return color ? color : NSColor::clearColor();
}

NSString* XQStringToColorValueTransformer::reverseTransformedValue(const NSColor* color) {
    return NSColorXQExtensions::HSLAString(color ? color : NSColor::blackColor());
}

// --- Font-panel target -----------------------------------------------------------

void XQFontWellEventTarget::UpdateFontPanel() { fWell->syncWithFontPanel(); }

void XQFontWellEventTarget::ChangeFont(NSFont* font) { fWell->changeFont(font); }

// --- The well --------------------------------------------------------------------

XQFontWell::XQFontWell(NSRect frame)
    : NSControl(frame), fTargetFont(NSFont::systemFontOfSize(NSFont::systemFontSize())),
      fEventTarget(std::make_unique<XQFontWellEventTarget>(this)) {}

XQFontWell::~XQFontWell() {
    // Another well may have taken over the panel since, so the target is cleared only if it is
    // this well's. It is destroyed with the well and must not stay registered.
    if (GetFontPanelEventTarget() == fEventTarget.get())
        ClearFontPanelEventTarget();
    unbindFromUserDefaults();
}

void XQFontWell::setTargetFont(NSFont* font) {
    // Two nil fonts count as the same through the identity test. Since every defaults change
    // triggers a read, this early return also spares a redraw when some unrelated key changed.
    const bool same = font == fTargetFont.Get() || (font && fTargetFont && font->isEqual(fTargetFont.Get()));
    if (same)
        return;
    fTargetFont = font;
    invalidateDisplayCell();
    syncWithFontPanel();
}

void XQFontWell::setFontUserDefaultsKey(NSString* key) {
    if (key == fKey.Get() || (key && fKey && CFEqual(key, fKey.Get())))
        return;
    unbindFromUserDefaults();
    // The key is copied so that a mutable string changed later by the caller cannot alter the
    // binding. With nil, the well stays unbound and keeps showing its last font.
    fKey = key ? Adopt(const_cast<NSString*>(CFStringCreateCopy(nullptr, key))) : ObjectRef<NSString*>();
    bindToUserDefaults();
}

void XQFontWell::bindToUserDefaults() {
    if (!fKey)
        return;
    // The fallback must be in place before readBoundValue below uses it. The marker key skips this
    // because UserFont has its own fallback.
    if (!CFEqual(fKey.Get(), kXQFontWellUserFontKey)) {
        NSObject* registered = NSUserDefaults::standardUserDefaults()->registeredObjectForKey(fKey.Get());
        fTransformer.setFallbackFont(XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(registered));
    }
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { readBoundValue(); }, NSUserDefaultsDidChangeNotification, nullptr);
    fObserving = true;
    // Notifications report only later changes, so the current value is read here.
    readBoundValue();
}

void XQFontWell::unbindFromUserDefaults() {
    if (fObserving)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    fObserving = false;
}

void XQFontWell::readBoundValue() {
    // The write in writeToUserDefaults can post the change notification while it runs. Reading
    // then could pick up a half-written state, such as a new "NSFont" with the old "NSFontSize".
    if (!fKey || fIsWritingUserDefaults)
        return;
    if (CFEqual(fKey.Get(), kXQFontWellUserFontKey)) {
        setTargetFont(UserFont());
        return;
    }
    setTargetFont(fTransformer.transformedValue(NSUserDefaults::standardUserDefaults()->objectForKey(fKey.Get())));
}

void XQFontWell::writeToUserDefaults() {
    if (!fKey)
        return;
    // The destructor clears the flag on each way out, including the early return for the marker
    // key; a flag left set would stop the well from following its key.
    struct Writing {
        bool& flag;
        explicit Writing(bool& f) : flag(f) { flag = true; }
        ~Writing() { flag = false; }
    } writing(fIsWritingUserDefaults);
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    if (CFEqual(fKey.Get(), kXQFontWellUserFontKey)) {
        if (fTargetFont) {
            defaults->setObject(fTargetFont->fontName(), NSSTR("NSFont"));
            defaults->setDouble(fTargetFont->pointSize(), NSSTR("NSFontSize"));
        }
        return;
    }
    // Without a font the key is removed, so that a registered default can show through again.
    if (NSDictionary* stored = XQFontFromFontDescriptorDataValueTransformer::reverseTransformedValue(fTargetFont.Get()))
        defaults->setObject(stored, fKey.Get());
    else
        defaults->removeObjectForKey(fKey.Get());
}

void XQFontWell::chooseFont() {
    SetFontPanelEventTarget(fEventTarget.get());
    ShowFontPanel(true, false);
    // The panel shows the well's font also when the well's window is not key.
    NSFontManager::sharedFontManager()->setSelectedFont(fTargetFont.Get(), false);
}

void XQFontWell::changeFont(NSFont* font) {
    if (!font)
        return;
    setTargetFont(font);
    // The key is written before the action runs, so a handler that reads the defaults finds the
    // new font.
    writeToUserDefaults();
    if (fAction)
        fAction(this);
}

void XQFontWell::syncWithFontPanel() {
    // Only the well that is the panel's current target may change its selection; otherwise a
    // defaults change in one well would overwrite the font shown for another.
    if (GetFontPanelEventTarget() != fEventTarget.get())
        return;
    NSWindow* owner = window();
    if (owner && owner->isKeyWindow())
        NSFontManager::sharedFontManager()->setSelectedFont(fTargetFont.Get(), false);
}

void XQFontWell::mouseUp(NSEvent* event) {
    // Exactly two, so the third click of a triple click does not open the panel again.
    if (event && event->clickCount() == 2)
        performClick();
}

void XQFontWell::setFrame(NSRect frame) {
    NSControl::setFrame(frame);
    // displayFont depends on the height, so the cached cell is stale after a resize.
    invalidateDisplayCell();
}

NSString* XQFontWell::displayText() const {
    if (!fTargetFont)
        return NSSTR("");
    // The character 0x2014 is the em dash, and %g drops trailing zeros: size 12 shows as "12" and
    // 12.5 as "12.5".
    return NSString::stringWithFormat(NSSTR("%@ %C %g"), fTargetFont->fontName(), UniChar(0x2014),
                                      double(fTargetFont->pointSize()));
}

NSFont* XQFontWell::displayFont() const {
    if (!fTargetFont)
        return NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    const NSRect box = bounds();
    const CGFloat maxHeight = box.size.height - 2 * kDisplayInset;
    // The start size is capped so that a huge font needs few steps. In a box 22 high, a 48-point
    // font starts at 33 and loses a point at a time until its cell fits into 18.
    CGFloat size = std::min<CGFloat>(box.size.height + 11, fTargetFont->pointSize());
    NSFont* font = NSFont::fontWithDescriptor(fTargetFont->fontDescriptor(), size);
    while (size >= kSmallestShrunkSize && font && CellHeight(font) > maxHeight) {
        size -= 1;
        font = NSFont::fontWithDescriptor(fTargetFont->fontDescriptor(), size);
    }
    // This also catches a font that was below 9 points from the start: an 8-point font never
    // enters the loop and is drawn in the small system font.
    if (size < kSmallestShrunkSize || !font)
        font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    return font;
}

NSCell* XQFontWell::displayCell() {
    if (!fDisplayCell) {
        fDisplayCell = Adopt<NSCell*>(new NSTextFieldCell);
        fDisplayCell->setTitle(displayText());
        fDisplayCell->setBordered(false);
        fDisplayCell->setBezeled(false);
        fDisplayCell->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        fDisplayCell->setAlignment(NSTextAlignmentCenter);
        fDisplayCell->setFont(displayFont());
    }
    return fDisplayCell.Get();
}

void XQFontWell::drawRect(NSRect) {
    // The half-point inset centres the default 1-point stroke on the outermost points, so the
    // border stays inside the bounds.
    const NSRect box = CGRectInset(bounds(), 0.5, 0.5);
    NSColor::whiteColor()->set();
    NSRectFill(bounds());
    NSColor::colorWithCalibratedWhite(isEnabled() ? 0.55 : 0.75, 1)->set();
    NSBezierPath::bezierPathWithRect(box)->stroke();
    displayCell()->drawWithFrame(CGRectInset(bounds(), kDisplayInset, kDisplayInset), this);
}
