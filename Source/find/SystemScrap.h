#pragma once
// The system scrap (the clipboard) by flavour type, for the clipboard manager:
// read and write a flavour, claim the scrap with the program's own mark, and
// notice when someone else changed it. Over the Pasteboard Manager's
// clipboard: a flavour type 'ABCD' is the pasteboard flavour
// "CorePasteboardFlavorType 0x41424344"; the scrap reference is a counter
// that moves on whenever the clipboard's contents change.
//
// The functions keep no state but the one clipboard reference; the caller
// keeps the scrap reference it last saw. Main thread.

#include "CoreFoundation/CFData.h"

using ScrapFlavorType = OSType;
using ScrapFlavorFlags = UInt32;
using ScrapRef = UInt32;

// The own-scrap mark: flavour 'sEeD', seen by this program only.
constexpr ScrapFlavorType kOwnScrapMarkFlavor = 'sEeD';

// *size 0 unless the flavour is there; noTypeErr when it is not.
OSStatus GetScrapFlavorSizeFromCurrentScrap(ScrapFlavorType type, Size* size);
// The flavour's bytes (+1), or null with *err (noTypeErr when absent).
CFDataRef CopyScrapFlavorData(ScrapFlavorType type, OSStatus* err);
// Adds the flavour to the scrap claimed last (notPasteboardOwnerErr otherwise).
OSStatus PutScrapFlavorData(ScrapFlavorType type, Size size, const void* bytes);
bool ScrapHasFlavor(ScrapFlavorType type, ScrapFlavorFlags* flags);
// Empties the scrap, makes it the program's and puts the own-scrap mark on it.
OSStatus ClaimScrap();
// True when the scrap is not the one *last names (which then names the
// current one), or, with requireOwnMark, when it lacks the own-scrap mark.
bool ScrapChangedSince(ScrapRef* last, bool requireOwnMark);
