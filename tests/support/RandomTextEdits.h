#pragma once
// One random edit of a text storage, as the model tests of colouring make
// them: a third of the time a deletion of 1 to maxDeleted units, else one
// unit of the given alphabet inserted, at a random offset.

#include "textengine/CTextStorage.h"

#include <random>
#include <string>

// The edit's offset; -1 when the storage refused it.
inline SInt32 MakeRandomEdit(CTextStorage* storage, std::mt19937& random, const std::u16string& alphabet,
                             SInt32 maxDeleted = 4) {
    const SInt32 length = storage->GetTextLength();
    const SInt32 at = SInt32(random() % UInt32(length + 1));
    OSErr err;
    if (random() % 3 == 0 && at < length) {
        err = storage->ReplaceRange(at, std::min(length, at + SInt32(random() % UInt32(maxDeleted)) + 1), nullptr, 0);
    } else {
        const UniChar piece[] = {UniChar(alphabet[random() % alphabet.size()])};
        err = storage->ReplaceRange(at, at, piece, 1);
    }
    return err == noErr ? at : -1;
}
