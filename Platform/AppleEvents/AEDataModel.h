#pragma once
// Apple-event descriptors: typed data, lists, records and events.
//
// A descriptor is {type, storage}. The storage is ours: plain bytes for
// scalar data, or an ordered list of (keyword, descriptor) items for lists,
// records and events (events also carry attributes). A descriptor owns its
// storage; AEDisposeDesc frees it and leaves {typeNull, null}. Scalar data
// is kept in host byte order, as the descriptors are made and read in one
// process ('utxt' is host-order UTF-16 without a byte-order mark).

#include "CoreFoundation/CFBase.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Types.

using DescType = ResType;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AEArrayType = SInt8;
using SRefCon = void*;

struct OpaqueAEDataStorageType;
using AEDataStorageType = OpaqueAEDataStorageType*;
using AEDataStorage = AEDataStorageType;

struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEDescPtr = AEDesc*;
using AEAddressDesc = AEDesc;
using AEDescList = AEDesc;
using AERecord = AEDescList;
using AppleEvent = AERecord;
using AppleEventPtr = AppleEvent*;

struct AEKeyDesc {
    AEKeyword descKey;
    AEDesc descContent;
};

// A four-character code from its text: FOUR_CHAR_CODE("TEXT") == 'TEXT'.
constexpr FourCharCode FourCharCodeFromText(const char (&text)[5]) {
    return (FourCharCode(UInt8(text[0])) << 24) | (FourCharCode(UInt8(text[1])) << 16) |
           (FourCharCode(UInt8(text[2])) << 8) | FourCharCode(UInt8(text[3]));
}

// ---------------------------------------------------------------------------
// Descriptor types.

enum : DescType {
    typeNull = FourCharCodeFromText("null"),
    typeWildCard = FourCharCodeFromText("****"),
    typeAEList = FourCharCodeFromText("list"),
    typeAERecord = FourCharCodeFromText("reco"),
    typeAppleEvent = FourCharCodeFromText("aevt"),
    typeEventRecord = FourCharCodeFromText("evrc"),
    typeTrue = FourCharCodeFromText("true"),
    typeFalse = FourCharCodeFromText("fals"),
    typeBoolean = FourCharCodeFromText("bool"),
    typeSInt16 = FourCharCodeFromText("shor"),
    typeSInt32 = FourCharCodeFromText("long"),
    typeSInt64 = FourCharCodeFromText("comp"),
    typeUInt16 = FourCharCodeFromText("ushr"),
    typeUInt32 = FourCharCodeFromText("magn"),
    typeUInt64 = FourCharCodeFromText("ucom"),
    typeIEEE32BitFloatingPoint = FourCharCodeFromText("sing"),
    typeIEEE64BitFloatingPoint = FourCharCodeFromText("doub"),
    typeShortInteger = typeSInt16,
    typeInteger = typeSInt32,
    typeSMInt = typeSInt16,
    typeLongInteger = typeSInt32,
    typeMagnitude = typeUInt32,
    typeComp = typeSInt64,
    typeShortFloat = typeIEEE32BitFloatingPoint,
    typeFloat = typeIEEE64BitFloatingPoint,
    typeLongFloat = typeIEEE64BitFloatingPoint,
    typeChar = FourCharCodeFromText("TEXT"),
    typeUnicodeText = FourCharCodeFromText("utxt"),
    typeUTF8Text = FourCharCodeFromText("utf8"),
    typeUTF16ExternalRepresentation = FourCharCodeFromText("ut16"),
    typeCString = FourCharCodeFromText("cstr"),
    typeType = FourCharCodeFromText("type"),
    typeKeyword = FourCharCodeFromText("keyw"),
    typeEnumerated = FourCharCodeFromText("enum"),
    typeEnumeration = typeEnumerated,
    typeProperty = FourCharCodeFromText("prop"),
    typeObjectSpecifier = FourCharCodeFromText("obj "),
    typeObjectBeingExamined = FourCharCodeFromText("exmn"),
    typeCurrentContainer = FourCharCodeFromText("ccnt"),
    typeInsertionLoc = FourCharCodeFromText("insl"),
    typeRangeDescriptor = FourCharCodeFromText("rang"),
    typeCompDescriptor = FourCharCodeFromText("cmpd"),
    typeLogicalDescriptor = FourCharCodeFromText("logi"),
    typeWhoseDescriptor = FourCharCodeFromText("whos"),
    typeAbsoluteOrdinal = FourCharCodeFromText("abso"),
    typeFileURL = FourCharCodeFromText("furl"),
    typeFSRef = FourCharCodeFromText("fsrf"),
    typeFSS = FourCharCodeFromText("fss "),
    typeAlias = FourCharCodeFromText("alis"),
    typeData = FourCharCodeFromText("tdta"),
    typeProcessSerialNumber = FourCharCodeFromText("psn "),
    typeKernelProcessID = FourCharCodeFromText("kpid"),
    typeApplicationBundleID = FourCharCodeFromText("bund"),
    typeApplSignature = FourCharCodeFromText("sign"),
    typeEventClass = FourCharCodeFromText("evcl"),
    typeEventID = FourCharCodeFromText("evid"),
};

