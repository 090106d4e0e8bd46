/*
 * Keeps a growable block of bytes and treats it, two bytes to a character, as UTF-16 text that can
 * be edited, searched, decoded and handed out as strings. Character edits check the index, the
 * lock and the source, then make room, shift the tail and write the new units. A count of
 * outstanding LockChars calls acts as the lock, and while it is up, inserting or replacing
 * characters is refused because the block could move. An empty buffer still owns a one-byte block,
 * so a null fData means that an allocation failed.
 */
#include "foundation/VBuffer.h"

#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr UInt32 kMaxInsideInsertCount = 0x40000000;  // 2^30 characters

// Copies a few bytes as one machine word; the common small inserts (1, 2 or
// 4 characters) take this path.
inline void CopyBytes(char* to, const void* from, size_t count) {
    switch (count) {
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, count); break;
    }
}

// A string that owns memory taken over from a buffer and frees it with itself.
class DetachedBufferString final : public NSString {
public:
    DetachedBufferString(char* memory, CFIndex length)
        : NSString(reinterpret_cast<const UniChar*>(memory), length, true), fMemory(memory) {}

protected:
    // free matches the calloc, malloc and realloc that supply fData in this file; memory from new
    // must not be handed to this class.
    ~DetachedBufferString() override { std::free(fMemory); }

private:
    char* fMemory;
};

