#pragma once
// TAEValueProxy stands for another value and forwards to it; TAETargetSpec
// stands for the element of an owner selected by a key, without resolving it.

#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEValue.h"

class TAEValueProxy : public AEValue {
public:
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    bool ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;
    bool IsUnresolved() override;
    bool IsResolved() override;

    // The target, counted (may be null); with a code and no target,
    // RaiseTargetMissing(code) first.
    virtual SmartPtr<AEValue> GetTarget(OSErr errIfNone);

protected:
    TAEValueProxy(AEValue* target, UInt32 flags);

    SmartPtr<AEValue> fTarget;
    UInt32 fFlags;

private:
    // The target for a forwarded operation; none raises kNilObjectReferenceErr.
    SmartPtr<AEValue> ForwardTarget();
};

class TAETargetSpec : public TAEValueProxy {
public:
    static SmartPtr<TAETargetSpec> New(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags,
                                       SInt32 value);

    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    bool IsNonEmpty() override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    SmartPtr<AEValue> GetTarget(OSErr errIfNone) override;

    const AEObjectSpec& GetKey() const { return fKey; }

protected:
    TAETargetSpec(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags, SInt32 value);

private:
    SmartPtr<AEValue> fOwner;
    AEObjectSpec fKey;
    SInt32 fValue;
    SInt32 fSpare = 0;
};
