#pragma once
// The search CTextStorage::FindAndMark marks with. Grep searching belongs to
// the find layer, which the application installs here at start-up; until
// then, and after it is removed, FindAndMark answers errAEEventNotHandled.

#include "CoreFoundation/CFString.h"

class CTextStorage;

// Marks every non-empty match of the grep pattern in the storage's text with
// a marker named by the name template expanded on the match (clearing the
// old markers first when asked); true when at least one marker was made,
// else false with the status in *err (noErr when nothing matched).
using TextStorageFindAndMark = bool (*)(CTextStorage* storage, CFStringRef searchPattern, CFStringRef namePattern,
                                        bool clearFirst, OSErr* err);

// Installs the search (null removes it); main thread.
void SetTextStorageFindAndMark(TextStorageFindAndMark search);
