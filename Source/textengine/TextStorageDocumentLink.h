#pragma once
// What a text storage asks of its document: whether it may be changed (a
// locked document asks the user to unlock it), marking it changed, and its
// change count ('ptxe'). The documents layer installs the link when it
// starts; without it a storage's document is never locked and nothing is
// marked.

#include "CoreFoundation/CFBase.h"

class CTextDocument;

struct TextStorageDocumentLink {
    // True when the document is locked and unlocking it (asking the user) failed.
    bool (*RefusesChanges)(CTextDocument* document) = nullptr;
    void (*SetDirty)(CTextDocument* document, bool dirty) = nullptr;
    // The document's 'ptxe' value; false when it has none.
    bool (*GetChangeCount)(CTextDocument* document, SInt32* value) = nullptr;
};

// Installs the link (copied); any thread, before storages use it.
void SetTextStorageDocumentLink(const TextStorageDocumentLink& link);
const TextStorageDocumentLink& GetTextStorageDocumentLink();
