/*
 * Names the command numbers, so that the code deciding a command's status and the code carrying it
 * out use the same values. The entries are not strictly in numeric order, so look through the
 * whole list before adding a number: an enum accepts two names for one value without complaint.
 * DisplayToggleProperty links some of the entries to window properties.
 */
#pragma once
// The menu commands a text view decides and carries out (CTextView's
// GetCommandStatus in CTextViewCommandStatus.cpp, ObeyCommand in
// CTextViewCommands.cpp). The numbers are those of the menu definitions
// (Resources/MenuBar.plist); the four-character ones are the standard edit
// commands.

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "windows/WindowCommandStatus.h"

enum : UInt32 {
    // The four-character codes are compared as whole numbers, so the trailing space in 'cut ' is
    // part of the value.
    kCmdUndo = 'undo',
    kCmdRedo = 'redo',
    kCmdCut = 'cut ',
    kCmdCopy = 'copy',
    kCmdPaste = 'past',
    kCmdClear = 'clea',
    kCmdSelectAll = 'sall',

    kCmdCutAndAppend = 204,
    kCmdCopyAndAppend = 206,
    kCmdTextOptions = 213,
    kCmdSelectLine = 214,
    kCmdSelectParagraph = 215,
    kCmdPastePreviousClipboard = 227,
    kCmdClearUndoHistory = 228,
    kCmdPasteColumn = 229,
    kCmdCopyPathAbbreviated = 233,
    kCmdCopyPath = 234,
    kCmdCopyName = 235,
    kCmdCopyURL = 236,
    kCmdInsertDateShort = 237,
    kCmdInsertDateLong = 238,
    kCmdInsertEmacsBlock = 222,
    kCmdMoveLineUp = 241,
    kCmdMoveLineDown = 242,
    kCmdDeleteLine = 243,
    kCmdAddLineAbove = 245,
    kCmdAddLineBelow = 246,
    kCmdInsertLineAbove = 247,
    kCmdInsertLineBelow = 248,
    kCmdDuplicateLine = 252,
    kCmdPasteAndSelect = 244,
    kCmdSpeak = 250,
    kCmdPasteMatchingIndentation = 251,
    kCmdBalance = 302,
    kCmdBalanceAndFold = 332,
    kCmdFind = 401,
    kCmdGoToLine = 414,
    kCmdPreviousPlaceholder = 415,
    kCmdNextPlaceholder = 416,
    kCmdGoToSelectedLine = 417,
    kCmdJumpBack = 421,
    kCmdJumpForward = 422,
    kCmdSetJumpMark = 423,
    kCmdNextOccurrence = 438,
    kCmdPreviousOccurrence = 439,
    kCmdOpenURL = 710,

    kCmdSoftWrapAtCharacters = 747,
    kCmdSoftWrapToWindow = 748,
    kCmdSoftWrapToPageGuide = 749,
    kCmdSoftWrap = 750,
    kCmdShowPageGuide = 751,
    kCmdShowTabStops = 752,
    kCmdShowLineNumbers = 753,
    kCmdShowInvisibles = 754,
    kCmdShowSpaces = 755,
    kCmdTypographersQuotes = 756,
    kCmdAutoExpandTabs = 757,
    // These three lie between the toggles 757 and 762 but are not toggles themselves, so
    // DisplayToggleProperty answers 0 for them, as it does for 747 to 749.
    kCmdLineBreaksCR = 758,
    kCmdLineBreaksLF = 759,
    kCmdLineBreaksCRLF = 760,
    // A toggle outside the run 750 to 757: a plain range test over that run would miss it.
    kCmdShowGutter = 762,

    kCmdApplyLastFilter = 23302,
    kCmdSaveSelection = 50000,
    kCmdResetDisplaySettings = 11361,

    kCmdFoldSelection = 9912,
    kCmdUnfoldSelection = 9913,
    kCmdUnfoldAll = 9914,
    kCmdNothing = 9966,
    kCmdCollapseAll = 11343,
    kCmdCollapseEnclosing = 11348,
    kCmdSplitTextView = 11366,
    kCmdCollapseTopLevel = 11394,
    kCmdFoldLevelMenu = 11395,
    kCmdCollapseAtLevel = 11398,

    // The two bounds span 100 numbers, both ends included. No other entry here falls between them;
    // a new command numbered there would be caught by any test of the range.
    kCmdEditingKeyFirst = 2600,
    kCmdEditingKeyLast = 2699,
};

// The window's boolean display property a toggle command (750-757, 762)
// shows and switches, or 0 for another command.
OSType DisplayToggleProperty(UInt32 command);
