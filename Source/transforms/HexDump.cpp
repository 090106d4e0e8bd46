// The hex dump listing, its worker and its window.

#include "transforms/HexDump.h"

#include "foundation/ObjectRef.h"
#include "foundation/StProgressController.h"
#include "documents/CDocument.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "transforms/NewTextDocument.h"

#include "CoreFoundation/CFNumber.h"
#include "Dispatch/Dispatch.h"

#include <new>

namespace {

// Turns a view's text or a block of bytes into a hex listing and opens it as a new document. Text
// is copied from the view, encoded to bytes, formatted on a dispatch queue while the calling
// thread drives the progress sheet, and the finished string goes to the new window. The two
// threads share a cancel flag, a row counter, the listing and the result code; the last two are
// read only after the group wait reports the worker finished. A failing step ends the chain, and
// its error code travels back to the caller.
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Control bytes are replaced under either option, so a dumped line feed or tab cannot break the
// row layout. Byte 127 passes through unchanged, and without the 8-bit option bytes from 128 up
// show as the code point of the same number, whatever encoding produced them: 0xE9 shows as
// U+00E9.
char16_t ShownCharacter(unsigned char byte, const HexDumpOptions& options) {
    if (byte < 32) {
        if (options.dotForControlCharacters)
            return u'.';
        switch (byte) {
        case 9: return u'\u0394';
        case 10:
        case 13: return u'\u00AC';
        case 12: return u'\u00B6';
        default: return u'\u00BF';
        }
    }
    if (byte >= 128 && options.dotFor8bitCharacters)
        return u'.';
    return char16_t(byte);
}

bool ReadBool(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(CFBooleanRef(value));
    // A number is accepted for a switch too, with nonzero as true; a value of another type reads
    // false.
    if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 number = 0;
        CFNumberGetValue(CFNumberRef(value), kCFNumberSInt64Type, &number);
        return number != 0;
    }
    return false;
}

SInt64 ReadNumber(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    SInt64 number = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(value), kCFNumberSInt64Type, &number);
    return number;
}

}  // namespace

void HexDumpOptionsFromSettings(CFDictionaryRef settings, HexDumpOptions* out) {
    out->conversionEncoding = UInt32(ReadNumber(settings, CFSTR("HexDump_ConversionEncoding")));
    // A missing key overwrites the struct's default of 16 with 0, which FormatHexDumpCore refuses
    // with paramErr.
    out->bytesPerRow = UInt16(ReadNumber(settings, CFSTR("HexDump_BytesPerRow")));
    out->blankLines = ReadBool(settings, CFSTR("HexDump_BlankLines"));
    out->blankLineInterval = UInt16(ReadNumber(settings, CFSTR("HexDump_BlankLineInterval")));
    out->dotForControlCharacters = ReadBool(settings, CFSTR("HexDump_DotInPlaceOfControlCharacters"));
    out->dotFor8bitCharacters = ReadBool(settings, CFSTR("HexDump_DotInPlaceOf8bitCharacters"));
}

OSErr FormatHexDumpCore(std::string_view bytes, const HexDumpOptions& options, const std::atomic<bool>* cancel,
                        std::atomic<uint64_t>* rowsDone, std::u16string* out) {
    const uint64_t perRow = options.bytesPerRow;
    // Both values are divisors below, so zero has to be refused first; the interval matters only
    // when blank lines are on.
    if (perRow == 0 || (options.blankLines && options.blankLineInterval == 0))
        return paramErr;
    const uint64_t length = bytes.size();
    // Rounds up: 17 bytes at 16 per row give (17 + 15) / 16 = 2 rows, and no bytes give none.
    const uint64_t rows = (length + perRow - 1) / perRow;
    const int digits = length < 0x10000 ? 4 : 8;
    // Offset, ": ", three a byte, a tab, one a byte, a line feed; a blank line between groups.
    const uint64_t rowWidth = uint64_t(digits) + 2 + perRow * 4 + 2;
    // An upper bound, since at most one blank line precedes a row. The rows are written through a
    // bare pointer without bounds checks, so a change to the row layout must change rowWidth as
    // well.
    const uint64_t capacity = rows * rowWidth + (options.blankLines ? rows : 0);
    try {
        out->assign(size_t(capacity), u'\0');
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (const std::length_error&) {
        return memFullErr;
    }
    char16_t* p = out->data();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (uint64_t row = 0; row < rows; ++row) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            out->clear();
            return userCanceledErr;
        }
        // With an interval of 4 the blank line comes before rows 4, 8 and so on, never before the
        // first row or after the last.
        if (options.blankLines && row > 0 && row % options.blankLineInterval == 0)
            *p++ = u'\n';
        const uint64_t first = row * perRow;
        const uint64_t count = std::min(perRow, length - first);
        // Highest digit first: with four digits the shifts are 12, 8, 4, 0, so offset 0x1A0 prints
        // as 01A0.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            *p++ = kHexDigits[(first >> shift) & 0xF];
        *p++ = u':';
        *p++ = u' ';
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned char byte = data[first + i];
            *p++ = kHexDigits[byte >> 4];
            *p++ = kHexDigits[byte & 0xF];
            *p++ = u' ';
        }
        // Three spaces stand in for each missing byte, so the character column of a short last row
        // lines up: 5 bytes of 16 leave 33 spaces.
        for (uint64_t i = count; i < perRow; ++i) {
            *p++ = u' ';
            *p++ = u' ';
            *p++ = u' ';
        }
        *p++ = u'\t';
        for (uint64_t i = 0; i < count; ++i)
            *p++ = ShownCharacter(data[first + i], options);
        *p++ = u'\n';
        if (rowsDone)
            rowsDone->fetch_add(1, std::memory_order_relaxed);
    }
    // Cuts off what the estimate left over, from blank lines not written and a short last row.
    out->resize(size_t(p - out->data()));
    return noErr;
}

