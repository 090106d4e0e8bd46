// Apple-event handler tables, dispatch, the current event, suspension and
// interaction with the user.

#include "AppleEvents/AEEventHandlers.h"

#include "AppleEvents/AEEventDispatch.h"
#include "AppleEvents/AEStorage.h"
#include "Runtime/PlatformRuntime.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace ae;

namespace {

// ---------------------------------------------------------------------------
// Tables

struct HandlerEntry {
    AEEventHandlerUPP handler;
    SRefCon refcon;
};
using HandlerKey = std::pair<AEEventClass, AEEventID>;
using HandlerTable = std::map<HandlerKey, HandlerEntry>;

// Guards both tables. It is not recursive and is held just for a lookup or a change, never while a
// handler runs.
std::mutex gTablesMutex;
HandlerTable gApplicationTable;
HandlerTable gSystemTable;

HandlerTable& TableOf(Boolean isSysHandler) { return isSysHandler ? gSystemTable : gApplicationTable; }

// The entry that serves the class and ID: exact first, then the wildcards.
bool FindServingHandler(const HandlerTable& table, AEEventClass eventClass, AEEventID eventID,
                        HandlerEntry* entry) {
    // Order decides between overlapping entries: with ('aevt', '****') and ('****', 'quit') both
    // installed, an 'aevt'/'quit' event goes to the first, because the class wildcard is tried
    // last but one.
    const HandlerKey candidates[] = {
        {eventClass, eventID},
        {eventClass, typeWildCard},
        {typeWildCard, eventID},
        {typeWildCard, typeWildCard},
    };
    for (const auto& key : candidates) {
        auto found = table.find(key);
        if (found != table.end()) {
            *entry = found->second;
            return true;
        }
    }
    return false;
}

// Copies the entry out under the lock, so the handler is called with the lock released and may
// itself install or remove handlers without deadlocking.
bool ServingHandler(Boolean isSysHandler, AEEventClass eventClass, AEEventID eventID, HandlerEntry* entry) {
    std::lock_guard lock(gTablesMutex);
    return FindServingHandler(TableOf(isSysHandler), eventClass, eventID, entry);
}

// ---------------------------------------------------------------------------
// Events being handled (main thread only)

constexpr int kMaximumDispatchDepth = 64;

std::vector<DispatchRecordPtr> gActive;     // handlers running, innermost last
std::vector<DispatchRecordPtr> gSuspended;  // waiting for AEResumeTheCurrentEvent
// Normally the innermost of gActive, but AESetTheCurrentEvent can point it at a suspended record
// or clear it. As a shared pointer it also keeps its record alive.
DispatchRecordPtr gCurrent;

// Matches by data handle, not by content: a plain copy of the descriptor finds the record, while
// one with its own storage does not. The search runs from the back, so the innermost record is met
// first. A null pointer or an empty descriptor finds nothing.
DispatchRecordPtr FindRecord(const std::vector<DispatchRecordPtr>& records, const AppleEvent* event) {
    if (!event || !event->dataHandle)
        return nullptr;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if ((*it)->event.dataHandle == event->dataHandle)
            return *it;
    return nullptr;
}

// Does nothing when the record is not in the list. This may drop the last reference, so a caller
// that goes on using the record must hold its own pointer.
void Forget(std::vector<DispatchRecordPtr>& records, const DispatchRecord* record) {
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [record](const DispatchRecordPtr& r) { return r.get() == record; }),
                  records.end());
}

