#pragma once
// What a text view announces after every edit on the process-wide text-hook
// broadcaster ("TextHook", the record as transient data), when anybody
// listens: lists that hold places in documents (results windows) follow the
// edit with it. Two views of one text announce the same edit with the same
// stamp, so a listener takes each stamp once.

#include "CoreFoundation/CFURL.h"

class CTextStorage;

struct TextEditAnnouncement {
    UInt64 stamp;               // the edit's: grows with every edit in the process
    CFURLRef document;          // the edited document's file; null when it has none
    SInt32 position;            // where the edit happened
    SInt32 deleted;             // units replaced
    SInt32 inserted;            // units inserted
    SInt32 lineDelta;           // hard lines gained (negative: lost)
    SInt32 changeLine;          // the 0-based hard line holding position, after the edit
    const CTextStorage* text;   // the edited text, as it is now
};
