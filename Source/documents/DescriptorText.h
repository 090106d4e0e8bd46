#pragma once
// The text of an Apple-event descriptor as characters with LF line breaks.

#include "AppleEvents/AEDataModel.h"

// Line-break kinds (those of foundation/DocumentTextServices.h: 0 CR, 1 LF,
// 2 CRLF, 3 Unicode separators).
using LineBreakKind = int;

// A new buffer (delete[] by the caller) with the descriptor's text: an object
// specifier is resolved and its token taken as Unicode text; any other
// descriptor is coerced to Unicode text. Every line break becomes LF; *kind
// (when given) is the kind of the first one, LF when there is none; *count
// the number of characters. Raises memFullErr without memory, paramErr without a
// descriptor, and the resolution's or coercion's error.
UniChar* CopyDescTextAsUniChars(const AEDesc* descriptor, UInt32* count, LineBreakKind* kind);
