#include "CoreServices/UTType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>
#include <vector>

const CFStringRef kUTTagClassFilenameExtension = CFSTR("public.filename-extension");
const CFStringRef kUTTagClassMIMEType = CFSTR("public.mime-type");

const CFStringRef kUTTypeItem = CFSTR("public.item");
const CFStringRef kUTTypeContent = CFSTR("public.content");
const CFStringRef kUTTypeData = CFSTR("public.data");
const CFStringRef kUTTypeDirectory = CFSTR("public.directory");
const CFStringRef kUTTypeFolder = CFSTR("public.folder");
const CFStringRef kUTTypeVolume = CFSTR("public.volume");
const CFStringRef kUTTypePackage = CFSTR("com.apple.package");
const CFStringRef kUTTypeSymLink = CFSTR("public.symlink");
const CFStringRef kUTTypeText = CFSTR("public.text");
const CFStringRef kUTTypePlainText = CFSTR("public.plain-text");
const CFStringRef kUTTypeUTF8PlainText = CFSTR("public.utf8-plain-text");
const CFStringRef kUTTypeUTF16PlainText = CFSTR("public.utf16-plain-text");
const CFStringRef kUTTypeUTF16ExternalPlainText = CFSTR("public.utf16-external-plain-text");
const CFStringRef kUTTypeSourceCode = CFSTR("public.source-code");
const CFStringRef kUTTypeHTML = CFSTR("public.html");
const CFStringRef kUTTypeXML = CFSTR("public.xml");
const CFStringRef kUTTypePropertyList = CFSTR("com.apple.property-list");
const CFStringRef kUTTypeXMLPropertyList = CFSTR("com.apple.xml-property-list");
const CFStringRef kUTTypeDelimitedText = CFSTR("public.delimited-values-text");
const CFStringRef kUTTypeImage = CFSTR("public.image");
const CFStringRef kUTTypeArchive = CFSTR("public.archive");
const CFStringRef kUTTypeGNUZipArchive = CFSTR("org.gnu.gnu-zip-archive");
const CFStringRef kUTTypeBzip2Archive = CFSTR("public.bzip2-archive");
const CFStringRef kUTTypeURL = CFSTR("public.url");
const CFStringRef kUTTypeFileURL = CFSTR("public.file-url");
const CFStringRef kUTTypeUnixExecutable = CFSTR("public.unix-executable");

