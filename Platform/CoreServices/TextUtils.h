#pragma once
// Text utilities of the Carbon core: string-list resources ('STR#').
//
// The lists are the main bundle's resource "StringLists.plist" (an XML
// property list: list number -> item number -> text, items counted from 1;
// an array of texts is read as items 1, 2, ...). Texts are given out in the
// classic form, a length byte and Mac OS Roman bytes; a character without a
// Mac OS Roman form becomes "?".

#include "CoreFoundation/CFBase.h"

using Str255 = unsigned char[256];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

// The item of the list as a Pascal string; the empty string when the list or
// the item is missing (index 0 included).
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
