// The text-file reader: kind detection (byte-order marks, the binary
// property-list signature, gzip and bzip2), the choice of encoding with the
// program's own guess (declared charsets, Emacs "coding"), and decoding in
// every encoding the converter offers.
//
// The first byte chooses: below 0x80 the file is read with detection, under
// one of a few names (markup and style sheets declare their charsets); from
// 0x80 on, it and the next byte pick the encoding the caller names.

#include "FuzzSupport.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/TextEncodingConverter.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<UInt32>& Encodings() {
    static std::vector<UInt32> encodings;
    return encodings;
}

void ListEncodings() {
    for (UInt32 pseudo : {kPseudoEncodingUTF8, kPseudoEncodingUTF8BOM, kPseudoEncodingUTF16BOM, kPseudoEncodingUTF16,
                          kPseudoEncodingUTF16LEBOM, kPseudoEncodingUTF16LE})
        Encodings().push_back(pseudo);
    ItemCount count = 0;
    if (TECCountAvailableTextEncodings(&count) != noErr || count == 0)
        return;
    std::vector<TextEncoding> available(count);
    ItemCount actual = 0;
    if (TECGetAvailableTextEncodings(available.data(), count, &actual) == noErr)
        Encodings().insert(Encodings().end(), available.begin(), available.begin() + std::ptrdiff_t(actual));
}

const char* const kNames[] = {"text.txt", "page.html", "style.css", "notes"};

ObjectRef<CFURLRef> URLOf(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                         reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), false));
}

void Read(CFURLRef url, UInt32 encoding) {
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    info.encodingIn = encoding;
    info.recordLineBreakForms = true;
    OSStatus err = noErr;
    UniChar* text = encoding == kDetectTextEncoding ? ReadTextFileFromURLWithDefaults(url, &info, &err)
                                                    : ReadTextFileFromURL(url, &info, &err);
    std::unique_ptr<UniChar[]> owned(info.cameFromOpenDocument ? nullptr : text);
    if (text && info.length) {
        // Every character handed out must be there.
        volatile UniChar last = text[info.length - 1];
        (void)last;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(true);
    ListEncodings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte();
    UInt32 encoding = kDetectTextEncoding;
    const char* name = kNames[choice % std::size(kNames)];
    if (choice >= 0x80 && !Encodings().empty())
        encoding = Encodings()[((size_t(choice & 0x7F) << 8) | input.TakeByte()) % Encodings().size()];
    const std::string path = fuzzsupport::WriteTemporaryFile(name, input.Rest(), input.RestSize());
    auto url = URLOf(path);
    SInt32 kind = 0;
    ClassifyTextFileStart(url, &kind);
    Read(url, encoding);
    return 0;
}