namespace {

using Names = std::vector<std::string_view>;

struct TypeDeclaration {
    std::string_view identifier;
    Names conformsTo;
    Names extensions;  // lower case; the first is the preferred one
    Names mimeTypes;
};

// The known types. A type's extensions are tried in table order, so a more
// specific type comes before a general one that shares an extension.
const std::vector<TypeDeclaration>& Declarations() {
    static const std::vector<TypeDeclaration> table = {
        {"public.item", {}, {}, {}},
        {"public.content", {}, {}, {}},
        {"public.composite-content", {"public.content"}, {}, {}},
        {"public.data", {"public.item"}, {}, {"application/octet-stream"}},
        {"public.directory", {"public.item"}, {}, {}},
        {"public.folder", {"public.directory"}, {}, {"inode/directory"}},
        {"public.volume", {"public.folder"}, {}, {}},
        {"com.apple.package", {"public.directory"}, {}, {}},
        {"com.apple.bundle", {"public.directory"}, {"bundle"}, {}},
        {"public.symlink", {"public.item"}, {}, {"inode/symlink"}},
        {"public.executable", {"public.item"}, {}, {}},
        {"public.unix-executable", {"public.data", "public.executable"}, {}, {"application/x-executable"}},

        // Text.
        {"public.text", {"public.data", "public.content"}, {}, {}},
        {"public.plain-text", {"public.text"}, {"txt", "text"}, {"text/plain"}},
        {"public.utf8-plain-text", {"public.plain-text"}, {}, {}},
        {"public.utf16-plain-text", {"public.plain-text"}, {}, {}},
        {"public.utf16-external-plain-text", {"public.plain-text"}, {}, {}},
        {"com.apple.traditional-mac-plain-text", {"public.plain-text"}, {}, {}},
        {"public.url-name", {"public.utf8-plain-text"}, {}, {}},
        {"com.apple.log", {"public.plain-text"}, {"log"}, {}},
        {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown", "mdown"}, {"text/markdown"}},
        {"public.rtf", {"public.text"}, {"rtf"}, {"text/rtf", "application/rtf"}},
        {"public.delimited-values-text", {"public.text"}, {}, {}},
        {"public.comma-separated-values-text", {"public.delimited-values-text"}, {"csv"}, {"text/csv"}},
        {"public.tab-separated-values-text",
         {"public.delimited-values-text"},
         {"tsv", "tab"},
         {"text/tab-separated-values"}},
        {"public.html", {"public.text"}, {"html", "htm", "shtml", "shtm"}, {"text/html"}},
        {"public.xml", {"public.text"}, {"xml"}, {"application/xml", "text/xml"}},
        {"public.xhtml", {"public.xml"}, {"xhtml", "xht"}, {"application/xhtml+xml"}},
        {"com.apple.property-list", {"public.data"}, {"plist"}, {"application/x-plist"}},
        {"com.apple.xml-property-list", {"public.xml", "com.apple.property-list"}, {}, {}},
        {"com.apple.binary-property-list", {"com.apple.property-list"}, {}, {}},
        {"com.apple.xcode.configsettings", {"public.plain-text"}, {"xcconfig"}, {}},
        {"public.json", {"public.text"}, {"json"}, {"application/json"}},
        {"public.css", {"public.plain-text"}, {"css"}, {"text/css"}},

        // Source code.
        {"public.source-code", {"public.plain-text"}, {}, {}},
        {"public.c-source", {"public.source-code"}, {"c"}, {"text/x-csrc"}},
        {"public.c-header", {"public.source-code"}, {"h"}, {"text/x-chdr"}},
        {"public.c-plus-plus-source", {"public.source-code"}, {"cpp", "cc", "cxx", "c++", "cp"}, {"text/x-c++src"}},
        {"public.c-plus-plus-header", {"public.source-code"}, {"hpp", "hh", "hxx", "h++"}, {"text/x-c++hdr"}},
        {"public.objective-c-source", {"public.source-code"}, {"m"}, {"text/x-objcsrc"}},
        {"public.objective-c-plus-plus-source", {"public.source-code"}, {"mm"}, {}},
        {"com.sun.java-source", {"public.source-code"}, {"java"}, {"text/x-java"}},
        {"com.netscape.javascript-source", {"public.source-code"}, {"js", "mjs"}, {"application/javascript", "text/javascript"}},
        {"public.script", {"public.source-code"}, {}, {}},
        {"public.shell-script", {"public.script"}, {"sh", "bash", "zsh", "command"}, {"application/x-shellscript"}},
        {"public.perl-script", {"public.script"}, {"pl", "pm"}, {"application/x-perl", "text/x-perl"}},
        {"public.python-script", {"public.script"}, {"py"}, {"text/x-python", "text/x-python3"}},
        {"public.ruby-script", {"public.script"}, {"rb"}, {"application/x-ruby"}},
        {"public.php-script", {"public.script"}, {"php"}, {"application/x-php"}},

        // Images and documents.
        {"public.image", {"public.data", "public.content"}, {}, {}},
        {"public.png", {"public.image"}, {"png"}, {"image/png"}},
        {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe"}, {"image/jpeg"}},
        {"com.compuserve.gif", {"public.image"}, {"gif"}, {"image/gif"}},
        {"public.tiff", {"public.image"}, {"tif", "tiff"}, {"image/tiff"}},
        {"com.microsoft.bmp", {"public.image"}, {"bmp"}, {"image/bmp"}},
        {"com.microsoft.ico", {"public.image"}, {"ico"}, {"image/vnd.microsoft.icon"}},
        {"public.svg-image", {"public.image"}, {"svg"}, {"image/svg+xml"}},
        {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}, {"application/pdf"}},

        // Archives.
        {"public.archive", {"public.data"}, {}, {}},
        {"org.gnu.gnu-zip-archive", {"public.data", "public.archive"}, {"gz", "gzip"}, {"application/gzip", "application/x-gzip"}},
        {"org.gnu.gnu-zip-tar-archive", {"org.gnu.gnu-zip-archive"}, {"tgz"}, {"application/x-compressed-tar"}},
        {"public.bzip2-archive", {"public.data", "public.archive"}, {"bz2", "bzip2"}, {"application/x-bzip2", "application/x-bzip"}},
        {"public.tar-archive", {"public.data", "public.archive"}, {"tar"}, {"application/x-tar"}},
        {"com.pkware.zip-archive", {"public.data", "public.archive"}, {"zip"}, {"application/zip"}},
        {"public.zip-archive", {"com.pkware.zip-archive"}, {}, {}},

        // Addresses.
        {"public.url", {"public.data"}, {}, {}},
        {"public.file-url", {"public.url"}, {}, {}},
    };
    return table;
}

char LowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerASCII(a[i]) != LowerASCII(b[i]))
            return false;
    }
    return true;
}

