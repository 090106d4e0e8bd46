/*
 * Supplies a ScanMarkupFunctions that does nothing for any language.
 */
#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/RunCalculators.h"
void ScanMarkupFunctions(OSType) {}
