#pragma once
// Inside the stand-ins: a field that holds a retained object. Replacing
// retains the new value first, then releases the old, so setting the same
// object again is safe; null empties the field.

template <class T> void NSReplaceRetained(T*& field, T* value) {
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}
