#pragma once
// The two forms of a file filter and their conversion.
//
// The filter dictionary (what the "FileFilters" document stores and the
// editor hands around):
//   "UniqueID"     string, a UUID; kCurrentCriteriaFilterID is never stored
//   "Name"         string
//   "Mode"         "&&": every term must match; anything else ("||"): one suffices
//   "FilterTerms"  array of {"Field", "Operator", "TermData"}
//   "NumericID"    32-bit number, optional: the ID of an older numbered record
//
// The filter record (what CFileFilter reads): 'pnam' text, 'ID  ' text (a
// 'long' in older records), 'FltM' 'andF' or 'orF ', 'FltT' a list of term
// records {'Fiel' field code, 'Oper' operator code, 'Opnd' operand}. Operands:
// text 'utxt'; dates 'cfat' (a CFAbsoluteTime double) or text; a label 'long';
// a flag a boolean.
//
// The legacy binary record (read only, big-endian): a 148-byte header
// (signature '!Qlt' or 'Q*lt', version 1, total length, a 64-byte Pascal
// name in Mac OS Roman, mode, numeric ID, 60 unused bytes, term count), then
// each term as field, operator, operand type and length n (4 bytes each), n
// operand bytes, padded to an even offset.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

// Statuses of the filter forms and their document.
enum : OSErr {
    kFileFiltersWrongDocumentTypeErr = 20034,  // "com.orvane.DocumentType" is not "FileFilters"
    kFileFiltersNoFilterArrayErr = 20035,      // "FileFilters" is missing or not an array
    kLegacyFilterBadSignatureErr = 20036,
    kLegacyFilterBadVersionErr = 20037,
    kLegacyFilterBadLengthErr = 20038,
    kFileFilterDateOperandErr = 20039,         // a date term whose operand is no date
};

// Field codes of the record.
enum : OSType {
    kFilterFieldName = 'Fnam',
    kFilterFieldNameRoot = 'FnRt',
    kFilterFieldNameExtension = 'FnSf',
    kFilterFieldParentFolderName = 0xC46E616D,  // 'ƒnam', 'ƒ' in Mac OS Roman
    kFilterFieldPath = 'Fpth',
    kFilterFieldTypeCode = 'Ftyp',
    kFilterFieldCreatorCode = 'Fcrt',
    kFilterFieldCreationDate = 'Cdat',
    kFilterFieldCreationDateAndTime = 'CdaT',
    kFilterFieldModificationDate = 'Mdat',
    kFilterFieldModificationDateAndTime = 'MdaT',
    kFilterFieldLabel = 'Flab',
    kFilterFieldVisibility = 'Fvis',
    kFilterFieldLockState = 'Flck',
    kFilterFieldLanguage = 'Flan',
    kFilterFieldContents = 'FCon',
    kFilterUnknownCode = 'null',
};

// Record keywords and values.
enum : OSType {
    kFilterNameKeyword = 'pnam',
    kFilterIDKeyword = 'ID  ',
    kFilterModeKeyword = 'FltM',
    kFilterTermsKeyword = 'FltT',
    kFilterTermFieldKeyword = 'Fiel',
    kFilterTermOperatorKeyword = 'Oper',
    kFilterTermOperandKeyword = 'Opnd',
    kFilterModeAll = 'andF',
    kFilterModeAny = 'orF ',
    typeCFAbsoluteTime = 'cfat',
};

extern const CFStringRef kFilterUniqueIDKey;    // "UniqueID"
extern const CFStringRef kFilterNameKey;        // "Name"
extern const CFStringRef kFilterModeKey;        // "Mode"
extern const CFStringRef kFilterTermsKey;       // "FilterTerms"
extern const CFStringRef kFilterNumericIDKey;   // "NumericID"
extern const CFStringRef kFilterTermFieldKey;   // "Field"
extern const CFStringRef kFilterTermOperatorKey;  // "Operator"
extern const CFStringRef kFilterTermDataKey;    // "TermData"
extern const CFStringRef kFilterModeAllValue;   // "&&"
extern const CFStringRef kFilterModeAnyValue;   // "||"
// "(current criteria)": the ad-hoc criteria a view keeps itself.
extern const CFStringRef kCurrentCriteriaFilterID;    // "8B982191-46A9-472E-9AEC-25761B77A89C"
extern const CFStringRef kCurrentCriteriaFilterName;  // "(current criteria)"

// The record code of a field key ("FileName" -> 'Fnam'), 'null' when unknown;
// and back, null when unknown.
OSType FileFilterFieldCode(CFStringRef fieldKey);
CFStringRef FileFilterFieldKey(OSType code);
// The code of an operator string ("+Equ"), compared exactly; 'null' when unknown.
OSType FileFilterOperatorCode(CFStringRef op);
// The Finder's label names, by index (0 = no label).
CFArrayRef FileFilterLabelNames();

// The record of a dictionary: out becomes a new record (the caller disposes it).
// paramErr without "Name" or "UniqueID". Terms that do not convert are left out.
OSErr FileFilterRecordFromDictionary(CFDictionaryRef filter, AERecord* out);
// The dictionary of a record (+1), or null with *err.
CFDictionaryRef FileFilterDictionaryFromRecord(const AERecord* record, OSErr* err);
// The dictionary of a legacy binary record (+1), or null with *err.
CFDictionaryRef FileFilterDictionaryFromLegacyData(CFDataRef data, OSErr* err);
