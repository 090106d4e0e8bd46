/*
 * Forwards each language query to a resolver function kept in an atomic pointer.
 */
#include "foundation/DocumentLanguage.h"

#include <atomic>

namespace {
std::atomic<DocumentLanguageResolver> gResolver{nullptr};
}

void SetDocumentLanguageResolver(DocumentLanguageResolver resolver) { gResolver.store(resolver); }

OSType GetDocumentLanguageCode(const CDocument* document) {
    // Loaded once, so the null test and the call use the same pointer.
    DocumentLanguageResolver resolver = gResolver.load();
    return document && resolver ? resolver(document) : kNoLanguageCode;
}
