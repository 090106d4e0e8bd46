#include "CoreFoundation/CFPropertyList.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

#include <plist/plist.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaximumDepth = 512;
constexpr std::string_view kBinaryMagic = "bplist00";

// libplist reads numbers with the C library, which follows the process's
// locale (a German locale would read "0.5" as 0): it runs in the C locale.
class StCLocale {
public:
    StCLocale() : fPrevious(uselocale(CLocale())) {}
    ~StCLocale() { uselocale(fPrevious); }
    StCLocale(const StCLocale&) = delete;
    StCLocale& operator=(const StCLocale&) = delete;

private:
    static locale_t CLocale() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }
    locale_t fPrevious;
};

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

struct MallocFree {
    void operator()(void* memory) const { std::free(memory); }
};

CFErrorRef MakeError(CFIndex code, const std::string& detail) {
    const char* summary = code >= kCFPropertyListWriteStreamError
                              ? "The data couldn\u2019t be written because it isn\u2019t in the correct format."
                              : "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
    CFStringRef description = CFStringCreateWithUTF8(summary);
    CFStringRef debug = CFStringCreateWithUTF8(detail);
    const void* keys[] = {kCFErrorLocalizedDescriptionKey, CFSTR("NSDebugDescription")};
    const void* values[] = {description, debug};
    CFErrorRef error = CFErrorCreateWithUserInfoKeysAndValues(nullptr, kCFErrorDomainCocoa, code, keys, values, 2);
    CFRelease(description);
    CFRelease(debug);
    return error;
}

void Report(CFErrorRef* error, CFIndex code, const std::string& detail) {
    if (error)
        *error = MakeError(code, detail);
}

// ---------------------------------------------------------------------------
// Guards against nesting that would exhaust the parser's stack.

// The element depth of XML text (comments, CDATA, declarations skipped).
bool XMLNestingIsAcceptable(std::string_view text) {
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](std::string_view terminator) {
        size_t end = text.find(terminator, i);
        i = end == std::string_view::npos ? text.size() : end + terminator.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            skipPast(">");
        } else if (rest.starts_with("</")) {
            --depth;
            skipPast(">");
        } else {
            size_t end = text.find('>', i);
            if (end == std::string_view::npos)
                break;
            if (text[end - 1] != '/' && ++depth > kMaximumDepth + 2)  // + <plist> and a leaf element
                return false;
            i = end + 1;
        }
    }
    return true;
}

