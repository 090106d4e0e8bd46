#pragma once
// Small services many parts of the application share: menu operations and
// the function keys, the UTC clock, file references with uniform error codes,
// the descriptor guard, fast Mac OS Roman tables, CRC-16, and the shared
// character bit set.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"
#include "HIToolbox/Menus.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Menus and keys.

// Deletes the items from the last one down to item max(firstItem, 1).
void DeleteMenuItemsFrom(MenuRef menu, SInt16 firstItem);
// Appends an item with the string-list item as its text, taken literally.
void AppendStringListMenuItem(MenuRef menu, SInt16 list, SInt16 index);
// The check mark or none.
void SetMenuItemChecked(MenuRef menu, SInt16 item, bool checked);

// The position 1..19 of the key code in the function-key table, else 0.
SInt16 FunctionKeyNumberForKeyCode(UInt16 keyCode);
// The key code of F1..F20 (F20 has none: 0), else 0.
SInt16 KeyCodeForFunctionKey(UInt16 functionKey);

// ---------------------------------------------------------------------------
// Time.

// The low 32 bits of the UTC seconds since 1904; 0 when the clock fails.
UInt32 GetCurrentUTCSeconds();
// Today is the first of April (local calendar).
bool IsAprilFirst();

// The set's values in its enumeration order, with the standard callbacks (+1).
CFArrayRef CFArrayCreateFromSet(CFAllocatorRef allocator, CFSetRef set);

// ---------------------------------------------------------------------------
// File references and descriptors. dirNFErr stands for an invalid reference.

void FSRefInitCopy(FSRef* dst, OSErr* err, const FSRef* src);
OSErr FSRefCopyIfValid(const FSRef* src, FSRef* dst);
void FSRefInitFindFolder(FSRef* dst, OSErr* err, SInt16 domain, OSType folderType, bool create);
OSErr FSRefMakeChildWithName(const FSRef* parent, CFStringRef name, FSRef* out);
OSErr FSRefMakeChildWithStringListName(const FSRef* parent, SInt16 list, SInt16 index, FSRef* out);
// Finds (through links) or makes the folder named by the string-list item,
// with the product name filled in.
void FSRefMakeFolderChild(FSRef* out, OSErr* err, const FSRef* parent, SInt16 list, SInt16 index, bool create);
OSErr FSRefCreateFileWithName(const FSRef* parent, CFStringRef name, FSCatalogInfoBitmap whichInfo,
                              const FSCatalogInfo* info, FSRef* out);
OSErr FSRefCreateFolderWithName(const FSRef* parent, CFStringRef name, FSCatalogInfoBitmap whichInfo,
                                const FSCatalogInfo* info, FSRef* out);
// The URL of a valid reference (autoreleased), nil otherwise.
NSURL* NSURLFromFSRef(const FSRef* ref);

// The guard of every descriptor: flushes a descriptor opened for writing,
// closes it and sets it to -1, answering close's result; a negative
// descriptor is answered unchanged.
int SyncAndCloseFileDescriptor(int* fd);

// ---------------------------------------------------------------------------
// Mac OS Roman tables (made once; any thread may convert).

OSErr InitMacRomanTables();
OSErr MacRomanToUTF16(const UInt8* src, size_t srcLength, size_t* consumed, UniChar* dst, size_t dstBytes,
                      size_t* produced);
// A unit without a byte answers kTECUnmappableElementErr: the conversion stops before it, or,
// with allowLossy, writes 26 (SUB) and goes on.
OSErr UTF16ToMacRoman(const UniChar* src, size_t srcBytes, size_t* consumed, UInt8* dst, size_t dstLength,
                      size_t* produced, bool allowLossy);

// CRC-16 with the CCITT polynomial 0x1021, most significant bit first, no
// reflection and no final inversion; updates the running value.
void CRC16Update(const UInt8* data, size_t length, UInt16* crc);

// ---------------------------------------------------------------------------
// The shared 8 KB bit set (one bit per UTF-16 unit) of the character-span
// routine (main thread).

void ClearCharacterBitSet();
// The number of leading units that are neither 0 nor one of the stop
// characters (a C string of ASCII characters), within length.
UInt32 CountCharactersUntilStopCharacter(const UniChar* text, const char* stopCharacters, UInt32 length);
