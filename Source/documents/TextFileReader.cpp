#include "documents/TextFileReader.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "documents/CompressedTextBounds.h"
#include "documents/DeclaredEncodingGuess.h"
#include "documents/TextEncodings.h"
#include "documents/TextEncodingAttribute.h"
#include "documents/XQEditorConfig.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/ObjectRef.h"
#include "textengine/ParallelWork.h"
#include "textengine/TextStorageFiles.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The most bytes a text file may have: its characters must be countable in
// 32 bits.
constexpr size_t kMaximumTextFileBytes = static_cast<size_t>(INT32_MAX);

std::mutex gHooksLock;
TextFileReaderHooks gHooks;

TextFileReaderHooks CurrentHooks() {
    std::lock_guard lock(gHooksLock);
    return gHooks;
}

// A decoded candidate: the text (a malloc block with `capacity - length`
// units of room after it) and the form it was read in.
struct Decoded {
    TextUnitBlock units;
    size_t length = 0;
    size_t capacity = 0;
    TextEncoding converterEncoding = kTextEncodingMacRoman;
    bool byteOrderMark = false;
    bool binaryPropertyList = false;
    UInt32 source = 0;
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

SInt32 KindOfStart(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return kTextFileKindUTF8WithBOM;
    if (StartsWith(bytes, "\xFE\xFF"))
        return kTextFileKindUTF16BEWithBOM;
    if (StartsWith(bytes, "\xFF\xFE"))
        return kTextFileKindUTF16LEWithBOM;
    if (StartsWith(bytes, "bplist00"))
        return kTextFileKindBinaryPropertyList;
    return kTextFileKindUndetermined;
}

// Decodes the bytes in the encoding value's form; a byte-order mark of the
// same Unicode form is taken off first (and remembered).
std::optional<Decoded> DecodeAs(UInt32 encoding, std::string_view bytes, UInt32 source,
                                TextFileReadAccount* account, size_t spare) {
    EncodingForm form = EncodingFormOf(encoding);
    std::string_view body = bytes;
    bool bom = false;
    std::string mark = ByteOrderMarkFor(form.converterEncoding);
    if (!mark.empty() && StartsWith(bytes, mark)) {
        body.remove_prefix(mark.size());
        bom = true;
    }
    Decoded decoded;
    size_t bad = static_cast<size_t>(-1);
    UniChar* block = nullptr;
    OSStatus status = TECConvertBytesToUnicodeBlock(form.converterEncoding, body.data(), body.size(), spare, &block,
                                                    &decoded.length, &decoded.capacity, &bad);
    decoded.units.reset(block);
    if (status != noErr) {
        if (account && account->firstInvalidByteOffset < 0 && status == kTextMalformedInputErr) {
            account->firstInvalidByteOffset =
                bad == static_cast<size_t>(-1) ? -1 : static_cast<SInt64>(bad + (bom ? mark.size() : 0));
            account->refusedEncoding = encoding;
        }
        return std::nullopt;
    }
    decoded.converterEncoding = form.converterEncoding == kTextEncodingUnicodeDefault ? kTextEncodingUTF16BE
                                                                                       : form.converterEncoding;
    decoded.byteOrderMark = bom;
    decoded.source = source;
    return decoded;
}

// A binary property list read as its XML text.
std::optional<Decoded> DecodeBinaryPropertyList(std::string_view bytes, size_t spare) {
    ObjectRef<CFDataRef> data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                                   static_cast<CFIndex>(bytes.size())));
    if (!data)
        return std::nullopt;
    CFPropertyListFormat format = 0;
    ObjectRef<CFPropertyListRef> list =
        Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, &format, nullptr));
    if (!list || format != kCFPropertyListBinaryFormat_v1_0)
        return std::nullopt;
    ObjectRef<CFDataRef> xml = Adopt(CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    if (!xml)
        return std::nullopt;
    Decoded decoded;
    UniChar* block = nullptr;
    OSStatus status = TECConvertBytesToUnicodeBlock(kTextEncodingUTF8, CFDataGetBytePtr(xml),
                                                    static_cast<size_t>(CFDataGetLength(xml)), spare, &block,
                                                    &decoded.length, &decoded.capacity, nullptr);
    decoded.units.reset(block);
    if (status != noErr)
        return std::nullopt;
    decoded.converterEncoding = kTextEncodingUTF8;
    decoded.binaryPropertyList = true;
    decoded.source = kEncodingFromByteOrderMark;
    return decoded;
}

bool IsUTF16Form(UInt32 encoding) {
    TextEncoding converter = EncodingFormOf(encoding).converterEncoding;
    return converter == kTextEncodingUTF16BE || converter == kTextEncodingUTF16LE ||
           converter == kTextEncodingUnicodeDefault;
}

