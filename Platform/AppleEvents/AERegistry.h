#pragma once
// Codes of the Apple-event registry beyond the data model: further descriptor
// types, classes, properties and the statuses of the object model.

#include "AppleEvents/AEDataModel.h"

enum : DescType {
    typeBest = FourCharCodeFromText("best"),
    typePString = FourCharCodeFromText("pstr"),
    typeIntlText = FourCharCodeFromText("itxt"),
    typeLongDateTime = FourCharCodeFromText("ldt "),
    typeQDRectangle = FourCharCodeFromText("qdrt"),
    typeQDPoint = FourCharCodeFromText("QDpt"),
    typeURL = FourCharCodeFromText("url "),
    typeIndexOrdinal = FourCharCodeFromText("ind*"),  // 'abso' and the ordinal, in sixteen bytes
};

enum : DescType {
    cMissingValue = FourCharCodeFromText("msng"),
    cObject = FourCharCodeFromText("cobj"),
    cProperty = FourCharCodeFromText("prop"),
};

enum : DescType {
    pAll = FourCharCodeFromText("pALL"),
    pBestType = FourCharCodeFromText("pbst"),
    pClass = FourCharCodeFromText("pcls"),
    pContainer = FourCharCodeFromText("ctnr"),
    pDefaultType = FourCharCodeFromText("deft"),
    pName = FourCharCodeFromText("pnam"),
};

enum : DescType {
    formPropertyID = FourCharCodeFromText("prop"),
    formAbsolutePosition = FourCharCodeFromText("indx"),
    formSelf = FourCharCodeFromText("self"),
};

enum : DescType {
    kAEAll = FourCharCodeFromText("all "),
    kAEFirst = FourCharCodeFromText("firs"),
    kAELast = FourCharCodeFromText("last"),
};

enum : AEKeyword {
    keyAERequestedType = FourCharCodeFromText("rtyp"),
};

enum : OSErr {
    errAENotModifiable = -10003,
    errAEIndexTooLarge = -10007,
    errAECantSupplyType = -10009,
    errAEInTransaction = -10011,  // another transaction is open
};