// Passes the reference that a Create function returned to the autorelease pool, so whoever
// receives the string has nothing to release. Null goes through unchanged.
NSString* Autoreleased(CFStringRef string) {
    if (!string)
        return nullptr;
    return static_cast<NSString*>(string->autorelease());
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

VBuffer::VBuffer() : fData(static_cast<char*>(std::calloc(1, 1))) {}

VBuffer::VBuffer(UInt32 growBytes) : fData(static_cast<char*>(std::calloc(1, 1))), fGrowBytes(growBytes) {}

VBuffer::VBuffer(CFStringRef string) : VBuffer() {
    if (string)
        InsertCFString(0, string);
}

VBuffer::VBuffer(const VBuffer& bytes, NSStringEncoding encoding, OSErr* outErr) : VBuffer() {
    OSErr err = DecodeBytes(bytes, encoding);
    if (outErr)
        *outErr = err;
}

VBuffer::~VBuffer() { std::free(fData); }

// ---------------------------------------------------------------------------
// Bytes

bool VBuffer::OwnsMemory(const void* pointer) const {
    if (!fData || !pointer)
        return false;
    // Addresses are compared as integers because C++ leaves the order of pointers to unrelated
    // objects unspecified. The whole allocation counts, not just the used part, since growing may
    // move all of it.
    auto p = reinterpret_cast<std::uintptr_t>(pointer);
    auto begin = reinterpret_cast<std::uintptr_t>(fData);
    return p >= begin && p < begin + fAllocatedBytes;
}

OSErr VBuffer::Grow(UInt32 addedBytes) {
    if (!fData)
        return memFullErr;
    uint64_t needed = uint64_t(fUsedBytes) + addedBytes;
    if (needed <= fAllocatedBytes)
        return noErr;
    // A request larger than the growth step gets the step on top of it as spare room. With a step
    // of 128 and 0 bytes allocated, adding 10 gives 128 bytes and adding 200 gives 328. The sums
    // are done in 64 bits so that the UINT32_MAX test sees the true size.
    uint64_t step = fGrowBytes < addedBytes ? uint64_t(fGrowBytes) + addedBytes : fGrowBytes;
    uint64_t newSize = uint64_t(fAllocatedBytes) + step;
    if (newSize < needed)
        newSize = needed;
    if (newSize > UINT32_MAX)
        return memFullErr;
    // realloc leaves the old block intact when it fails, so fData and the size are replaced only
    // after the check and a failed growth loses nothing.
    void* grown = std::realloc(fData, static_cast<size_t>(newSize));
    if (!grown)
        return memFullErr;
    fData = static_cast<char*>(grown);
    fAllocatedBytes = static_cast<UInt32>(newSize);
    return noErr;
}

// The source must lie outside this buffer, because making room may move the block and the shift
// overwrites part of it; AppendBytes and InsertChars copy such a source first. Null bytes open a
// gap that keeps whatever the memory held. The gap address is taken after making room, when fData
// is final.
OSErr VBuffer::InsertBytes(UInt32 offset, const void* bytes, UInt32 count) {
    if (!fData)
        return memFullErr;
    if (offset > fUsedBytes)
        return paramErr;
    if (count == 0)
        return noErr;
    if (OSErr err = MakeRoomFor(count))
        return err;
    char* gap = fData + offset;
    if (offset < fUsedBytes)
        std::memmove(gap + count, gap, fUsedBytes - offset);
    if (bytes)
        CopyBytes(gap, bytes, count);
    fUsedBytes += count;
    return noErr;
}

OSErr VBuffer::AppendBytes(const void* bytes, UInt32 count) {
    if (!fData)
        return memFullErr;
    if (IsLocked())
        return paramErr;
    if (count == 0)
        return noErr;
    if (!bytes)
        return paramErr;
    if (OwnsMemory(bytes)) {
        // The source lives in our memory, which growing may move.
        std::unique_ptr<char[]> copy(new (std::nothrow) char[count]);
        if (!copy)
            return memFullErr;
        std::memcpy(copy.get(), bytes, count);
        return InsertBytes(fUsedBytes, copy.get(), count);
    }
    return InsertBytes(fUsedBytes, bytes, count);
}

// Closes the hole by moving the tail down. The block keeps its address and size, so a pointer from
// LockChars stays in bounds, though the bytes under it change. A count of 0 succeeds at any
// offset.
OSErr VBuffer::DeleteBytes(UInt32 offset, UInt32 count) {
    if (count == 0)
        return noErr;
    if (!fData || uint64_t(offset) + count > fUsedBytes)
        return paramErr;
    UInt32 end = offset + count;
    if (end < fUsedBytes)
        std::memmove(fData + offset, fData + end, fUsedBytes - end);
    fUsedBytes -= count;
    return noErr;
}

OSErr VBuffer::CopyStorageFrom(const VBuffer& other) {
    if (&other == this)
        return noErr;
    // The copy takes over the other buffer's capacity as well as its bytes, but not its growth
    // step or lock count. The new block is filled before the old one is freed, so a failed
    // allocation leaves this buffer as it was. A size of 0 still gets one byte, which keeps fData
    // non-null.
    size_t size = other.fAllocatedBytes > other.fUsedBytes ? other.fAllocatedBytes : other.fUsedBytes;
    auto* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (!copy)
        return memFullErr;
    if (other.fUsedBytes)
        std::memcpy(copy, other.fData, other.fUsedBytes);
    if (!size)
        copy[0] = 0;
    std::free(fData);
    fData = copy;
    fAllocatedBytes = static_cast<UInt32>(size);
    fUsedBytes = other.fUsedBytes;
    return noErr;
}

// Exchanges the memory and its two sizes only; each buffer keeps its own growth step and lock
// count.
void VBuffer::SwapContents(VBuffer& other) {
    std::swap(fData, other.fData);
    std::swap(fAllocatedBytes, other.fAllocatedBytes);
    std::swap(fUsedBytes, other.fUsedBytes);
}

void VBuffer::SetUsedBytes(UInt32 usedBytes) { fUsedBytes = usedBytes <= fAllocatedBytes ? usedBytes : fAllocatedBytes; }

// ---------------------------------------------------------------------------
// Characters

UniChar VBuffer::GetCharAt(SInt32 index) const {
    // An index outside the text reads as 0, which a caller cannot tell from a stored zero
    // character.
    if (index < 0 || static_cast<UInt32>(index) >= GetLength())
        return 0;
    UniChar ch;
    std::memcpy(&ch, fData + 2 * size_t(index), sizeof ch);
    return ch;
}

// The copy lies outside the buffer, so the second pass through InsertChars goes straight on to
// InsertBytes and does not come back here.
OSErr VBuffer::InsertCharsCopyingFirst(UInt32 index, const UniChar* chars, UInt32 count) {
    std::unique_ptr<UniChar[]> copy(new (std::nothrow) UniChar[count]);
    if (!copy)
        return memFullErr;
    std::memcpy(copy.get(), chars, size_t(count) * 2);
    return InsertChars(index, copy.get(), count);
}

OSErr VBuffer::InsertChars(UInt32 index, const UniChar* chars, UInt32 count) {
    UInt32 length = GetLength();
    // The end and the inside follow different rules for null chars: at the end they are refused,
    // inside they leave a gap with the old bytes. In a text of 3 characters, index 3 appends and
    // index 4 is paramErr. An empty buffer knows only the append case.
    if (index == length) {
        if (!fData)
            return memFullErr;
        if (IsLocked())
            return paramErr;
        if (count == 0)
            return noErr;
        if (!chars)
            return paramErr;
    } else {
        if (index > length || IsLocked())
            return paramErr;
        if (count == 0)
            return noErr;
        if (count >= kMaxInsideInsertCount)
            return paramErr;
    }
    // Guards the doubling below: 0x80000000 characters would make count * 2 wrap to 0 in 32 bits.
    // The index needs no such test, as it is at most the current length.
    if (uint64_t(count) * 2 > UINT32_MAX)
        return memFullErr;
    if (OwnsMemory(chars))
        return InsertCharsCopyingFirst(index, chars, count);
    return InsertBytes(index * 2, chars, count * 2);
}

OSErr VBuffer::AppendChar(UniChar ch) { return InsertChars(GetLength(), &ch, 1); }

OSErr VBuffer::AppendChars(const UniChar* chars, UInt32 count) {
    if (count == 0)
        return noErr;
    return InsertChars(GetLength(), chars, count);
}

OSErr VBuffer::InsertStringChars(UInt32 index, CFStringRef string) {
    CFIndex length = CFStringGetLength(string);
    if (length == 0)
        return noErr;
    if (length > CFIndex(UINT32_MAX / 2))
        return memFullErr;
    // The direct pointer is null when the string does not hold its text as UTF-16 units, and then
    // the characters are fetched into a temporary array. A direct pointer may even lead into this
    // buffer, if the string was made without copying; InsertChars catches that case.
    if (const UniChar* chars = CFStringGetCharactersPtr(string))
        return InsertChars(index, chars, static_cast<UInt32>(length));
    std::unique_ptr<UniChar[]> copy(new (std::nothrow) UniChar[size_t(length)]);
    if (!copy)
        return memFullErr;
    CFStringGetCharacters(string, CFRangeMake(0, length), copy.get());
    return InsertChars(index, copy.get(), static_cast<UInt32>(length));
}

OSErr VBuffer::InsertCFString(UInt32 index, CFStringRef string) {
    if (!string)
        return paramErr;
    return InsertStringChars(index, string);
}

OSErr VBuffer::AppendCFString(CFStringRef string) { return InsertCFString(GetLength(), string); }

// A null string is a successful no-op here, whereas InsertCFString answers it with paramErr.
OSErr VBuffer::InsertNSString(UInt32 index, NSString* string) {
    if (!string)
        return noErr;
    return InsertStringChars(index, string);
}

OSErr VBuffer::AppendNSString(NSString* string) { return InsertNSString(GetLength(), string); }

// Works with the buffer itself as the source: InsertChars sees that the characters are its own and
// copies them before anything moves.
OSErr VBuffer::InsertBuffer(UInt32 index, const VBuffer& other) {
    return InsertChars(index, reinterpret_cast<const UniChar*>(other.fData), other.GetLength());
}

OSErr VBuffer::AppendBuffer(const VBuffer& other) { return InsertBuffer(GetLength(), other); }

OSErr VBuffer::Assign(const VBuffer& other) {
    if (&other == this)
        return noErr;
    // Emptying first and then failing to insert would lose the text.
    if (IsLocked())
        return paramErr;
    if (uint64_t(other.GetLength()) * 2 > uint64_t(fAllocatedBytes)) {
        // With the used count at 0, MakeRoomFor asks for the new text alone instead of old plus
        // new: 200 bytes replacing 100 need room for 200, not 300. The count is put back before
        // the error check, so a failure leaves the old text in place.
        UInt32 used = fUsedBytes;
        fUsedBytes = 0;
        OSErr err = MakeRoomFor(other.GetLength() * 2);
        fUsedBytes = used;
        if (err)
            return err;
    }
    if (OSErr err = RemoveAll())
        return err;
    return InsertBuffer(0, other);
}

OSErr VBuffer::DeleteChars(UInt32 index, UInt32 count) {
    if (count == 0)
        return noErr;
    if (!fData || uint64_t(index) + count > GetLength())
        return paramErr;
    return DeleteBytes(index * 2, count * 2);
}

OSErr VBuffer::ReplaceChars(UInt32 index, UInt32 count, const UniChar* chars, UInt32 newCount) {
    if (IsLocked() || uint64_t(index) + count > GetLength())
        return paramErr;
    if (!fData)
        return memFullErr;
    if (uint64_t(newCount) * 2 > UINT32_MAX)
        return memFullErr;
    // Both growing and shifting the tail could spoil a source inside this buffer. The copy lies
    // outside it, so the call below repeats only once.
    if (OwnsMemory(chars)) {
        std::unique_ptr<UniChar[]> copy(new (std::nothrow) UniChar[newCount ? newCount : 1]);
        if (!copy)
            return memFullErr;
        std::memcpy(copy.get(), chars, size_t(newCount) * 2);
        return ReplaceChars(index, count, copy.get(), newCount);
    }
    UInt32 oldBytes = count * 2;
    UInt32 newBytes = newCount * 2;
    if (newBytes > oldBytes) {
        if (OSErr err = MakeRoomFor(newBytes - oldBytes))
            return err;
    }
    // Taken after making room, since the block may have moved. Replacing 2 characters at index 1
    // of a 5-character text with 3 moves the tail from byte 6 to byte 8 and the used size from 10
    // to 12. The tail must move before the copy, or a longer replacement would overwrite it.
    char* span = fData + size_t(index) * 2;
    UInt32 tailOffset = index * 2 + oldBytes;
    if (newBytes != oldBytes && tailOffset < fUsedBytes)
        std::memmove(span + newBytes, span + oldBytes, fUsedBytes - tailOffset);
    if (chars && newBytes)
        CopyBytes(span, chars, newBytes);
    fUsedBytes = fUsedBytes - oldBytes + newBytes;
    return noErr;
}

// Only the used count is reset; the block stays allocated, so refilling up to the same size needs
// no growth.
OSErr VBuffer::RemoveAll() {
    if (fUsedBytes != 0 && !fData)
        return paramErr;
    fUsedBytes = 0;
    return noErr;
}

// ---------------------------------------------------------------------------
// Line breaks

OSErr VBuffer::ConvertLineBreaks(SInt32 kind) {
    if (kind != kLineBreakCR && kind != kLineBreakCRLF)
        return noErr;
    UInt32 length = GetLength();
    auto* chars = reinterpret_cast<UniChar*>(fData);
    UInt32 lineFeeds = 0;
    for (UInt32 i = 0; i < length; ++i)
        lineFeeds += chars[i] == u'\n';
    if (lineFeeds == 0)
        return noErr;
    // Checked only once there is something to change, so a locked buffer without line feeds still
    // succeeds.
    if (IsLocked())
        return paramErr;
    if (kind == kLineBreakCR) {
        for (UInt32 i = 0; i < length; ++i)
            if (chars[i] == u'\n')
                chars[i] = u'\r';
        return noErr;
    }
    if (uint64_t(fUsedBytes) + uint64_t(lineFeeds) * 2 > UINT32_MAX)
        return memFullErr;
    if (OSErr err = MakeRoomFor(lineFeeds * 2))
        return err;
    // Widen in place from the back: every unit moves right by the number of
    // line feeds before it.
    chars = reinterpret_cast<UniChar*>(fData);
    // For a, line feed, b the length is 3 and the write position starts at 4: b goes to 3, the
    // line feed to 2, the return to 1 and a to 0. The write position never falls below the read
    // position, so no unit is overwritten before it is read.
    UInt32 to = length + lineFeeds;
    for (UInt32 from = length; from-- > 0;) {
        UniChar ch = chars[from];
        chars[--to] = ch;
        if (ch == u'\n')
            chars[--to] = u'\r';
    }
    fUsedBytes += lineFeeds * 2;
    return noErr;
}

// ---------------------------------------------------------------------------
// Searching and decoding

namespace {

// Case-sensitive means unit for unit; otherwise the string's case-insensitive search.
NSStringCompareOptions SearchOptions(bool caseSensitive) {
    return caseSensitive ? NSLiteralSearch : NSCaseInsensitiveSearch;
}

}  // namespace

SInt32 VBuffer::Find(SInt32 index, NSString* target, bool caseSensitive) const {
    UInt32 length = GetLength();
    if (!target || index < 0 || UInt32(index) >= length)
        return -1;
    // This string reads the buffer's own memory, so the search copies no text; it must not be kept
    // beyond this call.
    auto text = Adopt(CreateCFStringNoCopy());
    if (!text)
        return -1;
    NSRange found = text->rangeOfString(target, SearchOptions(caseSensitive),
                                        NSMakeRange(NSUInteger(index), length - NSUInteger(index)));
    // The position counts from the start of the text, not from index, so a caller can pass it back
    // to continue a search.
    return found.location == NSNotFound ? -1 : SInt32(found.location);
}

OSErr VBuffer::ReplaceContentWith(CFStringRef string) {
    // Room first: emptying the buffer and then failing to insert would lose
    // the text.
    if (IsLocked())
        return paramErr;
    // As in Assign, the used count is 0 while room is made, so only the new length is asked for.
    // The string must be non-null and must not borrow this buffer's memory, which may move here;
    // ReplaceAll passes a separate edited copy.
    UInt32 newLength = UInt32(CFStringGetLength(string));
    UInt32 used = fUsedBytes;
    fUsedBytes = 0;
    OSErr err = MakeRoomFor(newLength * 2);
    fUsedBytes = used;
    if (err)
        return err;
    RemoveAll();
    return InsertCFString(0, string);
}

// The target must not be empty: find would then report the same position forever. ReplaceAll
// returns early for that case.
OSErr VBuffer::ReplaceAllLiteral(std::u16string_view target, std::u16string_view replacement) {
    std::u16string_view text(reinterpret_cast<const UniChar*>(fData), GetLength());
    uint64_t matches = 0;
    for (size_t at = text.find(target); at != text.npos; at = text.find(target, at + target.size()))
        ++matches;
    if (matches == 0)
        return noErr;
    if (IsLocked())
        return paramErr;
    // Matches do not overlap, so the subtraction cannot go below 0. Replacing a 1-character target
    // found twice in 4 characters with 3 characters gives 4 - 2 + 6 = 8.
    uint64_t newLength = text.size() - matches * target.size() + matches * replacement.size();
    if (newLength * 2 > UINT32_MAX)
        return memFullErr;
    // The result is built in a second buffer while the old text is still being read, and a failed
    // allocation leaves this one untouched. All the room is made at once, so the out pointer stays
    // valid through the copying.
    VBuffer result(fGrowBytes);
    if (OSErr err = result.MakeRoomFor(UInt32(newLength * 2)))
        return err;
    auto* out = reinterpret_cast<UniChar*>(result.fData);
    size_t from = 0;
    for (size_t at = text.find(target); at != text.npos; at = text.find(target, from)) {
        out = std::copy(text.begin() + from, text.begin() + at, out);
        out = std::copy(replacement.begin(), replacement.end(), out);
        from = at + target.size();
    }
    std::copy(text.begin() + from, text.end(), out);
    result.fUsedBytes = UInt32(newLength * 2);
    // The old block moves into result and is freed on return.
    SwapContents(result);
    return noErr;
}

OSErr VBuffer::ReplaceAll(NSString* target, NSString* replacement, bool caseSensitive) {
    if (!target || !replacement)
        return paramErr;
    if (target->isEqual(replacement) || target->length() == 0)
        return noErr;
    if (!fData)
        return coreFoundationUnknownErr;
    // Exact matching needs no string: one pass to count, one to build.
    if (caseSensitive)
        return ReplaceAllLiteral(target->view(), replacement->view());
    auto text = Adopt(CreateCFStringNoCopy());
    if (!text)
        return coreFoundationUnknownErr;
    // Edits go to a separate mutable copy, so the buffer changes only when something was replaced
    // and the new text is written back.
    auto edited = Adopt(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text));
    if (!edited)
        return memFullErr;
    NSUInteger replaced = edited->replaceOccurrencesOfString(target, replacement, NSCaseInsensitiveSearch,
                                                             NSMakeRange(0, NSUInteger(edited->length())));
    if (replaced == 0)
        return noErr;
    return ReplaceContentWith(edited);
}