// Makes the record the current, running event for the scope.
class StHandling {
public:
    // The previous current event is saved before gCurrent changes. When the handler of A sends B
    // to its own process, gActive goes from [A] to [A, B] with B current, then back to [A] with A
    // current.
    explicit StHandling(const DispatchRecordPtr& record) : fRecord(record), fPreviousCurrent(gCurrent) {
        gActive.push_back(record);
        gCurrent = record;
        // Set afresh for a resumed record too. AESuspendTheCurrentEvent acts only in this state,
        // and a different state after the handler means the event must not be finished by the
        // caller.
        fRecord->state = DispatchRecord::State::Dispatching;
    }
    // Also undoes any AESetTheCurrentEvent the handler made. The record's state is left alone,
    // because Dispatch and AEResumeTheCurrentEvent read it after this scope ends.
    ~StHandling() {
        Forget(gActive, fRecord.get());
        gCurrent = fPreviousCurrent;
    }
    StHandling(const StHandling&) = delete;
    StHandling& operator=(const StHandling&) = delete;

private:
    DispatchRecordPtr fRecord;
    DispatchRecordPtr fPreviousCurrent;
};

int gDispatchDepth = 0;

// Counts nested Dispatch calls, so that handlers which keep sending events to their own process
// are stopped before they exhaust the stack.
class StDispatchDepth {
public:
    StDispatchDepth() { ++gDispatchDepth; }
    ~StDispatchDepth() { --gDispatchDepth; }
    StDispatchDepth(const StDispatchDepth&) = delete;
    StDispatchDepth& operator=(const StDispatchDepth&) = delete;
    // The count already includes the asking call: 64 nested dispatches run and the 65th is
    // refused.
    bool tooDeep() const { return gDispatchDepth > kMaximumDispatchDepth; }
};

// Answers 0 when the attribute can't be read, so callers have to look at err rather than at the
// code.
FourCharCode CodeAttribute(const AppleEvent& event, AEKeyword keyword, OSErr* err) {
    FourCharCode code = 0;
    *err = AEGetAttributePtr(&event, keyword, typeType, nullptr, &code, sizeof code, nullptr);
    return code;
}

bool StillDispatching(const DispatchRecord& record) { return record.state == DispatchRecord::State::Dispatching; }

// Offers the event to the application's handler, then to the system's.
OSErr CallTableHandlers(DispatchRecord& record) {
    OSErr err = noErr;
    AEEventClass eventClass = CodeAttribute(record.event, keyEventClassAttr, &err);
    if (err)
        return errAENotAppleEvent;
    AEEventID eventID = CodeAttribute(record.event, keyEventIDAttr, &err);
    if (err)
        return errAENotAppleEvent;
    for (Boolean isSystem : {Boolean(false), Boolean(true)}) {
        HandlerEntry entry;
        if (!ServingHandler(isSystem, eventClass, eventID, &entry))
            continue;
        // The handler works on the record's own reply, so whatever it puts there is what Finish
        // later delivers.
        OSErr status = entry.handler(&record.event, &record.reply, entry.refcon);
        // Only errAEEventNotHandled passes the event on to the system's table. A handler that
        // suspended the event keeps it even with that answer; otherwise a second handler would
        // work on an event that is to be answered later.
        if (status != errAEEventNotHandled || !StillDispatching(record))
            return status;
    }
    return errAEEventNotHandled;
}

// The SInt32 parameter widens an OSErr to the four bytes that typeSInt32 announces; passing the
// address of a two-byte value would not match the size.
OSErr PutErrorNumber(AppleEvent* reply, SInt32 status) {
    return AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &status, sizeof status);
}

// Asks for the size alone, so no value is fetched or coerced.
bool HasErrorNumber(const AppleEvent& reply) {
    return AESizeOfParam(&reply, keyErrorNumber, nullptr, nullptr) == noErr;
}

AEInteractAllowed gInteractionAllowed = kAEInteractWithLocal;

// Does nothing without the platform runtime or a QApplication, when there are no widgets to ask
// for.
void BringApplicationForward() {
    if (!StPlatformRuntime::exists() || !qApp)
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible()) {
                window = candidate;
                break;
            }
        }
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

