#pragma once
// TAEServerEvent: one incoming Apple event while the application serves it:
// it finds and resolves its target, collects the handlers' result and builds
// the reply ('----', or 'errn' and 'errs'); an event answered later is
// suspended and finished then.

#include "scripting/AEEvent.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAETypeList.h"

class AEDispatcher;
class TAEResultStream;

class TAEServerEvent : public AEEvent {
public:
    static SmartPtr<TAEServerEvent> New(const AppleEvent& event, const AppleEvent& reply, AEDispatcher* dispatcher);

    void Suspend() override;
    void Finish() override;
    virtual void FailNotHandled();
    void Done() override;
    SmartPtr<AEValue> GetDefaultTarget() override;
    bool CanInteract() override { return true; }
    void CheckForMissedParams() override;
    void Fail(const Exception& exception) override;

    virtual void Serve();
    virtual int SetResultValue(AEValue* value, AEValueKind kind);
    virtual void SetResultDesc(AEDesc& desc, bool adopt);
    virtual void SetReplyType(DescType type, AEFlags flags);
    virtual OSErr BuildReply();
    virtual void Resume();
    virtual OSStatus GetErrorCode() { return fError; }
    virtual bool ReservedQuery3() { return false; }

    // Installs the stream that collects a multi-target result; answers the previous one.
    SmartPtr<TAEResultStream> SetResultStream(TAEResultStream* stream);

    AEDispatcher* GetDispatcher() const { return fDispatcher; }
    SInt32 GetTransactionID() const { return fTransactionID; }
    DescType GetTargetKeyword() const { return fTargetKeyword; }
    AEResolveState& GetTargetState() { return fTarget; }
    AEResolveState& GetSecondState() { return fSecond; }
    CAETempTypeList& GetRequestedTypes() { return fRequestedTypes; }
    DescType GetReplyType() const { return fReplyType; }
    AEFlags GetReplyFlags() const { return fReplyFlags; }
    bool IsSuspended() const { return fSuspended; }
    bool IsFinished() const { return fFinished; }

protected:
    TAEServerEvent(const AppleEvent& event, const AppleEvent& reply, AEDispatcher* dispatcher);
    ~TAEServerEvent() override;

private:
    AEDispatcher* fDispatcher;
    OSStatus fError = 0;
    SInt32 fTransactionID = 0;
    DescType fTargetKeyword = 0;
    AEResolveState fTarget{kAEOperationContainerFirst};
    AEResolveState fSecond{0};
    CAETempTypeList fRequestedTypes;
    DescType fReplyType = typeNull;
    AEFlags fReplyFlags = 0;
    SmartPtr<TAEResultStream> fResultStream;
    SmartPtr<TAEServerEvent> fSelfWhileSuspended;
    bool fSuspended = false;
    bool fDone = false;
    bool fFinished = false;
    bool fMissedParamsChecked = false;

    // --- Server events: helpers of Finish.
    // The result (stream or BuildReply) into the reply; answers BuildReply's status.
    OSErr WriteResult();
    // 'errs' (when a text can be made) and 'errn', unless the reply has them.
    void PutErrorNumberAndText(OSStatus error);
};
