#pragma once
// AEBuild: descriptors from a small description language.
//
//   {key:value, ...}        a record ('reco'); type{...} a record of that type
//   [value, ...]            a list
//   123, -7                 an integer ('long'; 'comp' beyond 32 bits)
//   “text”                  text ('TEXT'; the format's UTF-8 is stored as Mac OS Roman)
//   abcd, 'ab c'            a four-character code as a value is an 'enum'; codes
//                           shorter than four characters are padded with spaces
//   type(@)                 data of that type from two arguments: a Size (the
//                           length) and then a const void* (the bytes)
//   type(«0A1B»)            data of that type from hex digits
//   type(value)             the value coerced to the type ('type' of an 'enum' code,
//                           for example); type() an empty descriptor of the type
//   @ or (@)                a copy of a descriptor argument (const AEDesc*)
//
// Keys and types are codes as above. White space is allowed between tokens.
// Anything else is a syntax error (errAEBuildSyntaxError, with the reason and
// the byte offset in the AEBuildError).

#include "AppleEvents/AppleEvents.h"

#include <cstdarg>
#include <string>

using AEBuildErrorCode = UInt32;
enum : AEBuildErrorCode {
    aeBuildSyntaxNoErr = 0,
    aeBuildSyntaxBadToken = 1,
    aeBuildSyntaxBadEOF = 2,
    aeBuildSyntaxNoEOF = 3,
    aeBuildSyntaxBadNegative = 4,
    aeBuildSyntaxMissingQuote = 5,
    aeBuildSyntaxBadHex = 6,
    aeBuildSyntaxOddHex = 7,
    aeBuildSyntaxNoCloseHex = 8,
    aeBuildSyntaxUncoercedHex = 9,
    aeBuildSyntaxNoCloseString = 10,
    aeBuildSyntaxBadDesc = 11,
    aeBuildSyntaxBadData = 12,
    aeBuildSyntaxNoCloseParen = 13,
    aeBuildSyntaxNoCloseBracket = 14,
    aeBuildSyntaxNoCloseBrace = 15,
    aeBuildSyntaxNoKey = 16,
    aeBuildSyntaxNoColon = 17,
    aeBuildSyntaxCoercedList = 18,
    aeBuildSyntaxUncoercedDoubleAt = 19,
};

struct AEBuildError {
    AEBuildErrorCode fError;
    UInt32 fErrorPos;
};

// Builds one descriptor.
OSStatus AEBuildDesc(AEDesc* dst, AEBuildError* error, const char* src, ...);
OSStatus vAEBuildDesc(AEDesc* dst, AEBuildError* error, const char* src, va_list args);

// Adds parameters to an event (or record): the format is a list of key:value
// pairs without the braces.
OSStatus AEBuildParameters(AppleEvent* event, AEBuildError* error, const char* format, ...);
OSStatus vAEBuildParameters(AppleEvent* event, AEBuildError* error, const char* format, va_list args);

// A new event addressed by (addressType, addressData), then its parameters from
// the format (null or empty for none).
OSStatus AEBuildAppleEvent(AEEventClass theClass, AEEventID theID, DescType addressType, const void* addressData,
                           Size addressLength, AEReturnID returnID, AETransactionID transactionID,
                           AppleEvent* result, AEBuildError* error, const char* paramsFmt, ...);
OSStatus vAEBuildAppleEvent(AEEventClass theClass, AEEventID theID, DescType addressType, const void* addressData,
                            Size addressLength, AEReturnID returnID, AETransactionID transactionID,
                            AppleEvent* result, AEBuildError* error, const char* paramsFmt, va_list args);

// The descriptor as text in the form AEBuild reads (for logs): records
// {key:value}, typed records 'obj '{...}, lists [..], 'long' as a number, 'TEXT'
// as “text”, other text and numbers as type(“text”), 'enum' as its code,
// 'type'/'keyw' as type(code), events as class\id{params, &attributes}, and
// other data as type(«hex»).
std::string AEPrintDescToString(const AEDesc* desc);

// The name of a build error code ("aeBuildSyntaxNoColon").
const char* AEBuildErrorCodeName(AEBuildErrorCode code);