CFStringRef FormatHexDump(CFDataRef bytes, const HexDumpOptions& options, OSErr* status) {
    *status = noErr;
    if (!bytes) {
        *status = paramErr;
        return nullptr;
    }
    const std::string_view view(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)), size_t(CFDataGetLength(bytes)));
    // Only the progress total; zero bytes per row is let through here so that FormatHexDumpCore
    // reports it.
    const uint64_t rows = options.bytesPerRow ? (view.size() + options.bytesPerRow - 1) / options.bytesPerRow : 0;
    std::u16string listing;
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> rowsDone{0};
    OSErr result = noErr;
    {
        StProgressController sheet(CFSTR("Making Hex Dump\u2026"), SInt32(std::min<uint64_t>(rows, 0x7FFFFFFF)));
        dispatch_group_t group = dispatch_group_create();
        // The block captures locals by reference, and view borrows the memory of bytes, so this
        // function must not leave the scope before the group is finished.
        dispatch_group_async(group, dispatch_get_global_queue(0, 0),
                             [&] { result = FormatHexDumpCore(view, options, &cancel, &rowsDone, &listing); });
        bool cancelled = false;
        // The sheet is updated once before the first wait, then after each wait of up to 300 ms
        // that times out; a wait returning 0 means the worker is done and ends the loop.
        for (bool done = false; !done;
             done = dispatch_group_wait(group, dispatch_time(DISPATCH_TIME_NOW, 300 * NSEC_PER_MSEC)) == 0) {
            if (sheet.DoProgress(SInt32(std::min<uint64_t>(rowsDone.load(), 0x7FFFFFFF))) && !cancelled) {
                cancelled = true;
                // The loop goes on waiting after this, because the worker notices the flag only at
                // its next row.
                cancel = true;
                sheet.AllowCancellation(false);
            }
        }
        dispatch_release(group);
        // The worker may have completed its last row before seeing the flag; the user's stop still
        // decides the result.
        if (cancelled)
            result = userCanceledErr;
    }
    if (result != noErr) {
        *status = result;
        return nullptr;
    }
    CFStringRef string = CFStringCreateWithU16(std::move(listing));
    if (!string)
        *status = memFullErr;
    return string;
}

OSErr HexDumpDataAndShow(CFStringRef name, CFDataRef bytes, const HexDumpOptions& options) {
    if (!bytes)
        return paramErr;
    OSErr err = noErr;
    const ObjectRef<CFStringRef> listing = Adopt(FormatHexDump(bytes, options, &err));
    if (!listing)
        return err;
    if (CFStringGetLength(listing.Get()) == 0)
        return noErr;
    NewTextDocumentWithTitleMode(listing.Get(), kTitleFormatWithName, name, CFSTR("Hex Dump of %@"), &err);
    return err;
}

CFDataRef CreateHexDumpBytes(CFStringRef text, UInt32 encoding, OSErr* status) {
    constexpr OSErr kCannotRepresentErr = -8754;
    *status = noErr;
    if (!text) {
        *status = paramErr;
        return nullptr;
    }
    const std::u16string units = CFStringGetU16(text);
    std::string bytes;
    // Splits each UTF-16 unit into two bytes, so surrogate pairs stay as they are and no text is
    // refused: U+0394 becomes 03 94 big-endian, 94 03 little-endian.
    const auto put16 = [&](bool big) {
        bytes.reserve(units.size() * 2);
        for (char16_t c : units) {
            const char high = char(c >> 8), low = char(c & 0xFF);
            bytes.push_back(big ? high : low);
            bytes.push_back(big ? low : high);
        }
    };
    switch (encoding) {
    case '16nb':
    case 'ut16': put16(true); break;
    case '61nb':
    case '61tu': put16(false); break;
    default: {
        const CFStringEncoding platform = encoding == '08nb' || encoding == 'utf8' ? kCFStringEncodingUTF8 : encoding;
        const CFIndex length = CFStringGetLength(text);
        CFIndex needed = 0;
        // With no buffer this call only measures. The loss byte 0 makes conversion stop at the
        // first character the encoding lacks, so a count short of length reveals it.
        if (CFStringGetBytes(text, CFRangeMake(0, length), platform, 0, false, nullptr, 0, &needed) != length) {
            *status = kCannotRepresentErr;
            return nullptr;
        }
        bytes.resize(size_t(needed));
        CFStringGetBytes(text, CFRangeMake(0, length), platform, 0, false, reinterpret_cast<UInt8*>(bytes.data()),
                         needed, &needed);
        break;
    }
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
    if (!data)
        *status = memFullErr;
    return data;
}

OSErr HexDumpFrontDocumentText(CTextView* view, const HexDumpOptions& options) {
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> text = Adopt(view->GetTextStorage()->CopyText(&err));
    // A null text without an error code is reported as memFullErr, so the caller never takes it
    // for success.
    if (!text)
        return err ? OSErr(err) : OSErr(memFullErr);
    OSErr status = noErr;
    const ObjectRef<CFDataRef> bytes = Adopt(CreateHexDumpBytes(text.Get(), options.conversionEncoding, &status));
    if (!bytes)
        return status;
    const ObjectRef<CFStringRef> title = Adopt(view->CopyWindowTitle());
    return HexDumpDataAndShow(title ? title.Get() : CFSTR(""), bytes.Get(), options);
}
