#pragma once
// Run kinds ("com.orvane.xqlm.comment", ...) and the preference keys of their
// colours: the run kind with every "." replaced by "•" (U+2022), so that the
// key is one component of a key path.

#include "CoreFoundation/CFString.h"

// The colour key of a run kind (cached; any thread).
NSString* RunKindColorKey(NSString* runKind);
// The run kind of a colour key: every "•" replaced by "." (cached; any thread).
NSString* RunKindForColorKey(NSString* colorKey);

// Old run-kind numbers. 0-28 are the common kinds of every language; from
// 256 a number is the position (+ 256) in the table of its language (HTML for
// 'HTML', 'PHTM', 'RHTM' and 'XML '; Perl; PHP; grep patterns for 'GrpS' and
// 'GrpR'; shell for 'Shel' and 'ShWk'). Any thread.

// The kind that stands for a number without one.
extern NSString* const kXQLMUnmappedRunKind;  // "com.orvane.xqlm.unmapped-run-kind"
// The number that stands for a kind without one.
enum : SInt32 { kXQLMNoLegacyRunKindIndex = 0x8001 };

// The kind of an old number (kXQLMUnmappedRunKind for a negative or
// unassigned number, or one beyond its language's table). The string lives
// as long as the process, as a run array needs of its kinds.
NSString* RunKindForLegacyIndex(OSType language, SInt32 index);
// The number of a kind: the common table first, then the language's
// ('PHTM' reads the HTML and PHP tables together); kXQLMNoLegacyRunKindIndex
// when neither has it.
SInt32 LegacyIndexForRunKind(OSType language, NSString* runKind);
