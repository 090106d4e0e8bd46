/*
 * Reads numbers and strings in sequence from a block of bytes, converting from the data's byte
 * order to the host's. Every read goes through Read, which moves fPosition and never past fLength,
 * so the remaining count cannot wrap below zero.
 */
#include "pipeline/CDataReader.h"

#include <algorithm>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the reader takes the host to be little-endian");

CDataReader::CDataReader(CFDataRef data, ByteOrder dataOrder)
    : fData(data),
      fBytes(data ? CFDataGetBytePtr(data) : nullptr),
      fLength(data ? SInt64(CFDataGetLength(data)) : 0),
      fDataOrder(dataOrder) {}

// The bytes are not copied and must outlive the reader. Null bytes or a negative length make an
// empty reader.
CDataReader::CDataReader(const void* bytes, SInt64 length, ByteOrder dataOrder)
    : fBytes(static_cast<const UInt8*>(bytes)), fLength(bytes ? std::max<SInt64>(length, 0) : 0), fDataOrder(dataOrder) {}

// A short read still delivers what is left, moves to the end and answers eofErr.
OSStatus CDataReader::Read(void* destination, UInt64 count, UInt64* actualCount) {
    const UInt64 remaining = UInt64(fLength) - fPosition;
    const UInt64 copied = std::min(count, remaining);
    if (copied > 0)
        std::memcpy(destination, fBytes + fPosition, copied);
    fPosition += copied;
    if (actualCount)
        *actualCount = copied;
    return copied < count ? OSStatus(eofErr) : OSStatus(noErr);
}

OSStatus CDataReader::Skip(UInt32 count) {
    const UInt64 remaining = UInt64(fLength) - fPosition;
    if (count > remaining) {
        fPosition = UInt64(fLength);
        return eofErr;
    }
    fPosition += count;
    return noErr;
}

template <class T> OSStatus CDataReader::ReadNumber(T* value) {
    UInt8 bytes[sizeof(T)] = {};
    OSStatus status = Read(bytes, sizeof(T), nullptr);
    // Big-endian bytes 12 34 (hex) become 34 12, which the host reads as 0x1234.
    if (status == noErr && fDataOrder != kHostOrder)
        std::reverse(std::begin(bytes), std::end(bytes));
    std::memcpy(value, bytes, sizeof(T));
    return status;
}

OSStatus CDataReader::ReadSInt16(SInt16* value) { return ReadNumber(value); }
OSStatus CDataReader::ReadUInt16(UInt16* value) { return ReadNumber(value); }
OSStatus CDataReader::ReadSInt32(SInt32* value) { return ReadNumber(value); }
OSStatus CDataReader::ReadUInt32(UInt32* value) { return ReadNumber(value); }

// The destination needs room for 256 bytes; a truncated string comes back empty.
OSStatus CDataReader::ReadPString(PascalString string) {
    string[0] = 0;
    UInt8 length = 0;
    OSStatus status = Read(&length, 1, nullptr);
    if (status == noErr)
        status = Read(string + 1, length, nullptr);
    string[0] = status == noErr ? length : 0;
    return status;
}