std::string Lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerASCII);
    return out;
}

const TypeDeclaration* FindDeclaration(std::string_view identifier) {
    for (const TypeDeclaration& type : Declarations()) {
        if (EqualIgnoringCase(type.identifier, identifier))
            return &type;
    }
    return nullptr;
}

constexpr std::string_view kDynamicPrefix = "dyn.";

bool IsDynamic(std::string_view identifier) {
    return identifier.size() > kDynamicPrefix.size() && EqualIgnoringCase(identifier.substr(0, 4), kDynamicPrefix);
}

// Depth-first through the table; the table has no cycles, and the depth is
// bounded all the same.
bool Conforms(std::string_view identifier, std::string_view target, int depth) {
    if (EqualIgnoringCase(identifier, target))
        return true;
    if (depth > 16)
        return false;
    if (IsDynamic(identifier))
        return EqualIgnoringCase(target, "public.data") || EqualIgnoringCase(target, "public.item");
    const TypeDeclaration* type = FindDeclaration(identifier);
    if (!type)
        return false;
    for (std::string_view parent : type->conformsTo) {
        if (Conforms(parent, target, depth + 1))
            return true;
    }
    return false;
}

bool ConformsToOptional(std::string_view identifier, const std::string& required) {
    return required.empty() || Conforms(identifier, required, 0);
}

enum class TagClass { kExtension, kMIMEType, kUnknown };

TagClass ClassOf(CFStringRef tagClass) {
    std::string name = CFStringGetUTF8(tagClass);
    if (EqualIgnoringCase(name, "public.filename-extension"))
        return TagClass::kExtension;
    if (EqualIgnoringCase(name, "public.mime-type"))
        return TagClass::kMIMEType;
    return TagClass::kUnknown;
}

const Names& TagsOf(const TypeDeclaration& type, TagClass tagClass) {
    return tagClass == TagClass::kExtension ? type.extensions : type.mimeTypes;
}

// The table's types carrying the tag, in table order.
std::vector<std::string_view> DeclaredTypesForTag(TagClass tagClass, std::string_view tag, const std::string& required) {
    std::vector<std::string_view> found;
    for (const TypeDeclaration& type : Declarations()) {
        for (std::string_view candidate : TagsOf(type, tagClass)) {
            if (EqualIgnoringCase(candidate, tag) && ConformsToOptional(type.identifier, required)) {
                found.push_back(type.identifier);
                break;
            }
        }
    }
    return found;
}

