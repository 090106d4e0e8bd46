#pragma once
// NSDictionary / NSMutableDictionary: the classes live with CFDictionary (the same objects).

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
