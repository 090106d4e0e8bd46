/*
 * Makes, parses, prints and compares 16-byte identifiers wrapped in NSUUID objects. The C
 * functions build the objects, and NSUUID::UUID calls back into them. ToArray and FromArray
 * convert between the named-field struct and an array that can be indexed, while TextOf and
 * ParseUUID convert between bytes and text. The creating functions hand the caller a new object
 * when they succeed; the constant lookup instead returns a shared one from a locked table.
 */
#include "CoreFoundation/CFUUID.h"

#include "CoreFoundation/CFCollectionSupport.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFStringInternal.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::array<UInt8, 16> ToArray(const CFUUIDBytes& bytes) {
    std::array<UInt8, 16> result;
    std::memcpy(result.data(), &bytes, 16);
    return result;
}

CFUUIDBytes FromArray(const std::array<UInt8, 16>& bytes) {
    CFUUIDBytes result;
    std::memcpy(&result, bytes.data(), 16);
    return result;
}

// Loops because getrandom may deliver fewer bytes than asked: if 10 of 16 arrive, the next call
// asks for 6 at offset 10. An interrupting signal leaves `done` unchanged, so the same request is
// repeated.
void FillRandom(UInt8* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = getrandom(buffer + done, length - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            _CFCollectionHalt("CFUUIDCreate", "the system's random source failed");
        }
        done += static_cast<size_t>(n);
    }
}

std::string TextOf(const CFUUIDBytes& uuid) {
    auto b = ToArray(uuid);
    // 32 hex digits, 4 hyphens and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool ParseUUID(std::u16string_view text, std::array<UInt8, 16>& bytes) {
    // Braces count only as a pair: a text with a single one has 37 characters and fails the length
    // check.
    if (text.size() == 38 && text.front() == u'{' && text.back() == u'}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return false;
    size_t out = 0;
    for (size_t i = 0; i < 36;) {
        // The hyphens split groups of 8, 4, 4, 4 and 12 digits. As each length is even, a digit
        // pair never straddles a hyphen, and the last pair starts at 34, which keeps i + 1 inside
        // the text.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != u'-')
                return false;
            ++i;
            continue;
        }
        int high = cfstr::HexDigitValue(text[i]), low = cfstr::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[out++] = static_cast<UInt8>(high * 16 + low);
        i += 2;
    }
    return out == 16;
}

}  // namespace

CFTypeID NSUUID::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFUUID");
    return typeID;
}

CFTypeID NSUUID::typeID() const { return TypeID(); }

// Mixes the same 16 bytes that isEqual compares, so equal identifiers hash alike.
CFHashCode NSUUID::hash() const {
    CFHashCode h = 0;
    for (UInt8 b : ToArray(fBytes))
        h = h * 31 + b;
    return h;
}

bool NSUUID::isEqual(const NSObject* other) const {
    auto* uuid = dynamic_cast<const NSUUID*>(other);
    return uuid && std::memcmp(&uuid->fBytes, &fBytes, 16) == 0;
}

CFStringRef NSUUID::copyDescription() const { return CFStringCreateWithUTF8("<CFUUID> " + TextOf(fBytes)); }

NSUUID* NSUUID::UUID() { return static_cast<NSUUID*>(const_cast<NSUUID*>(CFUUIDCreate(nullptr))->autorelease()); }

NSString* NSUUID::UUIDString() const {
    return static_cast<NSString*>(const_cast<NSString*>(CFStringCreateWithUTF8(TextOf(fBytes)))->autorelease());
}

CFTypeID CFUUIDGetTypeID() { return NSUUID::TypeID(); }

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    std::array<UInt8, 16> bytes;
    FillRandom(bytes.data(), bytes.size());
    // Keeps the low four random bits and sets the high four: 0xAB becomes 0x4B, so the third text
    // group starts with 4.
    bytes[6] = static_cast<UInt8>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Fixes only the top two bits: 0xFF becomes 0xBF, and the fourth text group starts with 8, 9,
    // A or B.
    bytes[8] = static_cast<UInt8>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return new NSUUID(FromArray(bytes));
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15) {
    return new NSUUID(CFUUIDBytes{byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11,
                                  byte12, byte13, byte14, byte15});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return new NSUUID(bytes); }

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
    std::array<UInt8, 16> bytes{};
    if (!uuidStr || !ParseUUID(uuidStr->view(), bytes))
        return nullptr;
    return new NSUUID(FromArray(bytes));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) { return CFStringCreateWithUTF8(TextOf(uuid->uuidBytes())); }

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) { return uuid->uuidBytes(); }

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) {
    static std::mutex m;
    static std::map<std::array<UInt8, 16>, CFUUIDRef> constants;
    std::array<UInt8, 16> key{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                              byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    std::lock_guard lock(m);
    // The null placeholder is replaced before the lock is released, so two threads asking for the
    // same bytes get one object.
    auto [it, inserted] = constants.try_emplace(key, nullptr);
    if (inserted) {
        auto* uuid = new NSUUID(FromArray(key));
        uuid->makeImmortal();
        it->second = uuid;
    }
    return it->second;
}