// The attribute records the converter's Unicode forms; a file that got this
// far has no byte-order mark, so they are read as the forms without one.
UInt32 EncodingFromAttribute(CFURLRef url) {
    TextEncoding encoding = kNoTextEncoding;
    ReadTextEncodingAttribute(const_cast<NSURL*>(reinterpret_cast<const NSURL*>(url)), &encoding);
    switch (encoding) {
        case kTextEncodingUTF8:
            return kPseudoEncodingUTF8;
        case kTextEncodingUTF16BE:
            return kPseudoEncodingUTF16;
        case kTextEncodingUTF16LE:
            return kPseudoEncodingUTF16LE;
        default:
            return encoding;
    }
}

UInt32 EncodingFromEditorConfig(CFURLRef url) {
    NSString* charset = XQEditorConfig::stringValueForKey(const_cast<NSString*>(CFSTR("charset")),
                                                          const_cast<NSURL*>(url));
    if (!charset)
        return kNoTextEncoding;
    std::string name = CFStringGetUTF8(charset);
    if (name == "latin1")
        return kTextEncodingISOLatin1;
    if (name == "utf-8")
        return kPseudoEncodingUTF8;
    if (name == "utf-8-bom")
        return kPseudoEncodingUTF8BOM;
    if (name == "utf-16be")
        return kPseudoEncodingUTF16;
    if (name == "utf-16le")
        return kPseudoEncodingUTF16LE;
    return kNoTextEncoding;
}

UInt32 DefaultEncodingForASCII() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->HasPref(CFSTR("WriteTextEncodingValue")))
        return kPseudoEncodingUTF8;
    UInt32 encoding = prefs->GetUInt32(CFSTR("WriteTextEncodingValue"));
    // ASCII bytes are not UTF-16 text.
    return IsUTF16Form(encoding) ? kPseudoEncodingUTF8 : encoding;
}

std::vector<UInt32> FallbackEncodings() {
    std::vector<UInt32> list;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return list;
    OSStatus err = noErr;
    ObjectRef<CFArrayRef> array = Adopt(prefs->CopyArray(CFSTR("ReadTextEncodingFallbacks"), &err));
    if (!array)
        return list;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(array, i);
        SInt64 value = 0;
        if (item && CFGetTypeID(item) == CFNumberGetTypeID() &&
            CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt64Type, &value))
            list.push_back(static_cast<UInt32>(value));
    }
    return list;
}

// The encoding the caller's guess finds, read from the start of the
// contents (the reader is left at the start); kNoTextEncoding when none.
UInt32 GuessedEncoding(CFURLRef url, FileContentsReader& reader, const TextFileReadInfo& info) {
    if (!info.guessCallback)
        return kNoTextEncoding;
    SInt32 guessed = static_cast<SInt32>(kNoTextEncoding);
    OSStatus guessError = noErr;
    reader.Seek(0, SEEK_SET);
    const bool found = info.guessCallback(info.guessContext, url, &reader, &guessed, &guessError);
    reader.Seek(0, SEEK_SET);
    return found ? static_cast<UInt32>(guessed) : kNoTextEncoding;
}

// Steps 3 to 11 of the chain.
Decoded DetectAndDecode(CFURLRef url, std::string_view bytes, FileContentsReader& reader, TextFileReadInfo& info,
                        const TextFileReaderHooks& hooks, size_t spare) {
    TextFileReadAccount* account = &info.account;
    switch (KindOfStart(bytes)) {
    case kTextFileKindUTF8WithBOM:
        if (auto d = DecodeAs(kPseudoEncodingUTF8BOM, bytes, kEncodingFromByteOrderMark, account, spare))
            return std::move(*d);
        break;
    case kTextFileKindUTF16BEWithBOM:
        if (auto d = DecodeAs(kPseudoEncodingUTF16BOM, bytes, kEncodingFromByteOrderMark, account, spare))
            return std::move(*d);
        break;
    case kTextFileKindUTF16LEWithBOM:
        if (auto d = DecodeAs(kPseudoEncodingUTF16LEBOM, bytes, kEncodingFromByteOrderMark, account, spare))
            return std::move(*d);
        break;
    case kTextFileKindBinaryPropertyList:
        if (auto d = DecodeBinaryPropertyList(bytes, spare))
            return std::move(*d);
        break;
    default:
        break;
    }
    auto tryEncoding = [&](UInt32 encoding, UInt32 source) -> std::optional<Decoded> {
        if (encoding == kNoTextEncoding)
            return std::nullopt;
        return DecodeAs(encoding, bytes, source, nullptr, spare);
    };
    if (hooks.manualEncoding)
        if (auto d = tryEncoding(hooks.manualEncoding(url), kEncodingFromManualChoice))
            return std::move(*d);
    bool ascii = IsPlainASCII(bytes);
    if (!ascii)
        if (auto d = DecodeAs(kPseudoEncodingUTF8, bytes, kEncodingFromUTF8Test, account, spare))
            return std::move(*d);
    if (auto d = tryEncoding(GuessedEncoding(url, reader, info), kEncodingFromGuess))
        return std::move(*d);
    if (auto d = tryEncoding(EncodingFromAttribute(url), kEncodingFromAttribute))
        return std::move(*d);
    if (auto d = tryEncoding(EncodingFromEditorConfig(url), kEncodingFromEditorConfig))
        return std::move(*d);
    if (ascii)
        if (auto d = tryEncoding(DefaultEncodingForASCII(), kEncodingFromASCIIDefault))
            return std::move(*d);
    for (UInt32 fallback : FallbackEncodings())
        if (auto d = tryEncoding(fallback, kEncodingFromFallbacks))
            return std::move(*d);
    auto d = DecodeAs(kTextEncodingMacRoman, bytes, kEncodingFromMacRoman, nullptr, spare);
    return d ? std::move(*d) : Decoded{};
}

