// Flattened descriptors: a versioned, big-endian framing of the descriptor tree.

#include "AppleEvents/AEDataModel.h"

#include "AppleEvents/AEStorage.h"

#include <cstring>
#include <new>

using namespace ae;

namespace {

// Turns a descriptor tree into one contiguous block of bytes and back. Flattening first measures
// the tree recursively, then a Writer walks it the same way and fills the caller's buffer without
// checking bounds, so measuring and writing must agree byte for byte. Unflattening runs a Reader
// that checks the bytes left before it reads and builds the tree from the top down. The block
// opens with a magic number and a version; a descriptor is its type, a kind byte, and either sized
// data or counted items.
constexpr UInt32 kFlatMagic = FourCharCodeFromText("AEFL");
constexpr UInt32 kFlatVersion = 1;
constexpr int kMaxDepth = 64;
constexpr Size kHeaderSize = 8;
constexpr Size kDescHeaderSize = 5;  // type + kind
// An empty data descriptor and an empty list both take 4 + 1 + 4 = 9 bytes, so no descriptor is
// shorter. Reader::items relies on this to bound its counts.
constexpr Size kMinimumDescSize = kDescHeaderSize + 4;

Size SizeOfItems(const std::vector<Item>& items, bool keyed);

Size SizeOfDesc(const AEDesc& desc) {
    Size size = kDescHeaderSize;
    switch (KindOf(desc)) {
    case Kind::data:
        return size + 4 + DataSize(desc);
    case Kind::list:
        return size + SizeOfItems(desc.dataHandle->items, false);
    case Kind::record:
        return size + SizeOfItems(desc.dataHandle->items, true);
    case Kind::event:
        // An event writes two keyed lists, each with its own 4-byte count, so an empty one takes 5
        // + 4 + 4 = 13 bytes.
        return size + SizeOfItems(desc.dataHandle->attributes, true) + SizeOfItems(desc.dataHandle->items, true);
    }
    return size;
}

Size SizeOfItems(const std::vector<Item>& items, bool keyed) {
    Size size = 4;
    for (const auto& item : items)
        size += (keyed ? 4 : 0) + SizeOfDesc(item.desc);
    return size;
}

class Writer {
public:
    explicit Writer(UInt8* out) : fOut(out) {}
    void u8(UInt8 v) { *fOut++ = v; }
    void u32(UInt32 v) {
        // Shifts of 24, 16, 8 and 0 put the high byte first whatever the host's byte order: 1
        // becomes 00 00 00 01.
        for (int shift = 24; shift >= 0; shift -= 8)
            *fOut++ = UInt8(v >> shift);
    }
    void bytes(const UInt8* p, size_t n) {
        if (n)
            std::memcpy(fOut, p, n);
        fOut += n;
    }

    void desc(const AEDesc& d) {
        u32(d.descriptorType);
        u8(UInt8(KindOf(d)));
        switch (KindOf(d)) {
        case Kind::data:
            u32(UInt32(DataSize(d)));
            bytes(DataBytes(d), size_t(DataSize(d)));
            break;
        case Kind::list:
            items(d.dataHandle->items, false);
            break;
        case Kind::record:
            items(d.dataHandle->items, true);
            break;
        case Kind::event:
            items(d.dataHandle->attributes, true);
            items(d.dataHandle->items, true);
            break;
        }
    }

private:
    void items(const std::vector<Item>& list, bool keyed) {
        u32(UInt32(list.size()));
        for (const auto& item : list) {
            if (keyed)
                u32(item.keyword);
            desc(item.desc);
        }
    }
    UInt8* fOut;
};

class Reader {
public:
    Reader(const UInt8* p, Size size) : fPos(p), fEnd(p + size) {}

    bool u8(UInt8& v) {
        if (fEnd - fPos < 1)
            return false;
        v = *fPos++;
        return true;
    }
    bool u32(UInt32& v) {
        if (fEnd - fPos < 4)
            return false;
        v = (UInt32(fPos[0]) << 24) | (UInt32(fPos[1]) << 16) | (UInt32(fPos[2]) << 8) | UInt32(fPos[3]);
        fPos += 4;
        return true;
    }
    Size remaining() const { return fEnd - fPos; }
    bool atEnd() const { return fPos == fEnd; }

