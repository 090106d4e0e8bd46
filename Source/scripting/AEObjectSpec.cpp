// Decoded specifier levels.

#include "scripting/AEObjectSpec.h"

// Holds one specifier level and manages its key data descriptor, the single field that needs
// ownership care. Assignment duplicates the descriptor and Take moves it over, while the
// destructor and Reset dispose of it.
AEObjectSpec::AEObjectSpec(DescType desiredClass_, intptr_t context_, long count_)
    : keyForm(kAEAll), desiredClass(desiredClass_), context(context_), count(count_) {}

AEObjectSpec::AEObjectSpec(long index, DescType desiredClass_, intptr_t context_, long count_)
    : keyForm(formAbsolutePosition), desiredClass(desiredClass_), context(context_), count(count_) {
    // Narrowed first because typeSInt32 data is four bytes, while a long may be eight.
    SInt32 value = SInt32(index);
    AECreateDescOrRaise(&value, sizeof value, typeSInt32, &keyData);
}

AEObjectSpec::~AEObjectSpec() { CAEDesc::DisposeNoThrow(&keyData); }

AEObjectSpec& AEObjectSpec::operator=(const AEObjectSpec& other) {
    if (&other != this) {
        // Copied before the plain fields: should this raise, form, class, context and count are
        // still unchanged.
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
    count = -1;
}
