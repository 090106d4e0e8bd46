#pragma once
// FindAllInTextStorage: every match of a pattern in the whole text of a
// storage, appended to a range list one range per match (never merged). The
// quick-find bar runs it on a background queue, the text view's live
// highlighting on the main thread.
//
// Options are read as the find settings record holds them: 'SMod' ('Ltrl'
// literal, the default, or 'Grep'), 'Case' (case-sensitive, default false),
// 'Wrds' (entire word, default false); other keys are ignored, a null record
// gives the defaults.
//
// Cancelling: the operation (may be null) is tested before the text is read
// and after every match; its flag also stops a grep match and a literal scan
// within a slice of the text, so that a cancelled search over a long text
// without matches returns soon. Ranges found before the cancel stay in
// results.
//
// Threads: the storage's text is read without a lock. A caller on another
// thread takes the characters on the main thread first (StTextCharacters)
// and uses FindAllInCharacters; it listens for
// "TextStorageContentsWillRealloc" and then cancels and waits, so the buffer
// never moves or goes while the search reads it.
//
// Results: noErr; paramErr for a null pattern or results list;
// userCanceledErr when the operation was or became cancelled; memFullErr
// when memory fails; the grep compiler's or matcher's status.

#include "CoreFoundation/CFString.h"
#include "foundation/CRangeList.h"

struct AEDesc;
class CTextStorage;
class NSOperation;

OSErr FindAllInTextStorage(CTextStorage* storage, CFStringRef pattern, const AEDesc* options,
                           NSOperation* operation, CRangeList* results);

// The same over characters already taken from a storage (or any text).
OSErr FindAllInCharacters(const UniChar* text, SInt32 textLength, CFStringRef pattern, const AEDesc* options,
                          NSOperation* operation, CRangeList* results);
