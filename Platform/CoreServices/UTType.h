#pragma once
// Uniform type identifiers: the types this system knows, the types they
// conform to, and their file-name extensions and MIME types.
//
// The known types sit in one table of our own. An extension or MIME type the
// table lacks is asked of the shared MIME database (text types become
// "public.plain-text"); what neither knows gets a dynamic identifier
// ("dyn.<tag class>.<tag>"), which conforms to "public.data" and "public.item"
// only. Identifiers compare without regard to case.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

#include <string>
#include <vector>

// Tag classes.
extern const CFStringRef kUTTagClassFilenameExtension;  // "public.filename-extension"
extern const CFStringRef kUTTagClassMIMEType;           // "public.mime-type"

// Some of the known types.
extern const CFStringRef kUTTypeItem;                   // "public.item"
extern const CFStringRef kUTTypeContent;                // "public.content"
extern const CFStringRef kUTTypeData;                   // "public.data"
extern const CFStringRef kUTTypeDirectory;              // "public.directory"
extern const CFStringRef kUTTypeFolder;                 // "public.folder"
extern const CFStringRef kUTTypeVolume;                 // "public.volume"
extern const CFStringRef kUTTypePackage;                // "com.apple.package"
extern const CFStringRef kUTTypeSymLink;                // "public.symlink"
extern const CFStringRef kUTTypeText;                   // "public.text"
extern const CFStringRef kUTTypePlainText;              // "public.plain-text"
extern const CFStringRef kUTTypeUTF8PlainText;          // "public.utf8-plain-text"
extern const CFStringRef kUTTypeUTF16PlainText;         // "public.utf16-plain-text"
extern const CFStringRef kUTTypeUTF16ExternalPlainText; // "public.utf16-external-plain-text"
extern const CFStringRef kUTTypeSourceCode;             // "public.source-code"
extern const CFStringRef kUTTypeHTML;                   // "public.html"
extern const CFStringRef kUTTypeXML;                    // "public.xml"
extern const CFStringRef kUTTypePropertyList;           // "com.apple.property-list"
extern const CFStringRef kUTTypeXMLPropertyList;        // "com.apple.xml-property-list"
extern const CFStringRef kUTTypeDelimitedText;          // "public.delimited-values-text"
extern const CFStringRef kUTTypeImage;                  // "public.image"
extern const CFStringRef kUTTypeArchive;                // "public.archive"
extern const CFStringRef kUTTypeGNUZipArchive;          // "org.gnu.gnu-zip-archive"
extern const CFStringRef kUTTypeBzip2Archive;           // "public.bzip2-archive"
extern const CFStringRef kUTTypeURL;                    // "public.url"
extern const CFStringRef kUTTypeFileURL;                // "public.file-url"
extern const CFStringRef kUTTypeUnixExecutable;         // "public.unix-executable"

// The preferred type for a tag of the class (an extension without its ".",
// a MIME type), among the types that conform to `conformingToUTI` when it is
// given; a dynamic identifier when no known type fits (+1). Null for a null
// tag class or tag.
CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingToUTI);
// Every known type for the tag (+1; empty when there is none).
CFArrayRef UTTypeCreateAllIdentifiersForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingToUTI);
// The type's first tag of the class (+1), or null.
CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef typeIdentifier, CFStringRef tagClass);
// Whether the type is the other one or conforms to it through the table.
Boolean UTTypeConformsTo(CFStringRef typeIdentifier, CFStringRef conformsToIdentifier);
Boolean UTTypeEqual(CFStringRef typeIdentifier1, CFStringRef typeIdentifier2);
Boolean UTTypeIsDynamic(CFStringRef typeIdentifier);
// Whether the type is one of the table's.
Boolean UTTypeIsDeclared(CFStringRef typeIdentifier);
// The desktop's description of a declared type ("plain text document"), +1;
// null for a dynamic or unknown type or one the desktop does not describe.
CFStringRef UTTypeCopyDescription(CFStringRef typeIdentifier);

// Ours: the content type of the item at a POSIX path (the item itself, not
// what a link points to), +1; null when there is no item. Folders are
// "public.folder" (a mount point "public.volume"), links "public.symlink";
// files go by extension, and by their content when the extension says nothing.
CFStringRef _UTTypeCreateIdentifierForItemAtPath(const std::string& path);

// Ours: the shared MIME database's text types (text/... or a kind of
// text/plain) for a file-name extension without its "."; most specific
// first, empty when the database knows none.
std::vector<std::string> _UTTextMIMETypesForFilenameExtension(const std::string& extension);
