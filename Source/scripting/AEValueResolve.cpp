// Key-form resolution, specifiers, tokens and transactions of scriptable values.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEValue.h"
#include "scripting/ScaffoldUnbuilt.h"

SmartPtr<AEValue> AEValue::ResolveElementSet(const AEObjectSpec& key, AEValueKind kind, AEFlags flags, long start, long stop) { QL_UNBUILT(); }
bool AEValue::IsSelfKey(const AEObjectSpec& key, AEFlags flags) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::ResolveKey(const AEObjectSpec& key, AEFlags flags) { QL_UNBUILT(); }
int AEValue::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::FinishResolution(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event, bool asValue) { QL_UNBUILT(); }
int AEValue::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::ResolveWhose(const AEDesc& test, const AEDesc& index, AEResolveState& state, AEFlags flags, AEResolveState* location, TAEServerEvent* event) { QL_UNBUILT(); }
int AEValue::ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) { QL_UNBUILT(); }
int AEValue::ResolveUserPropertyKey(const AEDesc& name, AEResolveState& state, AEFlags flags) { QL_UNBUILT(); }
int AEValue::RewriteKeyForm(AEResolveState& state, bool onValue, AEFlags flags) { QL_UNBUILT(); }
int AEValue::RewriteKeyFormFully(AEResolveState& state, bool onValue, AEFlags flags) { QL_UNBUILT(); }
AEValueKind AEValue::GetKeyFormKind(const AEObjectSpec& key, AEFlags flags, DescType desiredClass) { QL_UNBUILT(); }
bool AEValue::IsMultipleElementKey(const AEObjectSpec& key) { QL_UNBUILT(); }
bool AEValue::ResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state) { QL_UNBUILT(); }
bool AEValue::ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) { QL_UNBUILT(); }
bool AEValue::MakeToken(AEDesc& token, const AEResolveState& state) { QL_UNBUILT(); }
void AEValue::MakeTokenForSpecifier(AEDesc& token, const AEResolveState& state) { QL_UNBUILT(); }
SmartPtr<TAETargetSpec> AEValue::CreateTargetSpec(const AEResolveState& state) { QL_UNBUILT(); }
int AEValue::HandleBeginTransaction(TAEServerEvent& event, AEResolveState& state) { QL_UNBUILT(); }
int AEValue::HandleEndTransaction(TAEServerEvent& event, AEResolveState& state, bool abort) { QL_UNBUILT(); }
bool AEValue::IsInTransaction(long id) { QL_UNBUILT(); }
bool AEValue::BeginTransaction(long id) { QL_UNBUILT(); }
bool AEValue::EndTransaction(long id, bool abort) { QL_UNBUILT(); }
bool AEValue::CanMakeSpecifier(void* context) { QL_UNBUILT(); }
bool AEValue::MakeSpecifierVia(CAEObjectSpecifier& out, AEValue* other, AEFlags flags, void* context, const AEObjectSpec* key) { QL_UNBUILT(); }
bool AEValue::MakeKeySpecifierIn(CAEObjectSpecifier& out, const AEObjectSpec& key, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
bool AEValue::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
bool AEValue::MakePropertySpecifier(DescType prop, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValueFromDesc(const AEDesc& desc, AEFlags flags) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValueFromSpecifier(const AEDesc& specifier) { QL_UNBUILT(); }
