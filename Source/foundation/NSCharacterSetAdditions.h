#pragma once
// Character sets made from the class tables of the language scanners and the
// word-boundary code (one class letter per character code: "a" for word
// characters, "-" for break characters), and two fixed sets.

#include "Foundation/NSString.h"

namespace NSCharacterSetAdditions {

constexpr UInt32 kCategoryTableSize = 256;
constexpr UInt32 kUniCategoryTableSize = 65536;

// The characters 1 to size - 1 whose class letter occurs in `classes`
// (character 0 never counts); autoreleased, nil for a null table or classes.
NSCharacterSet* _characterSetFromCharClassesInCategoryTable(const char* table, UInt32 size, const char* classes);

NSCharacterSet* characterSetFromWordCharsInCategoryTable(const char* table);     // 256 entries, "a"
NSCharacterSet* characterSetFromWordCharsInUniCategoryTable(const char* table);  // 65536 entries, "a"
NSCharacterSet* characterSetFromBreakCharsInCategoryTable(const char* table);    // 256 entries, "-"
NSCharacterSet* characterSetFromBreakCharsInUniCategoryTable(const char* table); // 65536 entries, "-"
NSCharacterSet* characterSetFromCharClassesInCategoryTable(const char* table, const char* classes);
NSCharacterSet* characterSetFromCharClassesInUniCategoryTable(const char* table, const char* classes);

// The characters a shell treats specially (ShellSpecialCharacterList in
// StringEscaping.h);
// made once and kept for the life of the process.
NSCharacterSet* shellSpecialCharacters();
// "0123456789ABCDEFabcdef"; made once and kept.
NSCharacterSet* hexadecimalCharacters();

}  // namespace NSCharacterSetAdditions
