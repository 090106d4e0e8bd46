#pragma once
// NSURL is the class of CoreFoundation/CFURL.h (the same objects as CFURLRef).
#include "CoreFoundation/CFURL.h"