// The fallback stands in both for a missing attribute and for one that can't be read as SInt32.
SInt32 SInt32Attribute(const AppleEvent& event, AEKeyword keyword, SInt32 fallback) {
    SInt32 value = fallback;
    if (AEGetAttributePtr(&event, keyword, typeSInt32, nullptr, &value, sizeof value, nullptr) != noErr)
        return fallback;
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

namespace ae {

DispatchRecord::DispatchRecord(AppleEvent event_, AppleEvent reply_, Delivery delivery_)
    : event(event_), reply(reply_), delivery(std::move(delivery_)) {}

namespace {

// Compared with the item count of a single container, not with a total: two lists of 6000 items
// each do not reach it.
constexpr size_t kManyDescriptors = 10000;

// Whether the descriptor holds many items in its first levels (a reply whose
// result record carries the list of every match of a search).
bool HoldsManyItems(const AEDesc& desc, int levels = 3) {
    // The level budget covers the case above: the reply is checked at 3, its result record at 2
    // and the list of matches at 1; at 0 the descent stops. IsStructured has to come first, since
    // the items are read through dataHandle.
    if (!IsStructured(desc) || levels == 0)
        return false;
    const std::vector<Item>& items = desc.dataHandle->items;
    if (items.size() >= kManyDescriptors)
        return true;
    return std::any_of(items.begin(), items.end(),
                       [levels](const Item& item) { return HoldsManyItems(item.desc, levels - 1); });
}

// Disposes of the descriptor; one of many items on a thread of its own, so
// that freeing millions of nodes does not hold up the main loop.
void DisposeSoonerOrLater(AEDesc& desc) {
    if (HoldsManyItems(desc)) {
        // Emptying desc first leaves the new thread as the sole owner of the data, so the dying
        // record can't dispose of it a second time.
        AEDesc taken = std::exchange(desc, AEDesc{typeNull, nullptr});
        try {
            std::thread([taken]() mutable { AEDisposeDesc(&taken); }).detach();
            return;
        } catch (const std::system_error&) {
            // std::thread throws when no thread can be started; the descriptor is then put back
            // and disposed of on this thread, which is slower but leaks nothing.
            desc = taken;
        }
    }
    AEDisposeDesc(&desc);
}

}  // namespace

// Frees without answering: the delivery is called by Finish alone. The reply may already be
// {typeNull} here if the delivery moved it out.
DispatchRecord::~DispatchRecord() {
    AEDisposeDesc(&event);
    DisposeSoonerOrLater(reply);
}

OSErr MakeReplyFor(const AppleEvent& event, AppleEvent* reply) {
    // These values stay in place when the event lacks the attribute, which is why the results of
    // the two reads are ignored.
    AEReturnID returnID = 0;
    AETransactionID transactionID = kAnyTransactionID;
    AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, nullptr);
    AEGetAttributePtr(&event, keyTransactionIDAttr, typeSInt32, nullptr, &transactionID, sizeof transactionID,
                      nullptr);
    if (returnID == kAutoGenerateReturnID)
        returnID = 0;  // never a fresh ID: the sender matches the reply by this one
    // The reply needs no target address, because it travels back through the record's delivery.
    AEAddressDesc noAddress{typeNull, nullptr};
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, &noAddress, returnID, transactionID, reply);
}

OSErr SetEventSource(AppleEvent* event, AEEventSource source) {
    // Copied into an SInt16 so that the address and size match typeSInt16, the type
    // AEInteractWithUser reads it back as.
    SInt16 value = source;
    return AEPutAttributePtr(event, keyEventSourceAttr, typeSInt16, &value, sizeof value);
}

void ResetParameterReads(AppleEvent* event) {
    // Rules out {typeNull} and other non-events before dataHandle is followed.
    if (!event || KindOf(*event) != Kind::event)
        return;
    for (auto& item : event->dataHandle->items)
        item.wasRead = false;
}

OSErr Dispatch(const DispatchRecordPtr& record) {
    StDispatchDepth depth;
    if (depth.tooDeep()) {
        // A refused event is still finished, so its sender gets errAEEventFailed in the reply
        // instead of waiting for an answer.
        Finish(*record, errAEEventFailed);
        return errAEEventFailed;
    }
    OSErr status;
    {
        // The scope closes before Finish, so the delivery runs with gActive and gCurrent already
        // back to the outer event.
        StHandling handling(record);
        status = CallTableHandlers(*record);
    }
    // For a suspended event the status is returned but not put in the reply; the reply waits for
    // AEResumeTheCurrentEvent.
    if (StillDispatching(*record))
        Finish(*record, status);
    return status;
}

