// Key-form resolution, element sets, specifiers and tokens of scriptable values.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEValueProxy.h"

namespace {

constexpr DescType formUserPropertyID = FourCharCodeFromText("usrp");
constexpr DescType typeObjectReference = FourCharCodeFromText("objR");
constexpr DescType pUniqueID = FourCharCodeFromText("ID  ");
constexpr DescType kAEEquals = FourCharCodeFromText("=   ");

// A key that keeps being rewritten is given up after this many rounds.
constexpr int kMaxRewriteRounds = 1000;
// Tokens that resolve to further object specifiers are followed this deep.
constexpr int kMaxSpecifierDepth = 16;

constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;

DescType ContainerClass(const AEResolveState& state) { return DescType(state.key.context); }

bool IsOrdinalType(DescType type) { return type == typeAbsoluteOrdinal || type == typeIndexOrdinal; }

OSType QuietOrdinal(const AEDesc& keyData) {
    try {
        return CAEDesc::Over(keyData).GetFourByteValue(typeAbsoluteOrdinal, kQuietly);
    } catch (const Exception&) {
        return 0;
    }
}

SInt32 QuietIndex(const AEDesc& keyData) {
    try {
        return CAEDesc::Over(keyData).GetSInt32(typeSInt32, kQuietly);
    } catch (const Exception&) {
        return 0;
    }
}

// What an ordinal count callback needs: the container, the class, its container class and the flags.
struct ElementCounter {
    AEValue* container;
    DescType desiredClass;
    DescType containerClass;
    AEFlags flags;
};

long CountForOrdinal(intptr_t, void* argument) {
    auto* counter = static_cast<ElementCounter*>(argument);
    return counter->container->CountElements(counter->desiredClass, counter->flags, counter->containerClass);
}

// The element count of the state's key, cached in the key.
long CachedElementCount(AEValue* container, AEResolveState& state, AEFlags flags) {
    if (state.key.count < 0)
        state.key.count =
            container->CountElements(state.key.desiredClass, flags & ~AEFlags(kAEFlagNoResolve), ContainerClass(state));
    return state.key.count;
}

// The key data as a record; a descriptor that cannot be one raises.
void ReadKeyRecord(const AEObjectSpec& key, CAERecord& record) {
    CAEDesc::CoerceTo(key.keyData, record.fDesc, typeAERecord, kAEFlagEmptyTarget);
}

SmartPtr<AEValue> ValueFromDesc(const AEDesc& desc, AEFlags flags, int depth) {
    if (desc.descriptorType == typeNull)
        return AEValue::GetDefaultTarget(errAENoSuchObject);
    if (desc.descriptorType == typeObjectSpecifier && depth < kMaxSpecifierDepth) {
        CAETempDesc token;
        if (AEResolveObjectSpecifier(desc, token))
            return ValueFromDesc(token, flags, depth + 1);
    }
    AEAccessor* accessor = AEAccessor::ForToken(&desc);
    if (!accessor)
        return nullptr;
    return accessor->ValueFromToken(&desc, (flags & kAEFlagQuiet) != 0);
}

// The rewrite of an ordinal into an index key.
int RewriteAsIndex(AEResolveState& state, long index) {
    state.kind = kAEKindObject | kAEKindSingle;
    AEKeyForm::SetIndex(state.key.keyForm, state.key.keyData, index);
    return kAEValueStatusResolveAgain;
}

// The rewrite of a 'name' or 'ID  ' key into a whose test on that property.
int RewriteAsPropertyTest(AEResolveState& state, DescType property) {
    state.kind = kAEKindObject | kAEKindSingle;
    AEKeyForm::SetPropertyTest(state.key.keyForm, state.key.keyData, property, &state.key.keyData, kAEEquals, true,
                               false);
    return kAEValueStatusResolveAgain;
}

int RewriteIndexKey(AEResolveState& state) {
    AEObjectSpec& key = state.key;
    DescType type = key.keyData.descriptorType;
    if (IsOrdinalType(type)) {
        AEKeyForm::SetForm(key.keyForm, key.keyData, QuietOrdinal(key.keyData));
        return kAEValueStatusResolveAgain;
    }
    state.kind = kAEKindObject | kAEKindSingle;
    if (type == typeSInt32)
        return kAEValueStatusNoSuchObject;
    return RewriteAsIndex(state, QuietIndex(key.keyData));
}

int RewriteEveryElementKey(AEResolveState& state) {
    state.kind = kAEKindObject | kAEKindList;
    return state.resolved ? kAEValueStatusValueStored : kAEValueStatusNoSuchObject;
}

}  // namespace

// ---------------------------------------------------------------------------
// Resolving one key

