#pragma once
// The sort key modes of the line sorting and duplicate-line commands, as
// scripts name them by four-character codes and as the line key table
// numbers them: 'null' 0, 'EntL' 1, 'ASub' 2, 'SubP' 3.

#include "CoreFoundation/CFBase.h"

// The mode number of the code; 0 (as for 'null') for a code not in the table.
SInt16 KeyModeIndexFromCode(OSType code);
// The code of mode 0 to 3; 'null' for any other number (a number from a
// script is never read past the table).
OSType KeyModeCodeFromIndex(SInt16 mode);
