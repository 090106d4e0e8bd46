#pragma once
// The multi-file find and replace of the 'Q*lt'/'Find' and 'Q*lt'/'Repl'
// events over a list of sources (object specifiers of windows or documents).
// The open documents the sources lead to are searched in memory; a replace
// changes their text as one undoable step each. The reply's direct object is
// a record: 'Fnd?' (whether anything matched) and 'MLst', the matches as
// result records ('Ersl', 'Efil' or 'Edoc', 'Estr', 'Eend', 'Elin', 'Etxt',
// 'Emtc'), and for a replace 'Rcnt', the number of replacements.
//
// Parameters: '----' the search string (required), 'Repl' the replacement
// (required for 'Repl'), 'savo' ('yes ' saves every changed document that
// has a file; anything else leaves them modified), and the options record
// 'Opts': 'SMod' ('Ltrl' or 'Grep'), 'Case' (case-sensitive), 'Wrds' (whole
// words). In literal mode backslash escapes in the strings are resolved; in
// grep mode the replacement is a template (groups, case changes). A pattern
// that does not compile, or a match stopped by its time limit, raises its status.

#include "CoreFoundation/CFBase.h"

class CAEList;
class TAEServerEvent;

// False when the sources lead to no document; errors raise.
bool DoMultiFileSearchEvent(TAEServerEvent& event, CAEList& sources);