// The form of every break of the text, in order.
std::vector<LineBreakForm> LineBreakFormsOf(std::u16string_view text) {
    std::vector<LineBreakForm> forms;
    for (size_t i = 0; i < text.size();) {
        LineBreakForm form;
        size_t units = LineBreakFormAt(text.substr(i), &form);
        if (units == 0) {
            ++i;
            continue;
        }
        forms.push_back(form);
        i += units;
    }
    return forms;
}

// Counts the breaks and NULs, then makes every break LF.
// Whether none of the four units at p is a break, a NUL or another control
// up to CR (below 0x0E), or U+2028/U+2029.
bool FourPlainUnits(const UniChar* p) {
    constexpr uint64_t kLanes = 0x0001000100010001ULL, kHigh = 0x8000 * kLanes;
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const bool low = ((word - 0x000E * kLanes) & ~word & kHigh) != 0;
    const uint64_t separators = (word & (0xFFFE * kLanes)) ^ (0x2028 * kLanes);
    const bool separator = ((separators - kLanes) & ~separators & kHigh) != 0;
    return !low && !separator;
}

// The first unit from i on that may be a break or a NUL (n when there is
// none); in blocks of sixteen, and near the end four at a time, stopping at
// any control up to CR. The LFs and NULs passed over are counted onto
// *lineFeeds and *nuls, so that a run of NULs costs what text does.
size_t SkipPlainUnits(const UniChar* p, size_t i, size_t n, UInt32* lineFeeds, UInt32* nuls) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n'), even = _mm_set1_epi16(static_cast<short>(0xFFFE)),
                  separator = _mm_set1_epi16(0x2028), zero = _mm_setzero_si128();
    auto special = [&](__m128i units) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)),
                            _mm_or_si128(_mm_cmpeq_epi16(units, zero),
                                         _mm_cmpeq_epi16(_mm_and_si128(units, even), separator)));
    };
    auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    for (; i + 16 <= n; i += 16) {
        const __m128i first = load(i), second = load(i + 8);
        const auto found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(special(first), special(second))));
        if (!found)
            continue;
        const auto feeds = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(first, lf), _mm_cmpeq_epi16(second, lf))));
        const auto zeros = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(first, zero), _mm_cmpeq_epi16(second, zero))));
        const unsigned other = found & ~(feeds | zeros);
        // The LFs and NULs before the first other special unit are counted here.
        const unsigned before = other ? (1u << std::countr_zero(other)) - 1 : ~0u;
        *lineFeeds += static_cast<UInt32>(std::popcount(feeds & before));
        *nuls += static_cast<UInt32>(std::popcount(zeros & before));
        if (other)
            return i + static_cast<size_t>(std::countr_zero(other));
    }
#endif
    while (i + 4 <= n && FourPlainUnits(p + i))
        i += 4;
    return i;
}

// What the breaks and NULs of a text are.
struct BreakCounts {
    UInt32 lf = 0, cr = 0, crlf = 0, unicode = 0, nul = 0;
};

// The breaks and NULs of p[begin, end) in a text of n units: a CR at the
// end is looked past for its LF, and an LF at begin that follows a CR is
// that CR's, counted with it.
BreakCounts CountBreaksOf(const UniChar* p, size_t begin, size_t end, size_t n) {
    BreakCounts counts;
    size_t i = begin;
    if (i > 0 && i < end && p[i] == '\n' && p[i - 1] == '\r')
        ++i;
    for (; i < end; ++i) {
        i = SkipPlainUnits(p, i, end, &counts.lf, &counts.nul);
        if (i >= end)
            break;
        const UniChar c = p[i];
        if (c == '\n') {
            ++counts.lf;
        } else if (c == '\r') {
            if (i + 1 < n && p[i + 1] == '\n') {
                ++counts.crlf;
                ++i;
            } else {
                ++counts.cr;
            }
        } else if (c == 0x2028 || c == 0x2029) {
            ++counts.unicode;
        } else if (c == 0) {
            ++counts.nul;
        }
    }
    return counts;
}

