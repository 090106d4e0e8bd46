#pragma once
// Temporary: marks an operation whose body is being written on another
// branch. Removed once every operation is in.
#include "AppleEvents/AERegistry.h"
#include "foundation/Exception.h"
#define QL_UNBUILT() RaiseOSErr(CODE_LOCATION, -1708)
