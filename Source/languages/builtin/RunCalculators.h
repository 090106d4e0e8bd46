#pragma once
// The run calculators of the built-in languages (type RunCalculator of
// BuiltInScannerTable). Each colours the text of the current block of
// StdScanState from a start offset on, sending runs of *language through the
// host's addRun callback, and answers whether calculation is to go on. A
// calculator may replace *language with an embedded language it has reached,
// or with 0 to hand control back to the outer (markup) language. They keep
// nothing between calls except what StdScanState names.

#include "languages/XQLMInterface.h"

bool CalcCFamilyRuns(OSType* language, SInt32 start);
bool CalcFortranRuns(OSType* language, SInt32 start);
bool CalcPascalRuns(OSType* language, SInt32 start);
bool CalcTclRuns(OSType* language, SInt32 start);
bool CalcP4Runs(OSType* language, SInt32 start);
bool CalcPerlRuns(OSType* language, SInt32 start);
bool CalcMarkupRuns(OSType* language, SInt32 start);
bool CalcPHPRuns(OSType* language, SInt32 start);
bool CalcVBScriptRuns(OSType* language, SInt32 start);

// Embedded languages coloured by their own modules (Part of the embedding rules).
bool CalcEmbeddedJavaScriptRuns(OSType* language, SInt32 start);
bool CalcEmbeddedJavaRuns(OSType* language, SInt32 start);
bool CalcEmbeddedRubyRuns(OSType* language, SInt32 start);
bool CalcEmbeddedCSSRuns(OSType* language, SInt32 start);
