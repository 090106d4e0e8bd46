#pragma once
// NSNumber: the class lives with CFNumber (the same objects; a CFBoolean is an NSNumber too).

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
