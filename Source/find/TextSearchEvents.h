#pragma once
// The find, replace-all and replacement-expansion events of one text, served
// with the application's shared searcher: 'Q*lt'/'Find', 'Q*lt'/'Repl' and
// 'Q*lt'/'GSub'. Every find command of the program sends them to the program
// itself (CFindManager); scripts send them from other processes.
//
// 'Find' and 'Repl': '----' the search string (a pattern in grep mode: data
// that is compiled and matched, never run), 'FnIn' the text to search (a
// text, a document or a window; the front window's text when absent),
// 'Opts' the search options (SearchParameters' record), 'SelM' (find: select
// the match in the view showing the text), 'Repl' (replace: the replacement,
// a template in grep mode). In literal mode backslash escapes in the strings
// are resolved. The reply to 'Find' is a record {'Fnd?': found}; to 'Repl'
// the number of replacements ('magn'). A replace-all changes the text as one
// undoable step or not at all. Any other 'FnIn' (a list of sources, files,
// folders; also a 'Find' whose 'Opts' asks for the results, 'Orsl' or
// 'Rrsl'), and a 'Repl' with 'RplS' (a replacement within that string),
// goes on to the application's common handler.
// 'GSub': 'RplP' the template (else the searcher's replacement) expanded
// against the last match of a grep find; the reply is the expansion.
//
// Main thread. The searcher lives from its first use to the end of the process.

#include "find/CSearcher.h"

class CTextView;

// Single finds and replace-alls stop a grep match after this long.
constexpr std::uint32_t kTextSearchTimeLimitMs = 10000;

CSearcher& SharedSearcher();

// The view showing the storage: the focus view of the frontmost window that
// shows it, else any view over it; null when none is shown.
CTextView* FindTextViewShowing(CTextStorage* storage);

// Installs (removes) the handlers of the three events.
void InstallTextSearchEvents();
void RemoveTextSearchEvents();
