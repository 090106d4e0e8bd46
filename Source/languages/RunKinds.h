#pragma once
// Run kinds ("com.orvane.xqlm.comment", ...) and the preference keys of their
// colours: the run kind with every "." replaced by "•" (U+2022), so that the
// key is one component of a key path.

#include "CoreFoundation/CFString.h"

// The colour key of a run kind (cached; any thread).
NSString* RunKindColorKey(NSString* runKind);
// The run kind of a colour key: every "•" replaced by "." (cached; any thread).
NSString* RunKindForColorKey(NSString* colorKey);
