#pragma once
// NSString and uniform type identifiers (CoreServices/UTType.h), and escaping
// of chosen characters for URLs. A nil receiver answers nil or NO.

#include "CoreFoundation/CFString.h"

namespace NSStringTypeIdentifiers {

// nil for a nil or empty name; else the preferred type for the name's
// extension (a dynamic type when no known type has it).
NSString* typeIdentifierForFileName(NSString* fileName);
// Whether this type identifier conforms to the other.
bool conformsToContentType(const NSString* self, const NSString* type);
// The string with the given characters, and those never legal in a URL,
// percent-escaped as UTF-8.
NSString* stringByAddingPercentEscapesForCharactersInString(NSString* self, NSString* characters);

}  // namespace NSStringTypeIdentifiers
