/*
 * Keeps byte buffers in a pair of classes that serve both the method interface and the C
 * functions, which forward to the same objects. Readers go through fBytes and fLength, which
 * describe either fStorage or an outside buffer. Code that may move or resize fStorage must call
 * adoptStorage afterwards, or readers would follow a stale pointer. The static factories hand back
 * autoreleased objects, while the Create functions and the copy methods hand back a reference that
 * the caller must release.
 */
#include "CoreFoundation/CFData.h"

#include "CoreFoundation/CFCollectionSupport.h"
#include "CoreFoundation/CFStream.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void CheckRange(const char* method, NSRange range, NSUInteger length) { _NSCheckRange(method, range, length); }

}  // namespace

// ---------------------------------------------------------------------------
// NSData

NSData::NSData(const void* bytes, CFIndex length)
    : fStorage(static_cast<const UInt8*>(bytes), static_cast<const UInt8*>(bytes) + length) {
    // fBytes is still null and fFreeWhenDone false here, so adoptStorage has nothing to free and
    // simply points the readers at the copied bytes.
    adoptStorage();
}

NSData::NSData(std::vector<UInt8> bytes) : fStorage(std::move(bytes)) { adoptStorage(); }

NSData::NSData(const void* bytes, CFIndex length, CFAllocatorRef bytesDeallocator)
    : fBytes(static_cast<const UInt8*>(bytes)), fLength(length) {
    // Exactly one of the two flags ends up true: the null deallocator marks a borrowed buffer,
    // another one marks a buffer to free. fStorage stays empty in both cases.
    fNoCopy = bytesDeallocator == kCFAllocatorNull;
    fFreeWhenDone = !fNoCopy;
}

// Bytes held in fStorage go with the vector, and a borrowed buffer is left to its owner, so only a
// buffer taken over from malloc needs work here.
NSData::~NSData() {
    if (fFreeWhenDone)
        std::free(const_cast<UInt8*>(fBytes));
}

// Makes fStorage the source of the bytes. A buffer taken over earlier is freed first, so whatever
// is still wanted from it must already be in fStorage.
void NSData::adoptStorage() {
    if (fFreeWhenDone)
        std::free(const_cast<UInt8*>(fBytes));
    // If this stayed true, the destructor would pass the vector's own memory to free().
    fFreeWhenDone = false;
    fNoCopy = false;
    fBytes = fStorage.data();
    fLength = static_cast<CFIndex>(fStorage.size());
}

// The function-local static registers the type once, on the first call. Mutable data does not
// override typeID(), so it reports the same ID.
CFTypeID NSData::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFData");
    return typeID;
}

CFTypeID NSData::typeID() const { return TypeID(); }