// ---------------------------------------------------------------------------
// Keywords.

enum : AEKeyword {
    keyDirectObject = FourCharCodeFromText("----"),
    keyErrorNumber = FourCharCodeFromText("errn"),
    keyErrorString = FourCharCodeFromText("errs"),
    keyProcessSerialNumber = FourCharCodeFromText("psn "),
    keyAEResult = keyDirectObject,
    kAEErrorExpectedType = FourCharCodeFromText("errt"),
    kAEErrorOffendingObject = FourCharCodeFromText("erob"),
    kAEKeywordExpectedType = FourCharCodeFromText("aTyp"),
    keyAEDesiredClass = FourCharCodeFromText("want"),
    keyAEContainer = FourCharCodeFromText("from"),
    keyAEKeyForm = FourCharCodeFromText("form"),
    keyAEKeyData = FourCharCodeFromText("seld"),
    keyAEObject = FourCharCodeFromText("kobj"),
    keyAEPosition = FourCharCodeFromText("kpos"),
    keyAECompOperator = FourCharCodeFromText("relo"),
    keyAEObject1 = FourCharCodeFromText("obj1"),
    keyAEObject2 = FourCharCodeFromText("obj2"),
    keyAEInsertHere = FourCharCodeFromText("insh"),
    keyAERangeStart = FourCharCodeFromText("star"),
    keyAERangeStop = FourCharCodeFromText("stop"),
};

// ---------------------------------------------------------------------------
// Statuses of the Apple Event Manager.

enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAENewerVersion = -1706,
    errAENotAppleEvent = -1707,
    errAEEventNotHandled = -1708,
    errAEReplyNotValid = -1709,
    errAEUnknownSendMode = -1710,
    errAEWaitCanceled = -1711,
    errAETimeout = -1712,
    errAENoUserInteraction = -1713,
    errAENotASpecialFunction = -1714,
    errAEParamMissed = -1715,
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEReplyNotArrived = -1718,
    errAEIllegalIndex = -1719,
    errAEImpossibleRange = -1720,
    errAEWrongNumberArgs = -1721,
    errAEAccessorNotFound = -1723,
    errAENoSuchLogical = -1725,
    errAEBadTestKey = -1726,
    errAENotAnObjSpec = -1727,
    errAENoSuchObject = -1728,
    errAENegativeCount = -1729,
    errAEEmptyListContainer = -1730,
    errAEUnknownObjectType = -1731,
    errAERecordingIsAlreadyOn = -1732,
    errAEBuildSyntaxError = -1740,
};

// ---------------------------------------------------------------------------
// Descriptors.

// Makes a descriptor {typeNull, null}.
void AEInitializeDesc(AEDesc* desc);
inline void AEInitializeDescInline(AEDesc* desc) {
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
}

// A new descriptor holding a copy of the bytes. typeNull always makes {typeNull, null};
// data of size 0 makes a descriptor without storage.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// Frees the storage; the descriptor becomes {typeNull, null}. Null is accepted.
OSErr AEDisposeDesc(AEDesc* desc);
// A deep copy. result may be the same descriptor as desc.
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);

// Size and copy of the data. For lists, records and events the data is their
// flattened form (see AEFlattenDesc).
Size AEGetDescDataSize(const AEDesc* desc);
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
// Replaces type and data; the descriptor becomes a plain data descriptor.
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc);

// True for lists, records (whatever their type) and events.
Boolean AECheckIsRecord(const AEDesc* desc);

// ---------------------------------------------------------------------------
// Lists and records. Positions are 1-based. Record items and event parameters
// can also be reached by position; their keyword is reported. List items report
// the keyword typeWildCard.

// A new empty list or record (factoring is accepted and ignored).
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* list, long* count);
// index 0 or count + 1 appends; an index inside the list replaces that item.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* list, long index);
// Moves every item of from to the end of list, without copying them; from is
// left empty. errAEWrongDataType unless both are lists.
OSErr AEAppendItemsTakingOver(AEDescList* list, AEDescList* from);

// Parameters of records and events; a put replaces a parameter of the same keyword.
// The getters coerce to desiredType (typeWildCard: as stored). actualSize is the
// full size of the data, which may exceed maximumSize; only maximumSize bytes are copied.
OSErr AEPutParamPtr(AppleEvent* record, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutParamDesc(AppleEvent* record, AEKeyword keyword, const AEDesc* desc);
// Puts the descriptor itself, not a copy: *desc is the record's afterwards and
// comes back empty (also on failure, when it is disposed). For large results.
OSErr AEPutParamDescTakingOver(AppleEvent* record, AEKeyword keyword, AEDesc* desc);
OSErr AEGetParamPtr(const AppleEvent* record, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* record, AEKeyword keyword, DescType desiredType, AEDesc* result);
// Takes the parameter out of the record without copying it (errAEDescNotFound
// when absent, errAECoercionFail when it is not of the type; typeWildCard
// takes any): for a reader done with the rest of a large reply.
OSErr AETakeParamDesc(AppleEvent* record, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfParam(const AppleEvent* record, AEKeyword keyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* record, AEKeyword keyword);

inline OSErr AEPutKeyPtr(AERecord* record, AEKeyword key, DescType typeCode, const void* dataPtr, Size dataSize) {
    return AEPutParamPtr(record, key, typeCode, dataPtr, dataSize);
}
inline OSErr AEPutKeyDesc(AERecord* record, AEKeyword key, const AEDesc* desc) {
    return AEPutParamDesc(record, key, desc);
}
inline OSErr AEGetKeyPtr(const AERecord* record, AEKeyword key, DescType desiredType, DescType* actualType,
                         void* dataPtr, Size maximumSize, Size* actualSize) {
    return AEGetParamPtr(record, key, desiredType, actualType, dataPtr, maximumSize, actualSize);
}
inline OSErr AEGetKeyDesc(const AERecord* record, AEKeyword key, DescType desiredType, AEDesc* result) {
    return AEGetParamDesc(record, key, desiredType, result);
}
inline OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword key, DescType* typeCode, Size* dataSize) {
    return AESizeOfParam(record, key, typeCode, dataSize);
}
inline OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword key) { return AEDeleteParam(record, key); }

