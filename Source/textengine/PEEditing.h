#pragma once
// Editing through a pane: inserting over the selection (every range of a
// multiple selection; in column mode the text's lines go into consecutive
// ranges, or form a rectangle from a caret), deleting it, typing one key, and
// word boundaries. Edits go through the record, so every pane follows them.

#include "textengine/PEViewGroup.h"

// Replaces the selection with chars[0, length); the caret (or carets) end
// after the inserted text. An empty insertion over an empty single selection
// does nothing. Column mode from a single caret lays the text's lines into
// the following lines at the caret's column, padding short lines with spaces
// and adding lines at the end of the text as needed. paramErr for a null pane or
// null chars with a length.
OSErr PEInsert(const UniChar* chars, SInt32 length, bool flag, bool column, PEView* pane);
// 0 and nothing when the selection is empty.
OSErr PEDeleteSelection(PEView* pane);
// Types one character at the focused (else main) pane's selection: 8
// deletes backward, 10 inserts a line break.
void PEKey(UniChar key, PERec* record);
// The end (forward) or start (backward) of the word at offset; with
// whiteSpaceOnly, words are runs of anything but white space.
SInt32 PEFindWordBoundary(SInt32 offset, bool forward, bool whiteSpaceOnly, PEView* pane);
