#pragma once
// CFData / NSData: byte buffers, immutable and mutable. An immutable data
// either owns its bytes or, made "no copy" with the null deallocator, refers
// to a caller's buffer that must outlive it.

#include "CoreFoundation/CFBase.h"

#include <string_view>
#include <vector>

class NSData;
class NSMutableData;
class NSURL;
using CFDataRef = const NSData*;
using CFMutableDataRef = NSMutableData*;

class NSData : public NSObject {
public:
    NSData() = default;
    NSData(const void* bytes, CFIndex length);
    explicit NSData(std::vector<UInt8> bytes);
    // Refers to `bytes` (deallocator kCFAllocatorNull) or takes them over and
    // frees them with free() (any other deallocator: they came from malloc).
    NSData(const void* bytes, CFIndex length, CFAllocatorRef bytesDeallocator);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    const UInt8* bytePointer() const { return fBytes; }
    CFIndex byteCount() const { return fLength; }
    std::string_view view() const { return {reinterpret_cast<const char*>(fBytes), static_cast<size_t>(fLength)}; }

    // Foundation.
    static NSData* data();
    static NSData* dataWithBytes(const void* bytes, NSUInteger length);
    static NSData* dataWithBytesNoCopy(void* bytes, NSUInteger length, bool freeWhenDone);
    static NSData* dataWithData(const NSData* other);
    // The whole file; null when it cannot be read.
    static NSData* dataWithContentsOfFile(const NSString* path);
    static NSData* dataWithContentsOfURL(const NSURL* url);  // file URLs

    const void* bytes() const { return fBytes; }
    NSUInteger length() const { return static_cast<NSUInteger>(fLength); }
    bool isEqualToData(const NSData* other) const;
    NSData* subdataWithRange(NSRange range) const;
    void getBytes(void* buffer, NSRange range) const;
    void getBytes(void* buffer, NSUInteger length) const;
    // Writes the bytes to the file, always atomically (through a temporary file
    // in the same folder, renamed over the old one).
    bool writeToFile(const NSString* path, bool atomically) const;
    bool writeToURL(const NSURL* url, bool atomically) const;  // file URLs

protected:
    ~NSData() override;
    void adoptStorage();  // points fBytes/fLength at fStorage

    std::vector<UInt8> fStorage;
    const UInt8* fBytes = nullptr;
    CFIndex fLength = 0;
    bool fFreeWhenDone = false;  // fBytes came from malloc and are ours
    bool fNoCopy = false;        // fBytes belong to someone else
};

class NSMutableData : public NSData {
public:
    NSMutableData() = default;
    explicit NSMutableData(std::vector<UInt8> bytes) : NSData(std::move(bytes)) {}

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    static NSMutableData* data();
    static NSMutableData* dataWithCapacity(NSUInteger capacity);
    static NSMutableData* dataWithLength(NSUInteger length);
    static NSMutableData* dataWithBytes(const void* bytes, NSUInteger length);

    void* mutableBytes();
    // Growing fills with zero bytes.
    void setLength(NSUInteger length);
    void increaseLengthBy(NSUInteger extraLength);
    void appendBytes(const void* bytes, NSUInteger length);
    void appendData(const NSData* other);
    void replaceBytesInRange(NSRange range, const void* bytes, NSUInteger length);
    void resetBytesInRange(NSRange range);
    void setData(const NSData* other);

    std::vector<UInt8>& storage() { return fStorage; }
    void storageChanged() { adoptStorage(); }

protected:
    ~NSMutableData() override = default;
};

CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator);
CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef theData);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDataRef theData);

CFIndex CFDataGetLength(CFDataRef theData);
const UInt8* CFDataGetBytePtr(CFDataRef theData);
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);

void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);
