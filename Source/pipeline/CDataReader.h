#pragma once
// CDataReader: numbers, byte runs and Pascal strings read in sequence from a
// block of bytes whose numbers are in a known byte order. The bytes are never
// copied; a data object the reader was made from is kept alive with it.
//
// The only failure is the end of the data (eofErr): a read that meets it
// still delivers the bytes that remained (a number read across the end holds
// a partial, unswapped value) and leaves the position at the end.

#include "CoreFoundation/CFData.h"
#include "CoreServices/FileErrors.h"
#include "foundation/ObjectRef.h"

class CDataReader {
public:
    // The byte orders as CoreFoundation numbers them.
    enum ByteOrder : long { kByteOrderLittleEndian = 1, kByteOrderBigEndian = 2 };
    // A length byte followed by up to 255 characters.
    using PascalString = UInt8[256];

    // Null data reads as empty.
    CDataReader(CFDataRef data, ByteOrder dataOrder);
    // The caller's block, which must outlive the reader.
    CDataReader(const void* bytes, SInt64 length, ByteOrder dataOrder);
    CDataReader(const CDataReader&) = delete;
    CDataReader& operator=(const CDataReader&) = delete;

    // Copies min(count, remaining) bytes and advances by as many; eofErr
    // when fewer than count remained.
    OSStatus Read(void* destination, UInt64 count, UInt64* actualCount);
    // eofErr (at the end) when the skip would pass the end.
    OSStatus Skip(UInt32 count);
    OSStatus ReadSInt16(SInt16* value);
    OSStatus ReadUInt16(UInt16* value);
    OSStatus ReadSInt32(SInt32* value);
    OSStatus ReadUInt32(UInt32* value);
    // A length byte, then that many bytes; on any failure the string is empty.
    OSStatus ReadPString(PascalString string);

    UInt64 Position() const { return fPosition; }
    SInt64 Length() const { return fLength; }

private:
    template <class T> OSStatus ReadNumber(T* value);

    ObjectRef<CFDataRef> fData;
    const UInt8* fBytes;
    UInt64 fPosition = 0;
    SInt64 fLength;
    ByteOrder fDataOrder;
    static constexpr ByteOrder kHostOrder = kByteOrderLittleEndian;
};
