// Transactions of scriptable values.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEValue.h"
#include "scripting/ScaffoldUnbuilt.h"

int AEValue::HandleBeginTransaction(TAEServerEvent& event, AEResolveState& state) { QL_UNBUILT(); }
int AEValue::HandleEndTransaction(TAEServerEvent& event, AEResolveState& state, bool abort) { QL_UNBUILT(); }
bool AEValue::IsInTransaction(long id) { QL_UNBUILT(); }
bool AEValue::BeginTransaction(long id) { QL_UNBUILT(); }
bool AEValue::EndTransaction(long id, bool abort) { QL_UNBUILT(); }
