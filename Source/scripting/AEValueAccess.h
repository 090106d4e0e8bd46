#pragma once
// Descriptors read as the objects they name: a parameter or descriptor that
// is an object specifier is resolved and asked for its data; one that is plain
// data is coerced.

#include "foundation/SmartPtr.h"
#include "scripting/AEValue.h"
#include "scripting/CAEDesc.h"

// The object a specifier names (empty when quiet and nothing resolves; errAENoSuchObject otherwise).
SmartPtr<AEValue> AEResolveToValue(const AEDesc& desc, AEFlags flags);
// desc as wanted: plain data (or wanted 'obj ') coerced quietly, an object
// specifier resolved and asked for its data. Answers out's type.
DescType AEDescAs(const AEDesc& desc, DescType wanted, CAEDesc& out);
// The parameter (0 when absent) through AEDescAs.
DescType AEGetParamAs(const AERecord& record, AEKeyword key, DescType wanted, CAEDesc& out);
// The parameter resolved to the object it names.
SmartPtr<AEValue> AEGetParamAsValue(const AERecord& record, AEKeyword key, AEFlags flags);
