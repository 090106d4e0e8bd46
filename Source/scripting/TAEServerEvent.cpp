// Server events: serving, finishing, failing and suspending one incoming event.

#include "scripting/TAEServerEvent.h"

#include "AppleEvents/AERedaction.h"
#include "AppleEvents/AESend.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"
#include "foundation/PreferenceQueries.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAppleEvent.h"
#include "scripting/TAEResultStream.h"

namespace {

constexpr AEEventID kAEDoObjectsExist = 'doex';

bool DebuggingAppleEvents() { return GetDiagnosticPreference(CFSTR("DebugAppleEvents")); }

void LogEventLine(const char* prefix, const AppleEvent& event) {
    DebugLogAppendUTF8(0, prefix);
    DebugLogAppendUTF8(0, AEPrintRedactedDescToString(&event));
    DebugLogAppendUTF8(kDebugLogAtOnce, "");
}

bool IsExistenceEvent(const AEEvent& event) {
    return event.GetEventClass() == kAECoreSuite && event.GetEventID() == kAEDoObjectsExist;
}

// The error a final dispatch status stands for; 0 for a status that needs none.
OSStatus ErrorForStatus(int status) {
    switch (status) {
    case kAEValueStatusNoSuchObject:
        return errAENoSuchObject;
    case kAEValueStatusCancelled:
    case kAEValueStatusUserCanceled:
        return userCanceledErr;
    case kAEValueStatusNoInteraction:
        return noUserInteractionAllowed;
    default:
        return noErr;
    }
}

void PutFalseAsResult(AppleEvent& reply) {
    Boolean no = false;
    CAERecord::Over(reply).PutParamPtr(keyDirectObject, &no, sizeof no, typeBoolean, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TAEServerEvent::TAEServerEvent(const AppleEvent& event, const AppleEvent& reply, AEDispatcher* dispatcher)
    : AEEvent(event, reply), fDispatcher(dispatcher) {
    const CAppleEvent& record = CAppleEvent::Over(fEvent);
    record.GetParamDesc(keyAERequestedType, fRequestedTypes, typeAEList, kAEFlagQuiet);
    SInt32 transaction = 0;
    if (record.GetAttributePtr(keyTransactionIDAttr, &transaction, sizeof transaction, typeSInt32, nullptr,
                               kAEFlagQuiet))
        fTransactionID = transaction;
}

TAEServerEvent::~TAEServerEvent() = default;

SmartPtr<TAEServerEvent> TAEServerEvent::New(const AppleEvent& event, const AppleEvent& reply,
                                             AEDispatcher* dispatcher) {
    return SmartPtr<TAEServerEvent>(new TAEServerEvent(event, reply, dispatcher));
}

SmartPtr<AEValue> TAEServerEvent::GetDefaultTarget() {
    if (!fDispatcher)
        return AEValue::GetDefaultTarget(errAENoSuchObject);
    return fDispatcher->GetDefaultTarget(*this);
}

// ---------------------------------------------------------------------------
// Serving

void TAEServerEvent::Serve() {
    try {
        fTargetKeyword = fDispatcher ? fDispatcher->FindTarget(*this, fTarget, kAEFlagQuiet) : 0;
        const int status = fTarget.Dispatch(*this, &fSecond);
        if (status == kAEValueStatusNotHandled)
            FailNotHandled();
        if (OSStatus err = ErrorForStatus(status))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (const Exception&) {
        if (!IsExistenceEvent(*this))
            throw;
        if (fReply.descriptorType != typeNull)
            PutFalseAsResult(fReply);
        CheckForMissedParams();
        fError = noErr;
    }
}

int TAEServerEvent::SetResultValue(AEValue* value, AEValueKind kind) { return fTarget.SetValue(value, kind); }

void TAEServerEvent::SetResultDesc(AEDesc& desc, bool adopt) {
    if (adopt)
        fTarget.result.Adopt(desc);
    else
        CAEDesc::AssignCopy(desc, fTarget.result);
}

void TAEServerEvent::SetReplyType(DescType type, AEFlags flags) {
    fReplyType = type;
    fReplyFlags = flags;
}

SmartPtr<TAEResultStream> TAEServerEvent::SetResultStream(TAEResultStream* stream) {
    SmartPtr<TAEResultStream> previous = fResultStream;
    fResultStream = stream;
    return previous;
}

// ---------------------------------------------------------------------------
// Missed parameters and failures

void TAEServerEvent::CheckForMissedParams() {
    if (fMissedParamsChecked)
        return;
    fMissedParamsChecked = true;
    DescType missed = 0;
    CAppleEvent::Over(fEvent).GetAttributePtr(keyMissedKeywordAttr, &missed, sizeof missed, typeType, nullptr,
                                              kAEFlagQuiet | kAEFlagCoercionQuiet);
    if (missed == 0)
        return;
    if (DebuggingAppleEvents()) {
        DebugLogAppendUTF8(0, "Param missed: ");
        DebugLogOSType(missed, 0);
        DebugLogAppendUTF8(0, " ");
    }
    FailNotHandled();
}

void TAEServerEvent::FailNotHandled() {
    if (DebuggingAppleEvents())
        LogEventLine("   Not handled: ", fEvent);
    if (fError >= 0)
        fError = errAEEventNotHandled;
    FinishNotHandled();
    RaiseEventNotHandled();
}

void TAEServerEvent::Fail(const Exception& exception) {
    if (fFinished)
        return;
    SmartPtr<TAEServerEvent> keepAlive(this);  // finishing a suspended event drops its own reference
    fError = exception.GetError();
    if (fError != errAEEventNotHandled) {
        try {
            if (fReply.descriptorType != typeNull)
                exception.PutErrorInReply(&fReply, false);
            Finish();
        } catch (const Exception& failure) {
            failure.Log(false);
        }
    }
    Finish();
}

// ---------------------------------------------------------------------------
// Finishing

void TAEServerEvent::Done() {
    if (!fSuspended)
        Finish();
    fDone = true;
}

void TAEServerEvent::Finish() {
    if (fFinished)
        return;
    fFinished = true;
    OSStatus error = GetErrorCode();
    if (error != errAEEventNotHandled || fSuspended) {
        if (error == noErr && !fMissedParamsChecked && DebuggingAppleEvents())
            DebugLogAppendUTF8(kDebugLogAtOnce, "No one called CheckForMissedParams()");
        if (fReply.descriptorType == typeNull) {
            if (!AEEventIsFromOwnProcess(*this))
                ShowCoalescedErrorAlert(error);
        } else {
            if (error == noErr && fReplyType != typeNull)
                error = WriteResult();
            if (error != noErr)
                PutErrorNumberAndText(error);
        }
    }
    if (fSuspended)
        Resume();
}

OSErr TAEServerEvent::WriteResult() {
    try {
        if (!fResultStream)
            return BuildReply();
        fResultStream->OpenStream();
        fResultStream->AddTarget(fTarget);
        fResultStream->CloseStream();
        CAERecord::Over(fReply).PutParamDesc(keyDirectObject, fResultStream->ApplyCoercion(), 0);
    } catch (const Exception& e) {
        if (OSErr err = e.PutErrorInReply(&fReply, false))
            LogErrorAtLocation(CODE_LOCATION, err);
    }
    return noErr;
}

void TAEServerEvent::PutErrorNumberAndText(OSStatus error) {
    CAERecord& reply = CAERecord::Over(fReply);
    if (!reply.HasKey(keyErrorString)) {
        if (auto text = Adopt(CreateErrorDescriptionString(error))) {
            try {
                reply.PutCFString(keyErrorString, text, 0);
            } catch (const Exception& e) {
                e.Log(false);
            }
        }
    }
    if (!reply.HasKey(keyErrorNumber)) {
        SInt32 number = error;
        reply.PutParamPtr(keyErrorNumber, &number, sizeof number, typeSInt32, 0);
    }
}

OSErr TAEServerEvent::BuildReply() {
    CAETempDesc data;
    OSErr err = fTarget.TakeResult(data, fReplyType, &fRequestedTypes, fReplyFlags);
    // Moved, not copied: a result may be the list of every match of a search.
    if (OSErr putErr = AEPutParamDescTakingOver(&fReply, keyDirectObject, data.Ptr()))
        RaiseAEParamError(CODE_LOCATION, putErr, 0, keyDirectObject);
    return err;
}

// ---------------------------------------------------------------------------
// Suspension

void TAEServerEvent::Suspend() {
    if (OSErr err = AESuspendTheCurrentEvent(&fEvent))
        RaiseOSErr(CODE_LOCATION, err);
    fSuspended = true;
    fSelfWhileSuspended = this;
}

void TAEServerEvent::Resume() {
    OSErr err = AEResumeTheCurrentEvent(&fEvent, &fReply, kAENoDispatch, 0);
    SmartPtr<TAEServerEvent> keepAlive = std::move(fSelfWhileSuspended);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}
