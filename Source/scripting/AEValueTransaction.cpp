// Transactions of scriptable values: the begin and end events, over the
// process-wide transaction of the dispatcher.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEServerEvent.h"

int AEValue::HandleBeginTransaction(TAEServerEvent& event, AEResolveState& state) {
    event.CheckForMissedParams();
    SInt32 id = AETransaction::NewID();
    if (!BeginTransaction(id))
        RaiseOSErr(CODE_LOCATION, errAEInTransaction);
    state.result.SetSInt32(id);
    return kAEValueStatusDone;
}

int AEValue::HandleEndTransaction(TAEServerEvent& event, AEResolveState&, bool abort) {
    event.CheckForMissedParams();
    if (!EndTransaction(event.GetTransactionID(), abort))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    return kAEValueStatusDone;
}

bool AEValue::IsInTransaction(long id) { return AETransaction::IsCurrent(SInt32(id)); }

bool AEValue::BeginTransaction(long id) { return AETransaction::Begin(SInt32(id)); }

bool AEValue::EndTransaction(long id, bool) { return AETransaction::End(SInt32(id)); }