// A large text's breaks are counted a megabyte piece at a time on every
// free processor.
constexpr size_t kBreakCountPiece = size_t(1) << 20;

BreakCounts CountBreaksOf(const UniChar* p, size_t n) {
    std::vector<BreakCounts> pieces((n + kBreakCountPiece - 1) / kBreakCountPiece);
    ForEachPartInParallel(pieces.size(), [&](size_t i) {
        pieces[i] = CountBreaksOf(p, i * kBreakCountPiece, std::min(n, (i + 1) * kBreakCountPiece), n);
    });
    BreakCounts all;
    for (const BreakCounts& piece : pieces) {
        all.lf += piece.lf;
        all.cr += piece.cr;
        all.crlf += piece.crlf;
        all.unicode += piece.unicode;
        all.nul += piece.nul;
    }
    return all;
}

void NormaliseLineBreaks(Decoded& text, TextFileReadInfo& info) {
    TextFileReadAccount& account = info.account;
    UniChar* p = text.units.get();
    size_t n = text.length;
    const BreakCounts counts = CountBreaksOf(p, n);
    account.lfBreaks += counts.lf;
    account.crBreaks += counts.cr;
    account.crlfBreaks += counts.crlf;
    account.unicodeBreaks += counts.unicode;
    account.nulCharacters += counts.nul;
    int kinds = (account.lfBreaks > 0) + (account.crBreaks > 0) + (account.crlfBreaks > 0) + (account.unicodeBreaks > 0);
    account.mixedLineBreaks = kinds > 1;
    if (account.mixedLineBreaks && info.recordLineBreakForms)
        info.lineBreakForms = LineBreakFormsOf(std::u16string_view(p, n));
    int style = kLineBreakStyleLF;
    bool hadBreak = account.lfBreaks > 0;
    // Text that breaks its lines with LF alone is already in the internal form.
    if (account.crBreaks || account.crlfBreaks || account.unicodeBreaks) {
        UInt32 count = ConvertLineBreaksToInternalForm(p, static_cast<UInt32>(n), false, &style, &hadBreak);
        text.length = count;
    }
    info.foundLineBreak = hadBreak;
    info.lineBreakStyle = hadBreak ? style : kLineBreakStyleLF;
}

UniChar* CopyOut(const UniChar* text, size_t length, OSStatus* err) {
    UniChar* out = new (std::nothrow) UniChar[length + 1];
    if (!out) {
        *err = memFullErr;
        return nullptr;
    }
    if (length > 0)
        std::memcpy(out, text, length * sizeof(UniChar));
    out[length] = 0;
    return out;
}

CFURLRef CreateURLOfFSRef(const FSRef* file) {
    char path[PATH_MAX];
    if (!file || FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                   static_cast<CFIndex>(std::strlen(path)), false);
}

// One of the URL readers over the file's URL.
UniChar* ReadThroughURLOfFSRef(const FSRef* file, TextFileReadInfo* info, OSStatus* err,
                               UniChar* (*read)(CFURLRef, TextFileReadInfo*, OSStatus*)) {
    ObjectRef<CFURLRef> url = Adopt(CreateURLOfFSRef(file));
    if (!url) {
        if (err)
            *err = file ? OSStatus(errFSBadFSRef) : OSStatus(paramErr);
        return nullptr;
    }
    return read(url, info, err);
}

// The text of a document open on the file (borrowed), when one is.
const UniChar* OpenDocumentText(CFURLRef url, TextFileReadInfo& info, const TextFileReaderHooks& hooks) {
    if (info.skipOpenDocuments || !hooks.openDocumentText)
        return nullptr;
    const UniChar* text = nullptr;
    UniCharCount length = 0;
    UInt32 encoding = 0;
    SInt32 kind = 0;
    if (!hooks.openDocumentText(url, &text, &length, &encoding, &kind))
        return nullptr;
    info.cameFromOpenDocument = true;
    info.length = length;
    info.encodingFound = encoding;
    info.fileKind = kind;
    info.account.encodingSource = kEncodingFromOpenDocument;
    return text;
}

// --- Decoding as the file is read ---------------------------------------------------------
//
// UTF-8 text, plain ASCII among it, is decoded a chunk at a time straight
// into the text's block, so that the file's bytes are never all in memory
// beside the text. Whatever else a file turns out to hold (another encoding,
// bytes that are not UTF-8, a read that fails) is read again as a whole and
// decided by the chain above, exactly as it always is.

constexpr size_t kDecodeChunk = size_t(1) << 20;

