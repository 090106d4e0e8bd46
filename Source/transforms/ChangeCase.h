#pragma once
// Change Case: the letters of a text upper case, lower case, or capitalised
// by word, sentence or line, in the user's current locale. The result may be
// longer or shorter than the source (a sharp s upper-cased is "SS").

#include "transforms/TextCommandEvents.h"

// Case actions (the 'Cact' enumerator).
enum : OSType {
    kCaseUpper = 'Rase',
    kCaseLower = 'Lowr',
    kCaseCapitalizeWords = 'CapW',
    kCaseCapitalizeSentences = 'CapS',
    kCaseCapitalizeLines = 'CapL',
    kCaseOldSentences = 'FrmS',  // refused with errAEEventNotHandled
    kCaseOldWords = 'FrmW',      // refused with errAEEventNotHandled
};

// A new string (+1) of the characters (only read) changed by the action, or
// null with *err: paramErr for an unknown action, errAEEventNotHandled for
// the old codes, memFullErr.
CFMutableStringRef CreateStringByChangingCase(const UniChar* chars, long length, OSType action, OSErr* err);

// 'Case': the action from 'Cact' (none: paramErr). The target gets the result
// under "Change Case" even when no letter changed.
OSErr HandleChangeCaseEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
