#pragma once
// AEStream: descriptors written in one pass, level by level.
//
// A stream holds a stack of open levels. The top level of a plain stream
// (AEStreamOpen) takes exactly one descriptor, which AEStreamClose hands out;
// the top level of an event stream (AEStreamCreateEvent, AEStreamOpenEvent)
// takes parameters (a keyword, then a descriptor) and AEStreamClose hands out
// the event. Inside a list every descriptor is an item; inside a record (or an
// event) every descriptor must follow its keyword (AEStreamWriteKey, or the
// Key forms that write both). A descriptor opened with AEStreamOpenDesc takes
// its bytes from AEStreamWriteData until AEStreamCloseDesc.
//
// Completed levels are moved into their parent, not copied. A call made in the
// wrong place (data outside an open descriptor, a record item without a key,
// a second top-level descriptor, closing what is not open) answers
// errAEStreamBadNesting and leaves the stream as it was.

#include "AppleEvents/AppleEvents.h"

struct OpaqueAEStreamRef;
using AEStreamRef = OpaqueAEStreamRef*;

enum : OSErr {
    errAEStreamBadNesting = -1737,
    errAEStreamAlreadyConverted = -1738,
    errAEDescIsNull = -1739,
};

// A new plain stream; null when memory is short.
AEStreamRef AEStreamOpen();
// Closes the stream and frees it in every case. With a result: the written
// descriptor ({typeNull, null} when nothing was written), or the event of an
// event stream; errAEStreamBadNesting (and result {typeNull, null}) while a
// level is still open. Without a result the written data is discarded.
OSStatus AEStreamClose(AEStreamRef ref, AEDesc* desc);

OSStatus AEStreamOpenDesc(AEStreamRef ref, DescType newType);
OSStatus AEStreamWriteData(AEStreamRef ref, const void* data, Size length);
OSStatus AEStreamCloseDesc(AEStreamRef ref);
OSStatus AEStreamWriteDesc(AEStreamRef ref, DescType newType, const void* data, Size length);
// Writes a copy of the descriptor.
OSStatus AEStreamWriteAEDesc(AEStreamRef ref, const AEDesc* desc);

OSStatus AEStreamOpenList(AEStreamRef ref);
OSStatus AEStreamCloseList(AEStreamRef ref);

// A record of the given type ('reco' for a plain record).
OSStatus AEStreamOpenRecord(AEStreamRef ref, DescType newType);
// Retypes the innermost open record.
OSStatus AEStreamSetRecordType(AEStreamRef ref, DescType newType);
OSStatus AEStreamCloseRecord(AEStreamRef ref);

OSStatus AEStreamWriteKeyDesc(AEStreamRef ref, AEKeyword key, DescType newType, const void* data, Size length);
OSStatus AEStreamOpenKeyDesc(AEStreamRef ref, AEKeyword key, DescType newType);
OSStatus AEStreamWriteKey(AEStreamRef ref, AEKeyword key);

// An event stream over a new event (AECreateAppleEvent addressed by the target
// data); null when the event cannot be made.
AEStreamRef AEStreamCreateEvent(AEEventClass clazz, AEEventID id, DescType targetType, const void* targetData,
                                Size targetLength, SInt16 returnID, SInt32 transactionID);
// An event stream that appends parameters to an existing event. The stream
// takes the event over (it is left {typeNull, null}); AEStreamClose gives it
// back. Null for a null or non-event descriptor.
AEStreamRef AEStreamOpenEvent(AppleEvent* event);
// Adds the keyword to the event's optional parameters ('optk'); event streams only.
OSStatus AEStreamOptionalParam(AEStreamRef ref, AEKeyword key);
