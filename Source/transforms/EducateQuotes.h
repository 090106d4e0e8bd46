#pragma once
// Educate and Straighten Quotes: straight quotes made curly by the character
// before each, and curly quotes made straight again. The buffer routines
// change UTF-16 text in place (any thread); the events 'EduQ' and 'DumQ'
// run them on a text object or a plain string, and the text view's commands
// 23304 and 23312 send those events to the application.

#include "transforms/TextCommandEvents.h"

class CTextView;

enum : AEEventID {
    kAEEducateQuotes = 'EduQ',
    kAEStraightenQuotes = 'DumQ',
};

// A quote opens at the start of the buffer or after a tab, line feed, return,
// space, one of ( > [ {, U+00CA, U+00D2, U+00D4, U+2018 or U+201C (as
// converted already): " becomes U+201C or U+201D, ' U+2018 or U+2019.
// Whether any character changed.
bool EducateQuotesInBuffer(UniChar* buffer, long count);
// U+2018-U+201B become ', U+201C-U+201F become ".
bool StraightenQuotesInBuffer(UniChar* buffer, long count);

// 'EduQ' and 'DumQ' (the event ID chooses): the converted text in the reply;
// with 'RSel' the target's text replaced as one undo step ("Educate Quotes",
// "Straighten Quotes") when something changed. A plain string is never a
// target.
OSErr HandleQuotesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);

// The event aimed at the selection (not empty or several ranges) or the
// whole text, with 'RSel'; the status of building and sending it.
OSErr SendQuotesEvent(CTextView* view, AEEventID eventID);
