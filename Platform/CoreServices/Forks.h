#pragma once
// Forks of a file, opened by name and read by position (the File Manager's
// fork calls), for reading only.
//
// Linux files have one fork of bytes. The resource fork of a file copied from
// a Mac is kept either in the extended attribute "user.com.apple.ResourceFork"
// or in an AppleDouble companion "._name" beside it; the attribute wins when
// both exist. A file with neither has no resource fork (errFSForkNotFound).
// The fork's bytes are read when it is opened; a fork open here is a snapshot.

#include "CoreServices/Files.h"

using FSIORefNum = SInt32;
// The Resource Manager's resource id.
using ResID = SInt16;

enum : OSStatus {
    posErr = -40,              // a position before the start of the fork
    rfNumErr = -51,            // not an open fork
    notAFileErr = -1302,       // a folder was given where a file was expected
    errFSForkNotFound = -1409  // the item has no fork of that name
};

// Open permissions.
enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

// Position modes (the low two bits of a position-mode argument).
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
};

// The names of the two forks.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);

// Opens the named fork of a file for reading (fsCurPerm or fsRdPerm; writing
// answers wrPermErr). Only the resource fork is served: another name answers
// paramErr. forkRefNum is set on success only.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
// Reads up to requestCount bytes from the position and moves the fork's mark
// behind them; eofErr when fewer were there (actualCount tells how many).
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSCloseFork(FSIORefNum forkRefNum);
