#pragma once
// The language of a document: the four-character code of its text storage's
// language module ('null' when it has none).
//
// Documents and their text storages are made by the documents layer, which
// installs the answer here when it starts; until then, and for a null
// document, every document has no language.

#include "CoreFoundation/CFBase.h"

class CDocument;

constexpr OSType kNoLanguageCode = 'null';

// Answers the language code of a (non-null) document.
using DocumentLanguageResolver = OSType (*)(const CDocument* document);

// Installs the resolver (null removes it); any thread.
void SetDocumentLanguageResolver(DocumentLanguageResolver resolver);
// The document's language code; 'null' for a null document or without a resolver.
OSType GetDocumentLanguageCode(const CDocument* document);
