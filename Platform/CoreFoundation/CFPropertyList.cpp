/*
 * Converts between trees of CF objects and XML or binary property lists, with libplist doing the
 * parsing and encoding. The reading functions end in CreateFromBytes, which tells the two forms
 * apart, measures the input before libplist may build anything from it, and then has Reader turn
 * the nodes into CF objects. Writing runs the other way: Writer builds a node tree,
 * CFPropertyListCreateData encodes it, and the stream and file functions pass on the finished
 * bytes. Validity checks and deep copies walk the CF objects directly, without libplist. One depth
 * limit bounds these recursions, and functions that create an object hand its ownership to the
 * caller.
 */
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

// Depth counts from 0 at the root, so a tree may have 513 levels. The checks before parsing and
// the recursive walks must agree on this number: a looser check would let through trees that
// Reader then refuses.
constexpr int kMaximumDepth = 512;
// Besides marking the binary form, its 8 bytes set the lowest offset at which an object or the
// offset table may start.
constexpr std::string_view kBinaryMagic = "bplist00";

// libplist reads numbers with the C library, which follows the process's
// locale (a German locale would read "0.5" as 0): it runs in the C locale.
class StCLocale {
public:
    // uselocale changes the calling thread alone and returns the locale it had, so other threads
    // are undisturbed and nested uses unwind in the right order.
    StCLocale() : fPrevious(uselocale(CLocale())) {}
    ~StCLocale() { uselocale(fPrevious); }
    StCLocale(const StCLocale&) = delete;
    StCLocale& operator=(const StCLocale&) = delete;

private:
    // Made once, on first use, and kept for the life of the process, since a thread may have it
    // installed at any time. Should newlocale fail, uselocale gets a null locale, which leaves the
    // current one in place.
    static locale_t CLocale() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }
    locale_t fPrevious;
};

// plist_free also frees the nodes below the one it is given, so holding a root is enough. A node
// that has been added to a container belongs to that container and must not get a holder of its
// own.
struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

// For memory that libplist allocates with malloc and leaves to its caller: here, dictionary
// iterators and the copies of keys they yield.
struct MallocFree {
    void operator()(void* memory) const { std::free(memory); }
};

// The caller owns the returned error. The summary is chosen by comparing codes, so the codes for
// writing must stay at or above kCFPropertyListWriteStreamError and those for reading below it.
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

// Stores a new error that the caller must release, or builds nothing when the caller passed no
// place for it. An earlier value in *error is overwritten without a release, so a failing path
// should report once.
void Report(CFErrorRef* error, CFIndex code, const std::string& detail) {
    if (error)
        *error = MakeError(code, detail);
}

// ---------------------------------------------------------------------------
// Guards against nesting that would exhaust the parser's stack.

// The element depth of XML text (comments, CDATA, declarations skipped).
bool XMLNestingIsAcceptable(std::string_view text) {
    // This counts tags and does not validate: text that is cut off or is no XML at all can pass
    // here, and is left for the parser to refuse.
    int depth = 0;
    size_t i = 0;
    // Moves i behind the terminator. When there is none, i goes to the end of the text, the next
    // search for '<' finds nothing, and the loop ends.
    auto skipPast = [&](std::string_view terminator) {
        size_t end = text.find(terminator, i);
        i = end == std::string_view::npos ? text.size() : end + terminator.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        std::string_view rest = text.substr(i);
        // Comments and CDATA must be tested before the plain "<!" case, which stops at the first
        // '>'. In "<!-- a > <b> -->" it would stop after "a >" and count <b> as an element.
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
            // Without a '>' no complete tag can follow, so there is nothing more to count.
            if (end == std::string_view::npos)
                break;
            // A self-closing tag such as <array/> opens no level, and the short-circuit leaves
            // depth alone for it. "<plist><array><string>" counts 3. The limit is 514: <plist>,
            // 512 nested containers and one leaf, which matches the 513 levels Reader accepts.
            if (text[end - 1] != '/' && ++depth > kMaximumDepth + 2)  // + <plist> and a leaf element
                return false;
            i = end + 1;
        }
    }
    return true;
}

