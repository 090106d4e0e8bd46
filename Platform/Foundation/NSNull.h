#pragma once
// NSNull: the classes live with CFNull (the same objects).

#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFString.h"
