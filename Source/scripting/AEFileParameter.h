#pragma once
// File parameters of scripting commands: how a text names a file, and the
// file record a descriptor stands for.
//
// A text is a POSIX path when it starts with "/" or "~" or holds a "/"; it is
// an HFS path ("Volume:folder:file") only when its first component names a
// mounted volume; anything else is a relative POSIX path ("a:b:c" is a legal
// file name here).
//
// Descriptors from other processes may name files only by URL or text: a
// file reference ('fsrf') is a handle of this process and is refused when it
// came from outside; 'fss ' is always refused.

#include "scripting/AEFileRecord.h"

enum class AEFilePathForm { kPOSIX, kHFS };

AEFilePathForm AEFilePathFormOfText(CFStringRef text);
// The file URL of the text (autoreleased); nil for an empty text and for an
// HFS path with empty (other than a last), "." or ".." components.
NSURL* AEFileURLFromText(CFStringRef text);

// out := the file the descriptor names: 'furl' (a "file" URL), text, or from
// this process also a valid 'fsrf'. errAEWrongDataType for other types and for references
// from outside, errAECoercionFail for text or bytes that make no file URL.
OSErr AEFileRecordFromDesc(const AEDesc& desc, bool fromOutside, AEFileRecord* out);
