#pragma once
// The markup tools on a text view's document. Each reads the document's
// text, changes it through the view (one undo step, named as the user sees
// it) and answers a status; on failure the text is unchanged. Main thread.

#include "CoreFoundation/CFString.h"

#include <string>

class CTextView;
class XTResultsList;

// The document's text and language code.
std::u16string TextOfView(CTextView* view);
OSType LanguageOfView(CTextView* view);

// Selection, or the whole text when nothing is selected ("Remove Markup").
OSErr RemoveMarkupInTextView(bool removeTags, bool removeComments, CTextView* view);
// "Tags To Lowercase" / "Tags To Uppercase".
OSErr ChangeTagCaseInTextView(bool lowercase, CTextView* view);
// Rewrites (or writes) the meta tag or XML declaration for the name;
// paramErr for an empty name. With "LinkEncodingToCharset" on, the
// document's encoding follows the name.
OSStatus SetDeclaredCharset(CFStringRef charsetName, CTextView* view);
// The charset the document's first 8,192 characters declare, as an
// encoding; false when none is declared or the name is unknown.
bool FindDeclaredCharset(const UniChar* text, SInt32 length, UInt32* encoding);
// Selects the element around the selection; false (alert sound) when none.
bool BalanceTagsInTextView(CTextView* view);
// Inserts the end tag the insertion point needs; false (alert sound) when none.
bool CloseCurrentTagInTextView(CTextView* view);
// Adds the document's markup problems to the list (the document's URL as their place).
void CheckMarkupInTextView(CTextView* view, XTResultsList& results);
// Shows the list in the results window of the identifier (titled so), or,
// when it is empty, the alert text; the list's status.
OSErr ReportMarkupToolResults(XTResultsList& results, CFStringRef title, CFStringRef identifier,
                              CFStringRef emptyMessage);
