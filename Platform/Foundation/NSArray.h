#pragma once
// NSArray / NSMutableArray: the classes live with CFArray (the same objects).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
