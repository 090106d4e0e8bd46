#pragma once
// Helpers of the scripting tests: catching raised errors, reading their
// parameters, making small descriptors.

#include "AppleEvents/AEHelpers.h"
#include "foundation/Exception.h"
#include "scripting/CAEDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

// Text in the AEBuild form: “text”.
#define AE_TEXT(s) "\xE2\x80\x9C" s "\xE2\x80\x9D"

namespace scripting_test {

inline std::string Code(FourCharCode code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}


// The StdException raised by action, or nothing.
inline std::optional<StdException> Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const StdException& e) {
        return e;
    }
    return std::nullopt;
}

// The status raised by action; 0 when nothing was raised.
inline OSStatus RaisedStatus(const std::function<void()>& action) {
    auto e = Raised(action);
    return e ? e->GetError() : noErr;
}

// A four-byte parameter of the error record ('errt' as 'type', 'erob' as a keyword); 0 when absent.
inline FourCharCode ErrorCode(const StdException& e, AEKeyword key) {
    FourCharCode code = 0;
    AEGetParamPtr(&e.GetErrorRecord(), key, typeType, nullptr, &code, sizeof code, nullptr);
    return code;
}

inline CAETempDesc* MakeDesc(CAETempDesc& desc, DescType type, const void* data, Size size) {
    desc.SetData(data, size, type);
    return &desc;
}

inline void SetText(CAEDesc& desc, const std::u16string& text) {
    desc.SetData(text.data(), Size(text.size() * 2), typeUnicodeText);
}

inline void SetLong(CAEDesc& desc, SInt32 value) { desc.SetSInt32(value, typeSInt32); }

// Builds a descriptor from the AEBuild syntax.
inline void Build(CAEDesc& desc, const char* format) {
    desc.Dispose();
    AEBuildError error{};
    ASSERT_EQ(noErr, AEBuildDesc(desc.Ptr(), &error, format)) << format << " at " << error.fErrorPos;
}

inline std::string Print(const AEDesc& desc) { return AEPrintDescToString(&desc); }

inline std::string Utf8(CFStringRef string) {
    if (!string)
        return "(null)";
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

}  // namespace scripting_test