UInt64 ReadBigEndian(const UInt8* bytes, unsigned size) {
    UInt64 value = 0;
    for (unsigned i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Walks the object graph of binary data: false when it nests deeper than the
// limit or refers back to itself. Malformed tables are left to the parser.
class BinaryNestingCheck {
public:
    BinaryNestingCheck(const UInt8* bytes, size_t length) : fBytes(bytes), fLength(length) {}

    bool acceptable() {
        if (fLength < kBinaryMagic.size() + 32)
            return true;
        const UInt8* trailer = fBytes + fLength - 32;
        fOffsetSize = trailer[6];
        fReferenceSize = trailer[7];
        fObjectCount = ReadBigEndian(trailer + 8, 8);
        UInt64 top = ReadBigEndian(trailer + 16, 8);
        fTableOffset = ReadBigEndian(trailer + 24, 8);
        if (fOffsetSize < 1 || fOffsetSize > 8 || fReferenceSize < 1 || fReferenceSize > 8 || fObjectCount == 0 ||
            top >= fObjectCount || fTableOffset >= fLength - 32 ||
            fObjectCount > (fLength - 32 - fTableOffset) / fOffsetSize)
            return true;
        return walkFrom(top);
    }

private:
    struct Frame {
        UInt64 object;
        std::vector<UInt64> children;
        size_t next = 0;
        int height = 0;
    };

    std::vector<UInt64> childrenOf(UInt64 object) const {
        UInt64 offset = ReadBigEndian(fBytes + fTableOffset + object * fOffsetSize, fOffsetSize);
        if (offset >= fTableOffset)
            return {};
        UInt8 marker = fBytes[offset];
        unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return {};
        UInt64 count = marker & 0x0F;
        UInt64 position = offset + 1;
        if (count == 0x0F) {
            if (position >= fTableOffset || (fBytes[position] >> 4) != 1)
                return {};
            unsigned size = 1u << (fBytes[position] & 0x0F);
            if (size > 8 || position + 1 + size > fTableOffset)
                return {};
            count = ReadBigEndian(fBytes + position + 1, size);
            position += 1 + size;
        }
        UInt64 references = type == 0xD ? 2 * count : count;
        if (count > fTableOffset || references > (fTableOffset - position) / fReferenceSize)
            return {};
        std::vector<UInt64> children;
        children.reserve(references);
        for (UInt64 j = 0; j < references; ++j) {
            UInt64 child = ReadBigEndian(fBytes + position + j * fReferenceSize, fReferenceSize);
            if (child < fObjectCount)
                children.push_back(child);
        }
        return children;
    }

    // Depth-first over the references with an explicit stack; height[o] is the
    // number of container levels below object o.
    bool walkFrom(UInt64 top) {
        enum : UInt8 { unseen, onPath, done };
        std::vector<UInt8> state(fObjectCount, unseen);
        std::vector<int> height(fObjectCount, 0);
        std::vector<Frame> path;
        path.push_back({top, childrenOf(top)});
        state[top] = onPath;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.children.size()) {
                state[frame.object] = done;
                height[frame.object] = frame.height;
                const int finished = frame.height;
                path.pop_back();
                if (!path.empty())
                    path.back().height = std::max(path.back().height, finished + 1);
                continue;
            }
            const UInt64 child = frame.children[frame.next++];
            if (state[child] == onPath)
                return false;
            if (state[child] == done) {
                frame.height = std::max(frame.height, height[child] + 1);
                continue;
            }
            if (path.size() > static_cast<size_t>(kMaximumDepth))
                return false;
            state[child] = onPath;
            path.push_back({child, childrenOf(child)});
        }
        return height[top] <= kMaximumDepth;
    }

    const UInt8* fBytes;
    size_t fLength;
    unsigned fOffsetSize = 0;
    unsigned fReferenceSize = 0;
    UInt64 fObjectCount = 0;
    UInt64 fTableOffset = 0;
};

// ---------------------------------------------------------------------------
// libplist nodes -> CF objects

class Reader {
public:
    explicit Reader(CFOptionFlags options) : fOptions(options) {}

    CFTypeRef convert(plist_t node, int depth) {
        if (depth > kMaximumDepth)
            return failure("nesting too deep");
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value ? kCFBooleanTrue : kCFBooleanFalse;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            SInt64 signedValue = static_cast<SInt64>(value);
            return CFNumberCreate(nullptr, kCFNumberSInt64Type, &signedValue);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return makeString(std::string_view(text ? text : "", text ? length : 0));
        }
        case PLIST_DATE:
            return convertDate(node);
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (fOptions == kCFPropertyListMutableContainersAndLeaves)
                return new NSMutableData(std::vector<UInt8>(bytes, bytes + length));
            return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), static_cast<CFIndex>(length));
        }
        case PLIST_ARRAY:
            return convertArray(node, depth);
        case PLIST_DICT:
            return convertDictionary(node, depth);
        case PLIST_UID:
            return failure("keyed-archiver UIDs are not supported");
        default:
            return failure("unknown node type");
        }
    }

    const std::string& error() const { return fError; }

