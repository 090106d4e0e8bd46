/*
 * Builds Apple-event descriptors from C++ values and reads them back as strings or scalars, so a
 * test can compare plain values. The makers return the OSErr of AECreateDesc; the readers ignore
 * the error of AEGetDescData and start from zeroed storage.
 */
#pragma once
// Small helpers for the Apple-event tests.

#include "AppleEvents/AEDataModel.h"

#include <cstring>
#include <string>

namespace aetest {

// A descriptor disposed at scope end.
struct Desc {
    // Starts as a null descriptor, so the destructor has a well-formed value to dispose even if
    // the test never fills it.
    AEDesc d{typeNull, nullptr};
    Desc() = default;
    // A copy would hold the same data handle, and both destructors would dispose it.
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    ~Desc() { AEDisposeDesc(&d); }
    AEDesc* operator->() { return &d; }
    AEDesc* get() { return &d; }
    DescType type() const { return d.descriptorType; }
};

inline OSErr MakeSInt32(SInt32 value, AEDesc* out) { return AECreateDesc(typeSInt32, &value, sizeof value, out); }

inline OSErr MakeText(DescType type, const std::string& bytes, AEDesc* out) {
    return AECreateDesc(type, bytes.data(), Size(bytes.size()), out);
}

inline OSErr MakeUnicode(const std::u16string& text, AEDesc* out) {
    return AECreateDesc(typeUnicodeText, text.data(), Size(text.size() * 2), out);
}

inline std::string Bytes(const AEDesc* desc) {
    std::string bytes(size_t(AEGetDescDataSize(desc)), '\0');
    AEGetDescData(desc, bytes.data(), Size(bytes.size()));
    return bytes;
}

inline std::u16string Unicode(const AEDesc* desc) {
    std::string bytes = Bytes(desc);
    std::u16string text(bytes.size() / 2, u'\0');
    // The halved length drops an odd last byte: 5 bytes give 2 units.
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

template <class T> T Scalar(const AEDesc* desc) {
    T value{};
    AEGetDescData(desc, &value, sizeof value);
    return value;
}

template <class T> std::string Raw(T value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

inline std::string Code(FourCharCode code) {
    std::string text(4, ' ');
    // Shifts of 24, 16, 8 and 0 take the high byte first, whatever the host's byte order.
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

}  // namespace aetest
