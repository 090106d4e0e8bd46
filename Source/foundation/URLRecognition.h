#pragma once
// Finding URLs in text: a URL written with its scheme, a bare web host
// ("www..." or "web."), and an e-mail address. Each recogniser reads a
// NUL-terminated run of UTF-16 units from text, stops at the NUL, and
// answers where its next find starts (null for none) with its length.
// Recognition is lexical; only a scheme nobody has named before is looked
// up among the system's URL handlers.

#include "CoreFoundation/CFString.h"

// One find, as the text storage collects them: its start and length, and
// the scheme to add when opening it (null for a URL with its own scheme,
// "http" for a bare host, "mailto" for an e-mail address).
struct URLCandidate {
    SInt32 start;
    SInt32 length;
    CFStringRef scheme;
};

// A URL with a scheme: a known scheme, one of three or more characters
// starting "x-", or one some application handles; enclosed by a bracket or
// quote before it, it may go on after a line break.
const UniChar* FindSchemeURLInText(const UniChar* text, int* outLength);
// A host starting "www" or "web." that does not follow a letter, digit, "-" or ".".
const UniChar* FindWebHostInText(const UniChar* text, int* outLength);
// local-part@domain, or local-part@[n.n.n.n].
const UniChar* FindEmailAddressInText(const UniChar* text, int* outLength);
// The first unit after the URL whose text begins at start.
const UniChar* FindURLEnd(const UniChar* start, bool enclosed);
// Orders candidates by start (-1, 0, 1).
int CompareURLCandidates(const URLCandidate* a, const URLCandidate* b);

// Whether the scheme is in the process's set of known schemes (exact case).
bool IsKnownURLScheme(CFStringRef scheme);
