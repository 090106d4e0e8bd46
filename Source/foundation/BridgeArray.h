#pragma once
// Bridge arrays: a Cocoa array of ObjectBridge objects, owned by a holder, so
// that library code can keep a list of counted objects in Cocoa form.
//
// Positions are 1-based; a negative position n stands for the 0-based index
// count + n + 1 (so -1 is the place after the last element, -2 the last one).
// Positions outside the array are ignored: get answers an empty holder, and
// insert, set and remove do nothing.

#include "CoreFoundation/CFArray.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"

using BridgeArray = ObjectRef<NSMutableArray*>;

// The holder gets a new empty array.
void BridgeArrayCreate(BridgeArray& array);
// Drops the array (never raises).
void BridgeArrayDestroy(BridgeArray& array) noexcept;

CFIndex BridgeArrayCount(const BridgeArray& array);
// The 1-based position of the first bridge holding the object; 0 when absent.
CFIndex BridgeArrayIndexOfObject(const BridgeArray& array, TObject* object);
// The object at the position (retained), or an empty holder.
SmartPtr<TObject> BridgeArrayGetObject(const BridgeArray& array, CFIndex position);
// Turns the position into a 0-based index in place; true when it lies inside the array.
bool BridgeArrayNormalizePosition(const BridgeArray& array, CFIndex& position);

void BridgeArrayAppendObject(BridgeArray& array, TObject* object);
void BridgeArrayPrependObject(BridgeArray& array, TObject* object);
// Inserts before the element at the position.
void BridgeArrayInsertObject(BridgeArray& array, CFIndex position, TObject* object);
// Replaces the element at the position; position 0, count + 1 and -1 append.
void BridgeArraySetObject(BridgeArray& array, CFIndex position, TObject* object);
void BridgeArrayRemoveObject(BridgeArray& array, CFIndex position);
