#pragma once
// Two paths shortened side by side for a title, keeping visible the parts in
// which they differ (the differences window shows its two files this way).

#include "Foundation/NSString.h"

#include <functional>

using PathPairDisplayBlock = std::function<void(bool shortened, NSString* display1, NSString* display2)>;

// Calls the block once. Both paths are standardized and written with "~" for
// the home folder. When their file names differ (localized standard
// comparison) the block gets (false, the two paths). Otherwise each display
// keeps its own path up to the nearest folder in which they differ, then "…"
// for the equal folders passed over (when there are any), then the parent
// folder and the name: "~/x/a/lib/src/main.c" and "~/x/b/lib/src/main.c"
// give "~/x/a/…/src/main.c" and "~/x/b/…/src/main.c". When no folder differs
// the displays are the parent folder and the name.
void ShortenPathPairForDisplay(NSString* path1, NSString* path2, const PathPairDisplayBlock& block);
