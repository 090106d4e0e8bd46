#pragma once
// Add/Remove Line Numbers: every line of a text begins with its number, or
// loses the number it begins with. The core knows nothing of documents; the
// handler of 'AdLn' and 'RmLn' applies it to a text object or a string.

#include "transforms/TextCommandEvents.h"

#include <atomic>

class StProgressController;

struct LineNumberOptions {
    bool adding = true;
    UInt32 startingLineNumber = 1;
    SInt32 lineNumberIncrement = 1;  // may be 0 or negative
    // Adding: one space after the number; removing: the spaces after the digits go too.
    bool spaceAfterNumber = false;
    // Adding: numbers right-aligned in one width; removing: the spaces before the digits go too.
    bool keepJustified = false;
    StProgressController* progress = nullptr;  // main thread only; not owned
    const std::atomic<bool>* cancelFlag = nullptr;
};

// A copy of the text (internal form) numbered or unnumbered. The justified
// width is that of one step past the last number (nine lines from 1 take two
// columns), with a column for the sign when the numbers go below zero.
// Autoreleased; nil with *status: userCanceledErr, memFullErr.
NSString* AddOrRemoveLineNumbers(const UniChar* text, UInt32 length, const LineNumberOptions& options,
                                 OSErr* status);

// 'AdLn' and 'RmLn' with 'StNm' (1), 'NmIn' (1), 'AdSp' and 'Jstf' (false);
// another ID: errAEEventNotHandled. A string comes back in its own line
// breaks; a text object changes under "Number Lines".
OSErr HandleLineNumbersEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
