#pragma once
// File Manager statuses, and the mapping of POSIX error numbers onto them.

#include "CoreFoundation/CFBase.h"

enum : OSStatus {
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    eofErr = -39,
    tmfoErr = -42,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    permErr = -54,
    wrPermErr = -61,
    dirNFErr = -120,
    errFSBadFSRef = -1401,
    errFSBadBuffer = -1403,
    errFSBadInfoBitmap = -1405,
    errFSNotAFolder = -1407,
    errFSNameTooLong = -1410,
    errFSMissingName = -1411,
    errFSNoMoreItems = -1417,
    errFSRefsDifferent = -1420,
    afpAccessDenied = -5000,
    // A POSIX error without a File Manager counterpart is reported as its
    // number plus this offset, as the rest of the program does.
    kPOSIXErrorStatusBase = 100000,
};

// The File Manager status for a POSIX error number.
OSStatus OSStatusFromErrno(int error);