// Does no bounds check: the caller must know that size bytes are there, and size may be 8 at most
// or the top bytes are shifted out. The bytes 01 02 give 1, then 1 * 256 + 2 = 258.
UInt64 ReadBigEndian(const UInt8* bytes, unsigned size) {
    UInt64 value = 0;
    for (unsigned i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The parsed tree holds a copy of a shared object at every reference to it, so
// a few hundred bytes can describe a billion objects. What the tree may hold
// grows with the input (kExpansionPerInputByte times its length, never less
// than the floor) up to a fixed ceiling, counted in objects and in the bytes
// of strings and data; a list that refers to each of its objects once always
// fits, its tree being no larger than the file.
constexpr UInt64 kExpansionPerInputByte = 16;
// The object budget runs from 4,096 to 4,194,304, the byte budget from 65,536 to 67,108,864,
// unless the input itself is longer than the ceiling.
constexpr UInt64 kExpandedObjectsFloor = UInt64(1) << 12;
constexpr UInt64 kExpandedObjectsCeiling = UInt64(1) << 22;
constexpr UInt64 kExpandedBytesFloor = UInt64(1) << 16;
constexpr UInt64 kExpandedBytesCeiling = UInt64(1) << 26;

UInt64 ExpansionBudget(UInt64 inputSize, UInt64 floor, UInt64 ceiling) {
    // Dividing the ceiling first keeps the product from overflowing. For objects, 100 input bytes
    // give 1,600, raised to 4,096; 10,000 bytes give 160,000; from 262,144 bytes on the ceiling
    // holds.
    const UInt64 proportional = inputSize > ceiling / kExpansionPerInputByte ? ceiling : inputSize * kExpansionPerInputByte;
    // The outer maximum lets a file longer than the ceiling still hold as many objects as it has
    // bytes, which keeps the promise for lists that share nothing.
    return std::max(inputSize, std::clamp(proportional, floor, ceiling));
}

// Walks the object graph of binary data before the parser builds it: refuses
// nesting deeper than the limit, an object that refers back to itself, and a
// tree larger than the budget above. It reads the tables as the parser does
// and refuses what it cannot read, so that nothing it did not measure is built.
class BinaryGraphCheck {
public:
    // tooDeep also stands for an object that contains itself. CreateFromBytes uses the same
    // verdicts for XML, where only acceptable and tooDeep occur.
    enum Verdict { acceptable, malformed, tooDeep, tooLarge };

    // Keeps the pointer and copies nothing, so the bytes must outlive the check.
    BinaryGraphCheck(const UInt8* bytes, size_t length)
        : fBytes(bytes),
          fLength(length),
          fObjectBudget(ExpansionBudget(length, kExpandedObjectsFloor, kExpandedObjectsCeiling)),
          fByteBudget(ExpansionBudget(length, kExpandedBytesFloor, kExpandedBytesCeiling)) {}

    // Reads the trailer in the last 32 bytes into the fields, and must do so before walkFrom,
    // because header and childrenOf compute their positions from those fields. The minimum of 40
    // bytes keeps the trailer from overlapping the magic.
    Verdict verdict() {
        if (fLength < kBinaryMagic.size() + 32)
            return malformed;
        const UInt8* trailer = fBytes + fLength - 32;
        fOffsetSize = trailer[6];
        fReferenceSize = trailer[7];
        fObjectCount = ReadBigEndian(trailer + 8, 8);
        UInt64 top = ReadBigEndian(trailer + 16, 8);
        fTableOffset = ReadBigEndian(trailer + 24, 8);
        // The order matters: the sizes are checked before one of them divides, and the table
        // offset before it is subtracted. Dividing avoids an overflow that a huge object count
        // would cause in a product. With 132 bytes and a table at 80, 20 bytes are left, so 2-byte
        // offsets allow 10 objects. This also bounds the vectors that walkFrom allocates by the
        // input's length.
        if (!IsIntegerSize(fOffsetSize) || !IsIntegerSize(fReferenceSize) || fObjectCount == 0 ||
            top >= fObjectCount || fTableOffset < kBinaryMagic.size() || fTableOffset >= fLength - 32 ||
            fObjectCount > (fLength - 32 - fTableOffset) / fOffsetSize)
            return malformed;
        return walkFrom(top);
    }

private:
    // The sizes of offsets and references that writers use (3 is libplist's).
    static bool IsIntegerSize(unsigned size) { return size == 1 || size == 2 || size == 3 || size == 4 || size == 8; }

    // Types whose marker holds a count (of bytes, units or references).
    static bool HasCount(unsigned type) { return (type >= 0x4 && type <= 0x7) || (type >= 0xA && type <= 0xD); }

    // What the tree below an object holds, itself included.
    struct Size {
        // Steps down to the deepest descendant: 0 for a leaf, 1 for an array of leaves.
        UInt64 height = 0;
        UInt64 objects = 0;
        UInt64 bytes = 0;
    };

    // One object on the path from the top to the current position. next is the index of the child
    // to visit next, and size grows as children are finished, so it is final once next reaches the
    // end.
    struct Frame {
        UInt64 object;
        std::vector<UInt64> children;
        size_t next = 0;
        Size size;
    };

    // An object's marker: its type, its count, and where its contents begin;
    // false when the offset or the count cannot be read.
    bool header(UInt64 object, unsigned& type, UInt64& count, UInt64& position) const {
        // The object number must be below fObjectCount. verdict() has made sure that the table
        // entries up to that count lie before the trailer.
        UInt64 offset = ReadBigEndian(fBytes + fTableOffset + object * fOffsetSize, fOffsetSize);
        if (offset < kBinaryMagic.size() || offset >= fTableOffset)
            return false;
        UInt8 marker = fBytes[offset];
        type = marker >> 4;
        // For types without a count the low four bits mean something else, so the count is 0 and
        // the extended form below is not tried for them.
        count = HasCount(type) ? marker & 0x0F : 0;
        position = offset + 1;
        // A count of 15 means that the real count follows as an integer object: a marker 0x1n and
        // then 2^n bytes. For 5F 10 14 the size is 1 and the count 0x14 = 20, and the contents
        // begin 3 bytes after the object's offset.
        if (count == 0x0F) {
            if (position >= fTableOffset || (fBytes[position] >> 4) != 1)
                return false;
            unsigned size = 1u << (fBytes[position] & 0x0F);
            if (size > 8 || position + 1 + size > fTableOffset)
                return false;
            count = ReadBigEndian(fBytes + position + 1, size);
            position += 1 + size;
        }
        return true;
    }

    // The children of an object (keys and values of a dictionary), with its
    // own size (its bytes of string or data as stored); false when its
    // contents run past the objects or refer to no object.
    bool childrenOf(UInt64 object, std::vector<UInt64>& children, Size& own) const {
        own = {0, 1, 0};
        unsigned type = 0;
        UInt64 count = 0, position = 0;
        if (!header(object, type, count, position))
            return false;
        // Cannot wrap below zero, since header leaves position at or before the table.
        const UInt64 room = fTableOffset - position;
        // These types hold no references, so children stays empty and their stored bytes go toward
        // the byte budget. A UTF-16 string counts units of two bytes: 10 units weigh 20. Types
        // without a count weigh 0.
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
            own.bytes = type == 0x6 ? 2 * std::min(count, room) : count;
            return own.bytes <= room;
        }
        // A reference takes at least one byte, so a larger count cannot fit. Testing this first
        // keeps the doubling below from overflowing, and the division after it bounds what is
        // reserved.
        if (count > room)
            return false;
        const UInt64 references = type == 0xD ? 2 * count : count;
        if (references > room / fReferenceSize)
            return false;
        children.reserve(references);
        // A dictionary stores its count key references first and then as many value references, so
        // j < count picks out the keys. The range check on child is what lets walkFrom index its
        // vectors without a test.
        for (UInt64 j = 0; j < references; ++j) {
            UInt64 child = ReadBigEndian(fBytes + position + j * fReferenceSize, fReferenceSize);
            if (child >= fObjectCount)
                return false;
            if (type == 0xD && j < count && !isKey(child))
                return false;
            children.push_back(child);
        }
        return true;
    }

    // Whether the object can be a dictionary's key: a string (ASCII, UTF-16
    // or UTF-8) without a NUL, whose bytes lie before the offset table.
    // libplist keeps keys as C strings and aborts on one with a NUL inside.
    bool isKey(UInt64 object) const {
        // The verdicts are remembered because many dictionaries may share a key, whose text is
        // then scanned once. A list without dictionary keys does not pay for the vector.
        if (fKeyVerdicts.empty())
            fKeyVerdicts.assign(fObjectCount, unchecked);
        if (fKeyVerdicts[object] == unchecked)
            fKeyVerdicts[object] = checkKey(object) ? goodKey : badKey;
        return fKeyVerdicts[object] == goodKey;
    }

    bool checkKey(UInt64 object) const {
        unsigned type = 0;
        UInt64 count = 0, position = 0;
        if (!header(object, type, count, position) || (type != 0x5 && type != 0x6 && type != 0x7))
            return false;
        const UInt64 unit = type == 0x6 ? 2 : 1;
        // Dividing the space instead of multiplying the count avoids overflow, and must come
        // before the loop, which reads that many units.
        if (count > (fTableOffset - position) / unit)
            return false;
        const UInt8* text = fBytes + position;
        // A UTF-16 unit is NUL when both of its bytes are 0. The letter A is stored as 00 41 and
        // passes, though one of its bytes is 0.
        for (UInt64 i = 0; i < count; ++i)
            if (unit == 1 ? text[i] == 0 : (text[2 * i] == 0 && text[2 * i + 1] == 0))
                return false;
        return true;
    }

    // Adds the object to the path once its contents have proved readable. The vector may move its
    // frames when it grows, so a Frame reference taken before this call must not be used after it.
    bool push(std::vector<Frame>& path, UInt64 object) const {
        Frame frame{object, {}, 0, {}};
        if (!childrenOf(object, frame.children, frame.size))
            return false;
        path.push_back(std::move(frame));
        return true;
    }

    // Adds a finished child's tree to its parent's; false beyond the budget.
    bool add(Size& parent, const Size& child) const {
        // Height takes the tallest child, while objects and bytes add up, because the parser
        // copies a shared object at each reference. Both sides are within the budget before the
        // sum, so it cannot wrap.
        parent.height = std::max(parent.height, child.height + 1);
        parent.objects += child.objects;
        parent.bytes += child.bytes;
        return parent.objects <= fObjectBudget && parent.bytes <= fByteBudget;
    }

    // Depth-first over the references with an explicit stack; each object is
    // measured once and its size reused at every further reference.
    Verdict walkFrom(UInt64 top) {
        // unseen objects have not been reached, onPath marks those with an open frame, and done
        // marks those whose entry in sizes is final.
        enum : UInt8 { unseen, onPath, done };
        std::vector<UInt8> state(fObjectCount, unseen);
        std::vector<Size> sizes(fObjectCount);
        std::vector<Frame> path;
        if (!push(path, top))
            return malformed;
        state[top] = onPath;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.children.size()) {
                state[frame.object] = done;
                sizes[frame.object] = frame.size;
                // Copied because pop_back destroys the frame that the reference points into.
                const Size finished = frame.size;
                path.pop_back();
                if (!path.empty() && !add(path.back().size, finished))
                    return tooLarge;
                continue;
            }
            const UInt64 child = frame.children[frame.next++];
            // The child is one of its own ancestors. Following it would never end, so it is
            // refused under the same verdict as excessive nesting.
            if (state[child] == onPath)
                return tooDeep;
            // Reusing the size keeps the walk short where the tree is huge. If an array refers 10
            // times to a second array, which refers 10 times to one string, the second holds 11
            // objects and the first 1 + 10 * 11 = 111, from 3 in the file.
            if (state[child] == done) {
                if (!add(frame.size, sizes[child]))
                    return tooLarge;
                continue;
            }
            // path.size() is the depth the child would have, so this applies the limit of
            // Reader::convert and also bounds the stack of frames.
            if (path.size() > static_cast<size_t>(kMaximumDepth))
                return tooDeep;
            state[child] = onPath;
            if (!push(path, child))
                return malformed;
        }
        // The test on the path misses depth that comes from reuse. A subtree of height 300 first
        // met at depth 1 and met again at depth 400 is not walked twice, yet the tree reaches down
        // to 700. The height shows it.
        return sizes[top].height <= static_cast<UInt64>(kMaximumDepth) ? acceptable : tooDeep;
    }

    const UInt8* fBytes;
    size_t fLength;
    const UInt64 fObjectBudget;
    const UInt64 fByteBudget;
    unsigned fOffsetSize = 0;
    unsigned fReferenceSize = 0;
    UInt64 fObjectCount = 0;
    UInt64 fTableOffset = 0;
    // Whether each object was found fit to be a key (made on the first key).
    enum : UInt8 { unchecked, goodKey, badKey };
    mutable std::vector<UInt8> fKeyVerdicts;
};