private:
    CFTypeRef failure(const std::string& why) {
        if (fError.empty())
            fError = why;
        return nullptr;
    }

    CFTypeRef makeString(std::string_view utf8) {
        CFStringRef string = CFStringCreateWithUTF8(utf8);
        if (fOptions != kCFPropertyListMutableContainersAndLeaves)
            return string;
        CFMutableStringRef mutableString = CFStringCreateMutableCopy(nullptr, 0, string);
        CFRelease(string);
        return mutableString;
    }

    CFTypeRef convertDate(plist_t node) {
        // libplist answers the whole seconds truncated toward zero (32 bits;
        // INT_MIN when out of range) and the size of the fraction in
        // microseconds. In the second before the reference date the sign is
        // lost; an exact comparison with the negative reading recovers it.
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        if (seconds == INT32_MIN)
            return failure("date outside the supported range (1933-2069)");
        bool negative = seconds < 0;
        if (seconds == 0 && microseconds != 0) {
            PlistHolder candidate(plist_new_date(-1, 1000000 - microseconds));
            negative = plist_compare_node_value(node, candidate.get()) != 0;
        }
        double fraction = microseconds / 1e6;
        return CFDateCreate(nullptr, seconds + (negative ? -fraction : fraction));
    }

    CFTypeRef convertArray(plist_t node, int depth) {
        uint32_t count = plist_array_get_size(node);
        std::vector<const void*> items;
        items.reserve(count);
        bool ok = true;
        for (uint32_t i = 0; i < count && ok; ++i) {
            CFTypeRef item = convert(plist_array_get_item(node, i), depth + 1);
            ok = item != nullptr;
            if (ok)
                items.push_back(item);
        }
        CFTypeRef array = nullptr;
        if (ok) {
            if (fOptions == kCFPropertyListImmutable) {
                array = CFArrayCreate(nullptr, items.data(), static_cast<CFIndex>(items.size()), &kCFTypeArrayCallBacks);
            } else {
                CFMutableArrayRef mutableArray = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
                CFArrayReplaceValues(mutableArray, CFRangeMake(0, 0), items.data(), static_cast<CFIndex>(items.size()));
                array = mutableArray;
            }
        }
        for (const void* item : items)
            CFRelease(item);
        return array;
    }

    CFTypeRef convertDictionary(plist_t node, int depth) {
        std::vector<const void*> keys, values;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, MallocFree> iteratorHolder(iterator);
        bool ok = true;
        while (ok) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &item);
            std::unique_ptr<char, MallocFree> key(rawKey);
            if (!item)
                break;
            CFTypeRef value = convert(item, depth + 1);
            ok = value != nullptr;
            if (ok) {
                keys.push_back(CFStringCreateWithUTF8(key ? key.get() : ""));
                values.push_back(value);
            }
        }
        CFTypeRef dictionary = nullptr;
        if (ok) {
            if (fOptions == kCFPropertyListImmutable) {
                dictionary = CFDictionaryCreate(nullptr, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
                                                &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            } else {
                CFMutableDictionaryRef mutableDictionary = CFDictionaryCreateMutable(
                    nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
                for (size_t i = 0; i < keys.size(); ++i)
                    CFDictionarySetValue(mutableDictionary, keys[i], values[i]);
                dictionary = mutableDictionary;
            }
        }
        for (const void* key : keys)
            CFRelease(key);
        for (const void* value : values)
            CFRelease(value);
        return dictionary;
    }

    CFOptionFlags fOptions;
    std::string fError;
};

// ---------------------------------------------------------------------------
// CF objects -> libplist nodes

class Writer {
public:
    explicit Writer(CFPropertyListFormat format) : fFormat(format) {}

    plist_t convert(CFTypeRef object, int depth) {
        if (!object)
            return failure("null value");
        if (depth > kMaximumDepth)
            return failure("nesting too deep (or a container holds itself)");
        const CFTypeID type = CFGetTypeID(object);
        if (type == CFStringGetTypeID()) {
            std::string utf8;
            if (!stringUTF8(static_cast<CFStringRef>(object), utf8))
                return nullptr;
            return plist_new_string(utf8.c_str());
        }
        if (type == CFBooleanGetTypeID())
            return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? 1 : 0);
        if (type == CFNumberGetTypeID())
            return convertNumber(static_cast<CFNumberRef>(object));
        if (type == CFDateGetTypeID())
            return convertDate(static_cast<CFDateRef>(object));
        if (type == CFDataGetTypeID()) {
            auto data = static_cast<CFDataRef>(object);
            return plist_new_data(reinterpret_cast<const char*>(data->bytePointer()),
                                  static_cast<uint64_t>(data->byteCount()));
        }
        if (type == CFArrayGetTypeID())
            return convertArray(static_cast<CFArrayRef>(object), depth);
        if (type == CFDictionaryGetTypeID())
            return convertDictionary(static_cast<CFDictionaryRef>(object), depth);
        return failure(std::string("a ") + _CFTypeIDName(type) + " cannot be in a property list");
    }

    const std::string& error() const { return fError; }

