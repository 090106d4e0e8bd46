#pragma once
// NSBundle is the class of CoreFoundation/CFBundle.h (the same objects as CFBundleRef).
#include "CoreFoundation/CFBundle.h"
