#pragma once
// Reads the text form of the scripting dictionary.
//
// One statement per line; "#" starts a comment outside quotes. Texts are in
// double quotes (\" and \\ inside), UTF-8, and must have a Mac OS Roman
// form. Codes are four characters in single quotes ('docu', 'ID  ') or a
// hexadecimal number (0xA6526566). Blocks close with "end".
//
//   dictionary [version 1.0] [language 0] [script 0]     (optional, first)
//   suite "Standard Suite" 'core' [level 1] [version 1]
//     description "..."
//     event "count" 'core' 'cnte'
//       description "..."
//       reply 'long' "the number of elements" [flags]
//       direct 'obj ' "the object" [flags]
//       parameter "each" 'kocl' 'type' "the class" [flags]
//     end
//     class "document" 'docu' [plural "documents"]
//       description "..."
//       inherits 'cobj'
//       property "name" 'pnam' 'utxt' "the name" [flags]
//       element 'cwin' [key forms]
//     end
//     comparison "equals" '=   ' "..."
//     enumeration 'savo'
//       enumerator "yes" 'yes ' "..."
//     end
//   end
//
// Flags: optional, list, enumerated, readwrite, changesstate, reference,
// target, nottarget, exclusive, enumsaretypes, plural, masculine, feminine,
// apostrophe, or a number; several are combined. Key forms: index, name,
// id, range, test, relative, property, or a code.
//
// "inherits" becomes a 'c@#^' property at the front of the class (several
// are kept in order); "plural" adds a second class record of the same ID
// with the plural name and a 'c@#!' property marking it plural.

#include "Dictionary.h"

#include <stdexcept>
#include <string>

namespace aete {

class SourceError : public std::runtime_error {
public:
    SourceError(int line, const std::string& message) : std::runtime_error(message), fLine(line) {}
    int line() const { return fLine; }

private:
    int fLine;
};

// The dictionary of the source text; SourceError names the line of the first fault.
Dictionary ReadDictionarySource(const std::string& text);

}  // namespace aete
