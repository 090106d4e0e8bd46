#pragma once
// AEDispatcher: the mix-in base of the application object that receives
// every Apple event through one handler routine, wraps it in a server event,
// has its target found and served, and turns failures into the reply's error.

#include "AppleEvents/AEEventHandlers.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEValue.h"

class AEResolveState;
class TAEServerEvent;
struct AEObjectSpec;
class AEFileRecord;

class AEDispatcher {
public:
    virtual ~AEDispatcher() = default;

    // Fills the target state; answers the keyword it was found under ('----',
    // 'insh', 'subj', 'disp'), or 0 without a direct parameter.
    virtual DescType FindTarget(TAEServerEvent& event, AEResolveState& target, AEFlags flags);
    // The default target, else the application; errAENoSuchObject when neither exists.
    virtual SmartPtr<AEValue> GetDefaultTarget(TAEServerEvent& event);
    virtual SmartPtr<AEValue> GetRequestedType(TAEServerEvent& event, AEObjectSpec& key);
    virtual void HandleEvent(const AppleEvent& event, AppleEvent& reply, SInt32 handlerValue);
    virtual bool ReservedQuery1() { return false; }
    virtual bool ReservedQuery2() { return false; }
    // Installs the common handler routine for the class and ID.
    virtual void InstallHandler(AEEventClass eventClass, AEEventID eventID, SInt32 handlerValue);

    static OSErr CommonEventCallback(const AppleEvent* event, AppleEvent* reply, SRefCon handlerRecord);
};

// The process-wide transaction: one current id with a nesting count.
struct AETransaction {
    // 1, 2, 3, ...; never 0.
    static SInt32 NewID();
    static bool IsCurrent(SInt32 id);
    static bool Begin(SInt32 id);
    static bool End(SInt32 id);
};

// 'savo': 0 save ('yes '), 1 do not save ('no  '), 2 ask ('ask ' or absent); anything else errAEEventFailed.
int AEParseSaveOption(const AppleEvent& event);
// Fills the file record from 'kfil' and its type from 'fltp'; answers AEParseSaveOption.
int AEGetFileParameter(const AppleEvent& event, AEFileRecord& file);
