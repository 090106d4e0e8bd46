#pragma once
// The reader CTextStorage::LoadFromFSRef reads files with. Text files are
// read by the documents layer (encoding detection, line breaks made LF),
// which the application installs here at start-up; until then, and after it
// is removed, a text storage cannot load a file (unimpErr).

#include "CoreServices/Files.h"

// The room a reader leaves after the text it hands over, so that typing
// starts without the buffer being grown.
constexpr size_t kTextStorageAdoptedRoom = 16384;

// The file's whole text as a malloc block the storage takes over (*length
// units, line breaks LF, in a block of *capacity units), or null with the
// status in *err.
using TextStorageFileReader = UniChar* (*)(const FSRef* file, UniCharCount* length, UniCharCount* capacity,
                                           OSStatus* err);

// Installs the reader (null removes it); any thread.
void SetTextStorageFileReader(TextStorageFileReader reader);