// A type for a MIME type of the shared database: the MIME type itself, then
// its aliases and the types it inherits from, as the table knows them; text
// that the table has no better word for is plain text.
std::string TypeForMimeType(const QMimeType& mime, const std::string& required) {
    if (!mime.isValid() || mime.isDefault())
        return {};
    QStringList names{mime.name()};
    names += mime.aliases();
    names += mime.allAncestors();
    for (const QString& name : names) {
        std::vector<std::string_view> types = DeclaredTypesForTag(TagClass::kMIMEType, name.toStdString(), required);
        if (!types.empty())
            return std::string(types.front());
    }
    if (mime.name().startsWith(QLatin1String("text/")) || mime.inherits(QStringLiteral("text/plain"))) {
        if (ConformsToOptional("public.plain-text", required))
            return "public.plain-text";
    }
    return {};
}

std::string TypeForExtensionFromDatabase(std::string_view extension, const std::string& required) {
    static const QMimeDatabase database;
    QString name = QStringLiteral("x.") + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    return TypeForMimeType(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension), required);
}

std::string TypeForMimeTypeFromDatabase(std::string_view mimeName, const std::string& required) {
    static const QMimeDatabase database;
    QMimeType mime = database.mimeTypeForName(QString::fromUtf8(mimeName.data(), static_cast<qsizetype>(mimeName.size())));
    std::string type = TypeForMimeType(mime, required);
    if (type.empty() && Lowercased(mimeName).starts_with("text/") && ConformsToOptional("public.plain-text", required))
        type = "public.plain-text";
    return type;
}

// "dyn.<class>.<tag>", the tag's characters outside [a-z0-9-] written as
// "_XX" (the hexadecimal of their UTF-8 bytes), so the result stays an identifier.
std::string DynamicIdentifier(TagClass tagClass, std::string_view tag) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(kDynamicPrefix);
    out += tagClass == TagClass::kExtension ? "filename-extension." : "mime-type.";
    for (char ch : Lowercased(tag)) {
        auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-') {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back('_');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

std::string PreferredTypeForTag(TagClass tagClass, std::string_view tag, const std::string& required) {
    std::vector<std::string_view> declared = DeclaredTypesForTag(tagClass, tag, required);
    if (!declared.empty())
        return std::string(declared.front());
    if (!tag.empty()) {
        std::string fromDatabase = tagClass == TagClass::kExtension ? TypeForExtensionFromDatabase(tag, required)
                                                                   : TypeForMimeTypeFromDatabase(tag, required);
        if (!fromDatabase.empty())
            return fromDatabase;
    }
    return DynamicIdentifier(tagClass, tag);
}

std::string ExtensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return std::string(name.substr(dot + 1));
}

std::string ParentPath(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    size_t slash = path.find_last_of('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsMountPoint(const std::string& path, const struct stat& info) {
    struct stat parent {};
    if (lstat(ParentPath(path).c_str(), &parent) != 0)
        return false;
    return parent.st_dev != info.st_dev || parent.st_ino == info.st_ino;
}

std::string TypeForFileContent(const std::string& path, const struct stat& info) {
    static const QMimeDatabase database;
    // Only regular files are read: a FIFO or a device would block the caller.
    QMimeType mime = database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent);
    std::string type = TypeForMimeType(mime, {});
    if (!type.empty() && type != "public.data")
        return type;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return "public.unix-executable";
    return "public.data";
}

std::string TypeForItem(const std::string& path, const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return "public.symlink";
    if (S_ISDIR(info.st_mode))
        return IsMountPoint(path, info) ? "public.volume" : "public.folder";
    if (!S_ISREG(info.st_mode))
        return "public.item";
    std::string extension = ExtensionOf(path);
    if (!extension.empty()) {
        std::string type = PreferredTypeForTag(TagClass::kExtension, extension, {});
        if (!IsDynamic(type))
            return type;
    }
    return TypeForFileContent(path, info);
}

}  // namespace

CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingToUTI) {
    if (!tagClass || !tag)
        return nullptr;
    TagClass which = ClassOf(tagClass);
    std::string tagText = CFStringGetUTF8(tag);
    std::string required = conformingToUTI ? CFStringGetUTF8(conformingToUTI) : std::string();
    if (which == TagClass::kUnknown)
        return CFStringCreateWithUTF8(std::string(kDynamicPrefix) + "tag." + Lowercased(tagText));
    return CFStringCreateWithUTF8(PreferredTypeForTag(which, tagText, required));
}

