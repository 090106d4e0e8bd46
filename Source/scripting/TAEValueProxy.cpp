// Values that stand for another one: proxies and unresolved target specs.

#include "scripting/TAEValueProxy.h"

#include "AppleEvents/AERegistry.h"
#include "scripting/CAEObjectSpecifier.h"

// ---------------------------------------------------------------------------
// TAEValueProxy

TAEValueProxy::TAEValueProxy(AEValue* target, UInt32 flags) : fTarget(target), fFlags(flags) {}

SmartPtr<AEValue> TAEValueProxy::GetTarget(OSErr errIfNone) {
    if (errIfNone && !fTarget)
        RaiseTargetMissing(errIfNone);
    return fTarget;
}

SmartPtr<AEValue> TAEValueProxy::ForwardTarget() {
    SmartPtr<AEValue> target = GetTarget(errAENoSuchObject);
    if (!target)
        TObject::NilObjectReference();
    return target;
}

AEValueKind TAEValueProxy::GetKind(AEFlags flags, DescType desiredClass) {
    return ForwardTarget()->GetKind(flags, desiredClass);
}

int TAEValueProxy::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                  TAEServerEvent* event) {
    return ForwardTarget()->ResolveKeyForm(state, flags, location, event);
}

bool TAEValueProxy::ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) {
    return ForwardTarget()->ResolveKeyToToken(token, key);
}

int TAEValueProxy::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                               AEResolveState* location) {
    return ForwardTarget()->HandleEvent(event, target, flags, location);
}

bool TAEValueProxy::IsUnresolved() { return !fTarget; }

bool TAEValueProxy::IsResolved() { return bool(fTarget); }

// ---------------------------------------------------------------------------
// TAETargetSpec

SmartPtr<TAETargetSpec> TAETargetSpec::New(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags,
                                           SInt32 value) {
    return SmartPtr<TAETargetSpec>(new TAETargetSpec(owner, key, target, flags, value));
}

TAETargetSpec::TAETargetSpec(AEValue* owner, const AEObjectSpec& key, AEValue* target, UInt32 flags, SInt32 value)
    : TAEValueProxy(target, flags), fOwner(owner), fKey(DescType(0), 0, -1), fValue(value) {
    fKey = key;
}

DescType TAETargetSpec::GetClass() { return fKey.desiredClass; }

SmartPtr<AEValue> TAETargetSpec::GetContainer(OSErr) { return fOwner; }

bool TAETargetSpec::IsNonEmpty() {
    if (fTarget)
        return fTarget->IsNonEmpty();
    return fOwner && fOwner->IsNonEmpty() && fOwner->IsSelfKey(fKey, fFlags);
}

bool TAETargetSpec::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags,
                                     void* context, AEValue* via) {
    if (AEValue::MakeKeySpecifier(inout, key, flags | kAEFlagQuiet, context, via))
        return true;
    CAEObjectSpecifier element(inout, fKey);
    inout.Adopt(element);
    return true;
}

SmartPtr<AEValue> TAETargetSpec::GetTarget(OSErr) { return nullptr; }