CFHashCode NSData::hash() const {
    // FNV-1a over the first 80 bytes and the length.
    CFHashCode h = 1469598103934665603ULL ^ static_cast<CFHashCode>(fLength);
    // Long data costs no more than 80 steps. Two buffers of equal length that differ only after
    // byte 80 share a hash, and isEqual tells them apart. Changing mutable data can change its
    // hash.
    for (CFIndex i = 0; i < std::min<CFIndex>(fLength, 80); ++i) {
        h ^= fBytes[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// The cast yields null for a null pointer or an object of another type. Mutable data derives from
// NSData, so it equals immutable data with the same bytes.
bool NSData::isEqual(const NSObject* other) const {
    auto* data = dynamic_cast<const NSData*>(other);
    return data && data->view() == view();
}

CFStringRef NSData::copyDescription() const {
    // "{length = 3, bytes = 0x000102}"; long data shows its first 24 and last 8 bytes.
    std::string text = "{length = " + std::to_string(fLength) + ", bytes = 0x";
    auto appendHex = [&](CFIndex from, CFIndex to) {
        // Two hex digits and the terminator.
        char pair[3];
        for (CFIndex i = from; i < to; ++i) {
            std::snprintf(pair, sizeof pair, "%02x", fBytes[i]);
            text += pair;
        }
    };
    // 24 + 8 = 32, so up to that length nothing needs hiding. With 40 bytes the other branch
    // prints 0 to 23 and 32 to 39 and leaves out the 8 between.
    if (fLength <= 32) {
        appendHex(0, fLength);
    } else {
        appendHex(0, 24);
        text += " ... ";
        appendHex(fLength - 8, fLength);
    }
    text += "}";
    return CFStringCreateWithUTF8(text);
}

// Immutable data that owns its bytes can be shared, so a retain is enough. A borrowed buffer is
// duplicated, which frees the copy from the lifetime of the caller's buffer.
NSObject* NSData::copy() const {
    if (!isMutable() && !fNoCopy)
        return retain();
    return new NSData(fBytes, fLength);
}

NSObject* NSData::mutableCopy() const { return new NSMutableData(std::vector<UInt8>(fBytes, fBytes + fLength)); }

NSData* NSData::data() { return static_cast<NSData*>((new NSData())->autorelease()); }

NSData* NSData::dataWithBytes(const void* bytes, NSUInteger length) {
    return static_cast<NSData*>((new NSData(bytes, static_cast<CFIndex>(length)))->autorelease());
}

// With freeWhenDone the object takes over the buffer, which must then come from malloc; otherwise
// the caller keeps it alive and frees it.
NSData* NSData::dataWithBytesNoCopy(void* bytes, NSUInteger length, bool freeWhenDone) {
    auto* data = new NSData(bytes, static_cast<CFIndex>(length), freeWhenDone ? kCFAllocatorMalloc : kCFAllocatorNull);
    return static_cast<NSData*>(data->autorelease());
}

// Null gives empty data. Unlike copy(), this duplicates the bytes even when the source is
// immutable.
NSData* NSData::dataWithData(const NSData* other) {
    return other ? dataWithBytes(other->fBytes, other->length()) : data();
}

NSData* NSData::dataWithContentsOfFile(const NSString* path) {
    if (!path)
        return nullptr;
    std::vector<UInt8> bytes;
    if (!_CFReadWholeFile(CFStringGetUTF8(path), bytes))
        return nullptr;
    return static_cast<NSData*>((new NSData(std::move(bytes)))->autorelease());
}

NSData* NSData::dataWithContentsOfURL(const NSURL* url) {
    std::vector<UInt8> bytes;
    // A null URL leaves the path empty, which ends in a null result without a read.
    std::string path = url ? _CFURLGetFileSystemPath(url) : std::string();
    if (path.empty() || !_CFReadWholeFile(path, bytes))
        return nullptr;
    return static_cast<NSData*>((new NSData(std::move(bytes)))->autorelease());
}

bool NSData::writeToURL(const NSURL* url, bool) const {
    std::string path = url ? _CFURLGetFileSystemPath(url) : std::string();
    return !path.empty() && _CFWriteWholeFile(path, fBytes, fLength);
}

bool NSData::isEqualToData(const NSData* other) const { return other && other->view() == view(); }

// The range is checked before it is used in pointer arithmetic. The result has its own copy of the
// bytes, so it may outlive this object.
NSData* NSData::subdataWithRange(NSRange range) const {
    CheckRange("-[NSData subdataWithRange:]", range, length());
    return dataWithBytes(fBytes + range.location, range.length);
}

void NSData::getBytes(void* buffer, NSRange range) const {
    CheckRange("-[NSData getBytes:range:]", range, length());
    std::memcpy(buffer, fBytes + range.location, range.length);
}

// Clamps instead of checking: asking for 10 bytes of a 4 byte buffer copies 4 and leaves the other
// 6 in the destination untouched.
void NSData::getBytes(void* buffer, NSUInteger count) const {
    std::memcpy(buffer, fBytes, std::min(count, length()));
}

bool NSData::writeToFile(const NSString* path, bool) const {
    // Always atomic: a file is never left half written.
    return path && _CFWriteWholeFile(CFStringGetUTF8(path), fBytes, fLength);
}

// ---------------------------------------------------------------------------
// NSMutableData

NSObject* NSMutableData::copy() const { return new NSData(fBytes, fLength); }

NSMutableData* NSMutableData::data() { return static_cast<NSMutableData*>((new NSMutableData())->autorelease()); }

NSMutableData* NSMutableData::dataWithCapacity(NSUInteger capacity) {
    auto* data = NSMutableData::data();
    data->fStorage.reserve(capacity);
    // reserve() may move the vector's memory, so the pointer is refreshed although the length
    // stays 0.
    data->adoptStorage();
    return data;
}

NSMutableData* NSMutableData::dataWithLength(NSUInteger length) {
    auto* data = NSMutableData::data();
    data->setLength(length);
    return data;
}

NSMutableData* NSMutableData::dataWithBytes(const void* bytes, NSUInteger length) {
    auto* data = NSMutableData::data();
    data->appendBytes(bytes, length);
    return data;
}

// Writes through this pointer show up in fBytes, which refers to the same memory. The pointer goes
// stale once a later call makes the vector reallocate.
void* NSMutableData::mutableBytes() { return fStorage.data(); }

void NSMutableData::setLength(NSUInteger length) {
    fStorage.resize(length, 0);
    adoptStorage();
}

void NSMutableData::increaseLengthBy(NSUInteger extraLength) { setLength(fStorage.size() + extraLength); }

// The source must not lie inside this object's own storage, because the vector may move or shift
// its elements while inserting. appendData makes a temporary copy for that reason.
void NSMutableData::appendBytes(const void* bytes, NSUInteger length) {
    auto* first = static_cast<const UInt8*>(bytes);
    fStorage.insert(fStorage.end(), first, first + length);
    adoptStorage();
}

void NSMutableData::appendData(const NSData* other) {
    if (other) {
        std::vector<UInt8> bytes(other->bytePointer(), other->bytePointer() + other->byteCount());  // may be this
        appendBytes(bytes.data(), bytes.size());
    }
}

// The two lengths may differ. Replacing range {1, 2} of "abcde" with "XYZ" erases "bc", then
// inserts at index 1, giving "aXYZde".
void NSMutableData::replaceBytesInRange(NSRange range, const void* bytes, NSUInteger length) {
    CheckRange("-[NSMutableData replaceBytesInRange:withBytes:length:]", range, fStorage.size());
    // Copied before the erase, so the new bytes may come from this very buffer. Null with a length
    // of 0 gives an empty vector.
    std::vector<UInt8> incoming(static_cast<const UInt8*>(bytes), static_cast<const UInt8*>(bytes) + length);
    auto at = fStorage.erase(fStorage.begin() + static_cast<std::ptrdiff_t>(range.location),
                             fStorage.begin() + static_cast<std::ptrdiff_t>(NSMaxRange(range)));
    fStorage.insert(at, incoming.begin(), incoming.end());
    adoptStorage();
}

// Overwrites in place without changing the size, so fBytes and fLength stay valid and adoptStorage
// is not needed.
void NSMutableData::resetBytesInRange(NSRange range) {
    CheckRange("-[NSMutableData resetBytesInRange:]", range, fStorage.size());
    std::fill_n(fStorage.begin() + static_cast<std::ptrdiff_t>(range.location), range.length, 0);
}

// Null empties the data. The bytes are gathered before fStorage is replaced, so passing the object
// itself works.
void NSMutableData::setData(const NSData* other) {
    std::vector<UInt8> bytes;
    if (other)
        bytes.assign(other->bytePointer(), other->bytePointer() + other->byteCount());
    fStorage = std::move(bytes);
    adoptStorage();
}

// ---------------------------------------------------------------------------
// C functions

CFTypeID CFDataGetTypeID() { return NSData::TypeID(); }

// The allocator argument is ignored; the object comes from new.
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) { return new NSData(bytes, length); }

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
    return new NSData(bytes, length, bytesDeallocator);
}

// Goes through the virtual copy(), so mutable data yields a new immutable object while immutable
// data may come back as itself, retained.
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) { return static_cast<CFDataRef>(theData->copy()); }

