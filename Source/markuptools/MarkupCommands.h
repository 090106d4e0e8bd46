#pragma once
// The Markup menu's commands on the front text view: their enabling and what
// they do. The menu manager hands every command of the range to these two
// functions (after the "#!" menu's); the commands of other parts answer
// eventNotHandledErr from both.
//
// Balance Tags selects the element around the selection; Close Current Tag
// inserts the end tag of the element open at the insertion point; Check
// Syntax lists the document's markup problems in a results window (an alert
// when there are none); Remove Markup makes the selection or the whole
// document plain text; the tag-case commands change tag and attribute names;
// Update Charset Declaration makes the document declare its own encoding;
// Format CSS lays out the style sheet (or the selection); Show Preview opens
// the document's preview window. Each change is one undo step. Main thread.

#include "CoreFoundation/CFBase.h"

class CTextView;

enum : UInt32 {
    kBalanceTagsCommand = 22101,
    kCloseCurrentTagCommand = 22102,
    kCheckMarkupSyntaxCommand = 22103,
    kRemoveMarkupCommand = 22104,
    kTagsToLowercaseCommand = 22105,
    kTagsToUppercaseCommand = 22106,
    kUpdateCharsetDeclarationCommand = 22107,
    kFormatCSSCommand = 22108,
    kShowPreviewCommand = 22109,
};

bool IsMarkupCommand(UInt32 command);
// eventNotHandledErr for a command of another part; else noErr with *enabled.
OSStatus UpdateMarkupCommandStatus(UInt32 command, CTextView* view, bool* enabled);
// eventNotHandledErr for a command of another part; else the command's result.
OSStatus HandleMarkupCommand(CTextView* view, UInt32 command);