// ---------------------------------------------------------------------------
// Coercion. AECoerceDesc tries the installed handlers (application handlers
// before system handlers; handlers for the exact source type before those for
// typeWildCard), then the built-in coercions. A handler that answers
// errAECoercionFail passes the request on. toType typeWildCard or the
// descriptor's own type copies the descriptor.
//
// Built in: 'utxt', 'TEXT' (Mac OS Roman, unrepresentable characters become
// '?'), 'utf8' and 'cstr' among each other; the numbers 'shor', 'long',
// 'comp', 'ushr', 'magn', 'ucom', 'sing', 'doub' among each other (integers only
// when the value is integral and in range) and to and from text; 'bool' from
// and to the numbers (0 and 1), from 'true' and 'fals' and to whichever of them
// matches; 'enum', 'type' and 'keyw' among each other (the same four
// bytes); any item to a one-item 'list', and a one-item list to what its item
// coerces to; a record of any type to 'reco' and a 'reco' to any record type;
// an event to 'reco' (its parameters).

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result);

using AECoerceDescProcPtr = OSErr (*)(const AEDesc* fromDesc, DescType toType, SRefCon handlerRefcon,
                                      AEDesc* toDesc);
using AECoercePtrProcPtr = OSErr (*)(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType,
                                     SRefCon handlerRefcon, AEDesc* result);
using AECoerceDescUPP = AECoerceDescProcPtr;
using AECoercePtrUPP = AECoercePtrProcPtr;
// A handler of either form (fromTypeIsDesc says which one is expected).
struct AECoercionHandlerUPP {
    AECoercionHandlerUPP() = default;
    AECoercionHandlerUPP(std::nullptr_t) {}
    AECoercionHandlerUPP(AECoerceDescUPP proc) : descProc(proc) {}
    AECoercionHandlerUPP(AECoercePtrUPP proc) : ptrProc(proc) {}
    explicit operator bool() const { return descProc || ptrProc; }
    bool operator==(const AECoercionHandlerUPP&) const = default;

    AECoerceDescUPP descProc = nullptr;
    AECoercePtrUPP ptrProc = nullptr;
};

inline AECoerceDescUPP NewAECoerceDescUPP(AECoerceDescProcPtr proc) { return proc; }
inline AECoercePtrUPP NewAECoercePtrUPP(AECoercePtrProcPtr proc) { return proc; }
inline void DisposeAECoerceDescUPP(AECoerceDescUPP) {}
inline void DisposeAECoercePtrUPP(AECoercePtrUPP) {}

// Installs (or replaces) the handler for fromType -> toType in the application's
// or the system's table. paramErr when the handler is not of the form fromTypeIsDesc says.
OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                               SRefCon handlerRefcon, Boolean fromTypeIsDesc, Boolean isSysHandler);
// Removes the handler when it is the one installed; errAEHandlerNotFound otherwise.
OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                              Boolean isSysHandler);
OSErr AEGetCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP* handler,
                           SRefCon* handlerRefcon, Boolean* fromTypeIsDesc, Boolean isSysHandler);

// ---------------------------------------------------------------------------
// Flattened descriptors, for carrying them between processes.
//
// Layout: "AEFL", a version (UInt32, 1), then the descriptor. A descriptor is
// its type (4 bytes), its kind (1 byte: 0 data, 1 list, 2 record, 3 event) and
// then: data: size (UInt32) and the bytes as stored; list: count (UInt32) and
// the items; record: count and (keyword, descriptor) pairs; event: attribute
// count and pairs, then parameter count and pairs. Every integer of the layout
// is big-endian.

Size AESizeOfFlattenedDesc(const AEDesc* desc);
// paramErr when the buffer is too small; actualSize (when given) gets the size needed.
OSErr AEFlattenDesc(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize);
// Reads a flattened descriptor from a buffer of the given size; every count and
// size is checked against the buffer, and nesting is limited. errAECorruptData
// for anything malformed, errAENewerVersion for a later version.
OSErr AEUnflattenDesc(const void* buffer, Size bufferSize, AEDesc* result);
