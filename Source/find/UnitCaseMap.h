#pragma once
// Each UTF-16 unit's upper- and lower-case form (the unit itself where the
// form is not a single unit), built once per process from the string case
// maps, complete before any thread reads it. Any thread.

#include "CoreFoundation/CFBase.h"

UniChar UppercaseUnit(UniChar unit);
UniChar LowercaseUnit(UniChar unit);
// The table of UppercaseUnit, 65,536 entries (never null).
const UniChar* UppercaseUnitTable();
