#pragma once
// CAEObjectSpecifier: builds the object specifier of an object level by level,
// and reads the fields of one ('want', 'from', 'form', 'seld'). While it is
// read it may be held as a record; ApplyCoercion turns it back into 'obj '.

#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/CAECoercedRecord.h"

class CAEObjectSpecifier : public CAECoercedRecord {
public:
    CAEObjectSpecifier() { fTargetType = typeObjectSpecifier; }
    // A copy of src coerced to a record quietly ('null' when impossible).
    explicit CAEObjectSpecifier(const AEDesc& src);
    CAEObjectSpecifier(const CAEObjectSpecifier& other) : CAEObjectSpecifier(other.fDesc) {}
    CAEObjectSpecifier& operator=(const CAEObjectSpecifier&) = delete;
    // The element spec names in container (no target type).
    CAEObjectSpecifier(CAECoercedRecord& container, const AEObjectSpec& spec);
    CAEObjectSpecifier(CAECoercedRecord& container, DescType desiredClass, DescType keyForm, const AEDesc& keyData);

    // out := the element (class, form, keyData) of container. The container is
    // coerced back to its own type in place first; out may be the container.
    static void Create(CAECoercedRecord& container, DescType desiredClass, DescType keyForm, const AEDesc& keyData,
                       CAEDesc& out);
    static void Make(CAEDesc& out, CAECoercedRecord& container, DescType desiredClass, DescType keyForm,
                     const AEDesc& keyData);
    // The key of spec around container; nothing at all for the form 'self'.
    static void SetFromKeyForm(CAEDesc& out, CAECoercedRecord& container, const AEObjectSpec& spec);

    // The key made from the bytes; unless form is 'self', this specifier
    // becomes the element (form, key) of what it named.
    void SetKeyData(DescType desiredClass, DescType keyForm, DescType keyType, const void* key, Size size);
    void SetKeyLong(DescType desiredClass, DescType keyForm, long key);
    // Index 1 is 'firs', -1 or a positive count is 'last', others by index.
    void SetIndex(DescType desiredClass, long index, long count);
    void SetAbsoluteOrdinal(DescType desiredClass, OSType ordinal);
    // 1 to -1 (or to a positive count) is 'all '; others a 'rang' key.
    void SetRange(DescType desiredClass, long start, long stop, long count);
    // This specifier becomes the property propertyCode of what it named.
    void SetProperty(DescType propertyCode);

    DescType GetDesiredClass() const;
    // The container ('from') into out; false (and out 'null') for 'exmn', 'list' and 'null'.
    bool GetContainer(CAEDesc& out);
    DescType GetKeyForm();
    DescType GetKeyFormAndData(CAEDesc& keyData);
};