void Finish(DispatchRecord& record, OSErr status) {
    if (record.state == DispatchRecord::State::Finished)
        return;
    // Set before the delivery runs, so a nested Finish on the same record returns at once and the
    // reply goes out a single time.
    record.state = DispatchRecord::State::Finished;
    Forget(gSuspended, &record);
    // Skipped when no reply is wanted ({typeNull}), and an 'errn' the handler wrote itself wins
    // over its returned status.
    if (status != noErr && KindOf(record.reply) == Kind::event && !HasErrorNumber(record.reply))
        PutErrorNumber(&record.reply, status);
    if (record.delivery) {
        // Moved to a local so that the function and whatever it captured are released when this
        // call ends, not when the record dies. The explicit null is needed because a moved-from
        // std::function has no specified content.
        auto delivery = std::move(record.delivery);
        record.delivery = nullptr;
        delivery(&record.reply);
    }
}

size_t CountSuspendedEvents() { return gSuspended.size(); }

}  // namespace ae

// ---------------------------------------------------------------------------
// Tables

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler) {
    // kAEUseStandardDispatch is a marker with all bits set, not a function; once in a table it
    // would be called like any handler.
    if (!handler || handler == kAEUseStandardDispatch)
        return paramErr;
    std::lock_guard lock(gTablesMutex);
    TableOf(isSysHandler)[{theAEEventClass, theAEEventID}] = {handler, handlerRefcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler) {
    // Lookup, comparison and removal share one lock, so another thread can't replace the entry
    // between the check and the erase.
    std::lock_guard lock(gTablesMutex);
    auto& table = TableOf(isSysHandler);
    auto found = table.find({theAEEventClass, theAEEventID});
    if (found == table.end() || (handler && found->second.handler != handler))
        return errAEHandlerNotFound;
    table.erase(found);
    return noErr;
}

OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean isSysHandler) {
    std::lock_guard lock(gTablesMutex);
    auto& table = TableOf(isSysHandler);
    auto found = table.find({theAEEventClass, theAEEventID});
    if (found == table.end())
        return errAEHandlerNotFound;
    // The outputs are written only for a found entry; after errAEHandlerNotFound they keep their
    // old values.
    if (handler)
        *handler = found->second.handler;
    if (handlerRefcon)
        *handlerRefcon = found->second.refcon;
    return noErr;
}

// ---------------------------------------------------------------------------
// The current event and suspension

OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent) {
    if (!theAppleEvent)
        return paramErr;
    // The copy shares the record's data handle, which is what FindRecord compares, so it can be
    // passed on to the suspend, resume and set calls.
    if (gCurrent)
        *theAppleEvent = gCurrent->event;  // borrowed: the record owns it
    else
        AEInitializeDescInline(theAppleEvent);
    return noErr;
}

OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent) {
    if (!theAppleEvent)
        return paramErr;
    // Accepting {typeNull} lets a caller save the current event, change it and restore it even
    // when there was none.
    if (theAppleEvent->descriptorType == typeNull && !theAppleEvent->dataHandle) {
        gCurrent = nullptr;
        return noErr;
    }
    DispatchRecordPtr record = FindRecord(gActive, theAppleEvent);
    if (!record)
        record = FindRecord(gSuspended, theAppleEvent);
    if (!record)
        return errAENotAppleEvent;
    gCurrent = record;
    return noErr;
}

OSErr AESuspendTheCurrentEvent(const AppleEvent* theAppleEvent) {
    DispatchRecordPtr record = FindRecord(gActive, theAppleEvent);
    // Suspending an event again after its handler has returned succeeds without effect.
    if (!record)
        return FindRecord(gSuspended, theAppleEvent) ? OSErr(noErr) : OSErr(errAENotAppleEvent);
    // A suspended record stays in gActive until its handler returns; this check keeps a second
    // call in that time from listing it twice.
    if (record->state == DispatchRecord::State::Dispatching) {
        record->state = DispatchRecord::State::Suspended;
        gSuspended.push_back(record);
    }
    return noErr;
}