// The capacity is ignored, neither reserving memory nor limiting growth.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return new NSMutableData(); }

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) {
    return static_cast<CFMutableDataRef>(theData->mutableCopy());
}

CFIndex CFDataGetLength(CFDataRef theData) { return theData->byteCount(); }

const UInt8* CFDataGetBytePtr(CFDataRef theData) { return theData->bytePointer(); }

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
    _CFCheckRange("CFDataGetBytes", range, theData->byteCount());
    std::memcpy(buffer, theData->bytePointer() + range.location, static_cast<size_t>(range.length));
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) { return static_cast<UInt8*>(theData->mutableBytes()); }

// A negative length counts as 0 and empties the data; cast directly it would become a huge
// unsigned size.
void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
    theData->setLength(static_cast<NSUInteger>(std::max<CFIndex>(length, 0)));
}

// A negative amount counts as 0, so this never shrinks the data.
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
    theData->increaseLengthBy(static_cast<NSUInteger>(std::max<CFIndex>(extraLength, 0)));
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
    theData->appendBytes(bytes, static_cast<NSUInteger>(length));
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength) {
    theData->replaceBytesInRange(NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length)),
                                 newBytes, static_cast<NSUInteger>(newLength));
}

// Deleting is a replacement with nothing: the range is erased and no bytes are inserted.
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
    theData->replaceBytesInRange(NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length)),
                                 nullptr, 0);
}
