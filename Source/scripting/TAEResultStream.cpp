// TAEResultStream

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/TAEResultStream.h"
#include "scripting/ScaffoldUnbuilt.h"

int TAEResultStream::AddTarget(AEResolveState& state) { QL_UNBUILT(); }
int TAEResultStream::AddValue(AEValue* value, DescType cls) { QL_UNBUILT(); }
int TAEResultStream::AddSingle(AEValue* value, DescType cls) { QL_UNBUILT(); }
int TAEResultStream::AddList(AEValue* value, DescType cls) { QL_UNBUILT(); }
SmartPtr<TAECountElementsStream> TAECountElementsStream::New(DescType cls) { QL_UNBUILT(); }
int TAECountElementsStream::AddSingle(AEValue* value, DescType cls) { QL_UNBUILT(); }
int TAECountElementsStream::AddList(AEValue* value, DescType cls) { QL_UNBUILT(); }
SmartPtr<TAEGetDataStream> TAEGetDataStream::New(TAEServerEvent* event) { QL_UNBUILT(); }
int TAEGetDataStream::AddSingle(AEValue* value, DescType cls) { QL_UNBUILT(); }