// Room for `more` units after the text (the block is made larger when it
// must be; it starts as large as the bytes expected, so that is rare).
bool MakeRoomForUnits(Decoded& text, size_t more) {
    if (text.capacity - text.length >= more)
        return true;
    const size_t capacity = std::max(text.length + more, text.capacity + text.capacity / 2);
    void* larger = std::realloc(text.units.get(), std::max<size_t>(capacity, 1) * sizeof(UniChar));
    if (!larger)
        return false;
    (void)text.units.release();
    text.units.reset(static_cast<UniChar*>(larger));
    text.capacity = capacity;
    return true;
}

// How the rest of the contents decoded as UTF-8.
struct UTF8Outcome {
    bool valid = false;  // strict UTF-8 to the end
    bool ascii = true;   // and every byte below 0x80
    SInt64 contentBytes = 0;
};

// Decodes the contents from the reader's position to their end as strict
// UTF-8, a chunk at a time, into text (with `spare` units of room left after
// it). noErr with the outcome, or the status of a read that failed.
OSStatus DecodeRestAsUTF8(FileContentsReader& reader, size_t spare, Decoded& text, UTF8Outcome& outcome) {
    const SInt64 expected = std::clamp<SInt64>(reader.GetExpectedSize() - reader.GetPosition(), 0,
                                               static_cast<SInt64>(kMaximumTextFileBytes));
    if (!MakeRoomForUnits(text, static_cast<size_t>(expected) + spare))
        return memFullErr;
    std::unique_ptr<char[]> chunk(new char[kDecodeChunk]);
    size_t carried = 0;  // the start of a sequence the last chunk cut
    for (;;) {
        size_t got = 0;
        OSStatus status = reader.Read(chunk.get() + carried, kDecodeChunk - carried, &got);
        if (status != noErr && status != eofErr)
            return status;
        if (reader.GetPosition() > static_cast<SInt64>(kMaximumTextFileBytes))
            return memFullErr;
        const bool atEnd = status == eofErr;
        const size_t held = carried + got;
        const size_t whole = atEnd ? held : TECWholeUTF8Length(chunk.get(), held);
        if (!MakeRoomForUnits(text, whole + spare))
            return memFullErr;
        const size_t units = TECDecodeUTF8Into(chunk.get(), whole, text.units.get() + text.length);
        if (units == static_cast<size_t>(-1))
            return noErr;
        outcome.ascii = outcome.ascii && units == whole;  // a longer sequence makes fewer units than bytes
        text.length += units;
        carried = held - whole;
        std::memmove(chunk.get(), chunk.get() + whole, carried);
        if (atEnd) {
            outcome.valid = true;
            outcome.contentBytes = reader.GetPosition();
            return noErr;
        }
    }
}

// The encoding the chain chooses for plain ASCII contents (the steps after
// the UTF-8 test), and the step that chose it.
std::pair<UInt32, UInt32> EncodingForPlainASCII(CFURLRef url, FileContentsReader& reader, const TextFileReadInfo& info) {
    if (UInt32 guessed = GuessedEncoding(url, reader, info); guessed != kNoTextEncoding)
        return {guessed, kEncodingFromGuess};
    if (UInt32 attribute = EncodingFromAttribute(url); attribute != kNoTextEncoding)
        return {attribute, kEncodingFromAttribute};
    if (UInt32 configured = EncodingFromEditorConfig(url); configured != kNoTextEncoding)
        return {configured, kEncodingFromEditorConfig};
    if (UInt32 standard = DefaultEncodingForASCII(); standard != kNoTextEncoding)
        return {standard, kEncodingFromASCIIDefault};
    for (UInt32 fallback : FallbackEncodings())
        if (fallback != kNoTextEncoding)
            return {fallback, kEncodingFromFallbacks};
    return {kTextEncodingMacRoman, kEncodingFromMacRoman};
}

