#pragma once
// Entab, Detab and Normalize Line Endings over UTF-16 text in the internal
// form. Columns count from 0 after each line feed; a tab stop lies at every
// multiple of the tab width. Columns are counted in 64 bits, so a line of any
// length converts correctly.
//
// The Create functions answer a new string (+1), or null with *err.

#include "transforms/TextCommandEvents.h"

// Runs of blanks become tabs where tab stops allow (entab), or every tab
// becomes the spaces up to the next tab stop (detab). *changed is set
// whenever a run of blanks is written (entab: every text holding a blank) or
// a tab replaced. paramErr for a tab width below 1.
CFMutableStringRef CreateStringByEntabOrDetab(const UniChar* chars, long length, bool entab, long tabWidth,
                                              bool* changed, OSErr* err);
// With leadingOnly only the tabs before the first other character of a line.
CFMutableStringRef CreateStringByDetabbing(long length, const UniChar* chars, long tabWidth, bool leadingOnly,
                                           bool* changed, OSErr* err);
// Every CR and CRLF becomes one LF; paramErr for null characters.
CFMutableStringRef CreateStringByNormalizingLineEndings(const UniChar* chars, long length, bool* changed, OSErr* err);

// The same on strings (the NSString category): null for a width below 1.
namespace NSStringTabConversion {
NSString* stringByEntabOrDetab(NSString* self, bool entab, int tabWidth);  // autoreleased
NSString* stringByEntabbingWithTabWidth(NSString* self, int tabWidth);
NSString* stringByDetabbingWithTabWidth(NSString* self, int tabWidth);
}  // namespace NSStringTabConversion

// 'Entb' and 'Detb' ('TabW', by default the tab width of the target's view;
// errAEEventFailed below 1); another event ID: errAEEventNotHandled.
OSErr HandleEntabDetabEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
// 'NLE ': a string comes back with line feeds.
OSErr HandleNormalizeLineEndingsEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
