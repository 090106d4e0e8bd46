#pragma once
// The Apple-event helper calls: AEBuild and friends.

#include "AppleEvents/AEBuild.h"
