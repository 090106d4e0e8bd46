#pragma once
// The CSS tools on a text view: which style-sheet language a place is in,
// and Format CSS. A style sheet is formatted whole or in its selection; in
// an HTML document the style element around the selection, or every style
// element. A statement that is not finished leaves the text as it was and
// is listed in a results window. Main thread.

#include "CoreFoundation/CFBase.h"

class CTextView;

// 'CSS ' for style sheets, 'HTML' for the HTML family (and text that looks
// like HTML), else fallback.
OSType GetStyleSheetLanguage(CTextView* view, OSType fallback);
// 'CSS ' inside a style element (without a type, or of type text/css) of an
// HTML document; else as GetStyleSheetLanguage.
OSType GetStyleSheetLanguageAtRange(CTextView* view, OSType fallback, SInt32 rangeStart, SInt32 rangeEnd);
// Formats with the preferences "CSSMarkup_SimpleRulesOnOneLine" and
// "CSSMarkup_NewLineBeforeBrace" (undo "Markup").
OSStatus FormatCSSInTextView(CTextView* view);