int AEValue::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) {
    AEObjectSpec& key = state.key;
    if (AEKeyForm::IsAllElements(key.keyForm, key.keyData))
        return ResolveAllElements(state, flags, location, event);
    if (DescType prop = AEKeyForm::GetPropertyCode(key.keyForm, key.keyData))
        return ResolvePropertyKey(prop, state, flags);

    ElementCounter counter{this, key.desiredClass, ContainerClass(state), flags & ~AEFlags(kAEFlagNoResolve)};
    if (long index = AEKeyForm::ResolveOrdinal(key.keyForm, key.keyData, key.context, CountForOrdinal, &counter,
                                               &key.count))
        return ResolveIndexKey(index, state, flags, location, event);

    switch (key.keyForm) {
    case formRange: {
        CAERecord range;
        ReadKeyRecord(key, range);
        CAETempDesc start, stop;
        range.GetParamDesc(keyAERangeStart, start, typeWildCard, 0);
        range.GetParamDesc(keyAERangeStop, stop, typeWildCard, 0);
        CAEObjectSpecifier startSpec(start), stopSpec(stop);
        return ResolveRange(startSpec, stopSpec, state, flags, location, event);
    }
    case formWhose: {
        CAERecord whose;
        ReadKeyRecord(key, whose);
        CAETempDesc test, index;
        whose.GetParamDesc(keyAETest, test, typeWildCard, 0);
        whose.GetParamDesc(keyAEIndex, index, typeWildCard, 0);
        return ResolveWhose(test, index, state, flags, location, event);
    }
    case formUserPropertyID: {
        CAETempDesc name(&key.keyData);
        return ResolveUserPropertyKey(name, state, flags);
    }
    case kAEBeginning:
    case kAEEnd:
    case kAEInside:
        return kAEValueStatusNoSuchObject;
    case formData:
        if (key.keyData.descriptorType != typeNull)
            return GetDefaultTarget(0).Get() == this ? kAEValueStatusDone : kAEValueStatusNoSuchObject;
        break;
    default:
        break;
    }
    return state.IsSelfTarget(this) ? kAEValueStatusDone : kAEValueStatusNoSuchObject;
}

int AEValue::FinishResolution(AEResolveState& state, AEFlags flags, AEResolveState*, TAEServerEvent*, bool asValue) {
    int status = kAEValueStatusNoSuchObject;
    if (state.kind == kAEKindNone)
        status = state.RewriteKeyFully(flags);
    AEValue* value = state.GetValue(flags, false);
    if (!value)
        return status;
    if (asValue) {
        if (state.kind == kAEKindNone)
            state.kind = GetKind(flags, state.GetTargetClass());
        return kAEValueStatusDone;
    }
    SmartPtr<AEValue> replacement = value->GetValueForClass(state.key.desiredClass, state.kind, flags);
    return state.SetValue(replacement.Get(), kAEKindNone);
}

int AEValue::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState*, TAEServerEvent*) {
    if (state.resolved)
        return kAEValueStatusDone;
    // The server event gives no index range of its own: every element is asked for.
    long start = 0, stop = 0;
    SmartPtr<AEValue> elements = ResolveElementSet(state.key, kAEKindObject | kAEKindList, flags, start, stop);
    return state.SetValue(elements.Get(), kAEKindObject | kAEKindList);
}

int AEValue::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState*,
                             TAEServerEvent* event) {
    // Every element of the class in this container, then the one at index.
    AEResolveState every(state);
    every.resolved = nullptr;
    every.operations &= ~UInt32(kAEOperationDelete | kAEOperationInsert | kAEOperationMove);
    every.status = kAEValueStatusResolveKey;
    every.key.SetAbsoluteOrdinal(state.key.desiredClass, kAEAll, state.key.count);
    every.Resolve(flags, event, nullptr);
    AEValue* elements = every.GetValue(flags, false);
    if (!elements)
        return kAEValueStatusNoSuchObject;
    SmartPtr<AEValue> element = elements->GetItem(index, flags, state.key.desiredClass, nullptr);
    if (!element)
        return kAEValueStatusNoSuchObject;
    return state.SetValue(element.Get(), kAEKindObject | kAEKindSingle);
}

int AEValue::ResolveRange(const CAEObjectSpecifier&, const CAEObjectSpecifier&, AEResolveState&, AEFlags,
                          AEResolveState*, TAEServerEvent*) {
    return kAEValueStatusNoSuchObject;
}

int AEValue::ResolveWhose(const AEDesc&, const AEDesc&, AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) {
    return kAEValueStatusNoSuchObject;
}