// The contents decoded as they are read when they are UTF-8 and the chain
// would choose UTF-8 (or, for plain ASCII, an encoding that reads ASCII as
// itself); false (text empty) when the whole file must be read instead.
bool ReadAsUTF8(CFURLRef url, FileContentsReader& reader, TextFileReadInfo& info, const TextFileReaderHooks& hooks,
                size_t spare, Decoded& text) {
    const bool detect = info.encodingIn == kDetectTextEncoding;
    if (!detect && EncodingFormOf(info.encodingIn).converterEncoding != kTextEncodingUTF8)
        return false;
    char start[8];
    size_t got = 0;
    OSStatus status = reader.Read(start, sizeof start, &got);
    if (status != noErr && status != eofErr)
        return false;
    const std::string_view head(start, got);
    UInt32 source = kEncodingFromCaller;
    if (detect) {
        const SInt32 kind = KindOfStart(head);
        if (kind == kTextFileKindUTF8WithBOM)
            source = kEncodingFromByteOrderMark;
        else if (kind != kTextFileKindUndetermined)
            return false;
        else if (hooks.manualEncoding && hooks.manualEncoding(url) != kNoTextEncoding)
            return false;
        else
            source = kEncodingFromUTF8Test;
    }
    // A UTF-8 byte-order mark is taken off the text (and remembered).
    const bool mark = StartsWith(head, "\xEF\xBB\xBF");
    if (reader.Seek(mark ? 3 : 0, SEEK_SET) != noErr)
        return false;
    UTF8Outcome outcome;
    if (DecodeRestAsUTF8(reader, spare, text, outcome) != noErr || !outcome.valid) {
        text = Decoded{};
        return false;
    }
    text.converterEncoding = kTextEncodingUTF8;
    text.byteOrderMark = mark;
    text.source = source;
    if (outcome.ascii && source == kEncodingFromUTF8Test) {
        auto [encoding, chosenBy] = EncodingForPlainASCII(url, reader, info);
        if (!ReadsASCIIAsItself(encoding)) {
            text = Decoded{};
            return false;
        }
        text.converterEncoding = EncodingFormOf(encoding).converterEncoding;
        text.source = chosenBy;
    }
    info.account.bytesRead = outcome.contentBytes;
    // Longer sequences, or compressed data shorter than its size hint, left room unused.
    if (text.capacity > text.length + spare)
        if (void* smaller = std::realloc(text.units.get(), std::max<size_t>(text.length + spare, 1) * sizeof(UniChar))) {
            (void)text.units.release();
            text.units.reset(static_cast<UniChar*>(smaller));
            text.capacity = text.length + spare;
        }
    return true;
}

// The whole file read, then decoded as the chain decides; an empty Decoded
// with *err when it cannot be.
Decoded ReadWholeAndDecode(CFURLRef url, FileContentsReader& reader, TextFileReadInfo& info,
                           const TextFileReaderHooks& hooks, size_t spare, OSStatus* err) {
    ContentBytes bytes;
    try {
        *err = reader.ReadToEnd(bytes, kMaximumTextFileBytes);
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
    }
    info.account.bytesRead = static_cast<SInt64>(bytes.size);
    info.account.compressedDataDamaged = reader.IsDamaged();
    if (*err != noErr)
        return {};
    if (info.encodingIn == kDetectTextEncoding)
        return DetectAndDecode(url, bytes.View(), reader, info, hooks, spare);
    std::optional<Decoded> d = DecodeAs(info.encodingIn, bytes.View(), kEncodingFromCaller, &info.account, spare);
    if (!d) {
        *err = TECIsTextEncodingConvertible(EncodingFormOf(info.encodingIn).converterEncoding)
                   ? kTextMalformedInputErr
                   : kTextUnsupportedEncodingErr;
        return {};
    }
    return std::move(*d);
}

// Sets the program's limits on what compressed contents grow to, with the
// read description's question; the status of the contents' known size.
OSStatus BoundInflation(CFURLRef url, FileContentsReader& reader, const TextFileReadInfo& info) {
    const CompressedTextLimits& limits = CompressedTextFileLimits();
    InflationBounds bounds{limits.askPast, limits.askRatio, limits.ratioFrom, limits.refusePast, nullptr};
    if (auto* confirm = info.confirmLargeExpansion)
        bounds.ask = [url, confirm](SInt64 expanded, SInt64 compressed) { return confirm(url, expanded, compressed); };
    reader.SetInflationBounds(std::move(bounds));
    return reader.CheckInflationBounds();
}

Decoded ReadAndDecodeOpened(CFURLRef url, FileContentsReader& reader, TextFileReadInfo& info,
                            const TextFileReaderHooks& hooks, size_t spare, OSStatus* err);

// The file read and decoded into one block with `spare` units of room after
// the text; an empty Decoded with *err when it cannot be.
Decoded ReadAndDecode(CFURLRef url, TextFileReadInfo& info, const TextFileReaderHooks& hooks, size_t spare,
                      OSStatus* err) {
    FileContentsReader reader;
    *err = reader.Open(url);
    if (*err != noErr)
        return {};
    *err = BoundInflation(url, reader, info);
    Decoded decoded;
    if (*err == noErr)
        decoded = ReadAndDecodeOpened(url, reader, info, hooks, spare, err);
    info.account.inflationStop = reader.GetInflationStop();
    info.account.expandedBytes = reader.GetExpandedSize();
    return decoded;
}

