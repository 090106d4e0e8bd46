#pragma once
// Apple events: creation and attributes. An event is a descriptor of type
// 'aevt' whose items are its parameters (every parameter function of
// AEDataModel.h works on it) and which carries attributes besides.

#include "AppleEvents/AEDataModel.h"

enum : AEKeyword {
    keyTransactionIDAttr = FourCharCodeFromText("tran"),
    keyReturnIDAttr = FourCharCodeFromText("rtid"),
    keyEventClassAttr = FourCharCodeFromText("evcl"),
    keyEventIDAttr = FourCharCodeFromText("evid"),
    keyAddressAttr = FourCharCodeFromText("addr"),
    keyOptionalKeywordAttr = FourCharCodeFromText("optk"),
    keyTimeoutAttr = FourCharCodeFromText("timo"),
    keyInteractLevelAttr = FourCharCodeFromText("inte"),
    keyEventSourceAttr = FourCharCodeFromText("esrc"),
    keyMissedKeywordAttr = FourCharCodeFromText("miss"),
    keyOriginalAddressAttr = FourCharCodeFromText("from"),
    keyReplyRequestedAttr = FourCharCodeFromText("repq"),
    keySubjectAttr = FourCharCodeFromText("subj"),
    keyErrorNumberAttr = keyErrorNumber,
};

enum : AEEventClass {
    kCoreEventClass = FourCharCodeFromText("aevt"),
    kAECoreSuite = FourCharCodeFromText("core"),
};

enum : AEEventID {
    kAEOpenApplication = FourCharCodeFromText("oapp"),
    kAEOpenDocuments = FourCharCodeFromText("odoc"),
    kAEPrintDocuments = FourCharCodeFromText("pdoc"),
    kAEQuitApplication = FourCharCodeFromText("quit"),
    kAEAnswer = FourCharCodeFromText("ansr"),
};

enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };

// A new event with the attributes 'evcl' and 'evid' ('type'), 'addr' (a copy of
// the target), 'rtid' ('shor'; kAutoGenerateReturnID picks one unique in the
// process) and 'tran' ('long'), and no parameters.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);

// Attributes; a put replaces an attribute of the same keyword. The getters
// coerce to desiredType as the parameter getters do. 'miss' is computed: the
// first parameter that no getter has read and that the 'optk' list (when
// present) does not name, as 'keyw'; errAEDescNotFound when there is none.
OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize);
OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result);
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode,
                        Size* dataSize);