private:
    plist_t failure(const std::string& why) {
        if (fError.empty())
            fError = why;
        return nullptr;
    }

    bool stringUTF8(CFStringRef string, std::string& utf8) {
        if (string->view().find(u'\0') != std::u16string_view::npos) {
            failure("strings holding U+0000 cannot be written");
            return false;
        }
        utf8 = CFStringGetUTF8(string);
        return true;
    }

    plist_t convertNumber(CFNumberRef number) {
        if (number->isFloat()) {
            double value = 0;
            number->getValue(kCFNumberFloat64Type, &value);
            return plist_new_real(value);
        }
        SInt64 value = 0;
        if (!number->getValue(kCFNumberSInt64Type, &value)) {
            // Beyond the signed range: keep the 64 bits unsigned.
            return plist_new_uint(number->unsignedLongLongValue());
        }
        return plist_new_uint(static_cast<uint64_t>(value));
    }

    // Dates keep microseconds in the binary form; the XML form holds whole
    // seconds, rounded down (libplist would round toward the reference date).
    plist_t convertDate(CFDateRef date) {
        double time = CFDateGetAbsoluteTime(date);
        double seconds = std::floor(time);
        if (!std::isfinite(time) || seconds <= INT32_MIN || seconds > INT32_MAX)
            return failure("date outside the supported range (1933-2069)");
        if (fFormat == kCFPropertyListXMLFormat_v1_0)
            return plist_new_date(static_cast<int32_t>(seconds), 0);
        auto microseconds = static_cast<int32_t>(std::lround((time - seconds) * 1e6));
        if (microseconds >= 1000000) {
            microseconds -= 1000000;
            seconds += 1;
        }
        return plist_new_date(static_cast<int32_t>(seconds), microseconds);
    }

    plist_t convertArray(CFArrayRef array, int depth) {
        PlistHolder node(plist_new_array());
        for (const void* value : array->values()) {
            plist_t item = convert(value, depth + 1);
            if (!item)
                return nullptr;
            plist_array_append_item(node.get(), item);
        }
        return node.release();
    }

    // Keys go out sorted, so that the same dictionary always gives the same file.
    plist_t convertDictionary(CFDictionaryRef dictionary, int depth) {
        std::vector<std::pair<CFStringRef, const void*>> entries;
        for (auto& [key, value] : dictionary->table()) {
            if (!key || CFGetTypeID(key) != CFStringGetTypeID())
                return failure("dictionary keys must be strings");
            entries.emplace_back(static_cast<CFStringRef>(key), value);
        }
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first->view() < b.first->view(); });
        PlistHolder node(plist_new_dict());
        for (auto& [key, value] : entries) {
            std::string utf8;
            if (!stringUTF8(key, utf8))
                return nullptr;
            plist_t item = convert(value, depth + 1);
            if (!item)
                return nullptr;
            plist_dict_set_item(node.get(), utf8.c_str(), item);
        }
        return node.release();
    }

    CFPropertyListFormat fFormat;
    std::string fError;
};

// ---------------------------------------------------------------------------
// Validity and deep copies

bool IsValidTree(CFTypeRef object, CFPropertyListFormat format, int depth) {
    if (!object || depth > kMaximumDepth)
        return false;
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID() || type == CFDataGetTypeID())
        return true;
    if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
        return format != kCFPropertyListOpenStepFormat;
    if (type == CFArrayGetTypeID()) {
        for (const void* value : static_cast<CFArrayRef>(object)->values())
            if (!IsValidTree(value, format, depth + 1))
                return false;
        return true;
    }
    if (type == CFDictionaryGetTypeID()) {
        for (auto& [key, value] : static_cast<CFDictionaryRef>(object)->table())
            if (!key || CFGetTypeID(key) != CFStringGetTypeID() || !IsValidTree(value, format, depth + 1))
                return false;
        return true;
    }
    return false;
}

