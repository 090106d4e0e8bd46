#pragma once
// Inside the platform layer: the Qt font of an NSFont, and the paint device
// whose metrics all type is measured against (72 dots an inch, so a point of
// type is one pixel, as on the screen the fonts are specified for).

#include "AppKit/NSFont.h"

#include <QFont>

class QPaintDevice;

QFont NSFontGetQFont(const NSFont* font);
QPaintDevice* NSFontReferenceDevice();
