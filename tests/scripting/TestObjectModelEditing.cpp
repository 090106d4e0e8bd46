// Deleting and making elements of the test object model.

#include "TestObjectModel.h"

#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEProtoObject.h"

namespace test_om {

namespace {

// A new, parentless object of the prototype's class: its text from the
// prototype's data, then the prototype's properties.
SmartPtr<TestObject> MakeFromPrototype(TAEProtoObject& prototype) {
    // The prototype's data becomes a document's name, or a paragraph's or word's text. A class
    // outside these three gives null, which InsertAtLocation answers as not handled.
    const std::string text = TextOf(prototype.Data());
    SmartPtr<TestObject> made;
    switch (prototype.GetClass()) {
    case cTestDocument: made = TestDocument::New(text, {}).Get(); break;
    case cTestParagraph: made = TestParagraph::New(text).Get(); break;
    case cTestWord: made = TestWord::New(text).Get(); break;
    default: return nullptr;
    }
    const CAERecord& properties = prototype.Properties();
    // Descriptor lists count from 1. The properties come after the text, so one that sets the same
    // thing wins over it. SetProperty's answer is not used, so a refused property does not stop
    // the making.
    for (long i = 1, n = properties.CountItems(); i <= n; ++i) {
        CAETempDesc value;
        AEKeyword key = 0;
        properties.GetNthDesc(i, value, typeWildCard, 0, &key);
        made->SetProperty(key, value, 0, nullptr);
    }
    return made;
}

}  // namespace

bool TestObject::IsAncestorOf(TestObject* object) const {
    // Starts at the object's parent, so an object is not its own ancestor; null gives false.
    for (TestObject* parent = object ? object->Parent() : nullptr; parent; parent = parent->Parent())
        if (parent == this)
            return true;
    return false;
}

int TestObject::Delete(AEResolveState& target, AEFlags, TAEServerEvent*, AEResolveState*) {
    auto* element = dynamic_cast<TestObject*>(target.resolved.Get());
    if (!element || !IsAncestorOf(element))
        return kAEValueStatusNoSuchObject;
    // The element may lie several levels down, so its own parent removes it. The ancestor test has
    // already shown that this parent exists.
    element->Parent()->RemoveChild(element);
    target.status = kAEValueStatusDone;
    return kAEValueStatusDone;
}

int TestObject::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                 TAEServerEvent* event) {
    auto* prototype = dynamic_cast<TAEProtoObject*>(location.GetValue(flags, true));
    // An existing object to copy, or a class this object does not hold, is left to the base.
    if (!prototype || !HasElementsOfClass(prototype->GetClass()))
        return AEValue::InsertAtLocation(target, location, flags, event);
    SmartPtr<TestObject> made = MakeFromPrototype(*prototype);
    if (!made)
        return kAEValueStatusNotHandled;

    long position = 0;  // appended
    auto* reference = dynamic_cast<TestObject*>(target.resolved.Get());
    switch (target.key.keyForm) {
    case kAEBeginning: position = 1; break;
    // Positions count from 1: with the third paragraph as reference, before gives 3 and after
    // gives 4. A reference that is missing or has another parent gives 0, which appends.
    case kAEBefore: position = reference && reference->Parent() == this ? reference->IndexInParent() : 0; break;
    case kAEAfter: position = reference && reference->Parent() == this ? reference->IndexInParent() + 1 : 0; break;
    default: break;
    }
    InsertChild(position, made.Get());
    // Clears just the insert bit, so other requested operations are still set when AdoptNewElement
    // gets the target.
    target.operations &= ~UInt32(kAEOperationInsert);
    return AdoptNewElement(target, made.Get(), flags, event);
}

}  // namespace test_om