Decoded ReadAndDecodeOpened(CFURLRef url, FileContentsReader& reader, TextFileReadInfo& info,
                            const TextFileReaderHooks& hooks, size_t spare, OSStatus* err) {
    Decoded decoded;
    if (!ReadAsUTF8(url, reader, info, hooks, spare, decoded)) {
        *err = reader.Seek(0, SEEK_SET);
        if (*err == noErr)
            decoded = ReadWholeAndDecode(url, reader, info, hooks, spare, err);
        if (*err != noErr)
            return {};
    }
    // Detection may have read on (a guess looks at the start again); the
    // digest is of the file as far as the first full read went.
    info.fileDigest = reader.GetDigest();
    info.account.encodingSource = decoded.source;
    if (decoded.binaryPropertyList) {
        info.fileKind = kTextFileKindBinaryPropertyList;
        info.encodingFound = kPseudoEncodingUTF8;
    } else {
        DescribeTextFileForm(decoded.converterEncoding, decoded.byteOrderMark, &info.fileKind, &info.encodingFound);
    }
    info.fileKind |= reader.GetCompression() << kTextFileCompressionShift;
    if (!decoded.units) {
        *err = memFullErr;
        return {};
    }
    NormaliseLineBreaks(decoded, info);
    info.length = decoded.length;
    return decoded;
}

UniChar* ReadChecked(CFURLRef url, TextFileReadInfo& info, OSStatus* err) {
    TextFileReaderHooks hooks = CurrentHooks();
    if (const UniChar* text = OpenDocumentText(url, info, hooks))
        return const_cast<UniChar*>(text);
    Decoded decoded = ReadAndDecode(url, info, hooks, 0, err);
    return decoded.units ? CopyOut(decoded.units.get(), decoded.length, err) : nullptr;
}

TextUnitBlock ReadBlockChecked(CFURLRef url, TextFileReadInfo& info, size_t spare, size_t* capacity, OSStatus* err) {
    TextFileReaderHooks hooks = CurrentHooks();
    if (const UniChar* text = OpenDocumentText(url, info, hooks)) {
        TextUnitBlock block(static_cast<UniChar*>(std::malloc(std::max<size_t>(info.length + spare, 1) * sizeof(UniChar))));
        if (!block) {
            *err = memFullErr;
            return {};
        }
        if (info.length > 0)
            std::memcpy(block.get(), text, info.length * sizeof(UniChar));
        *capacity = info.length + spare;
        return block;
    }
    Decoded decoded = ReadAndDecode(url, info, hooks, spare, err);
    *capacity = decoded.capacity;
    return std::move(decoded.units);
}

}  // namespace

