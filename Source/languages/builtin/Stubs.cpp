#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/RunCalculators.h"
bool CalcVBScriptRuns(OSType*, SInt32) { return true; }
void ScanFortranFunctions(OSType) {}
void ScanRezFunctions() {}
void ScanPascalFunctions() {}
void ScanPerlFunctions() {}
void ScanTclFunctions() {}
void ScanMarkupFunctions(OSType) {}
void ScanPHPFunctions() {}
void ScanVBScriptFunctions() {}
