#pragma once
// Zap Gremlins: null characters, control characters other than tab and line
// feed, and characters outside ASCII deleted or replaced by a chosen
// character, by a code that shows their value, or by an HTML entity.

#include "Multiprocessing/Multiprocessing.h"
#include "transforms/TextCommandEvents.h"

#include <atomic>

// Gremlin kinds and their modifiers (bits of the kinds word).
enum : UInt32 {
    kGremlinNulls = 0x2,                 // U+0000
    kGremlinControls = 0x4,              // U+0001-U+001F but tab and line feed, U+007F
    kGremlinNonASCII = 0x8,              // U+0080 and up
    kGremlinUseASCIIEquivalent = 0x1000, // with kZapReplaceWithCode: an ASCII equivalent first
    kGremlinNamedEntities = 0x2000,      // with kZapReplaceWithEntity: named entities
};

// What each gremlin becomes (the 'ZAct' enumerator).
enum : OSType {
    kZapDelete = 'Zdel',
    kZapReplaceWithCharacter = 'Zrch',
    kZapReplaceWithCode = 'Zrcd',    // "\0x" and the code in upper-case hexadecimal
    kZapReplaceWithEntity = 'Zent',
};

// The ASCII equivalent of a character (the transliteration of Convert to
// ASCII): the units written into out (at most capacity), 0 when it has none.
// Installed by the application; without it no character has one.
using ASCIIEquivalentProvider = unsigned (*)(UniChar c, UniChar* out, unsigned capacity);
void SetASCIIEquivalentProvider(ASCIIEquivalentProvider provider);
// The one installed, or null.
ASCIIEquivalentProvider GetASCIIEquivalentProvider();

// A new string (+1) of the characters with every gremlin replaced, or null
// with *err: paramErr for an unknown action, userCanceledErr when cancel was
// set. *changed is set by every gremlin found. With a progress queue, posts
// the index every 2^20 characters and the last index at the end.
CFStringRef ZapGremlinsWithProgress(long length, const UniChar* chars, UInt32 kinds, OSType action,
                                    UniChar replacement, bool* changed, MPQueueID progressQueue,
                                    const std::atomic<bool>* cancel, OSErr* err);
CFStringRef ZapGremlins(const UniChar* chars, long length, UInt32 kinds, OSType action, UniChar replacement,
                        bool* changed, OSErr* err);

// 'ZapG': the kinds from 'Znul', 'ZCtl', 'Z8ch', 'Zasc', 'Znen', the action
// 'ZAct' (default 'Zdel'), 'Zpch' required with 'Zrch'. The core runs on its
// own task under a cancellable progress sheet; a string comes back in its own
// line breaks. The target changes under "Zap".
OSErr HandleZapGremlinsEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
