#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/RunCalculators.h"
void ScanPascalFunctions() {}
void ScanMarkupFunctions(OSType) {}
void ScanPHPFunctions() {}
