#pragma once
// Inside the platform layer: the Qt font of an NSFont, and the paint device
// whose metrics all type is measured against (72 dots an inch, so a point of
// type is one pixel, as on the screen the fonts are specified for).

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"

#include <QColor>

#include <QFont>

class QPaintDevice;

QFont NSFontGetQFont(const NSFont* font);
// The Qt font to paint the font's text with on a screen painter: a point of
// type is a pixel here, as the font's metrics are measured.
QFont NSFontGetPaintingQFont(const NSFont* font);
// The colour's components as a Qt colour; black for nil.
QColor NSColorGetQColor(const NSColor* color);
QPaintDevice* NSFontReferenceDevice();
