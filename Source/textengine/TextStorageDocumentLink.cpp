/*
 * Holds one process-wide link, its pointers null until one is installed; installing copies over it
 * under the mutex.
 */
#include "textengine/TextStorageDocumentLink.h"

#include <mutex>

namespace {
std::mutex gLinkMutex;
TextStorageDocumentLink gLink;
}  // namespace

void SetTextStorageDocumentLink(const TextStorageDocumentLink& link) {
    std::lock_guard lock(gLinkMutex);
    gLink = link;
}

const TextStorageDocumentLink& GetTextStorageDocumentLink() {
    std::lock_guard lock(gLinkMutex);
    return gLink;
}
