#pragma once
// Scroll-wheel routing lives with the lists (controls/ScrollWheelAdapter.h);
// views of this layer and above include it through here.
#include "controls/ScrollWheelAdapter.h"
