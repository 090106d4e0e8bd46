#pragma once
// An in-place heap sort of fixed-size records whose comparison can stop it.
// Not stable; no memory besides the records (exchanges are made byte by
// byte). Any thread, on records no one else touches meanwhile.

#include "CoreFoundation/CFBase.h"

#include <functional>

// Negative when a sorts before b, 0 when equal, positive otherwise; may set
// *stop to end the sort (the records are then only partly sorted).
using HeapSortComparison = std::function<int(const void* a, const void* b, bool* stop)>;

// Sorts count records of elementSize bytes at base into ascending order.
// *changed starts false and turns true at every exchange (so it ends true
// for any two or more records sorted to the end, sorted before or not).
// Nothing happens for fewer than two records or when *stop is already set.
void HeapSortWithBlock(void* base, UInt32 count, UInt32 elementSize, const HeapSortComparison& compare, bool* stop,
                       bool* changed);
