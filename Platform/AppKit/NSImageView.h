#pragma once
// NSImageView: a control that shows an image centred in its bounds, scaled
// down (keeping its proportions) when it is larger. Main thread only.

#include "AppKit/NSCell.h"
#include "AppKit/NSGraphicsContext.h"

class NSImageView : public NSControl {
public:
    // initWithFrame: (+1), without an image.
    explicit NSImageView(NSRect frame) : NSControl(frame) {}
    const char* className() const override { return "NSImageView"; }

    NSImage* image() const { return cell()->image(); }
    void setImage(NSImage* image);
    // The rectangle the image is drawn into (zero without an image).
    NSRect imageRect() const;

    void drawRect(NSRect dirtyRect) override;

protected:
    ~NSImageView() override = default;
};
