#pragma once
// NSDate: the classes live with CFDate (the same objects).

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
