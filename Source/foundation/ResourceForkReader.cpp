#include "foundation/ResourceForkReader.h"

#include "CoreFoundation/CFData.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <optional>

namespace {

constexpr UInt64 kSmallestFork = 53;      // smaller forks cannot hold a resource
constexpr UInt64 kHeaderSize = 16;        // data offset, map offset, data length, map length
constexpr UInt64 kMapHeaderSize = 28;     // the map's bytes before and at its type-list offset
constexpr UInt64 kSmallestMap = 29;
constexpr UInt64 kTypeListOffsetInMap = 24;
constexpr UInt64 kTypeEntrySize = 8;      // type, count - 1, reference-list offset
constexpr UInt64 kReferenceEntrySize = 12;  // id, name offset, attributes + 24-bit data offset, reserved

UInt32 BigEndian32(const UInt8* p) {
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
UInt16 BigEndian16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }
UInt32 BigEndian24(const UInt8* p) { return (UInt32(p[0]) << 16) | (UInt32(p[1]) << 8) | UInt32(p[2]); }

// A stretch [start, start + length) of the fork.
struct Area {
    UInt64 start;
    UInt64 length;
    UInt64 end() const { return start + length; }
    bool holds(UInt64 offset, UInt64 count) const { return offset >= start && offset <= end() && count <= end() - offset; }
};

class ForkReader {
public:
    ForkReader(FSIORefNum fork, UInt64 size) : fFork(fork), fWhole{0, size} {}

    // Reads count bytes at offset; false unless all of them lie inside `area`
    // and were read.
    bool read(const Area& area, UInt64 offset, void* buffer, UInt64 count) const {
        if (!area.holds(offset, count) || !fWhole.holds(offset, count))
            return false;
        ByteCount got = 0;
        OSErr status = FSReadFork(fFork, fsFromStart, static_cast<SInt64>(offset), static_cast<ByteCount>(count),
                                  buffer, &got);
        return status == noErr && got == count;
    }
    const Area& whole() const { return fWhole; }

private:
    FSIORefNum fFork;
    Area fWhole;
};

struct ForkLayout {
    Area data;
    Area map;
};

std::optional<ForkLayout> ReadLayout(const ForkReader& reader) {
    UInt8 header[kHeaderSize];
    if (!reader.read(reader.whole(), 0, header, sizeof header))
        return std::nullopt;
    ForkLayout layout{{BigEndian32(header), BigEndian32(header + 8)}, {BigEndian32(header + 4), BigEndian32(header + 12)}};
    if (layout.map.length < kSmallestMap)
        return std::nullopt;
    if (!reader.whole().holds(layout.data.start, layout.data.length) ||
        !reader.whole().holds(layout.map.start, layout.map.length))
        return std::nullopt;
    return layout;
}

// The offset (in the fork) of the reference list of the type and its number
// of references.
std::optional<std::pair<UInt64, UInt32>> FindType(const ForkReader& reader, const Area& map, ResType type) {
    UInt8 mapHeader[kMapHeaderSize];
    if (!reader.read(map, map.start, mapHeader, sizeof mapHeader))
        return std::nullopt;
    const UInt64 typeList = map.start + BigEndian16(mapHeader + kTypeListOffsetInMap);
    UInt8 countField[2];
    if (!reader.read(map, typeList, countField, sizeof countField))
        return std::nullopt;
    const UInt32 typeCount = (BigEndian16(countField) + 1u) & 0xFFFF;  // stored as count - 1; 0xFFFF: none
    // The whole type list must lie inside the map, even when the type sought comes early.
    if (typeCount == 0 || !map.holds(typeList + 2, typeCount * kTypeEntrySize))
        return std::nullopt;
    for (UInt32 index = 0; index < typeCount; ++index) {
        UInt8 entry[kTypeEntrySize];
        if (!reader.read(map, typeList + 2 + index * kTypeEntrySize, entry, sizeof entry))
            return std::nullopt;
        if (BigEndian32(entry) != type)
            continue;
        const UInt32 referenceCount = (BigEndian16(entry + 4) + 1u) & 0xFFFF;
        if (referenceCount == 0)
            return std::nullopt;
        return std::make_pair(typeList + BigEndian16(entry + 6), referenceCount);
    }
    return std::nullopt;
}

// The offset (in the fork) and length of the bytes of the last reference
// carrying the id.
std::optional<Area> FindResource(const ForkReader& reader, const ForkLayout& layout, UInt64 referenceList,
                                 UInt32 referenceCount, ResID id) {
    std::optional<Area> found;
    for (UInt32 index = 0; index < referenceCount; ++index) {
        UInt8 reference[kReferenceEntrySize];
        if (!reader.read(layout.map, referenceList + index * kReferenceEntrySize, reference, sizeof reference))
            return std::nullopt;
        if (static_cast<ResID>(BigEndian16(reference)) != id)
            continue;
        const UInt64 lengthAt = layout.data.start + BigEndian24(reference + 5);
        UInt8 lengthField[4];
        if (!reader.read(layout.data, lengthAt, lengthField, sizeof lengthField))
            return std::nullopt;
        const Area bytes{lengthAt + 4, BigEndian32(lengthField)};
        if (!layout.data.holds(bytes.start, bytes.length))
            return std::nullopt;
        found = bytes;
    }
    return found;
}

}  // namespace

OSErr OpenResourceForkForReading(const FSRef* ref, FSIORefNum* outFork, UInt64* outSize) {
    if (!outFork)
        return paramErr;
    *outFork = 0;
    HFSUniStr255 forkName;
    OSErr status = FSGetResourceForkName(&forkName);
    FSIORefNum fork = 0;
    if (status == noErr)
        status = FSOpenFork(ref, forkName.length, forkName.unicode, fsRdPerm, &fork);
    if (status != noErr)
        return status;
    SInt64 size = 0;
    status = FSGetForkSize(fork, &size);
    if (status != noErr) {
        FSCloseFork(fork);
        return status;
    }
    *outFork = fork;
    if (outSize)
        *outSize = static_cast<UInt64>(size);
    return noErr;
}

NSData* CopyResourceFromFork(FSIORefNum fork, UInt64 forkSize, ResType type, ResID id, bool existenceOnly) {
    if (forkSize == kUnknownForkSize) {
        SInt64 size = 0;
        if (FSGetForkSize(fork, &size) != noErr || size < 0)
            return nullptr;
        forkSize = static_cast<UInt64>(size);
    }
    if (forkSize < kSmallestFork)
        return nullptr;
    const ForkReader reader(fork, forkSize);
    const std::optional<ForkLayout> layout = ReadLayout(reader);
    if (!layout)
        return nullptr;
    const auto typeEntry = FindType(reader, layout->map, type);
    if (!typeEntry)
        return nullptr;
    const std::optional<Area> bytes = FindResource(reader, *layout, typeEntry->first, typeEntry->second, id);
    if (!bytes)
        return nullptr;
    if (existenceOnly)
        return NSData::data();
    // The block goes to the NSData, which frees it.
    std::unique_ptr<void, decltype(&free)> block(malloc(bytes->length ? bytes->length : 1), &free);
    if (!block || !reader.read(layout->data, bytes->start, block.get(), bytes->length))
        return nullptr;
    return NSData::dataWithBytesNoCopy(block.release(), bytes->length, true);
}
