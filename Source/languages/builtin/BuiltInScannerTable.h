#pragma once
// BuiltInScannerTable: which run calculator colours which built-in language
// and which languages can host embedded ones (their embedded-end finder). A
// constant table searched from the top; the first row of the wanted code wins.

#include "languages/XQLMInterface.h"

using RunCalculator = bool (*)(OSType* language, SInt32 start);
// (embedded language, outer language, ignored, start, *end) -> the result offset.
using EmbeddedEndFinder = SInt32 (*)(OSType embedded, OSType outer, SInt32 ignored, SInt32 start, SInt32* end);

struct BuiltInScannerRow {
    OSType language;
    RunCalculator calculator;  // null: none
    EmbeddedEndFinder endFinder;  // null: none
};

// The row of a language, or null when the table has none.
const BuiltInScannerRow* FindBuiltInScannerRow(OSType language);

// The finder of the markup and CSS rows: where an embedded region that
// starts at start ends (the text length when it does not end).
SInt32 FindEmbeddedLanguageEnd(OSType embedded, OSType outer, SInt32 ignored, SInt32 start, SInt32* end);

// Whether a language is one of the markup family ('HTML', 'JSP ', 'PHTM', 'RHTM', 'XML ').
bool IsMarkupLanguage(OSType language);