    // Reads one descriptor into result (which it owns afterwards, also on failure).
    OSErr desc(AEDesc* result, int depth) {
        AEInitializeDescInline(result);
        // The top descriptor has depth 0, so depth 64 is still read and 65 is refused. This bounds
        // the recursion that nested input can cause.
        if (depth > kMaxDepth)
            return errAECorruptData;
        UInt32 type;
        UInt8 kind;
        if (!u32(type) || !u8(kind) || kind > UInt8(Kind::event))
            return errAECorruptData;
        if (Kind(kind) == Kind::data)
            return data(type, result);
        // The structured descriptor is made before its children, so result owns whatever has been
        // read when a later child fails.
        if (OSErr err = MakeStructured(type, Kind(kind), result))
            return err;
        if (Kind(kind) == Kind::event) {
            if (OSErr err = items(result->dataHandle->attributes, true, depth))
                return err;
        }
        return items(result->dataHandle->items, Kind(kind) != Kind::list, depth);
    }

private:
    OSErr data(DescType type, AEDesc* result) {
        UInt32 size;
        if (!u32(size) || Size(size) > remaining())
            return errAECorruptData;
        if (type == typeNull && size != 0)
            return errAECorruptData;
        OSErr err = AECreateDesc(type, fPos, Size(size), result);
        fPos += size;
        return err;
    }

    OSErr items(std::vector<Item>& list, bool keyed, int depth) {
        UInt32 count;
        if (!u32(count))
            return errAECorruptData;
        // With 26 bytes left, a keyed list can hold at most 26 / 13 = 2 items, so a count of 3 is
        // refused before memory is reserved for it.
        Size perItem = kMinimumDescSize + (keyed ? 4 : 0);
        if (Size(count) > remaining() / perItem)
            return errAECorruptData;
        try {
            // With the room reserved here, push_back below does not reallocate and so cannot throw
            // bad_alloc outside this try.
            list.reserve(count);
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        for (UInt32 i = 0; i < count; ++i) {
            UInt32 keyword = typeWildCard;
            if (keyed && !u32(keyword))
                return errAECorruptData;
            // The item joins the list as a null descriptor before it is read, so a half-read child
            // already belongs to the tree.
            list.push_back({keyword, {typeNull, nullptr}, false});
            if (OSErr err = desc(&list.back().desc, depth + 1))
                return err;
        }
        return noErr;
    }

    const UInt8* fPos;
    const UInt8* fEnd;
};

}  // namespace

Size AESizeOfFlattenedDesc(const AEDesc* desc) {
    if (!desc)
        return 0;
    return kHeaderSize + SizeOfDesc(*desc);
}

void ae::WriteFlattenedDesc(const AEDesc& desc, UInt8* out) {
    Writer writer(out);
    writer.u32(kFlatMagic);
    writer.u32(kFlatVersion);
    writer.desc(desc);
}

OSErr AEFlattenDesc(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize) {
    if (!desc)
        return paramErr;
    Size needed = AESizeOfFlattenedDesc(desc);
    // The size is reported before the buffer is checked: a call with a null buffer returns
    // paramErr but still tells the caller how much to allocate.
    if (actualSize)
        *actualSize = needed;
    if (!buffer || bufferSize < needed)
        return paramErr;
    WriteFlattenedDesc(*desc, reinterpret_cast<UInt8*>(buffer));
    return noErr;
}

OSErr AEUnflattenDesc(const void* buffer, Size bufferSize, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    if (!buffer || bufferSize < 0)
        return paramErr;
    Reader reader(static_cast<const UInt8*>(buffer), bufferSize);
    UInt32 magic, version;
    if (!reader.u32(magic) || !reader.u32(version) || magic != kFlatMagic || version == 0)
        return errAECorruptData;
    if (version > kFlatVersion)
        return errAENewerVersion;
    // The tree is built in a local descriptor, so the caller's result stays null unless the whole
    // block is read.
    AEDesc desc{typeNull, nullptr};
    OSErr err = reader.desc(&desc, 0);
    // Bytes left over after the top descriptor make the block corrupt, even when the tree itself
    // was read in full.
    if (!err && !reader.atEnd())
        err = errAECorruptData;
    if (err) {
        AEDisposeDesc(&desc);
        return err;
    }
    *result = desc;
    return noErr;
}
