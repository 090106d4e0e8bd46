#pragma once
// NSData / NSMutableData: the classes live with CFData (the same objects).

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
