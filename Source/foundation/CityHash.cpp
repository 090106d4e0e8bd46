/*
 * Turns a byte range into a 32-bit or 64-bit hash. The two entry points at the end pick a routine
 * by length, and each routine reads fixed-size words at offsets that stay inside the input only
 * for its own lengths. Short inputs are read from both ends with overlapping words, so no padding
 * or byte-wise tail loop is needed; long ones take the tail first and then whole blocks from the
 * start. No state outlives a call. The constants, rotations and order of steps define the result,
 * so changing one changes the hashes.
 */
#include "foundation/CityHash.h"

#include <utility>

namespace {

// Multipliers of the 64-bit hash (primes between 2^63 and 2^64) and of the
// 32-bit one (Murmur3's).
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint32_t c1 = 0xcc9e2d51;
constexpr uint32_t c2 = 0x1b873593;

// Builds the word byte by byte, so p needs no alignment and the host's byte order doesn't matter:
// bytes 01 02 03 04 give 0x04030201.
uint32_t Fetch32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Fetch64(const unsigned char* p) { return uint64_t(Fetch32(p)) | uint64_t(Fetch32(p + 4)) << 32; }

// Rotates right. Shift 0 is handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t Rotate32(uint32_t value, int shift) { return shift == 0 ? value : (value >> shift) | (value << (32 - shift)); }

uint64_t Rotate64(uint64_t value, int shift) { return shift == 0 ? value : (value >> shift) | (value << (64 - shift)); }

uint32_t ByteSwap32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t ByteSwap64(uint64_t value) { return __builtin_bswap64(value); }

// ---------------------------------------------------------------------------
// 32 bits

uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// Combines a value into the running hash (Murmur3's step).
uint32_t Mur(uint32_t a, uint32_t h) {
    a *= c1;
    a = Rotate32(a, 17);
    a *= c2;
    h ^= a;
    h = Rotate32(h, 19);
    return h * 5 + 0xe6546b64;
}

// An empty input skips the loop without reading s and hashes the seeds b = 0 and c = 9.
uint32_t Hash32Length0To4(const unsigned char* s, size_t length) {
    uint32_t b = 0, c = 9;
    for (size_t i = 0; i < length; ++i) {
        // Bytes count as signed: 0xFF is added to b as 0xFFFFFFFF, not as 255. Reading them
        // unsigned would change the hash of input with bytes from 0x80 up.
        auto v = static_cast<signed char>(s[i]);
        b = b * c1 + static_cast<uint32_t>(v);
        c ^= b;
    }
    return FinalMix(Mur(b, Mur(static_cast<uint32_t>(length), c)));
}

uint32_t Hash32Length5To12(const unsigned char* s, size_t length) {
    uint32_t a = static_cast<uint32_t>(length), b = a * 5, c = 9, d = b;
    a += Fetch32(s);
    b += Fetch32(s + length - 4);
    // The third word starts at offset 0 for lengths 5 to 7 and at offset 4 for 8 to 12, so it ends
    // within the input: length 8 reads bytes 4 to 7.
    c += Fetch32(s + ((length >> 1) & 4));
    return FinalMix(Mur(c, Mur(b, Mur(a, d))));
}

uint32_t Hash32Length13To24(const unsigned char* s, size_t length) {
    // The six words overlap to cover the input. Length 13 reads at offsets 2, 4, 5, 6, 0 and 9,
    // the last ending at byte 12.
    uint32_t a = Fetch32(s - 4 + (length >> 1));
    uint32_t b = Fetch32(s + 4);
    uint32_t c = Fetch32(s + length - 8);
    uint32_t d = Fetch32(s + (length >> 1));
    uint32_t e = Fetch32(s);
    uint32_t f = Fetch32(s + length - 4);
    uint32_t h = static_cast<uint32_t>(length);
    return FinalMix(Mur(f, Mur(e, Mur(d, Mur(c, Mur(b, Mur(a, h)))))));
}

// The first half of Mur, split off so that Hash32Long can mix the scrambled word into a lane of
// its choice.
uint32_t Scrambled(uint32_t word) { return Rotate32(word * c1, 17) * c2; }

// Needs at least 20 bytes, since the tail is read at s + length - 20. Three lanes h, g and f take
// in that tail, then the blocks.
uint32_t Hash32Long(const unsigned char* s, size_t length) {
    // Just the low 32 bits of the length enter the hash.
    uint32_t h = static_cast<uint32_t>(length), g = c1 * h, f = g;
    const uint32_t a0 = Scrambled(Fetch32(s + length - 4));
    const uint32_t a1 = Scrambled(Fetch32(s + length - 8));
    // a2 comes from offset -16 and a3 from -12, out of sequence: a2 goes into h and a3 into g.
    const uint32_t a2 = Scrambled(Fetch32(s + length - 16));
    const uint32_t a3 = Scrambled(Fetch32(s + length - 12));
    const uint32_t a4 = Scrambled(Fetch32(s + length - 20));
    h ^= a0;
    h = Rotate32(h, 19) * 5 + 0xe6546b64;
    h ^= a2;
    h = Rotate32(h, 19) * 5 + 0xe6546b64;
    g ^= a1;
    g = Rotate32(g, 19) * 5 + 0xe6546b64;
    g ^= a3;
    g = Rotate32(g, 19) * 5 + 0xe6546b64;
    f += a4;
    f = Rotate32(f, 19) * 5 + 0xe6546b64;
    // The count leaves 1 to 20 bytes to the tail already mixed in. Length 40 runs one block, with
    // the tail covering bytes 20 to 39; length 41 runs two, and the tail overlaps the second.
    for (size_t blocks = (length - 1) / 20; blocks != 0; --blocks, s += 20) {
        const uint32_t b0 = Scrambled(Fetch32(s));
        const uint32_t b1 = Fetch32(s + 4);
        const uint32_t b2 = Scrambled(Fetch32(s + 8));
        const uint32_t b3 = Scrambled(Fetch32(s + 12));
        const uint32_t b4 = Fetch32(s + 16);
        h ^= b0;
        h = Rotate32(h, 18) * 5 + 0xe6546b64;
        f += b1;
        f = Rotate32(f, 19) * c1;
        g += b2;
        g = Rotate32(g, 18) * 5 + 0xe6546b64;
        h ^= b3 + b1;
        h = Rotate32(h, 19) * 5 + 0xe6546b64;
        g ^= b4;
        // Multiplication carries bits upward only, so the byte swap brings the well-mixed high
        // bits down for the next round.
        g = ByteSwap32(g) * 5;
        h += b4 * 5;
        h = ByteSwap32(h);
        f += b0;
        // (f, h, g) <- (g, f, h)
        std::swap(f, h);
        std::swap(f, g);
    }
    // g and f are mixed by themselves before being folded into h, g first.
    g = Rotate32(g, 11) * c1;
    g = Rotate32(g, 17) * c1;
    f = Rotate32(f, 11) * c1;
    f = Rotate32(f, 17) * c1;
    h = Rotate32(h + g, 19);
    h = h * 5 + 0xe6546b64;
    h = Rotate32(h, 17) * c1;
    h = Rotate32(h + f, 19);
    h = h * 5 + 0xe6546b64;
    h = Rotate32(h, 17) * c1;
    return h;
}

// ---------------------------------------------------------------------------
// 64 bits

uint64_t ShiftMix(uint64_t value) { return value ^ (value >> 47); }

// Folds two words into one by two rounds of xor, multiply and shift. The shift by 47 feeds high
// bits back into low ones, which a multiplication alone can't reach.
uint64_t HashLength16(uint64_t u, uint64_t v, uint64_t multiplier) {
    uint64_t a = (u ^ v) * multiplier;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * multiplier;
    b ^= b >> 47;
    return b * multiplier;
}

uint64_t HashLength16(uint64_t u, uint64_t v) { return HashLength16(u, v, 0x9ddfea08eb382d69ULL); }

uint64_t Hash64Length0To16(const unsigned char* s, size_t length) {
    if (length >= 8) {
        // k2 is odd and length * 2 is even, so the multiplier stays odd and multiplying by it
        // loses no information modulo 2^64.
        const uint64_t multiplier = k2 + length * 2;
        const uint64_t a = Fetch64(s) + k2;
        // With 8 bytes this is the same word as the first; with 16 the two just meet.
        const uint64_t b = Fetch64(s + length - 8);
        const uint64_t c = Rotate64(b, 37) * multiplier + a;
        const uint64_t d = (Rotate64(a, 25) + b) * multiplier;
        return HashLength16(c, d, multiplier);
    }
    if (length >= 4) {
        const uint64_t multiplier = k2 + length * 2;
        // Widened to 64 bits so that the shift by 3 below drops no bits.
        const uint64_t a = Fetch32(s);
        return HashLength16(length + (a << 3), Fetch32(s + length - 4), multiplier);
    }
    if (length > 0) {
        // Covers 1 to 3 bytes without branches: length 1 reads s[0] three times, length 2 reads
        // s[0], s[1], s[1], and length 3 reads each byte once.
        const uint8_t a = s[0], b = s[length >> 1], c = s[length - 1];
        const uint32_t y = uint32_t(a) + (uint32_t(b) << 8);
        const uint32_t z = static_cast<uint32_t>(length) + (uint32_t(c) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    return k2;
}

// Takes the first 16 and the last 16 bytes, which overlap by 15 at length 17 and meet at 32.
uint64_t Hash64Length17To32(const unsigned char* s, size_t length) {
    const uint64_t multiplier = k2 + length * 2;
    const uint64_t a = Fetch64(s) * k1;
    const uint64_t b = Fetch64(s + 8);
    const uint64_t c = Fetch64(s + length - 8) * multiplier;
    const uint64_t d = Fetch64(s + length - 16) * k2;
    return HashLength16(Rotate64(a + b, 43) + Rotate64(c, 30) + d, a + Rotate64(b + k2, 18) + c, multiplier);
}

// Takes the first 32 and the last 32 bytes, which meet at length 64; shorter inputs have some
// bytes read twice.
uint64_t Hash64Length33To64(const unsigned char* s, size_t length) {
    const uint64_t multiplier = k2 + length * 2;
    uint64_t a = Fetch64(s) * k2;
    uint64_t b = Fetch64(s + 8);
    const uint64_t c = Fetch64(s + length - 24);
    const uint64_t d = Fetch64(s + length - 32);
    const uint64_t e = Fetch64(s + 16) * k2;
    const uint64_t f = Fetch64(s + 24) * 9;
    const uint64_t g = Fetch64(s + length - 8);
    const uint64_t h = Fetch64(s + length - 16) * multiplier;
    const uint64_t u = Rotate64(a + g, 43) + (Rotate64(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = ByteSwap64((u + v) * multiplier) + h;
    const uint64_t x = Rotate64(e + f, 42) + c;
    const uint64_t y = (ByteSwap64((v + w) * multiplier) + g) * multiplier;
    const uint64_t z = e + f + c;
    a = ByteSwap64((x + z) * multiplier + y) + b;
    b = ShiftMix((z + a) * multiplier + d + h) * multiplier;
    return b + x;
}

// A 16-byte hash of 48 bytes: four words and two seeds.
std::pair<uint64_t, uint64_t> WeakHash32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a,
                                                  uint64_t b) {
    a += w;
    b = Rotate64(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += Rotate64(a, 44);
    return {a + z, b + c};
}

std::pair<uint64_t, uint64_t> WeakHash32WithSeeds(const unsigned char* s, uint64_t a, uint64_t b) {
    return WeakHash32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}

uint64_t Hash64Long(const unsigned char* s, size_t length) {
    // The end first; then 64-byte blocks with 56 bytes of state (v, w, x, y, z).
    uint64_t x = Fetch64(s + length - 40);
    uint64_t y = Fetch64(s + length - 16) + Fetch64(s + length - 56);
    uint64_t z = HashLength16(Fetch64(s + length - 48) + length, Fetch64(s + length - 24));
    auto v = WeakHash32WithSeeds(s + length - 64, length, z);
    auto w = WeakHash32WithSeeds(s + length - 32, y + k1, x);
    x = x * k1 + Fetch64(s);
    // Rounds length - 1 down to a multiple of 64: lengths 65 and 128 run one block, 129 runs two.
    // The bytes left over lie in the last 64, which seeded the state above.
    for (size_t remaining = (length - 1) & ~size_t(63); remaining != 0; remaining -= 64, s += 64) {
        x = Rotate64(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = Rotate64(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = Rotate64(z + w.first, 33) * k1;
        // The order matters: v uses the x just updated and the old w.first, and w is replaced
        // after that from the new z and y.
        v = WeakHash32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHash32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        std::swap(z, x);
    }
    return HashLength16(HashLength16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLength16(v.second, w.second) + x);
}

}  // namespace

// The bounds are the routines' preconditions: Hash32Length13To24, for one, would read before s if
// given fewer than 8 bytes.
uint32_t CityHash32(const void* bytes, size_t length) {
    auto* s = static_cast<const unsigned char*>(bytes);
    if (length <= 4)
        return Hash32Length0To4(s, length);
    if (length <= 12)
        return Hash32Length5To12(s, length);
    if (length <= 24)
        return Hash32Length13To24(s, length);
    return Hash32Long(s, length);
}

// Hash64Long reads 64 bytes back from the end, so shorter inputs must be taken by the branches
// before it.
uint64_t CityHash64(const void* bytes, size_t length) {
    auto* s = static_cast<const unsigned char*>(bytes);
    if (length <= 16)
        return Hash64Length0To16(s, length);
    if (length <= 32)
        return Hash64Length17To32(s, length);
    if (length <= 64)
        return Hash64Length33To64(s, length);
    return Hash64Long(s, length);
}
