/*
 * Keeps bits in a std::vector<bool> inside an immutable class, with a mutable subclass that opens
 * the same storage for writing. The C functions take pointers to these classes, so a mutable
 * vector can be passed wherever an immutable one is read.
 */
#pragma once
// CFBitVector: a sequence of bits, immutable and mutable. Bit 0 is the most
// significant bit of the first byte, as in the platform's byte form.

#include "CoreFoundation/CFBase.h"

#include <vector>

class NSBitVector;
class NSMutableBitVector;
using CFBitVectorRef = const NSBitVector*;
using CFMutableBitVectorRef = NSMutableBitVector*;
using CFBit = UInt32;

class NSBitVector : public NSObject {
public:
    // Copies numBits bits out of bytes, so the caller may free or reuse the buffer afterwards.
    NSBitVector(const UInt8* bytes, CFIndex numBits);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    // Read by copy() to choose between retaining the object and duplicating its bits.
    virtual bool isMutable() const { return false; }

    CFIndex bitCount() const { return static_cast<CFIndex>(fBits.size()); }
    // Does no range check of its own; the C functions check before calling. The result is exactly
    // 1 or 0, which the search functions rely on when they compare.
    CFBit bitAtIndex(CFIndex index) const { return fBits[static_cast<size_t>(index)] ? 1 : 0; }
    // Refers to the live storage: it is valid only while the object lives, and resizing the vector
    // invalidates iterators taken from it.
    const std::vector<bool>& bits() const { return fBits; }

protected:
    ~NSBitVector() override = default;
    // Taken by value and moved, so passing another vector's fBits costs one copy and a temporary
    // costs none.
    explicit NSBitVector(std::vector<bool> bits) : fBits(std::move(bits)) {}
    // NSMutableBitVector::copy() creates a plain NSBitVector through the protected constructor,
    // which a derived class could not do without friendship.
    friend class NSMutableBitVector;
    std::vector<bool> fBits;
};

class NSMutableBitVector : public NSBitVector {
public:
    NSMutableBitVector() : NSBitVector(std::vector<bool>()) {}
    explicit NSMutableBitVector(std::vector<bool> bits) : NSBitVector(std::move(bits)) {}

    // Always makes a new immutable vector, so the copy keeps its bits when this one changes later.
    NSObject* copy() const override;
    bool isMutable() const override { return true; }
    // Hands out the storage itself, so writes take effect at once and without any range check.
    std::vector<bool>& mutableBits() { return fBits; }

protected:
    ~NSMutableBitVector() override = default;
};

CFTypeID CFBitVectorGetTypeID();
// The caller owns the result of each Create function and has to release it.
CFBitVectorRef CFBitVectorCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex numBits);
CFBitVectorRef CFBitVectorCreateCopy(CFAllocatorRef allocator, CFBitVectorRef bv);
CFMutableBitVectorRef CFBitVectorCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFMutableBitVectorRef CFBitVectorCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFBitVectorRef bv);

CFIndex CFBitVectorGetCount(CFBitVectorRef bv);
CFIndex CFBitVectorGetCountOfBit(CFBitVectorRef bv, CFRange range, CFBit value);
Boolean CFBitVectorContainsBit(CFBitVectorRef bv, CFRange range, CFBit value);
CFBit CFBitVectorGetBitAtIndex(CFBitVectorRef bv, CFIndex index);
void CFBitVectorGetBits(CFBitVectorRef bv, CFRange range, UInt8* bytes);
CFIndex CFBitVectorGetFirstIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value);
CFIndex CFBitVectorGetLastIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value);

// Growing fills with zero bits.
void CFBitVectorSetCount(CFMutableBitVectorRef bv, CFIndex count);
void CFBitVectorFlipBitAtIndex(CFMutableBitVectorRef bv, CFIndex index);
void CFBitVectorFlipBits(CFMutableBitVectorRef bv, CFRange range);
void CFBitVectorSetBitAtIndex(CFMutableBitVectorRef bv, CFIndex index, CFBit value);
void CFBitVectorSetBits(CFMutableBitVectorRef bv, CFRange range, CFBit value);
void CFBitVectorSetAllBits(CFMutableBitVectorRef bv, CFBit value);