int AEValue::ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) {
    if (state.kind == kAEKindNone)
        state.kind = GetPropertyKind(prop, flags);
    if (!state.resolved) {
        SmartPtr<AEValue> property = GetProperty(prop, flags, nullptr, nullptr);
        state.SetValue(property.Get(), state.kind);
        if (property && state.kind == kAEKindNone)
            state.kind = GetKind(flags, state.key.desiredClass);
    }
    return state.resolved ? kAEValueStatusDone : kAEValueStatusNoSuchObject;
}

int AEValue::ResolveUserPropertyKey(const AEDesc& name, AEResolveState& state, AEFlags flags) {
    GetUserProperty(name, state.key.desiredClass, flags);
    return kAEValueStatusNoSuchObject;
}

// ---------------------------------------------------------------------------
// Rewriting a key into a simpler form

int AEValue::RewriteKeyForm(AEResolveState& state, bool, AEFlags flags) {
    AEObjectSpec& key = state.key;
    switch (key.keyForm) {
    case formUniqueID:
        return RewriteAsPropertyTest(state, pUniqueID);
    case formName:
        return RewriteAsPropertyTest(state, pName);
    case kAEAfter:
    case kAEBefore:
    case kAEBeginning:
    case kAEEnd:
    case kAEReplace:
        if (state.kind == kAEKindNone)
            state.kind = kAEKindObject;
        return kAEValueStatusNotHandled;
    case formData:
    case kAEInside:
    case formSelf:
    case formUserPropertyID:
        return kAEValueStatusNotHandled;
    case kAEAny:
    case kAEMiddle: {
        state.kind = kAEKindObject | kAEKindSingle;
        long index = (CachedElementCount(this, state, flags) + 1) / 2;
        if (index <= 0)
            return kAEValueStatusNoSuchObject;
        return RewriteAsIndex(state, index);
    }
    case kAEFirst:
        return RewriteAsIndex(state, 1);
    case kAELast:
        return RewriteAsIndex(state, -1);
    case formAbsolutePosition:
        return RewriteIndexKey(state);
    case formPropertyID:
        if (state.kind == kAEKindNone)
            state.kind = GetPropertyKind(AEKeyForm::GetPropertyCode(key.keyForm, key.keyData), flags);
        return kAEValueStatusNotHandled;
    case formTest:
        if (key.keyData.descriptorType != typeNull)
            return kAEValueStatusNoSuchObject;
        return RewriteEveryElementKey(state);
    case kAEAll:
        return RewriteEveryElementKey(state);
    case formWhose: {
        CAETempDesc test;
        if (!AEKeyForm::GetTest(key.keyForm, key.keyData, test.Ptr()))
            return kAEValueStatusNoSuchObject;
        AEKeyForm::SetFormAndData(key.keyForm, key.keyData, formTest, test.Ptr(), true);
        return kAEValueStatusResolveAgain;
    }
    default:
        return kAEValueStatusNoSuchObject;
    }
}

int AEValue::RewriteKeyFormFully(AEResolveState& state, bool onValue, AEFlags flags) {
    AEResolveState copy(state);
    for (int round = 0; round < kMaxRewriteRounds; ++round) {
        int status = RewriteKeyForm(copy, onValue, flags);
        if (status != kAEValueStatusResolveAgain)
            return status;
    }
    RaiseOSErr(CODE_LOCATION, errAEEventFailed);
}

// ---------------------------------------------------------------------------
// Kinds of keys

AEValueKind AEValue::GetKeyFormKind(const AEObjectSpec& key, AEFlags flags, DescType desiredClass) {
    constexpr AEValueKind kOne = kAEKindObject | kAEKindSingle;
    constexpr AEValueKind kMany = kAEKindObject | kAEKindList;
    switch (key.keyForm) {
    case formUniqueID:
    case kAEAny:
    case kAEFirst:
    case kAELast:
    case kAEMiddle:
    case formName:
    case formRelativePosition:
        return kOne;
    case formAbsolutePosition:
        if (!IsOrdinalType(key.keyData.descriptorType))
            return kOne;
        switch (QuietOrdinal(key.keyData)) {
        case kAEAll: return kMany;
        case kAEAny:
        case kAEFirst:
        case kAELast:
        case kAEMiddle: return kOne;
        default: return kAEKindNone;
        }
    case kAEAll:
    case formRange:
    case formTest:
    case formWhose:
        return kMany;
    case formData:
        return key.keyData.descriptorType == typeAEList ? kAEKindData | 0x3 : kAEKindData | kAEKindSingle;
    case formPropertyID:
        return GetPropertyKind(AEKeyForm::GetPropertyCode(key.keyForm, key.keyData), flags);
    case formSelf:
        return GetKind(flags, desiredClass);
    default:
        return kAEKindNone;
    }
}