// ---------------------------------------------------------------------------
// libplist nodes -> CF objects

class Reader {
public:
    // The options are compared for equality and not tested as bits: kCFPropertyListImmutable gives
    // immutable containers, other values mutable ones, and strings and data become mutable for
    // kCFPropertyListMutableContainersAndLeaves alone.
    explicit Reader(CFOptionFlags options) : fOptions(options) {}

    // Turns one node and what lies below it into a CF object. Null means failure and travels up
    // through the containers, so one bad item makes the whole list fail.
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
            // The cast keeps the 64 bits and reads them as signed, so 0xFFFFFFFFFFFFFFFF becomes
            // -1.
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
            // The pointer leads into the node and is not to be freed. The text must be copied
            // before the tree goes away.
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
    // Keeps the first reason and returns null, so that callers can report and leave in one
    // statement.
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
            // For -0.25 libplist answers 0 seconds and 250000 microseconds. The candidate is then
            // -1 + 0.75 = -0.25, compares equal, and the date is negative. For +0.25 the candidate
            // is the same but differs from the node, so the sign stays positive.
            PlistHolder candidate(plist_new_date(-1, 1000000 - microseconds));
            negative = plist_compare_node_value(node, candidate.get()) != 0;
        }
        // The fraction points away from zero, as the seconds were truncated toward it: -1 second
        // with 500000 microseconds is -1 - 0.5 = -1.5.
        double fraction = microseconds / 1e6;
        return CFDateCreate(nullptr, seconds + (negative ? -fraction : fraction));
    }

    CFTypeRef convertArray(plist_t node, int depth) {
        uint32_t count = plist_array_get_size(node);
        // Holds one reference to each item until the array has taken its own. The items are
        // released at the end on both outcomes, which also cleans up after a failure halfway
        // through.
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
            // The iterator signals its end with a null item. The item belongs to the tree, unlike
            // the key, which is a copy to be freed.
            if (!item)
                break;
            CFTypeRef value = convert(item, depth + 1);
            ok = value != nullptr;
            if (ok) {
                // Made after the value has succeeded, so that keys and values stay the same
                // length. Keys bypass makeString and so stay immutable even when mutable leaves
                // are asked for.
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
    // The format matters for dates alone, whose precision differs between the two forms. Other
    // nodes are built the same way for both.
    explicit Writer(CFPropertyListFormat format) : fFormat(format) {}

    // The returned node belongs to the caller until it is put into a container. On null, error()
    // gives the first reason. A container that holds itself would recurse without end, and the
    // depth limit is what stops it.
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
        // libplist takes strings and keys as C strings, so text after a NUL would be lost without
        // notice. Refusing it here makes the whole write fail instead.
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
        // NaN needs its own test because comparisons with it are false. INT32_MIN itself is
        // excluded since the reading side takes it to mean out of range.
        if (!std::isfinite(time) || seconds <= INT32_MIN || seconds > INT32_MAX)
            return failure("date outside the supported range (1933-2069)");
        if (fFormat == kCFPropertyListXMLFormat_v1_0)
            return plist_new_date(static_cast<int32_t>(seconds), 0);
        auto microseconds = static_cast<int32_t>(std::lround((time - seconds) * 1e6));
        // Rounding can reach a full second: 5.9999997 has a fraction of 999999.7 microseconds,
        // which rounds to 1000000 and is carried over to give 6 seconds and 0.
        if (microseconds >= 1000000) {
            microseconds -= 1000000;
            seconds += 1;
        }
        return plist_new_date(static_cast<int32_t>(seconds), microseconds);
    }

    plist_t convertArray(CFArrayRef array, int depth) {
        // The holder frees the partly filled node when an item fails. Appended items belong to it
        // by then, and release() hands the finished node to the caller.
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
        // Borrowed pointers, valid while the dictionary is. Checking the keys while collecting
        // means that the sort may treat each of them as a string.
        std::vector<std::pair<CFStringRef, const void*>> entries;
        for (auto& [key, value] : dictionary->table()) {
            if (!key || CFGetTypeID(key) != CFStringGetTypeID())
                return failure("dictionary keys must be strings");
            entries.emplace_back(static_cast<CFStringRef>(key), value);
        }
        // Compares UTF-16 units and not by language rules, so "Z" (U+005A) comes before "a"
        // (U+0061) whatever the locale.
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
    // Checks types and nesting, and a container that holds itself fails through the depth limit.
    // Values are not examined, whereas Writer also refuses some of them, such as strings with a
    // NUL or dates out of range.
    if (!object || depth > kMaximumDepth)
        return false;
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID() || type == CFDataGetTypeID())
        return true;
    // The OpenStep form has strings, data, arrays and dictionaries, but no types for numbers,
    // booleans or dates.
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
    // A null result at some depth makes the copy as a whole fail, and the levels above release
    // what they had built. The limit also ends the recursion for a container that holds itself.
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
    // These objects cannot change, so sharing them is as good as a copy.
    if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
        return CFRetain(object);
    if (type == CFArrayGetTypeID()) {
        // Built as a mutable array whatever the options, since items arrive one at a time. An
        // immutable result is copied from it at the end.
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const void* value : static_cast<CFArrayRef>(object)->values()) {
            CFTypeRef item = DeepCopy(value, options, depth + 1);
            if (!item) {
                CFRelease(copy);
                return nullptr;
            }
            CFArrayAppendValue(copy, item);
            // The array has retained the item through its callbacks, so the reference from
            // DeepCopy is given up here.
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
            // A key that is no string counts as a failed item and ends the copy. Keys need no
            // DeepCopy, as the dictionary's key callbacks copy them.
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

// The common end of the reading functions. Its guards come before the parser because libplist
// would otherwise recurse or allocate as far as the input tells it to. *format is set on success
// and left alone on failure.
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
    // libplist takes 32-bit lengths, so the casts below would silently cut a longer input.
    if (length > UINT32_MAX) {
        Report(error, kCFPropertyListReadCorruptError, "property list too large");
        return nullptr;
    }
    // Both forms end in one verdict, which the tests below turn into messages. The binary check
    // may use bytes and length as they came, because nothing is stripped from text in that case.
    auto verdict = BinaryGraphCheck::acceptable;
    if (binary)
        verdict = BinaryGraphCheck(bytes, length).verdict();
    else if (!XMLNestingIsAcceptable(text))
        verdict = BinaryGraphCheck::tooDeep;
    if (verdict == BinaryGraphCheck::malformed) {
        Report(error, kCFPropertyListReadCorruptError, "malformed binary property list");
        return nullptr;
    }
    if (verdict == BinaryGraphCheck::tooDeep) {
        Report(error, kCFPropertyListReadCorruptError, "nesting too deep, or an object refers to itself");
        return nullptr;
    }
    if (verdict == BinaryGraphCheck::tooLarge) {
        Report(error, kCFPropertyListReadCorruptError, "objects shared so often that the list would be too large");
        return nullptr;
    }
    // Stays in force until the function returns, covering the parser.
    StCLocale locale;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(text.data(), static_cast<uint32_t>(text.size()), &root);
    else
        plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
    // Frees the node tree on return. The CF objects stand on their own by then, since Reader
    // copies text and data out of the nodes.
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
    // The allocator is accepted for the sake of the signature and ignored, here and in the
    // functions below.
    if (!data) {
        Report(error, kCFPropertyListReadCorruptError, "no data");
        return nullptr;
    }
    return CreateFromBytes(data->bytePointer(), static_cast<size_t>(data->byteCount()), options, format, error);
}

// Collects the whole input before parsing, as libplist needs it in one piece. The stream must
// already be open. A streamLength of 0 or less means to read to the end, and a stream that ends
// before a given length is no error in itself.
CFPropertyListRef CFPropertyListCreateWithStream(CFAllocatorRef, CFReadStreamRef stream, CFIndex streamLength,
                                                 CFOptionFlags options, CFPropertyListFormat* format,
                                                 CFErrorRef* error) {
    // One byte past the ceiling tells a list too large from one that fits.
    const CFIndex limit = streamLength > 0 ? std::min(streamLength, kCFPropertyListMaximumStreamLength + 1)
                                           : kCFPropertyListMaximumStreamLength + 1;
    std::vector<UInt8> bytes;
    UInt8 chunk[65536];
    while (static_cast<CFIndex>(bytes.size()) < limit) {
        // With a streamLength of 100,000 the first read asks for 65,536 bytes and, if it gets
        // them, the next for 34,464. A read may return less, and the loop then asks again.
        const CFIndex wanted = std::min<CFIndex>(sizeof chunk, limit - static_cast<CFIndex>(bytes.size()));
        // A null stream is treated like a failed read.
        CFIndex n = stream ? CFReadStreamRead(stream, chunk, wanted) : -1;
        if (n < 0) {
            Report(error, kCFPropertyListReadStreamError, "the stream could not be read");
            return nullptr;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // A streamLength above the maximum is not refused outright. It was cut to one byte past the
    // maximum, so what counts is how much the stream really delivers.
    if (static_cast<CFIndex>(bytes.size()) > kCFPropertyListMaximumStreamLength) {
        Report(error, kCFPropertyListReadCorruptError, "property list too large");
        return nullptr;
    }
    return CreateFromBytes(bytes.data(), bytes.size(), options, format, error);
}

// Encodes in memory and returns data that the caller releases. The options are ignored, and
// OpenStep, which CFPropertyListIsValid knows, is refused here.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef* error) {
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        Report(error, kCFPropertyListWriteInvalidError, "only the XML and binary forms can be written");
        return nullptr;
    }
    // Must outlive the encoding below, where numbers are turned into text.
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
    // Success is judged by whether the encoder produced a buffer, which is why bytes starts out
    // null.
    if (!bytes) {
        Report(error, kCFPropertyListWriteInvalidError, "the property list could not be encoded");
        return nullptr;
    }
    // CFDataCreate copies the bytes, so the buffer can go back to libplist at once, through the
    // function that belongs to the encoder used.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length);
    if (format == kCFPropertyListXMLFormat_v1_0)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    return data;
}

// Encodes the list completely before the first byte goes out, so a list that cannot be encoded
// leaves the stream untouched. Returns the number of bytes written, or 0 on failure, even if part
// of them had already reached the stream.
CFIndex CFPropertyListWrite(CFPropertyListRef propertyList, CFWriteStreamRef stream, CFPropertyListFormat format,
                            CFOptionFlags options, CFErrorRef* error) {
    CFDataRef data = CFPropertyListCreateData(nullptr, propertyList, format, options, error);
    if (!data)
        return 0;
    CFIndex written = 0;
    while (written < data->byteCount()) {
        CFIndex n = stream ? CFWriteStreamWrite(stream, data->bytePointer() + written, data->byteCount() - written) : -1;
        // A stream may take fewer bytes than offered, and the loop goes on from there. Taking none
        // counts as failure, as the loop would otherwise spin forever.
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
    // Unknown formats are refused here, because IsValidTree would treat them like XML or binary.
    if (format != kCFPropertyListOpenStepFormat && format != kCFPropertyListXMLFormat_v1_0 &&
        format != kCFPropertyListBinaryFormat_v1_0)
        return false;
    return IsValidTree(plist, format, 0);
}

// Gives null for an empty path, a file that does not open and contents that do not parse alike.
// Callers cannot tell these apart, since no error is passed on.
CFPropertyListRef _CFPropertyListCreateFromFilePath(const std::string& path, CFOptionFlags options) {
    if (path.empty())
        return nullptr;
    CFReadStreamRef stream = _CFReadStreamCreateWithFilePath(nullptr, path);
    CFPropertyListRef list = nullptr;
    if (CFReadStreamOpen(stream))
        list = CFPropertyListCreateWithStream(nullptr, stream, 0, options, nullptr, nullptr);
    // Runs whether or not the stream opened, so both paths share one cleanup.
    CFReadStreamClose(stream);
    CFRelease(stream);
    return list;
}

CFPropertyListRef _CFPropertyListCreateFromFile(const NSString* path, CFOptionFlags options) {
    return path ? _CFPropertyListCreateFromFilePath(CFStringGetUTF8(path), options) : nullptr;
}

namespace {

// Takes over the caller's reference: a list of the right type is handed back as it came, another
// is released here and replaced by null. The caller must use the result and forget what it passed
// in. Null passes through.
CFPropertyListRef KeptIfOfType(CFPropertyListRef list, CFTypeID type) {
    if (list && CFGetTypeID(list) != type) {
        CFRelease(list);
        return nullptr;
    }
    return list;
}

}  // namespace

// A non-null result has the requested type at its root, so callers can cast it. The types further
// down are not checked.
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
    // Encoding comes first, so a list that cannot be written leaves an existing file as it was.
    // The reason is dropped, and the caller learns no more than false.
    CFDataRef data = CFPropertyListCreateData(nullptr, propertyList, format, 0, nullptr);
    if (!data)
        return false;
    bool written = _CFWriteWholeFile(path, data->bytePointer(), data->byteCount());
    CFRelease(data);
    return written;
}

// The last argument is accepted and ignored. A null path gives false, like an empty one.
bool _CFPropertyListWriteToFile(CFPropertyListRef propertyList, const NSString* path, CFPropertyListFormat format,
                                bool) {
    return path && _CFPropertyListWriteToFilePath(propertyList, CFStringGetUTF8(path), format);
}