OSErr AEResumeTheCurrentEvent(const AppleEvent* theAppleEvent, const AppleEvent* reply, AEEventHandlerUPP dispatcher,
                              SRefCon handlerRefcon) {
    // This local pointer keeps the record alive once Forget has dropped the list's reference.
    DispatchRecordPtr record = FindRecord(gSuspended, theAppleEvent);
    if (!record)
        return errAENotAppleEvent;
    // Taken off the list before any handler runs: a second resume then gets errAENotAppleEvent,
    // and a handler that suspends the event again adds it anew.
    Forget(gSuspended, record.get());
    // A reply other than the one handed to the handler replaces it.
    if (reply && reply->dataHandle && KindOf(record->reply) == Kind::event &&
        reply->dataHandle != record->reply.dataHandle) {
        AppleEvent replacement{typeNull, nullptr};
        // The old reply is disposed of only after the copy succeeded; on failure the record keeps
        // it. The caller's own reply is copied, not taken over.
        if (AEDuplicateDesc(reply, &replacement) == noErr) {
            AEDisposeDesc(&record->reply);
            record->reply = replacement;
        }
    }
    // Has to precede the calls below, since kAENoDispatch is a null pointer. With noErr, Finish
    // adds no 'errn'.
    if (dispatcher == kAENoDispatch) {
        Finish(*record, noErr);
        return noErr;
    }
    OSErr status;
    {
        StHandling handling(record);
        status = dispatcher == kAEUseStandardDispatch ? CallTableHandlers(*record)
                                                      : dispatcher(&record->event, &record->reply, handlerRefcon);
    }
    if (StillDispatching(*record))
        Finish(*record, status);
    // Reports that the resume took place; the handler's own status reaches the sender through the
    // reply.
    return noErr;
}

// ---------------------------------------------------------------------------
// Interaction

OSErr AESetInteractionAllowed(AEInteractAllowed level) {
    // The level is a plain SInt8, so values outside 0 to 2 can arrive and are refused with the old
    // level kept.
    if (level < kAEInteractWithSelf || level > kAEInteractWithAll)
        return paramErr;
    gInteractionAllowed = level;
    return noErr;
}

OSErr AEGetInteractionAllowed(AEInteractAllowed* level) {
    if (!level)
        return paramErr;
    *level = gInteractionAllowed;
    return noErr;
}

OSErr AEInteractWithUser(SInt32, NMRecPtr, AEIdleUPP) {
    if (gCurrent) {
        const AppleEvent& event = gCurrent->event;
        // The attribute can carry other flags beside the mode, so the mask is needed for the
        // comparison to work. A missing attribute counts as kAECanInteract.
        SInt32 interaction = SInt32Attribute(event, keyInteractLevelAttr, kAECanInteract) & kAEInteractionModeMask;
        if (interaction == kAENeverInteract)
            return errAENoUserInteraction;
        // An event without a source attribute is treated as sent by this process, which no level
        // excludes.
        SInt32 source = kAESameProcess;
        SInt16 esrc = 0;
        if (AEGetAttributePtr(&event, keyEventSourceAttr, typeSInt16, nullptr, &esrc, sizeof esrc, nullptr) ==
            noErr)
            source = esrc;
        // At the default kAEInteractWithLocal, a kAELocalProcess sender passes both tests and a
        // kAERemoteProcess one fails the second. At kAEInteractWithSelf both fail the first.
        bool fromElsewhere = source == kAELocalProcess || source == kAERemoteProcess;
        if (fromElsewhere && gInteractionAllowed == kAEInteractWithSelf)
            return errAENoUserInteraction;
        if (source == kAERemoteProcess && gInteractionAllowed != kAEInteractWithAll)
            return errAENoUserInteraction;
    }
    BringApplicationForward();
    return noErr;
}
