#pragma once
// The tag finders: one scan each (with the tokenizer's automatic flags) for
// the next tag of a name, the start tag that contains a selection, the
// element (start and end tag) around a selection, and any tag that contains
// a selection. Found tags are read to their names (names compared without
// case) and belong to the caller. A tag contains a selection when the
// selection is not empty and lies within [tag start, tag end], or when tag
// start < selStart and selEnd < tag end.
//
// Each answers noErr whether or not it found something; another status (a
// tag that cannot be read: memFullErr) means nothing was found. Any thread;
// the text is only read.

#include "markup/TagInfo.h"

#include <memory>

// The first tag named name from startOffset that is an end tag exactly when
// findEndTag; paramErr when startOffset is not inside the text.
OSStatus FindTag(const UniChar* text, SInt32 length, SInt32 startOffset, bool findEndTag, const char* name,
                 std::unique_ptr<TagInfo>* out);
// The start tag named name that contains the selection.
OSStatus FindEnclosingOpenTag(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                              const char* name, std::unique_ptr<TagInfo>* out);
// The last start tag named name before the selection and the first end tag
// of that name ending after it; both or neither.
OSStatus FindEnclosingTagPair(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                              const char* name, std::unique_ptr<TagInfo>* open, std::unique_ptr<TagInfo>* close);
// Any tag that contains the selection.
OSStatus FindTagAroundSelection(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                                std::unique_ptr<TagInfo>* out);