bool AEValue::IsMultipleElementKey(const AEObjectSpec& key) {
    return AEKeyForm::ClassifyKeyForm(key.keyForm, key.keyData) == kAEKeyFormSeveralElements;
}

// ---------------------------------------------------------------------------
// Elements and keys

SmartPtr<AEValue> AEValue::ResolveElementSet(const AEObjectSpec&, AEValueKind, AEFlags, long, long) { return nullptr; }

bool AEValue::IsSelfKey(const AEObjectSpec& key, AEFlags flags) {
    if (key.keyForm == formSelf)
        return IsNonEmpty();
    try {
        ResolveKey(key, flags);
    } catch (const Exception& e) {
        if (e.GetError() != errAENoSuchObject && e.GetError() != errAEIndexTooLarge)
            throw;
    }
    return false;
}

SmartPtr<AEValue> AEValue::ResolveKey(const AEObjectSpec& key, AEFlags flags) {
    AEResolveState state(this, key, nullptr, nullptr);
    state.Resolve(flags, nullptr, nullptr);
    return state.GetValue(flags, false);
}

bool AEValue::ResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state) {
    return AEResolveSpecifierIntoState(specifier, state);
}

// ---------------------------------------------------------------------------
// Tokens

bool AEValue::ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) {
    AEResolveState state(this, key, nullptr, nullptr);
    int status = state.Resolve(0, nullptr, nullptr);
    AEValue* value = state.GetValue(0, false);
    // A key that names nothing is the script's error, not a request for
    // another accessor: the library would only report it as not handled.
    if (!value && status == kAEValueStatusNoSuchObject)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return value && value->MakeToken(token, state);
}

bool AEValue::MakeToken(AEDesc& token, const AEResolveState& state) {
    AEAccessor* accessor = AEAccessor::Lookup(typeObjectReference);
    if (!accessor)
        return false;
    accessor->MakeToken(token, state);
    return true;
}

void AEValue::MakeTokenForSpecifier(AEDesc& token, const AEResolveState& state) {
    SmartPtr<TAETargetSpec> spec = CreateTargetSpec(state);
    if (!spec)
        TObject::NilObjectReference();
    // The token stands for the target spec: it is the value of the state it carries.
    AEResolveState held(state);
    held.SetValue(spec.Get(), kAEKindObject | kAEKindSingle);
    spec->MakeToken(token, held);
}

SmartPtr<TAETargetSpec> AEValue::CreateTargetSpec(const AEResolveState& state) {
    return TAETargetSpec::New(this, state.key, nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// Specifiers

bool AEValue::CanMakeSpecifier(void* context) {
    try {
        CAEObjectSpecifier scratch;
        return MakeSpecifier(scratch, kAEFlagQuiet, context, nullptr);
    } catch (...) {
        return false;
    }
}

bool AEValue::MakeSpecifierVia(CAEObjectSpecifier& out, AEValue* other, AEFlags flags, void* context,
                               const AEObjectSpec* key) {
    if (other && other->MakeSpecifier(out, flags, context, nullptr))
        return true;
    return key && MakeKeySpecifierIn(out, *key, flags, context, nullptr);
}

bool AEValue::MakeKeySpecifierIn(CAEObjectSpecifier& out, const AEObjectSpec& key, AEFlags flags, void* context,
                                 AEValue* via) {
    if (!MakeSpecifier(out, flags, context, via))
        return false;
    CAEObjectSpecifier::SetFromKeyForm(out, out, key);
    return true;
}

bool AEValue::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) {
    AEObjectSpec key(index, cObject, 0, -1);
    return MakeKeySpecifierIn(out, key, flags, context, via);
}

bool AEValue::MakePropertySpecifier(DescType prop, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                    AEValue* via) {
    AEObjectSpec key(cProperty, 0, -1);
    key.SetForm(formPropertyID, cProperty);
    key.KeyData().SetFourCharCode(prop, typeType);
    return MakeKeySpecifierIn(out, key, flags, context, via);
}

// ---------------------------------------------------------------------------
// Values of descriptors

SmartPtr<AEValue> AEValueFromDesc(const AEDesc& desc, AEFlags flags) { return ValueFromDesc(desc, flags, 0); }

SmartPtr<AEValue> AEValueFromSpecifier(const AEDesc& specifier) {
    try {
        CAETempDesc token;
        if (!AEResolveObjectSpecifier(specifier, token))
            return nullptr;
        return AEValueFromDesc(token, kAEFlagQuiet);
    } catch (const Exception&) {
        return nullptr;
    }
}
