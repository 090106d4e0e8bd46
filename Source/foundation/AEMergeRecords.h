#pragma once
// Merging one record's parameters into another (error records into replies,
// settings into settings).

#include "AppleEvents/AppleEvents.h"

// Copies the parameters of source into dest; a parameter dest already has is
// replaced only with replaceExisting. source and dest may be records of any
// record type or events (an event gives and takes parameters). A typeNull dest
// becomes a copy of a non-empty source, or an empty record. Answers the first
// failure.
OSErr AEMergeRecords(const AEDesc& source, AEDesc& dest, bool replaceExisting);
