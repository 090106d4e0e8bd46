// Redacted copies of descriptors for logs.

#include "AppleEvents/AERedaction.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETextConversion.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

using namespace ae;

namespace {

constexpr const char* kRedactedText = "<redacted>";
constexpr const char* kRedactedPassword = "***";
constexpr int kMaximumDepth = 128;

std::mutex gSecretsMutex;

std::set<AEKeyword>& SecretKeywords() {
    static std::set<AEKeyword> keywords = {FourCharCodeFromText("ArGp")};
    return keywords;
}

std::string LowerCode(AEKeyword keyword) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char(std::tolower(static_cast<unsigned char>((keyword >> (24 - 8 * i)) & 0xFF)));
    return text;
}

bool IsTextType(DescType type) {
    switch (type) {
    case typeChar:
    case typeUTF8Text:
    case typeCString:
    case typeFileURL:
    case FourCharCodeFromText("url "):
        return true;
    default:
        return false;
    }
}

OSErr ReplaceWithText(AEDesc* desc, const std::string& text) {
    AEDesc replacement{typeNull, nullptr};
    if (OSErr err = AECreateDesc(typeUTF8Text, text.data(), Size(text.size()), &replacement))
        return err;
    AEDisposeDesc(desc);
    *desc = replacement;
    return noErr;
}

// Redacts URL passwords in a text descriptor (in place).
OSErr RedactText(AEDesc* desc) {
    std::string text;
    if (desc->descriptorType == typeUnicodeText) {
        text = UTF16ToUTF8(UnicodeTextFromBytes(DataBytes(*desc), size_t(DataSize(*desc))));
    } else if (IsTextType(desc->descriptorType)) {
        text.assign(reinterpret_cast<const char*>(DataBytes(*desc)), size_t(DataSize(*desc)));
    } else {
        return noErr;
    }
    std::string redacted = AERedactURLCredentials(text);
    if (redacted == text)
        return noErr;
    if (desc->descriptorType == typeUnicodeText) {
        std::u16string unicode = UTF8ToUTF16(redacted);
        return AEReplaceDescData(typeUnicodeText, unicode.data(), Size(unicode.size() * 2), desc);
    }
    return AEReplaceDescData(desc->descriptorType, redacted.data(), Size(redacted.size()), desc);
}

OSErr Redact(AEDesc* desc, int depth);

OSErr RedactItems(std::vector<Item>& items, bool keyed, int depth) {
    for (auto& item : items) {
        OSErr err = keyed && AEIsSecretKeyword(item.keyword) ? ReplaceWithText(&item.desc, kRedactedText)
                                                              : Redact(&item.desc, depth + 1);
        if (err)
            return err;
    }
    return noErr;
}

OSErr Redact(AEDesc* desc, int depth) {
    if (!IsStructured(*desc))
        return RedactText(desc);
    if (depth > kMaximumDepth)
        return ReplaceWithText(desc, kRedactedText);
    auto& storage = *desc->dataHandle;
    if (OSErr err = RedactItems(storage.attributes, true, depth))
        return err;
    return RedactItems(storage.items, storage.kind != Kind::list, depth);
}

}  // namespace

bool AEIsSecretKeyword(AEKeyword keyword) {
    {
        std::lock_guard lock(gSecretsMutex);
        if (SecretKeywords().count(keyword))
            return true;
    }
    std::string code = LowerCode(keyword);
    for (const char* part : {"pass", "pswd", "pwd", "pasw"})
        if (code.find(part) != std::string::npos)
            return true;
    return false;
}

void AERegisterSecretKeyword(AEKeyword keyword) {
    std::lock_guard lock(gSecretsMutex);
    SecretKeywords().insert(keyword);
}

std::string AERedactURLCredentials(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        size_t scheme = text.find("://", position);
        if (scheme == std::string_view::npos)
            break;
        size_t authority = scheme + 3;
        size_t end = text.find_first_of("/?# \t\r\n\"'<>", authority);
        if (end == std::string_view::npos)
            end = text.size();
        size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        size_t colon = text.find(':', authority);
        out.append(text.substr(position, authority - position));
        if (at != std::string_view::npos && at >= authority && at < end && colon < at) {
            out.append(text.substr(authority, colon + 1 - authority));
            out.append(kRedactedPassword);
            out.append(text.substr(at, end - at));
        } else {
            out.append(text.substr(authority, end - authority));
        }
        position = end;
    }
    out.append(text.substr(std::min(position, text.size())));
    return out;
}

OSErr AECopyRedactedDesc(const AEDesc* desc, AEDesc* result) {
    if (!desc || !result)
        return paramErr;
    if (OSErr err = AEDuplicateDesc(desc, result))
        return err;
    OSErr err = Redact(result, 0);
    if (err)
        AEDisposeDesc(result);
    return err;
}

std::string AEPrintRedactedDescToString(const AEDesc* desc) {
    if (!desc)
        return AEPrintDescToString(desc);
    AEDesc redacted{typeNull, nullptr};
    if (AECopyRedactedDesc(desc, &redacted) != noErr)
        return "(unprintable descriptor)";
    std::string text = AEPrintDescToString(&redacted);
    AEDisposeDesc(&redacted);
    return text;
}