CFTypeRef DeepCopy(CFTypeRef object, CFOptionFlags options, int depth) {
    if (!object || depth > kMaximumDepth)
        return nullptr;
    const CFTypeID type = CFGetTypeID(object);
    const bool mutableLeaves = options == kCFPropertyListMutableContainersAndLeaves;
    if (type == CFStringGetTypeID())
        return mutableLeaves ? CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(object))
                             : CFStringCreateCopy(nullptr, static_cast<CFStringRef>(object));
    if (type == CFDataGetTypeID())
        return mutableLeaves ? static_cast<CFTypeRef>(CFDataCreateMutableCopy(nullptr, 0, static_cast<CFDataRef>(object)))
                             : CFDataCreateCopy(nullptr, static_cast<CFDataRef>(object));
    if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
        return CFRetain(object);
    if (type == CFArrayGetTypeID()) {
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const void* value : static_cast<CFArrayRef>(object)->values()) {
            CFTypeRef item = DeepCopy(value, options, depth + 1);
            if (!item) {
                CFRelease(copy);
                return nullptr;
            }
            CFArrayAppendValue(copy, item);
            CFRelease(item);
        }
        if (options != kCFPropertyListImmutable)
            return copy;
        CFArrayRef immutable = CFArrayCreateCopy(nullptr, copy);
        CFRelease(copy);
        return immutable;
    }
    if (type == CFDictionaryGetTypeID()) {
        auto source = static_cast<CFDictionaryRef>(object);
        CFMutableDictionaryRef copy = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        for (auto& [key, value] : source->table()) {
            CFTypeRef item = key && CFGetTypeID(key) == CFStringGetTypeID() ? DeepCopy(value, options, depth + 1) : nullptr;
            if (!item) {
                CFRelease(copy);
                return nullptr;
            }
            CFDictionarySetValue(copy, key, item);
            CFRelease(item);
        }
        if (options != kCFPropertyListImmutable)
            return copy;
        CFDictionaryRef immutable = CFDictionaryCreateCopy(nullptr, copy);
        CFRelease(copy);
        return immutable;
    }
    return nullptr;
}

CFPropertyListRef CreateFromBytes(const UInt8* bytes, size_t length, CFOptionFlags options,
                                  CFPropertyListFormat* format, CFErrorRef* error) {
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    const bool binary = text.starts_with(kBinaryMagic);
    if (!binary && text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);  // a UTF-8 byte-order mark, which the XML reader does not take
    if (text.empty()) {
        Report(error, kCFPropertyListReadCorruptError, "no data");
        return nullptr;
    }
    if (length > UINT32_MAX) {
        Report(error, kCFPropertyListReadCorruptError, "property list too large");
        return nullptr;
    }
    bool acceptable = binary ? BinaryNestingCheck(bytes, length).acceptable() : XMLNestingIsAcceptable(text);
    if (!acceptable) {
        Report(error, kCFPropertyListReadCorruptError, "nesting too deep, or an object refers to itself");
        return nullptr;
    }
    StCLocale locale;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(text.data(), static_cast<uint32_t>(text.size()), &root);
    else
        plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
    PlistHolder holder(root);
    if (!root) {
        Report(error, kCFPropertyListReadCorruptError,
               binary ? "malformed binary property list" : "not an XML or binary property list");
        return nullptr;
    }
    Reader reader(options);
    CFTypeRef list = reader.convert(root, 0);
    if (!list) {
        Report(error, kCFPropertyListReadCorruptError, reader.error());
        return nullptr;
    }
    if (format)
        *format = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    return list;
}

}  // namespace

// ---------------------------------------------------------------------------
// C functions

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
    if (!data) {
        Report(error, kCFPropertyListReadCorruptError, "no data");
        return nullptr;
    }
    return CreateFromBytes(data->bytePointer(), static_cast<size_t>(data->byteCount()), options, format, error);
}

