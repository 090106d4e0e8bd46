#pragma once
// XQColorWell: a swatch of one colour preference. It shows the key's
// colour (a colour string read with the value range 65536; clear when the
// key has none); a click makes it the shared colour panel's target and shows
// the panel on its colour; a colour picked there is handed to the well's
// change handler (the pane decides what is stored). The well follows every
// change of the user defaults.
//
// Life: made (+1) and owned by its pane; it stops being the panel's target
// when it goes. Main thread only.

#include "AppKit/NSCell.h"
#include "Graphics/NSColor.h"
#include "foundation/ObjectRef.h"

#include <functional>

class XQColorWell : public NSControl {
public:
    XQColorWell(NSRect frame, NSString* key);
    const char* className() const override { return "XQColorWell"; }

    NSString* key() const { return fKey.Get(); }
    // The colour shown: the key's now.
    NSColor* color() const;
    void setChangeHandler(std::function<void(XQColorWell*, NSColor*)> handler) { fChanged = std::move(handler); }
    // Becomes the colour panel's target and shows the panel.
    void activate();
    bool isActive() const;

    void mouseDown(NSEvent*) override {}
    void mouseUp(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;

protected:
    ~XQColorWell() override;

private:
    static void PanelChanged(NSObject* target, class NSColorPanel* panel);
    ObjectRef<NSString*> fKey;
    std::function<void(XQColorWell*, NSColor*)> fChanged;
};
