#pragma once
// Reading one resource straight from a file's resource fork, without a
// resource map in memory (the drag support reads clipping files with it).
//
// The fork is outside input: every offset and length read from it is checked
// against the fork's size (and the header's areas) before anything is read or
// allocated; a fork that does not add up gives nil.

#include "CoreServices/Forks.h"

class NSData;

constexpr UInt64 kUnknownForkSize = ~UInt64(0);

// Opens the resource fork read-only and reports its size. On any failure the
// fork is closed again and *outFork is 0.
OSErr OpenResourceForkForReading(const FSRef* ref, FSIORefNum* outFork, UInt64* outSize);

// The bytes of the resource (autoreleased), an empty NSData when only its
// existence was asked, or nil when it is not there or cannot be read.
// forkSize may be kUnknownForkSize; it is then asked of the fork.
NSData* CopyResourceFromFork(FSIORefNum fork, UInt64 forkSize, ResType type, ResID id, bool existenceOnly);
