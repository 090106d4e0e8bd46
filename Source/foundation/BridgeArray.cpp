#include "foundation/BridgeArray.h"

#include "foundation/ObjectBridge.h"

namespace {

CFIndex ZeroBasedIndex(CFIndex count, CFIndex position) {
    return position < 0 ? count + position + 1 : position - 1;
}

ObjectBridge* BridgeAt(const BridgeArray& array, CFIndex index) {
    return static_cast<ObjectBridge*>(array->objectAtIndex(NSUInteger(index)));
}

}  // namespace

void BridgeArrayCreate(BridgeArray& array) {
    auto* made = new NSMutableArray;  // initWithCapacity: 0
    array = BridgeArray(made);
    made->release();
}

void BridgeArrayDestroy(BridgeArray& array) noexcept { array.Reset(); }

CFIndex BridgeArrayCount(const BridgeArray& array) { return array ? CFIndex(array->count()) : 0; }

CFIndex BridgeArrayIndexOfObject(const BridgeArray& array, TObject* object) {
    CFIndex count = BridgeArrayCount(array);
    for (CFIndex index = 0; index < count; ++index)
        if (BridgeAt(array, index)->object() == object)
            return index + 1;
    return 0;
}

bool BridgeArrayNormalizePosition(const BridgeArray& array, CFIndex& position) {
    CFIndex count = BridgeArrayCount(array);
    position = ZeroBasedIndex(count, position);
    return position >= 0 && position < count;
}

SmartPtr<TObject> BridgeArrayGetObject(const BridgeArray& array, CFIndex position) {
    if (!BridgeArrayNormalizePosition(array, position))
        return nullptr;
    return BridgeAt(array, position)->object();
}

void BridgeArrayAppendObject(BridgeArray& array, TObject* object) {
    if (array)
        array->addObject(ObjectBridge::bridgeWithObject(object));
}

void BridgeArrayPrependObject(BridgeArray& array, TObject* object) {
    if (array)
        array->insertObject(ObjectBridge::bridgeWithObject(object), 0);
}

void BridgeArrayInsertObject(BridgeArray& array, CFIndex position, TObject* object) {
    if (BridgeArrayNormalizePosition(array, position))
        array->insertObject(ObjectBridge::bridgeWithObject(object), NSUInteger(position));
}

void BridgeArraySetObject(BridgeArray& array, CFIndex position, TObject* object) {
    CFIndex count = BridgeArrayCount(array);
    if (BridgeArrayNormalizePosition(array, position))
        array->replaceObjectAtIndex(NSUInteger(position), ObjectBridge::bridgeWithObject(object));
    else if (position == -1 || position == count)
        BridgeArrayAppendObject(array, object);
}

void BridgeArrayRemoveObject(BridgeArray& array, CFIndex position) {
    if (BridgeArrayNormalizePosition(array, position))
        array->removeObjectAtIndex(NSUInteger(position));
}
