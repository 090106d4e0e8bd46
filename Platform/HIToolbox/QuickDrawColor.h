#pragma once
// The toolbox's 16-bit colour: each component from 0 to 65535.

#include "CoreFoundation/CFBase.h"

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