bool IsPlainASCII(std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

bool ReadsASCIIAsItself(UInt32 encoding) {
    switch (EncodingFormOf(encoding).converterEncoding) {
    case kTextEncodingUTF8:
    case kTextEncodingMacRoman:
    case kTextEncodingISOLatin1:
    case kTextEncodingWindowsLatin1:
    case kTextEncodingUS_ASCII:
        return true;
    default:
        return false;
    }
}

void DescribeTextFileForm(TextEncoding converterEncoding, bool byteOrderMark, SInt32* kind, UInt32* encoding) {
    SInt32 k = kTextFileKindOtherEncoding;
    UInt32 e = converterEncoding;
    switch (converterEncoding) {
    case kTextEncodingMacRoman:
        k = kTextFileKindMacRoman;
        break;
    case kTextEncodingUTF8:
        k = byteOrderMark ? kTextFileKindUTF8WithBOM : kTextFileKindUTF8;
        e = byteOrderMark ? kPseudoEncodingUTF8BOM : kPseudoEncodingUTF8;
        break;
    case kTextEncodingUnicodeDefault:
    case kTextEncodingUTF16BE:
        k = byteOrderMark ? kTextFileKindUTF16BEWithBOM : kTextFileKindUTF16BE;
        e = byteOrderMark ? kPseudoEncodingUTF16BOM : kPseudoEncodingUTF16;
        break;
    case kTextEncodingUTF16LE:
        k = byteOrderMark ? kTextFileKindUTF16LEWithBOM : kTextFileKindUTF16LE;
        e = byteOrderMark ? kPseudoEncodingUTF16LEBOM : kPseudoEncodingUTF16LE;
        break;
    default:
        break;
    }
    if (kind)
        *kind = k;
    if (encoding)
        *encoding = e;
}

void SetTextFileReaderHooks(const TextFileReaderHooks& hooks) {
    std::lock_guard lock(gHooksLock);
    gHooks = hooks;
}

namespace {

// Clears what a read tells.
void ResetReadResults(TextFileReadInfo* info) {
    info->fileKind = 0;
    info->encodingFound = 0;
    info->length = 0;
    info->cameFromOpenDocument = false;
    info->foundLineBreak = false;
    info->lineBreakStyle = 0;
    info->account = TextFileReadAccount{};
    info->lineBreakForms.clear();
    info->fileDigest = FileReadDigest{};
}

}  // namespace

UniChar* ReadTextFileFromURL(CFURLRef url, TextFileReadInfo* info, OSStatus* err) {
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    if (!url || !info) {
        *err = paramErr;
        return nullptr;
    }
    ResetReadResults(info);
    try {
        return ReadChecked(url, *info, err);
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
}

TextUnitBlock ReadTextFileBlockFromURLWithDefaults(CFURLRef url, TextFileReadInfo* info, size_t spare,
                                                   size_t* capacity, OSStatus* err) {
    OSStatus ignored = noErr;
    size_t ignoredCapacity = 0;
    if (!err)
        err = &ignored;
    if (!capacity)
        capacity = &ignoredCapacity;
    *err = noErr;
    *capacity = 0;
    if (!url || !info) {
        *err = paramErr;
        return nullptr;
    }
    if (!info->guessCallback)
        info->guessCallback = GuessDeclaredEncodingCallback;
    if (!info->confirmLargeExpansion)
        info->confirmLargeExpansion = AskToOpenLargeExpansion;
    ResetReadResults(info);
    try {
        TextUnitBlock block = ReadBlockChecked(url, *info, spare, capacity, err);
        if (!block && *err == noErr)
            *err = ioErr;
        return block;
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
}

UniChar* ReadTextFileFromFSRef(const FSRef* file, TextFileReadInfo* info, OSStatus* err) {
    return ReadThroughURLOfFSRef(file, info, err, ReadTextFileFromURL);
}

UniChar* ReadTextFileFromURLWithDefaults(CFURLRef url, TextFileReadInfo* info, OSStatus* err) {
    if (info && !info->guessCallback)
        info->guessCallback = GuessDeclaredEncodingCallback;
    if (info && !info->confirmLargeExpansion)
        info->confirmLargeExpansion = AskToOpenLargeExpansion;
    return ReadTextFileFromURL(url, info, err);
}

UniChar* ReadTextFileFromFSRefWithDefaults(const FSRef* file, TextFileReadInfo* info, OSStatus* err) {
    return ReadThroughURLOfFSRef(file, info, err, ReadTextFileFromURLWithDefaults);
}

UniChar* ReadTextFileFromURLWithDefaults(CFURLRef url, UniCharCount* length, bool* borrowed, TextEncoding* encoding,
                                         OSStatus* err) {
    TextFileReadInfo info;
    UniChar* text = ReadTextFileFromURLWithDefaults(url, &info, err);
    if (length)
        *length = info.length;
    if (borrowed)
        *borrowed = info.cameFromOpenDocument;
    if (encoding)
        *encoding = info.encodingFound;
    return text;
}

UniChar* ReadTextFileFromFSRefWithDefaults(const FSRef* file, int* length, bool* handedOver, int* encoding,
                                           OSStatus* err) {
    TextFileReadInfo info;
    UniChar* text = ReadTextFileFromFSRefWithDefaults(file, &info, err);
    if (length)
        *length = static_cast<int>(info.length);
    if (handedOver)
        *handedOver = info.cameFromOpenDocument;
    if (encoding)
        *encoding = static_cast<int>(info.encodingFound);
    return text;
}

CFStringRef CopyTextFileReadRefusal(CFURLRef url, const TextFileReadInfo& info) {
    if (info.account.inflationStop != InflationStop::pastMemory)
        return nullptr;
    return CopyPastMemoryRefusal(url, CompressedTextFileLimits().refusePast);
}

OSStatus ClassifyTextFileStart(CFURLRef url, SInt32* kind) {
    if (!url || !kind)
        return paramErr;
    *kind = kTextFileKindUndetermined;
    FileContentsReader reader;
    OSStatus status = reader.Open(url);
    if (status != noErr)
        return status;
    std::string start(8, '\0');
    size_t got = 0;
    status = reader.Read(start.data(), start.size(), &got);
    if (status != noErr && status != eofErr && !(status == ioErr && got > 0))
        return status;
    start.resize(got);
    *kind = KindOfStart(start) | (reader.GetCompression() << kTextFileCompressionShift);
    return noErr;
}

// --- The text storage's reader ------------------------------------------------------------

namespace {

// The file's characters as a malloc block for the text storage, with room
// to type into; an open document's text stays the document's, so it is
// copied like any other.
UniChar* ReadFileForTextStorage(const FSRef* file, UniCharCount* length, UniCharCount* capacity, OSStatus* err) {
    ObjectRef<CFURLRef> url = Adopt(CreateURLOfFSRef(file));
    if (!url) {
        *err = file ? OSStatus(errFSBadFSRef) : OSStatus(paramErr);
        return nullptr;
    }
    TextFileReadInfo info;
    size_t room = 0;
    TextUnitBlock text = ReadTextFileBlockFromURLWithDefaults(url, &info, kTextStorageAdoptedRoom, &room, err);
    *length = text ? info.length : 0;
    *capacity = text ? room : 0;
    return text.release();
}

}  // namespace

void InstallTextStorageFileReader() { SetTextStorageFileReader(ReadFileForTextStorage); }
