#pragma once
// Text services: the input methods of the toolkit (composition of Chinese,
// Japanese, Korean and other text in place) as Text Services documents and
// the Carbon text-input events.
//
// An application makes one document per text it edits, with a reference
// value it chooses, and activates the document of the text that has the
// keyboard focus. While a document is active, the toolkit's input-method
// events on a window become, synchronously, events of the classes 'text' and
// 'tdac' sent to the event dispatcher target, each carrying the active
// document's reference value as 'tsrc':
//   - the composition (preedit and commit strings): {'text', 1} with the
//     commit followed by the preedit as 'tstx', the committed part as the
//     fix length 'tsfx' (bytes), the parts to show as 'tshi' (a
//     TextRangeArray in bytes), and for a replacement of confirmed text the
//     range 'prst' (CFRange, from the selection the document reports);
//   - the input method's questions: the text length {'tdac', 1}, the
//     selected range {'tdac', 2}, characters {'tdac', 5} (into the buffer
//     'psdt'), the font {'tdac', 6}, the screen point of an offset
//     {'text', 3} and the offset at a point {'text', 4}.
// FixTSMDocument ends the input method's composition: what it composed
// stays in the text as the document shows it, and the input method starts
// afresh. Main thread only.

#include "CoreFoundation/CFBase.h"
#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AERegistry.h"
#include "HIToolbox/CarbonEvents.h"

using TSMDocumentID = void*;

enum : EventClass { kEventClassTSMDocumentAccess = 'tdac' };

enum : UInt32 {
    kEventTextInputUpdateActiveInputArea = 1,
    kEventTextInputOffsetToPos = 3,
    kEventTextInputPosToOffset = 4,
    kEventTextInputGetSelectedText = 6,
};

enum : UInt32 {
    kEventTSMDocumentAccessGetLength = 1,
    kEventTSMDocumentAccessGetSelectedRange = 2,
    kEventTSMDocumentAccessGetCharacters = 5,
    kEventTSMDocumentAccessGetFont = 6,
};

enum : EventParamName {
    kEventParamTextInputSendRefCon = 'tsrc',
    kEventParamTextInputSendReplaceRange = 'prst',
    kEventParamTextInputSendFixLen = 'tsfx',
    kEventParamTextInputSendHiliteRng = 'tshi',
    kEventParamTextInputSendTextOffset = 'tsto',
    kEventParamTextInputSendCurrentPoint = 'tscp',
    kEventParamTextInputSendLeadingEdge = 'tsle',
    kEventParamTextInputReplyPoint = 'trpt',
    kEventParamTextInputReplyFont = 'trcf',
    kEventParamTextInputReplyTextOffset = 'trot',
    kEventParamTextInputReplyRegionClass = 'trrg',
    kEventParamTextInputReplyText = 'trtx',
    kEventParamTSMDocAccessCharacterCount = 'tdct',
    kEventParamTSMDocAccessReplyCharacterRange = 'rrdt',
    kEventParamTSMDocAccessSendCharacterRange = 'rsdt',
    kEventParamTSMDocAccessSendCharactersPtr = 'psdt',
    kEventParamTSMDocAccessRequestedCharacterAttributes = 'acdt',
    kEventParamTSMDocAccessReplyFont = 'fcdt',
    kEventParamTSMDocAccessReplyFontSize = 'srdt',
    kEventParamTSMDocAccessEffectiveRange = 'redt',
};

enum : EventParamType {
    typeCFRange = 'cfrn',
    typeCFIndex = 'cfix',
    typeTextRangeArray = 'tray',
    typeCTFontRef = 'ctfr',
};

// Region classes of {'text', 4}.
enum : SInt32 {
    kTSMOutsideOfBody = 1,
    kTSMInsideOfBody = 2,
    kTSMInsideOfActiveInputArea = 3,
};

// Highlight styles of the parts of a composition.
enum : SInt16 {
    kTSMCaretPosition = 1,
    kTSMRawText = 2,
    kTSMSelectedRawText = 3,
    kTSMConvertedText = 4,
    kTSMSelectedConvertedText = 5,
};

enum : OSStatus {
    tsmInvalidDocIDErr = -2505,
    tsmScriptHasNoIMErr = -2517,
    tsmDocNotActiveErr = -2507,
    tsmDocPropertyNotFoundErr = -2528,
    tsmDocPropertyBufferTooSmallErr = -2529,
};

struct TextRange {
    SInt32 fStart;  // bytes
    SInt32 fEnd;
    SInt16 fHiliteStyle;
};

struct TextRangeArray {
    SInt16 fNumOfRanges;
    TextRange fRange[1];
};

// The size of a range array of count ranges.
inline size_t TextRangeArraySize(SInt16 count) {
    return sizeof(TextRangeArray) + sizeof(TextRange) * size_t(count > 1 ? count - 1 : 0);
}

// A new document for Unicode input with the reference value.
OSStatus NewTSMDocument(void* refCon, TSMDocumentID* outDocument);
// tsmInvalidDocIDErr for a document not made here (or deleted).
OSStatus DeleteTSMDocument(TSMDocumentID document);
OSStatus ActivateTSMDocument(TSMDocumentID document);
OSStatus DeactivateTSMDocument(TSMDocumentID document);
// Ends the input method's composition of the active document.
OSStatus FixTSMDocument(TSMDocumentID document);
TSMDocumentID TSMGetActiveDocument();
OSStatus TSMGetDocumentRefCon(TSMDocumentID document, void** outRefCon);
// A document keeps each property's bytes as set; the input methods here
// read none of them.
OSStatus TSMSetDocumentProperty(TSMDocumentID document, OSType property, UInt32 size, const void* data);
// The property's bytes (at most size of them; *actualSize their count):
// tsmDocPropertyNotFoundErr when it was never set,
// tsmDocPropertyBufferTooSmallErr when size is too small for them.
OSStatus TSMGetDocumentProperty(TSMDocumentID document, OSType property, UInt32 size, UInt32* actualSize,
                                void* data);