CFPropertyListRef CFPropertyListCreateWithStream(CFAllocatorRef, CFReadStreamRef stream, CFIndex streamLength,
                                                 CFOptionFlags options, CFPropertyListFormat* format,
                                                 CFErrorRef* error) {
    std::vector<UInt8> bytes;
    UInt8 chunk[65536];
    while (streamLength == 0 || static_cast<CFIndex>(bytes.size()) < streamLength) {
        CFIndex wanted = sizeof chunk;
        if (streamLength > 0)
            wanted = std::min<CFIndex>(wanted, streamLength - static_cast<CFIndex>(bytes.size()));
        CFIndex n = stream ? CFReadStreamRead(stream, chunk, wanted) : -1;
        if (n < 0) {
            Report(error, kCFPropertyListReadStreamError, "the stream could not be read");
            return nullptr;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return CreateFromBytes(bytes.data(), bytes.size(), options, format, error);
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef* error) {
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        Report(error, kCFPropertyListWriteInvalidError, "only the XML and binary forms can be written");
        return nullptr;
    }
    StCLocale locale;
    Writer writer(format);
    PlistHolder root(writer.convert(propertyList, 0));
    if (!root) {
        Report(error, kCFPropertyListWriteInvalidError, writer.error());
        return nullptr;
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == kCFPropertyListXMLFormat_v1_0) {
        plist_to_xml(root.get(), &bytes, &length);
    } else {
        plist_to_bin(root.get(), &bytes, &length);
    }
    if (!bytes) {
        Report(error, kCFPropertyListWriteInvalidError, "the property list could not be encoded");
        return nullptr;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length);
    if (format == kCFPropertyListXMLFormat_v1_0)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    return data;
}

CFIndex CFPropertyListWrite(CFPropertyListRef propertyList, CFWriteStreamRef stream, CFPropertyListFormat format,
                            CFOptionFlags options, CFErrorRef* error) {
    CFDataRef data = CFPropertyListCreateData(nullptr, propertyList, format, options, error);
    if (!data)
        return 0;
    CFIndex written = 0;
    while (written < data->byteCount()) {
        CFIndex n = stream ? CFWriteStreamWrite(stream, data->bytePointer() + written, data->byteCount() - written) : -1;
        if (n <= 0) {
            Report(error, kCFPropertyListWriteStreamError, "the stream could not be written");
            CFRelease(data);
            return 0;
        }
        written += n;
    }
    CFRelease(data);
    return written;
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
    return DeepCopy(propertyList, mutabilityOption, 0);
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    if (format != kCFPropertyListOpenStepFormat && format != kCFPropertyListXMLFormat_v1_0 &&
        format != kCFPropertyListBinaryFormat_v1_0)
        return false;
    return IsValidTree(plist, format, 0);
}

CFPropertyListRef _CFPropertyListCreateFromFilePath(const std::string& path, CFOptionFlags options) {
    std::vector<UInt8> bytes;
    if (path.empty() || !_CFReadWholeFile(path, bytes))
        return nullptr;
    return CreateFromBytes(bytes.data(), bytes.size(), options, nullptr, nullptr);
}

CFPropertyListRef _CFPropertyListCreateFromFile(const NSString* path, CFOptionFlags options) {
    return path ? _CFPropertyListCreateFromFilePath(CFStringGetUTF8(path), options) : nullptr;
}

namespace {

CFPropertyListRef KeptIfOfType(CFPropertyListRef list, CFTypeID type) {
    if (list && CFGetTypeID(list) != type) {
        CFRelease(list);
        return nullptr;
    }
    return list;
}

}  // namespace

CFPropertyListRef _CFPropertyListCreateFromFileOfType(const NSString* path, CFOptionFlags options, CFTypeID type) {
    return KeptIfOfType(_CFPropertyListCreateFromFile(path, options), type);
}

CFPropertyListRef _CFPropertyListCreateFromFilePathOfType(const std::string& path, CFOptionFlags options,
                                                          CFTypeID type) {
    return KeptIfOfType(_CFPropertyListCreateFromFilePath(path, options), type);
}

bool _CFPropertyListWriteToFilePath(CFPropertyListRef propertyList, const std::string& path,
                                    CFPropertyListFormat format) {
    if (path.empty())
        return false;
    CFDataRef data = CFPropertyListCreateData(nullptr, propertyList, format, 0, nullptr);
    if (!data)
        return false;
    bool written = _CFWriteWholeFile(path, data->bytePointer(), data->byteCount());
    CFRelease(data);
    return written;
}

bool _CFPropertyListWriteToFile(CFPropertyListRef propertyList, const NSString* path, CFPropertyListFormat format,
                                bool) {
    return path && _CFPropertyListWriteToFilePath(propertyList, CFStringGetUTF8(path), format);
}
