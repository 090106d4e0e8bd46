// The event dispatcher and transactions.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEDispatcher.h"
#include "scripting/ScaffoldUnbuilt.h"

int AEParseSaveOption(const AppleEvent& event) { QL_UNBUILT(); }
int AEGetFileParameter(const AppleEvent& event, AEFileRecord& file) { QL_UNBUILT(); }
