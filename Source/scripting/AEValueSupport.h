#pragma once
// Helpers shared by the files of the scriptable-value base (AEValue*.cpp).

#include "scripting/AEValue.h"

#include <functional>

class AETypeList;
class Exception;

// The pointer form of a setter, as the ...ViaPtr helpers call it.
using AEPointerSetter = std::function<bool(const void* data, Size size, DescType type, AEFlags flags)>;

// The descriptor given to a pointer-form setter: with kAEFlagConverted
// nothing (false); when a type other than 0, '****', 'best' or the
// descriptor's own is asked, the descriptor is coerced to it first (false
// when it does not coerce); then its bytes and type go to setter with
// kAEFlagConverted added.
bool AESetViaPtr(const AEDesc& data, DescType type, AEFlags flags, const AEPointerSetter& setter);

// The one type of a requested list of exactly one entry, else '****'.
DescType AESingleRequestedType(AETypeList* requested);

// Called from the handler of an exception raised for one item of a walk.
// When the walk's count is not known, a missing object (errAENoSuchObject) or an index
// past the end (errAEIndexTooLarge) means the walk has run past its last item: the answer
// is false and the walk ends with status 8. Any other exception is rethrown
// unless kAEFlagContinueOnError is set; then the answer is true and the walk
// goes on.
bool AEWalkGoesOnAfterException(const Exception& error, AEFlags flags, bool countKnown);
