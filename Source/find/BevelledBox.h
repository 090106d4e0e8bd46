#pragma once
// The background of the small action (gear) button: a rectangle filled in
// two horizontal halves of grey and framed in a third, in one of three
// styles (0, 2, and 1 for any other). The context's state is kept.

#include "Graphics/CGContext.h"

void DrawBevelledBox(CGContextRef context, float x, float y, float width, float height, int style);
