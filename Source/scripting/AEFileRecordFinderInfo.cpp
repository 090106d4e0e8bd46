// The classic type and creator of a file record, read from the Finder
// information of the item its URL names.

#include "scripting/AEFileRecord.h"

#include "foundation/NSURL-Extensions.h"

void AEFileRecord::ReadTypeAndCreator() {
    ResetTypeAndCreator();
    if (NSURLExtensions::isDirectory(url))
        return;  // folders keep the defaults, whatever information they carry
    // An item without Finder information reads as 32 zero bytes here: that
    // names nothing, and the defaults stay.
    OSType type = 0, maker = 0;
    if (NSURLExtensions::getFileType(url, &type, &maker) && (type || maker)) {
        fileType = type;
        creator = maker;
    }
}