OSErr VBuffer::DecodeBytes(const VBuffer& bytes, NSStringEncoding encoding) {
    auto decode = [&](CFStringEncoding cfEncoding) {
        return CFStringCreateWithBytesNoCopy(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.GetData()),
                                             CFIndex(bytes.GetUsedBytes()), cfEncoding, false, kCFAllocatorNull);
    };
    auto string = Adopt(bytes.GetData() ? decode(CFStringConvertNSStringEncodingToEncoding(encoding)) : nullptr);
    // Only bytes that fail as UTF-8 get a second try, as Mac Roman, where each byte value stands
    // for a character; other encodings report the failure. The string borrows the source's memory
    // until InsertCFString copies the characters.
    if (!string && bytes.GetData() && encoding == NSUTF8StringEncoding)
        string = Adopt(decode(kCFStringEncodingMacRoman));
    if (!string)
        return coreFoundationUnknownErr;
    return InsertCFString(0, string);
}

// ---------------------------------------------------------------------------
// Strings

CFStringRef VBuffer::CreateCFStringNoCopy() const {
    if (!fData)
        return nullptr;
    // kCFAllocatorNull keeps the string from freeing memory that the buffer still owns. The caller
    // must release the string and stop using it before the buffer grows, changes or is destroyed.
    return CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(fData),
                                              GetLength(), kCFAllocatorNull);
}

