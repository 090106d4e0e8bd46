// Decoded specifier levels.

#include "scripting/AEObjectSpecifierLevel.h"

#include "scripting/CAECoercedRecord.h"

// Keeps one specifier level consistent while its key, class and count are replaced. The setters
// pass form and key data together to AEKeyForm, so the two change as a pair, and adjust the class
// and count beside them. SetFromSpecifier builds on these to turn a null, a list or an object
// specifier record into a level.
AEObjectSpec::AEObjectSpec(DescType desiredClass_, intptr_t context_, long count_)
    : keyForm(kAEAll), desiredClass(desiredClass_), context(context_), count(count_) {}

AEObjectSpec::AEObjectSpec(long index, DescType desiredClass_, intptr_t context_, long count_)
    : keyForm(formAbsolutePosition), desiredClass(desiredClass_), context(context_), count(count_) {
    SInt32 value = SInt32(index);
    AECreateDescOrRaise(&value, sizeof value, typeSInt32, &keyData);
}

AEObjectSpec::~AEObjectSpec() {
    CAEDesc::DisposeNoThrow(&keyData);
    context = 0;
    desiredClass = 0;
    count = -1;
}

AEObjectSpec& AEObjectSpec::operator=(const AEObjectSpec& other) {
    if (&other != this) {
        CAEDesc::AssignCopy(other.keyData, keyData);
        keyForm = other.keyForm;
        desiredClass = other.desiredClass;
        context = other.context;
        count = other.count;
    }
    return *this;
}

void AEObjectSpec::Take(AEObjectSpec& other) {
    if (&other == this)
        return;
    CAEDesc::Over(keyData).Adopt(other.keyData);
    keyForm = other.keyForm;
    desiredClass = other.desiredClass;
    context = other.context;
    count = other.count;
}

void AEObjectSpec::Reset() {
    CAEDesc::Dispose(&keyData);
    context = 0;
    desiredClass = 0;
    // Must be negative: 0 would read as a known count of no elements.
    count = -1;
}

void AEObjectSpec::SetClassAndCount(DescType desiredClass_, long count_) {
    // With class and count 5 stored, the same class with count -1 keeps 5; a different class, or
    // class 0, takes the given count even when it is -1.
    if (desiredClass_ == 0 || desiredClass_ != desiredClass) {
        desiredClass = desiredClass_;
        count = count_;
    } else if (count_ >= 0) {
        count = count_;
    }
}

void AEObjectSpec::SetSelf(DescType desiredClass_) {
    if (desiredClass_ != 0 && desiredClass_ != desiredClass) {
        desiredClass = desiredClass_;
        count = -1;
    }
    SetSelfForm();
}

void AEObjectSpec::SetSelfForm() { AEKeyForm::SetForm(keyForm, keyData, formSelf); }

void AEObjectSpec::SetContext(intptr_t context_, bool reset) {
    if (reset)
        Reset();
    // Set after Reset, which would otherwise zero the new context.
    context = context_;
}

CAEDesc& AEObjectSpec::BeginData() {
    SetForm(formData, typeWildCard);
    return KeyData();
}

void AEObjectSpec::SetData(const AEDesc& data) {
    // The const_cast only satisfies the parameter type: with adopt false the data is copied, not
    // taken from the caller.
    AEKeyForm::SetFormAndData(keyForm, keyData, formData, const_cast<AEDesc*>(&data), false);
}

void AEObjectSpec::SetData(AEDesc& data, bool adopt) {
    AEKeyForm::SetFormAndData(keyForm, keyData, formData, &data, adopt);
}

void AEObjectSpec::SetIndex(DescType desiredClass_, long index, long count_) {
    SetClassAndCount(desiredClass_, count_);
    AEKeyForm::SetIndex(keyForm, keyData, index);
}

void AEObjectSpec::SetAbsoluteOrdinal(DescType desiredClass_, OSType ordinal, long count_) {
    SetClassAndCount(desiredClass_, count_);
    AEKeyForm::SetAbsoluteOrdinal(keyForm, keyData, ordinal);
}

void AEObjectSpec::SetForm(DescType form, DescType desiredClass_) {
    if (desiredClass_ != desiredClass) {
        desiredClass = desiredClass_;
        count = -1;
    }
    AEKeyForm::SetForm(keyForm, keyData, form);
}

void AEObjectSpec::SetFromSpecifier(const AEDesc& spec) {
    switch (spec.descriptorType) {
    case typeNull:
        // typeNull is the code 'null', not 0, so SetSelf does store it as the class.
        SetSelf(typeNull);
        return;
    case typeAEList:
        SetData(spec);
        return;
    default: {
        CAECoercedRecord record;
        // Works on a copy, because AsRecord converts the descriptor in place and spec belongs to
        // the caller.
        CAEDesc::AssignCopy(spec, record.fDesc);
        record.AsRecord();
        DescType wanted = 0;
        record.GetParamPtr(keyAEDesiredClass, &wanted, sizeof wanted, typeType, nullptr, 0);
        DescType form = record.GetEnum(keyAEKeyForm, 0, 0);
        CAETempDesc key;
        record.GetParamDesc(keyAEKeyData, key, typeWildCard, 0);
        if (wanted != desiredClass) {
            desiredClass = wanted;
            count = -1;
        }
        // Adopts the key read above, which leaves the temporary empty and saves a second copy.
        AEKeyForm::SetFormAndData(keyForm, keyData, form, key.Ptr(), true);
        record.Dispose();
        return;
    }
    }
}
