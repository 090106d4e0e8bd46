#pragma once
// Codes of the object model that the platform headers do not declare: key
// forms, ordinals, insertion positions and the fields of whose descriptors.

#include "AppleEvents/AERegistry.h"
#include "AppleEvents/AppleEvents.h"

enum : DescType {
    formName = FourCharCodeFromText("name"),
    formUniqueID = FourCharCodeFromText("ID  "),
    formRange = FourCharCodeFromText("rang"),
    formRelativePosition = FourCharCodeFromText("rele"),
    formTest = FourCharCodeFromText("test"),
    formWhose = FourCharCodeFromText("whos"),
    formData = FourCharCodeFromText("data"),

    kAEMiddle = FourCharCodeFromText("midd"),
    kAEAny = FourCharCodeFromText("any "),

    kAEBefore = FourCharCodeFromText("befo"),
    kAEAfter = FourCharCodeFromText("afte"),
    kAEBeginning = FourCharCodeFromText("bgng"),
    kAEEnd = FourCharCodeFromText("end "),
    kAEReplace = FourCharCodeFromText("rplc"),
    kAEInside = FourCharCodeFromText("in  "),  // the reference object is the container

    keyAEIndex = FourCharCodeFromText("kidx"),
    keyAETest = FourCharCodeFromText("ktst"),
    keyAEDispatchTarget = FourCharCodeFromText("disp"),
    keyAEObjectClass = FourCharCodeFromText("kocl"),
    keyAEPropData = FourCharCodeFromText("prdt"),

    kAECreateElement = FourCharCodeFromText("crel"),
    typePropertyID = FourCharCodeFromText("pID "),
    typeClassID = FourCharCodeFromText("cID "),
    cPOSIXFile = FourCharCodeFromText("psxf"),
};
