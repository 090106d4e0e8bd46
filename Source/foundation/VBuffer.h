#pragma once
// VBuffer: a growable block of memory with a UTF-16 character interface.
//
// Text is built up in it, edited in place and handed out as strings, with or
// without copying. The same block, used in bytes, is the storage of every
// VArray, which is why it carries a lock count: while raw pointers into the
// memory are out (LockChars), nothing may make it grow.
//
// Indexes and counts of the character interface are in UTF-16 units.
// Failures are answered as statuses: paramErr for bad arguments and for growth
// while locked, memFullErr when memory cannot be had, coreFoundationUnknownErr when a string cannot be
// made. A failing operation leaves the content as it was.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

#include <cstdint>
#include <string_view>

class VBuffer {
public:
    static constexpr UInt32 kDefaultGrowBytes = 0x20000;  // 128 KB

    VBuffer();
    explicit VBuffer(UInt32 growBytes);
    // Empty, then the string inserted at 0.
    explicit VBuffer(CFStringRef string);
    // The characters of `bytes` decoded in `encoding`. UTF-8 that does not
    // decode is read as Mac OS Roman instead; `outErr` gets coreFoundationUnknownErr when no
    // string results.
    VBuffer(const VBuffer& bytes, NSStringEncoding encoding, OSErr* outErr = nullptr);
    ~VBuffer();

    VBuffer(const VBuffer&) = delete;
    VBuffer& operator=(const VBuffer&) = delete;

    // --- characters

    UInt32 GetLength() const { return fUsedBytes / 2; }
    // The character at index, 0 outside the buffer.
    UniChar GetCharAt(SInt32 index) const;

    OSErr InsertChars(UInt32 index, const UniChar* chars, UInt32 count);
    OSErr AppendChar(UniChar ch);
    OSErr AppendChars(const UniChar* chars, UInt32 count);
    OSErr InsertCFString(UInt32 index, CFStringRef string);
    OSErr AppendCFString(CFStringRef string);
    OSErr InsertNSString(UInt32 index, NSString* string);
    OSErr AppendNSString(NSString* string);
    OSErr InsertBuffer(UInt32 index, const VBuffer& other);
    OSErr AppendBuffer(const VBuffer& other);
    // The other buffer's characters replace this one's.
    OSErr Assign(const VBuffer& other);

    OSErr DeleteChars(UInt32 index, UInt32 count);
    // Replaces count characters at index by newCount characters (a null
    // `chars` leaves the new span holding whatever bytes were there).
    OSErr ReplaceChars(UInt32 index, UInt32 count, const UniChar* chars, UInt32 newCount);
    OSErr RemoveAll();

    // Index of the first occurrence of target at or after index, or -1.
    SInt32 Find(SInt32 index, NSString* target, bool caseSensitive) const;
    // Replaces every occurrence of target, left to right and without overlap.
    OSErr ReplaceAll(NSString* target, NSString* replacement, bool caseSensitive);

    enum : SInt32 { kLineBreakCR = 0, kLineBreakLF = 1, kLineBreakCRLF = 2 };
    // Every "\n" becomes "\r" (kind 0) or "\r\n" (kind 2); other kinds leave the text.
    OSErr ConvertLineBreaks(SInt32 kind);

    // --- strings

    // A new (+1) string over the characters; valid only while the buffer is unchanged.
    CFStringRef CreateCFStringNoCopy() const;
    // A new (+1) string with a copy of the characters.
    CFStringRef CreateCFString() const;
    // An autoreleased string over the characters (or a sub-range of them; nil
    // when the range passes the end); valid only while the buffer is unchanged.
    NSString* GetNSStringNoCopy() const;
    NSString* GetNSStringNoCopy(NSRange range) const;
    // An autoreleased copy of the characters (or of a sub-range).
    NSString* GetString() const;
    NSString* GetString(NSRange range) const;
    // An autoreleased string that takes over the memory; the buffer is left
    // empty with a fresh allocation. Nil when there was no memory.
    NSString* DetachAsNSString();

    // Raw access: while the characters are locked, growth is refused.
    UniChar* LockChars();
    void UnlockChars();
    bool IsLocked() const { return fLockCount > 0; }
    SInt16 GetLockCount() const { return fLockCount; }

    // --- bytes (the storage interface VArray and byte readers use)

    char* GetData() { return fData; }
    const char* GetData() const { return fData; }
    UInt32 GetUsedBytes() const { return fUsedBytes; }
    UInt32 GetAllocatedBytes() const { return fAllocatedBytes; }
    UInt32 GetGrowBytes() const { return fGrowBytes; }
    void SetGrowBytes(UInt32 growBytes) { fGrowBytes = growBytes; }

    // Makes room for addedBytes more bytes of content by the growth rule
    // (no lock check; memFullErr when memory cannot be had).
    OSErr MakeRoomFor(UInt32 addedBytes) {
        if (fData && uint64_t(fUsedBytes) + addedBytes <= fAllocatedBytes)
            return noErr;
        return Grow(addedBytes);
    }
    // Opens a gap of count bytes at offset (grows when needed; no lock check)
    // and copies bytes into it when bytes is not null.
    OSErr InsertBytes(UInt32 offset, const void* bytes, UInt32 count);
    // Appends bytes (paramErr while locked or for null bytes, memFullErr without memory).
    OSErr AppendBytes(const void* bytes, UInt32 count);
    // Removes count bytes at offset; the memory never shrinks.
    OSErr DeleteBytes(UInt32 offset, UInt32 count);
    // Replaces the content with a copy of other's, in a new allocation of
    // other's allocated size; unchanged when that fails (memFullErr).
    OSErr CopyStorageFrom(const VBuffer& other);
    // Exchanges the memory and content with other (growth steps and lock
    // counts stay with their buffers).
    void SwapContents(VBuffer& other);
    // Sets the content length in bytes; never more than is allocated.
    void SetUsedBytes(UInt32 usedBytes);

private:
    OSErr Grow(UInt32 addedBytes);
    bool OwnsMemory(const void* pointer) const;
    OSErr InsertCharsCopyingFirst(UInt32 index, const UniChar* chars, UInt32 count);
    OSErr InsertStringChars(UInt32 index, CFStringRef string);
    OSErr DecodeBytes(const VBuffer& bytes, NSStringEncoding encoding);
    OSErr ReplaceContentWith(CFStringRef string);
    OSErr ReplaceAllLiteral(std::u16string_view target, std::u16string_view replacement);

    char* fData = nullptr;
    UInt32 fGrowBytes = kDefaultGrowBytes;
    UInt32 fAllocatedBytes = 0;
    UInt32 fUsedBytes = 0;
    SInt16 fLockCount = 0;
};
