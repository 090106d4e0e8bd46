/*
 * Converts between packed bytes and a std::vector<bool>, and implements the functions that count,
 * find, read and change those bits. Functions taking an index or a range first pass it with the
 * current bit count to a checking helper, then work directly on the vector. Creation ignores the
 * allocator and capacity arguments, and copying an immutable vector only retains it.
 */
#include "CoreFoundation/CFBitVector.h"

#include "CoreFoundation/CFCollectionSupport.h"
#include "CoreFoundation/CFString.h"

#include <algorithm>
#include <cstring>

namespace {

// Unpacks from the top bit down: the byte 0xA0 with numBits 3 gives 1, 0, 1. A negative count is
// treated as 0, in which case bytes is not read.
std::vector<bool> BitsFromBytes(const UInt8* bytes, CFIndex numBits) {
    std::vector<bool> bits(static_cast<size_t>(std::max<CFIndex>(numBits, 0)));
    // Bit 9, for example, is in byte 1 under the mask 0x80 >> 1 = 0x40.
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = (bytes[i / 8] & (0x80 >> (i % 8))) != 0;
    return bits;
}

}  // namespace

// The bytes must cover the count rounded up to whole bytes: 10 bits read two bytes. Nothing keeps
// the pointer afterwards.
NSBitVector::NSBitVector(const UInt8* bytes, CFIndex numBits) : fBits(BitsFromBytes(bytes, numBits)) {}

CFTypeID NSBitVector::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFBitVector");
    return typeID;
}

CFTypeID NSBitVector::typeID() const { return TypeID(); }

// Equal vectors have equal lengths, so this agrees with isEqual, but all vectors of one length
// collide. Resizing a mutable vector changes its hash, so do not do that while it is a key in a
// hashed collection.
CFHashCode NSBitVector::hash() const { return fBits.size(); }

bool NSBitVector::isEqual(const NSObject* other) const {
    auto* vector = dynamic_cast<const NSBitVector*>(other);
    // The cast yields null for a null or foreign object. A mutable and an immutable vector with
    // the same bits are equal.
    return vector && vector->fBits == fBits;
}

CFStringRef NSBitVector::copyDescription() const {
    std::string text = "<CFBitVector>{count = " + std::to_string(fBits.size()) + ", bits = ";
    for (bool bit : fBits)
        text += bit ? '1' : '0';
    text += "}";
    return CFStringCreateWithUTF8(text);
}

NSObject* NSBitVector::copy() const { return isMutable() ? new NSBitVector(fBits) : retain(); }

NSObject* NSBitVector::mutableCopy() const { return new NSMutableBitVector(fBits); }

NSObject* NSMutableBitVector::copy() const { return new NSBitVector(fBits); }

CFTypeID CFBitVectorGetTypeID() { return NSBitVector::TypeID(); }

CFBitVectorRef CFBitVectorCreate(CFAllocatorRef, const UInt8* bytes, CFIndex numBits) {
    return new NSBitVector(bytes, numBits);
}

CFBitVectorRef CFBitVectorCreateCopy(CFAllocatorRef, CFBitVectorRef bv) {
    return static_cast<CFBitVectorRef>(bv->copy());
}

// Starts with no bits whatever the capacity, so CFBitVectorSetCount has to come before any access
// by index.
CFMutableBitVectorRef CFBitVectorCreateMutable(CFAllocatorRef, CFIndex) { return new NSMutableBitVector(); }

// Copies the bits even when the source is mutable already, so later changes to one do not show in
// the other.
CFMutableBitVectorRef CFBitVectorCreateMutableCopy(CFAllocatorRef, CFIndex, CFBitVectorRef bv) {
    return static_cast<CFMutableBitVectorRef>(bv->mutableCopy());
}

CFIndex CFBitVectorGetCount(CFBitVectorRef bv) { return bv->bitCount(); }

