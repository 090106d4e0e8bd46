/*
 * Maps both ways between a code and its position in one table, so the table's order is the
 * numbering and inserting a code renumbers those after it.
 */
#include "controls/KeyModeTable.h"

namespace {

constexpr OSType kKeyModeCodes[] = {'null', 'EntL', 'ASub', 'SubP'};
constexpr SInt16 kKeyModeCount = SInt16(sizeof kKeyModeCodes / sizeof kKeyModeCodes[0]);

}  // namespace

SInt16 KeyModeIndexFromCode(OSType code) {
    for (SInt16 mode = 0; mode < kKeyModeCount; ++mode)
        if (kKeyModeCodes[mode] == code)
            return mode;
    return 0;
}

OSType KeyModeCodeFromIndex(SInt16 mode) {
    return mode >= 0 && mode < kKeyModeCount ? kKeyModeCodes[mode] : kKeyModeCodes[0];
}
