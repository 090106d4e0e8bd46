#pragma once
// NSSet / NSMutableSet: the classes live with CFSet (the same objects).

#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFString.h"