CFIndex CFBitVectorGetCountOfBit(CFBitVectorRef bv, CFRange range, CFBit value) {
    _CFCheckRange("CFBitVectorGetCountOfBit", range, bv->bitCount());
    // Plain iterator arithmetic without bounds of its own, so the range check must come first.
    auto first = bv->bits().begin() + range.location;
    return std::count(first, first + range.length, value != 0);
}

// An empty range contains neither bit value, so the answer is then false.
Boolean CFBitVectorContainsBit(CFBitVectorRef bv, CFRange range, CFBit value) {
    return CFBitVectorGetFirstIndexOfBit(bv, range, value) != kCFNotFound;
}

CFBit CFBitVectorGetBitAtIndex(CFBitVectorRef bv, CFIndex index) {
    _CFCheckIndex("CFBitVectorGetBitAtIndex", index, bv->bitCount());
    return bv->bitAtIndex(index);
}

void CFBitVectorGetBits(CFBitVectorRef bv, CFRange range, UInt8* bytes) {
    _CFCheckRange("CFBitVectorGetBits", range, bv->bitCount());
    // Rounds up to whole bytes: 10 bits clear (10 + 7) / 8 = 2 bytes. Clearing first means the
    // loop only sets ones, and spare bits in the last byte stay zero.
    std::memset(bytes, 0, static_cast<size_t>((range.length + 7) / 8));
    // The output starts afresh at the top bit of bytes[0], whatever range.location is.
    for (CFIndex i = 0; i < range.length; ++i)
        if (bv->bitAtIndex(range.location + i))
            bytes[i / 8] |= static_cast<UInt8>(0x80 >> (i % 8));
}

CFIndex CFBitVectorGetFirstIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value) {
    _CFCheckRange("CFBitVectorGetFirstIndexOfBit", range, bv->bitCount());
    // The index returned counts from the start of the vector, not of the range. Any nonzero value
    // searches for a one.
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (bv->bitAtIndex(i) == (value ? 1u : 0u))
            return i;
    return kCFNotFound;
}

CFIndex CFBitVectorGetLastIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value) {
    _CFCheckRange("CFBitVectorGetLastIndexOfBit", range, bv->bitCount());
    // Relies on CFIndex being signed: for a range at location 0 the index falls to -1 and ends the
    // loop. An empty range starts below its location and finds nothing.
    for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
        if (bv->bitAtIndex(i) == (value ? 1u : 0u))
            return i;
    return kCFNotFound;
}

void CFBitVectorSetCount(CFMutableBitVectorRef bv, CFIndex count) {
    // A smaller count drops the bits at the end, and a negative one empties the vector.
    bv->mutableBits().resize(static_cast<size_t>(std::max<CFIndex>(count, 0)), false);
}

void CFBitVectorFlipBitAtIndex(CFMutableBitVectorRef bv, CFIndex index) {
    _CFCheckIndex("CFBitVectorFlipBitAtIndex", index, bv->bitCount());
    bv->mutableBits()[static_cast<size_t>(index)].flip();
}

void CFBitVectorFlipBits(CFMutableBitVectorRef bv, CFRange range) {
    _CFCheckRange("CFBitVectorFlipBits", range, bv->bitCount());
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        bv->mutableBits()[static_cast<size_t>(i)].flip();
}

// Never grows the vector; the index must lie within the current count.
void CFBitVectorSetBitAtIndex(CFMutableBitVectorRef bv, CFIndex index, CFBit value) {
    _CFCheckIndex("CFBitVectorSetBitAtIndex", index, bv->bitCount());
    bv->mutableBits()[static_cast<size_t>(index)] = value != 0;
}

void CFBitVectorSetBits(CFMutableBitVectorRef bv, CFRange range, CFBit value) {
    _CFCheckRange("CFBitVectorSetBits", range, bv->bitCount());
    auto first = bv->mutableBits().begin() + range.location;
    std::fill(first, first + range.length, value != 0);
}

void CFBitVectorSetAllBits(CFMutableBitVectorRef bv, CFBit value) {
    std::fill(bv->mutableBits().begin(), bv->mutableBits().end(), value != 0);
}
