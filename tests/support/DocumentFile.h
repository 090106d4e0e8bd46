#pragma once
// Opening a document from a file, as the document manager opens one, for the
// tests and demos.

#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEFileRecord.h"

#include <filesystem>

// A new document of the class (made by its New) opened from the file at the
// path; raises what the opening raises.
template <class Document>
SmartPtr<Document> OpenDocumentAt(const std::filesystem::path& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                             CFIndex(path.native().size()), false));
    SmartPtr<Document> document = Document::New();
    AEFileRecord file((NSURL*)url.Get());
    document->OpenFromFile(file, nullptr);
    return document;
}
