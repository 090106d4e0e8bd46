#pragma once
// Result streams collect the answer of a get-data or count event over every
// target, one item per target; the server event builds the reply's '----'
// from them.

#include "scripting/TAEDescriptor.h"

class AEResolveState;
class TAEServerEvent;

class TAEResultStream : public virtual TAEDescriptor {
public:
    // The state's value (resolved when needed) added; none raises errAENoSuchObject.
    virtual int AddTarget(AEResolveState& state);
    // 8 for null; lists through AddList, others through AddSingle.
    virtual int AddValue(AEValue* value, DescType cls);
    virtual int AddSingle(AEValue* value, DescType cls);
    // A list level holding each item's AddValue.
    virtual int AddList(AEValue* value, DescType cls);

protected:
    TAEResultStream() = default;
};

class TAECountElementsStream : public TAEResultStream {
public:
    static SmartPtr<TAECountElementsStream> New(DescType cls);

    int AddSingle(AEValue* value, DescType cls) override;
    int AddList(AEValue* value, DescType cls) override;

protected:
    explicit TAECountElementsStream(DescType cls) : fClass(cls) {}

private:
    DescType fClass;
};

class TAEGetDataStream : public TAEResultStream {
public:
    static SmartPtr<TAEGetDataStream> New(TAEServerEvent* event);

    int AddSingle(AEValue* value, DescType cls) override;

protected:
    explicit TAEGetDataStream(TAEServerEvent* event) : fEvent(event) {}

private:
    TAEServerEvent* fEvent;  // outlives the stream it owns
};
