// The object accessor and tokens.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEAccessor.h"
#include "scripting/ScaffoldUnbuilt.h"

AEAccessor::AEAccessor(DescType desiredClass, DescType containerType) { QL_UNBUILT(); }
AEAccessor::~AEAccessor() {}
void AEAccessor::ReadDebugPreference() { QL_UNBUILT(); }
bool AEAccessor::AccessObject(AEAccessorInfo& info, AEDesc& outToken) { QL_UNBUILT(); }
bool AEAccessor::Compare(DescType op, const AEDesc* token1, const AEDesc* token2, Boolean* result) { QL_UNBUILT(); }
long AEAccessor::Count(DescType desiredClass, DescType containerClass, const AEDesc* containerToken) { QL_UNBUILT(); }
bool AEAccessor::DisposeToken(AEDesc* token) { QL_UNBUILT(); }
bool AEAccessor::IsMarkToken(const AEDesc* token) { QL_UNBUILT(); }
bool AEAccessor::GetMarkToken(const AEDesc* container, DescType containerClass, AEDesc* result) { QL_UNBUILT(); }
bool AEAccessor::Mark(const AEDesc* token, const AEDesc* markToken, SInt32 markCount) { QL_UNBUILT(); }
bool AEAccessor::ReleaseMarks(AEDesc* markToken) { QL_UNBUILT(); }
bool AEAccessor::AdjustMarks(SInt32 newStart, SInt32 newStop, const AEDesc* markToken) { QL_UNBUILT(); }
bool AEAccessor::HandlesToken(const AEDesc* token) { QL_UNBUILT(); }
DescType AEAccessor::GetTokenClass(const AEDesc* token) { QL_UNBUILT(); }
bool AEAccessor::IsKnownToken(const AEDesc* token) { QL_UNBUILT(); }
SmartPtr<AEValue> AEAccessor::ValueFromToken(const AEDesc* token, bool quiet) { QL_UNBUILT(); }
SmartPtr<AEValue> AEAccessor::ContainerFromToken(const AEDesc* token, bool quiet) { QL_UNBUILT(); }
bool AEAccessor::ResolveTokenIntoState(const AEDesc* token, AEResolveState& state) { QL_UNBUILT(); }
bool AEAccessor::CopyToken(const AEDesc* from, AEDesc* to) { QL_UNBUILT(); }
void AEAccessor::MakeToken(AEDesc& token, const AEResolveState& state) { QL_UNBUILT(); }
bool AEAccessor::SetDebugLogging(bool on) { QL_UNBUILT(); }
AEAccessor* AEAccessor::ForToken(const AEDesc* token) { QL_UNBUILT(); }
AEAccessor* AEAccessor::Lookup(DescType tokenType) { QL_UNBUILT(); }
AEAccessorInfo::AEAccessorInfo(AEAccessor* refcon_, const AEDesc& containerToken_, DescType desiredClass, DescType containerClass, DescType keyForm, const AEDesc& keyData) : refcon(refcon_), containerToken(containerToken_), key(desiredClass, 0, -1) { QL_UNBUILT(); }
AEAccessorInfo::~AEAccessorInfo() {}
bool AEResolveObjectSpecifier(const AEDesc& specifier, CAEDesc& outToken) { QL_UNBUILT(); }
bool AEResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state) { QL_UNBUILT(); }
bool AEGetResolvingSpecifier(CAEDesc& out) { QL_UNBUILT(); }
