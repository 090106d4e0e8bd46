#pragma once
// The encoding an open request names for its files: 'RdEV' (an encoding
// value, or one of 'RdUl', 'RdUb', 'RdU8' for the UTF-16 little- and
// big-endian and UTF-8 forms with byte-order mark) or 'RdAs' (one of those
// three, or an encoding's name, as the program's list or IANA names it).
// What a file's own contents declare is documents/DeclaredEncodingGuess.h.

#include "AppleEvents/AEDataModel.h"

// An encoding name that names no encoding the program knows.
enum : OSStatus { kUnknownEncodingNameErr = 13400 };

// True with *outEncoding when the parameters name an encoding. Both given,
// or an 'RdEV' that is no number: false with paramErr; an unknown name:
// false with kUnknownEncodingNameErr. Neither: false with 0.
// *outEncoding is 0xFFFF unless set.
bool GetRequestedReadEncoding(const AERecord& parameters, UInt32* outEncoding, OSStatus* outError);
