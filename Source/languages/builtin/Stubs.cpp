#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/RunCalculators.h"
void ScanRezFunctions() {}
void ScanPascalFunctions() {}
void ScanMarkupFunctions(OSType) {}
void ScanPHPFunctions() {}
