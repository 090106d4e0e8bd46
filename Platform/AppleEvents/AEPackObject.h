#pragma once
// Object specifiers and range descriptors, made as records.
//
// An object specifier is a record of type 'obj ' with 'want' (the desired
// class, 'type'), 'from' (the container: another specifier, or {typeNull,
// null} for the application), 'form' (the key form, 'enum') and 'seld' (the
// key data). A range descriptor is a record of type 'rang' with 'star' and
// 'stop'. With disposeInputs the input descriptors are disposed, also on failure.

#include "AppleEvents/AEDataModel.h"

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier);
OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs,
                            AEDesc* theRangeDescriptor);