CFArrayRef UTTypeCreateAllIdentifiersForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingToUTI) {
    CFMutableArrayRef identifiers = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (!tagClass || !tag)
        return identifiers;
    TagClass which = ClassOf(tagClass);
    if (which == TagClass::kUnknown)
        return identifiers;
    std::string required = conformingToUTI ? CFStringGetUTF8(conformingToUTI) : std::string();
    for (std::string_view type : DeclaredTypesForTag(which, CFStringGetUTF8(tag), required)) {
        CFStringRef identifier = CFStringCreateWithUTF8(type);
        CFArrayAppendValue(identifiers, identifier);
        CFRelease(identifier);
    }
    return identifiers;
}

CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef typeIdentifier, CFStringRef tagClass) {
    if (!typeIdentifier || !tagClass)
        return nullptr;
    TagClass which = ClassOf(tagClass);
    const TypeDeclaration* type = FindDeclaration(CFStringGetUTF8(typeIdentifier));
    if (!type || which == TagClass::kUnknown || TagsOf(*type, which).empty())
        return nullptr;
    return CFStringCreateWithUTF8(TagsOf(*type, which).front());
}

Boolean UTTypeConformsTo(CFStringRef typeIdentifier, CFStringRef conformsToIdentifier) {
    if (!typeIdentifier || !conformsToIdentifier)
        return false;
    return Conforms(CFStringGetUTF8(typeIdentifier), CFStringGetUTF8(conformsToIdentifier), 0);
}

Boolean UTTypeEqual(CFStringRef typeIdentifier1, CFStringRef typeIdentifier2) {
    if (!typeIdentifier1 || !typeIdentifier2)
        return false;
    return EqualIgnoringCase(CFStringGetUTF8(typeIdentifier1), CFStringGetUTF8(typeIdentifier2));
}

Boolean UTTypeIsDynamic(CFStringRef typeIdentifier) {
    return typeIdentifier && IsDynamic(CFStringGetUTF8(typeIdentifier));
}

Boolean UTTypeIsDeclared(CFStringRef typeIdentifier) {
    return typeIdentifier && FindDeclaration(CFStringGetUTF8(typeIdentifier)) != nullptr;
}

CFStringRef _UTTypeCreateIdentifierForItemAtPath(const std::string& path) {
    struct stat info {};
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return nullptr;
    return CFStringCreateWithUTF8(TypeForItem(path, info));
}

CFStringRef UTTypeCopyDescription(CFStringRef typeIdentifier) {
    if (!typeIdentifier)
        return nullptr;
    const TypeDeclaration* type = FindDeclaration(CFStringGetUTF8(typeIdentifier));
    if (!type)
        return nullptr;
    // The desktop's words for the type: those of its MIME type, else of its extension.
    static const QMimeDatabase database;
    QMimeType mime;
    if (!TagsOf(*type, TagClass::kMIMEType).empty())
        mime = database.mimeTypeForName(QString::fromStdString(std::string(TagsOf(*type, TagClass::kMIMEType).front())));
    if ((!mime.isValid() || mime.isDefault()) && !TagsOf(*type, TagClass::kExtension).empty())
        mime = database.mimeTypeForFile(
            QStringLiteral("x.") + QString::fromStdString(std::string(TagsOf(*type, TagClass::kExtension).front())),
            QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault() || mime.comment().isEmpty())
        return nullptr;
    return CFStringCreateWithUTF8(mime.comment().toStdString());
}

std::vector<std::string> _UTTextMIMETypesForFilenameExtension(const std::string& extension) {
    std::vector<std::string> types;
    if (extension.empty())
        return types;
    const QString name = QStringLiteral("file.") + QString::fromStdString(extension);
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(name))
        if (type.name().startsWith(QStringLiteral("text/")) || type.inherits(QStringLiteral("text/plain")))
            types.push_back(type.name().toStdString());
    return types;
}
