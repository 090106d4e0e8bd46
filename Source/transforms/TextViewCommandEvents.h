#pragma once
// The text commands a text object serves: Shift ('Shft'), Hard Wrap
// ('Wrap'), Rewrap ('Rwrp'), Remove and Add Line Breaks ('RHLB', 'IHLB') and
// the quote levels ('IQuo', 'RQuo', 'SQuo'). Each handler reads the event's
// parameters (TextCommandEvents.h) and calls the routine below with the
// text object's range; a plain-string direct object gets the same change in
// the reply instead. Each change of a document is one undoable step under
// the command's name, and the changed text is selected in the view.
//
// The routines take the text object (its storage and, when shown, its view)
// rather than the view alone, so that a script can change a text no window
// shows. Main thread.

#include "transforms/QuoteLevels.h"
#include "transforms/TextCommandEvents.h"

class CTextView;

// Whole lines of [start, end) (the view's selection when they are equal)
// shifted by one tab width or one space.
OSErr ShiftLines(CAEText* text, long start, long end, bool bySpace, bool right);
// [start of the line of start, end) wrapped; start and end get the new
// selection. A failure of the engine is shown as an alert, the text unchanged.
OSErr HardWrapText(CAEText* text, OSType limit, OSType indent, bool paragraphFill, bool relativeToFirstLine,
                   short width, bool padColumns, long* start, long* end);
OSErr RemoveLineBreaks(CAEText* text, long start, long end);
// [start, end) (the whole text when they are equal) rewrapped on the dispatch
// pool under a cancellable progress sheet; userCanceledErr, the text exactly
// as before, when the user stops it.
OSErr RewrapText(CAEText* text, long start, long end, RewrapOptions options);
OSErr IncreaseQuoteLevel(CAEText* text, long start, long end, CFStringRef prefix);
OSErr DecreaseQuoteLevel(CAEText* text, long start, long end);
// The selection's lines (the whole text for an empty selection) without quotes.
OSErr StripQuotes(CAEText* text);
// The quoted paragraph around the view's selection; true when it differs from it.
bool FindQuotedParagraph(CTextView* view, long* start, long* end);

OSErr HandleShiftEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleHardWrapEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleRewrapEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleRemoveLineBreaksEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleAddLineBreaksEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
// 'IQuo', 'RQuo' and 'SQuo' (the event ID chooses).
OSErr HandleQuoteEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
