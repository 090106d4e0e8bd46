#pragma once
// XQFontWell: a control that shows a font as "name — size", opens the shared
// font panel (a double click or chooseFont) and writes the font the user
// picks there to the preference key it is bound to. The stored form of a
// font is its descriptor's archived dictionary (Graphics/NSFont.h).
//
// Binding: a well bound to a key shows that key's value from the user
// defaults and follows every change of it; a stored value that makes no
// font shows the key's registered (factory) font instead, and none without
// one. The marker key kXQFontWellUserFontKey binds the well to the
// program's user font, kept under "NSFont" and "NSFontSize".
//
// XQFontFromFontDescriptorDataValueTransformer and XQStringToColorValueTransformer
// convert between stored values and fonts or colours for the panes.
//
// Life: a well is made (+1) by its pane and owned by it; its font-panel
// target lives with it and gives up the panel when the well goes. Main
// thread only.

#include "AppKit/NSCell.h"
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "editingwindow/CFontPanelEventTarget.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <memory>

extern NSString* const kXQFontWellUserFontKey;  // "XQFontWellNSUserFontDefaultsKey"

// Stored data to font and back, for one preference key.
class XQFontFromFontDescriptorDataValueTransformer {
public:
    static NSString* transformerName() { return NSSTR("XQFontFromFontDescriptorDataValueTransformer"); }
    NSFont* fallbackFont() const { return fFallback.Get(); }
    void setFallbackFont(NSFont* font) { fFallback = font; }
    // The font the stored value describes, else the fallback (nil for a
    // value that is not a stored descriptor and no fallback).
    NSFont* transformedValue(const NSObject* value) const;
    // A font's or a descriptor's stored form (autoreleased); nil for anything else.
    static NSDictionary* reverseTransformedValue(const NSObject* value);
    // The font stored data makes, nil when it makes none.
    static NSFont* fontFromStoredValue(const NSObject* value);

private:
    ObjectRef<NSFont*> fFallback;
};

// Colour strings: read with the value range 65536 (as the text views read
// them); nil reads as the clear colour, a nil colour writes black's string.
namespace XQStringToColorValueTransformer {
NSColor* transformedValue(NSString* text);
NSString* reverseTransformedValue(const NSColor* color);
}  // namespace XQStringToColorValueTransformer

class XQFontWell;

class XQFontWellEventTarget : public CFontPanelEventTarget {
public:
    explicit XQFontWellEventTarget(XQFontWell* well) : fWell(well) {}
    void UpdateFontPanel() override;
    void ChangeFont(NSFont* font) override;
    bool WantsFontPanelTabWidth() override { return false; }

private:
    XQFontWell* fWell;  // owns this target
};

class XQFontWell : public NSControl {
public:
    // initWithFrame: (+1): shows the system font until bound.
    explicit XQFontWell(NSRect frame);
    const char* className() const override { return "XQFontWell"; }

    NSFont* targetFont() const { return fTargetFont.Get(); }
    // A font equal to the shown one changes nothing.
    void setTargetFont(NSFont* font);
    NSString* fontUserDefaultsKey() const { return fKey.Get(); }
    // Binds to the key (nil unbinds); the same key again does nothing.
    void setFontUserDefaultsKey(NSString* key);
    // Called after the user picked a font (the well is the sender).
    void setAction(std::function<void(XQFontWell*)> action) { fAction = std::move(action); }

    // Becomes the font panel's target and shows the panel.
    void chooseFont();
    void performClick() { chooseFont(); }
    // The font panel's choice: shown, written to the key, the action sent.
    void changeFont(NSFont* font);
    // Shows the well's font in the panel while the well's window is key.
    void syncWithFontPanel();

    // What the well shows: "name — size", and the font it is drawn in
    // (shrunk to fit the well's height, the label font below 9 points).
    NSString* displayText() const;
    NSFont* displayFont() const;

    bool acceptsFirstResponder() const override { return false; }
    void mouseDown(NSEvent*) override {}
    void mouseUp(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;
    void setFrame(NSRect frame) override;

protected:
    ~XQFontWell() override;

private:
    void bindToUserDefaults();
    void unbindFromUserDefaults();
    void readBoundValue();
    void writeToUserDefaults();
    void invalidateDisplayCell() { fDisplayCell.Reset(); setNeedsDisplay(true); }
    NSCell* displayCell();

    ObjectRef<NSFont*> fTargetFont;
    ObjectRef<NSString*> fKey;
    XQFontFromFontDescriptorDataValueTransformer fTransformer;
    ObjectRef<NSCell*> fDisplayCell;
    std::unique_ptr<XQFontWellEventTarget> fEventTarget;
    std::function<void(XQFontWell*)> fAction;
    bool fIsWritingUserDefaults = false;
    bool fObserving = false;
};
