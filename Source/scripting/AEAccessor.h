#pragma once
// AEAccessor: the bridge between the object support library and the
// scriptable values. One accessor is installed for every desired class from
// every container type; a token ('objR') stands for a resolved state, and
// every library callback finds the accessor that owns a token and asks it.
//
// Tokens never carry pointers: their data is the signature, the accessor's
// registry number and a handle into this process's token table, checked on
// every use, so a descriptor forged outside cannot name memory.

#include "foundation/SmartPtr.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEValue.h"
#include "scripting/CAEDesc.h"

class AEResolveState;

enum : OSStatus {
    kNotOnMainThreadErr = 13801,  // an object specifier resolved off the main thread
};

// The arguments of one accessor call.
struct AEAccessorInfo {
    AEAccessorInfo(class AEAccessor* refcon_, const AEDesc& containerToken_, DescType desiredClass,
                   DescType containerClass, DescType keyForm, const AEDesc& keyData);
    virtual ~AEAccessorInfo();
    class AEAccessor* refcon;
    const AEDesc& containerToken;  // borrowed
    AEObjectSpec key;              // key data borrowed (not disposed)
};

class AEAccessor {
public:
    AEAccessor(DescType desiredClass, DescType containerType);
    virtual ~AEAccessor();

    virtual void ReadDebugPreference();
    virtual bool AccessObject(AEAccessorInfo& info, AEDesc& outToken);
    virtual bool Compare(DescType op, const AEDesc* token1, const AEDesc* token2, Boolean* result);
    virtual long Count(DescType desiredClass, DescType containerClass, const AEDesc* containerToken);
    virtual bool DisposeToken(AEDesc* token);
    virtual bool IsMarkToken(const AEDesc* token);
    virtual bool GetMarkToken(const AEDesc* container, DescType containerClass, AEDesc* result);
    virtual bool Mark(const AEDesc* token, const AEDesc* markToken, SInt32 markCount);
    virtual bool ReleaseMarks(AEDesc* markToken);
    virtual bool AdjustMarks(SInt32 newStart, SInt32 newStop, const AEDesc* markToken);
    virtual bool HandlesToken(const AEDesc* token);
    virtual DescType GetTokenClass(const AEDesc* token);
    virtual bool IsKnownToken(const AEDesc* token);
    virtual SmartPtr<AEValue> ValueFromToken(const AEDesc* token, bool quiet);
    virtual SmartPtr<AEValue> ContainerFromToken(const AEDesc* token, bool quiet);
    virtual bool ResolveTokenIntoState(const AEDesc* token, AEResolveState& state);
    virtual bool CopyToken(const AEDesc* from, AEDesc* to);

    // Makes a new 'objR' token holding a copy of state, owned by this accessor.
    void MakeToken(AEDesc& token, const AEResolveState& state);

    static bool SetDebugLogging(bool on);
    static AEAccessor* ForToken(const AEDesc* token);
    static AEAccessor* Lookup(DescType tokenType);

    UInt32 signature;
};

// Resolves a specifier to a token (file classes without the library); raises
// the error of a failed resolution with the parameters raised inside it.
bool AEResolveObjectSpecifier(const AEDesc& specifier, CAEDesc& outToken);
bool AEResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state);
// The specifier now being resolved (the outermost call's), when an 'obj '.
bool AEGetResolvingSpecifier(CAEDesc& out);
