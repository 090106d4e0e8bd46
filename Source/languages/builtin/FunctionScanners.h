#pragma once
// The function scanners of the built-in languages. Each runs between
// ScanBegin and ScanEnd (ScannerState.h) and stops by running off the end
// of the text (ScanEndOfText); failures are thrown as ScanFailure.

#include "languages/XQLMInterface.h"

void ScanCFamilyFunctions(OSType language);
void ScanFortranFunctions(OSType language);
void ScanRezFunctions();
void ScanPascalFunctions();
void ScanPerlFunctions();
void ScanTclFunctions();
void ScanMarkupFunctions(OSType language);
void ScanPHPFunctions();
void ScanVBScriptFunctions();