CFStringRef VBuffer::CreateCFString() const {
    if (!fData)
        return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(fData), GetLength());
}

// Autoreleasing does not extend the life of the borrowed characters: the string is good only while
// the buffer stays unchanged. GetString returns an independent copy instead.
NSString* VBuffer::GetNSStringNoCopy() const { return Autoreleased(CreateCFStringNoCopy()); }

NSString* VBuffer::GetNSStringNoCopy(NSRange range) const {
    // Subtracting after the location test avoids adding location and length, which could wrap for
    // huge values. With 10 characters, location 8 allows a length of up to 2, and location 10
    // allows only an empty range.
    if (!fData || range.location > GetLength() || range.length > GetLength() - range.location)
        return nullptr;
    return Autoreleased(CFStringCreateWithCharactersNoCopy(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(fData) + range.location, CFIndex(range.length),
        kCFAllocatorNull));
}

NSString* VBuffer::GetString() const { return Autoreleased(CreateCFString()); }

NSString* VBuffer::GetString(NSRange range) const {
    if (!fData || range.location > GetLength() || range.length > GetLength() - range.location)
        return nullptr;
    return Autoreleased(CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(fData) + range.location, CFIndex(range.length)));
}

// Gives the text away without copying it. The string takes the whole block, spare capacity
// included, and frees it when it dies, while this buffer starts again empty with a new one-byte
// block and its old growth step.
NSString* VBuffer::DetachAsNSString() {
    if (!fData)
        return nullptr;
    auto* string = new DetachedBufferString(fData, GetLength());
    fData = static_cast<char*>(std::calloc(1, 1));
    fAllocatedBytes = 0;
    fUsedBytes = 0;
    return static_cast<NSString*>(string->autorelease());
}

// Calls nest, and each needs its own UnlockChars. The pointer is to the current block, so it must
// not be used after the matching unlock, when an insertion may move the text.
UniChar* VBuffer::LockChars() {
    ++fLockCount;
    return reinterpret_cast<UniChar*>(fData);
}

void VBuffer::UnlockChars() {
    // An unlock without a matching lock is ignored, so the count cannot go below 0.
    if (fLockCount > 0)
        --fLockCount;
}
