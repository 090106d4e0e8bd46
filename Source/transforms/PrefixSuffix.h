#pragma once
// Prefix/Suffix Lines: a prefix and/or a suffix added to every line of a
// text, or taken away. The core knows nothing of documents; the handler of
// the six events applies it to a text object or a string.

#include "transforms/TextCommandEvents.h"

#include <atomic>

class StProgressController;

struct PrefixSuffixOptions {
    bool adding = true;
    // Adding only: an empty text is one empty line (prefix plus suffix).
    bool applyToEmptyText = false;
    CFStringRef prefix = nullptr;  // as typed, escapes unresolved; null is empty; not owned
    CFStringRef suffix = nullptr;
    StProgressController* progress = nullptr;   // main thread only; not owned
    const std::atomic<bool>* cancelFlag = nullptr;
};

// A copy of the text (internal form) with every line prefixed and suffixed,
// or with at most one suffix and then one prefix taken from each line that
// carries them (compared unit for unit). Escapes in the strings are resolved
// first ("\t", "\n", "\x{..}" ...). Autoreleased; nil with *status:
// userCanceledErr (the flag or the sheet), -4960 when a string cannot be
// made, memFullErr. The caller's text is only read.
NSMutableString* AddOrRemovePrefixSuffix(const UniChar* text, UInt32 length, const PrefixSuffixOptions& options,
                                         OSErr* status);

// 'Apfx', 'Rpfx' ('pfxS'), 'Apsx', 'Rpsx' ('pfxS', 'sfxS'), 'Asfx', 'Rsfx'
// ('sfxS'); another ID: errAEEventNotHandled. A string comes back in its own
// line breaks; a text object changes under "Prefix Suffix Lines".
OSErr HandlePrefixSuffixEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
