// The encoding an open request names for its files ('RdEV', 'RdAs').

#include "AppleEvents/AEBuild.h"
#include "app/EncodingHints.h"
#include "documents/TextEncodings.h"
#include "scripting/CAEDesc.h"

#include <gtest/gtest.h>

namespace {

// Builds a request record from each row's text and checks whether an encoding was named, which
// one, and the error. The encoding may come as a number, a four-character code or a quoted charset
// name. An unknown name, a non-numeric string under 'RdEV', or both keys together name nothing and
// report an error, whereas an empty record names nothing without one.
TEST(EncodingHints, TheRequestsEncodingByValueCodeOrName) {
    struct {
        const char* parameters;
        bool named;
        UInt32 encoding;
        OSStatus error;
    } table[] = {
        {"{}", false, kNoTextEncoding, noErr},
        {"{RdEV:513}", true, 513, noErr},
        {"{RdEV:RdU8}", true, kPseudoEncodingUTF8BOM, noErr},
        {"{RdAs:RdUl}", true, kPseudoEncodingUTF16LEBOM, noErr},
        {"{RdAs:RdUb}", true, kPseudoEncodingUTF16BOM, noErr},
        {"{RdAs:\xE2\x80\x9CISO-8859-1\xE2\x80\x9D}", true, kCFStringEncodingISOLatin1, noErr},
        {"{RdAs:\xE2\x80\x9Cno such charset\xE2\x80\x9D}", false, kNoTextEncoding, kUnknownEncodingNameErr},
        {"{RdEV:513, RdAs:RdU8}", false, kNoTextEncoding, paramErr},
        {"{RdEV:\xE2\x80\x9Cnot a number\xE2\x80\x9D}", false, kNoTextEncoding, paramErr},
    };
    for (const auto& row : table) {
        CAETempDesc record;
        AEBuildError syntax{};
        ASSERT_EQ(AEBuildDesc(&static_cast<AEDesc&>(record), &syntax, row.parameters), noErr) << row.parameters;
        UInt32 encoding = 1;
        // Starts as a non-zero value, so a row expecting noErr passes only if the call wrote it.
        OSStatus error = 1;
        EXPECT_EQ(GetRequestedReadEncoding(record, &encoding, &error), row.named) << row.parameters;
        EXPECT_EQ(encoding, row.encoding) << row.parameters;
        EXPECT_EQ(error, row.error) << row.parameters;
    }
}

}  // namespace
