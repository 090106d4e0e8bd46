// CTextView: whether each command the view understands can run now, with the
// titles and marks some of them carry (undo and redo, the occurrence
// commands, the display toggles, the split command).

#include "textview/CTextView.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Menus.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "documents/CTextDocument.h"
#include "scripting/CAERecord.h"
#include "textengine/CustomHiliteRange.h"
#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"
#include "windows/CWindow.h"
#include "windows/WindowCommandStatus.h"

namespace {

// Decides for each command whether it can run now and which title or check mark it shows.
// GetCommandStatus is the entry: it settles the split, path and display commands itself, and for
// the others gathers the facts once and asks CommandEnabling, passing on to CView what that does
// not know. Titles and marks follow in UpdateCommandTitle and UpdateDisplayToggle, unless the
// caller wants the enabling only. DisplayToggleProperty also serves the code that carries the
// toggles out, so the state shown and the state changed come from the same property.
constexpr UniChar kCheckMark = 18;
constexpr SInt16 kDisplayToggleStrings = 205;

// The caller owns the result in either case: a missing or empty translation is replaced by the
// key, retained so that it can be released like a copy.
CFStringRef CopyLocalized(CFStringRef key) {
    CFStringRef text = CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), nullptr);
    if (text && CFStringGetLength(text) == 0) {
        CFRelease(text);
        text = nullptr;
    }
    return text ? text : static_cast<CFStringRef>(CFRetain(key));
}

bool InRange(UInt32 command, UInt32 first, UInt32 last) { return command >= first && command <= last; }

// The first item of the show/hide pair of string list 205 for a toggle, or 0.
SInt16 DisplayToggleTitle(UInt32 command) {
    switch (command) {
    case kCmdShowPageGuide: return 58;
    case kCmdShowTabStops: return 60;
    case kCmdShowLineNumbers: return 62;
    case kCmdShowGutter: return 64;
    case kCmdShowInvisibles: return 66;
    case kCmdShowSpaces: return 68;
    default: return 0;
    }
}

}  // namespace

// Gives 0 for a command without an on/off property of its own, such as the wrap modes and the line
// breaks, which are set by value.
OSType DisplayToggleProperty(UInt32 command) {
    switch (command) {
    case kCmdSoftWrap: return kDisplaySoftWrap;
    case kCmdShowPageGuide: return kDisplayPageGuide;
    case kCmdShowTabStops: return kDisplayTabStops;
    case kCmdShowLineNumbers: return kDisplayLineNumbers;
    case kCmdShowGutter: return kDisplayGutter;
    case kCmdShowInvisibles: return kDisplayShowInvisibles;
    case kCmdShowSpaces: return kDisplayShowSpaces;
    case kCmdTypographersQuotes: return kDisplayCurlyQuotes;
    case kCmdAutoExpandTabs: return kDisplayAutoExpandTabs;
    default: return 0;
    }
}

// One snapshot per status request, so that the rules all judge the same selection, focus and undo
// state.
CTextView::CommandFacts CTextView::GatherCommandFacts(bool focused) {
    if (!fTextStorage)
        TObject::NilObjectReference();
    CommandFacts facts;
    facts.modifiable = CanModifyText();
    facts.focused = focused;
    // Editable means modifiable and focused together; rules that ask for modifiable alone have to
    // test the focus themselves.
    facts.editable = facts.modifiable && focused;
    GetSelection(&facts.selectionStart, &facts.selectionEnd);
    facts.hasSelection = facts.selectionStart != facts.selectionEnd;
    facts.hasText = TextLength() > 0;
    // No selected range at all also counts as single.
    facts.singleRange = CountSelectedRanges() < 2;
    const TextUndoStep* undo = fTextStorage->GetNewestUndoStep();
    const TextUndoStep* redo = fTextStorage->GetNewestRedoStep();
    // A step without a kind does not count as something to undo or redo.
    facts.canUndo = undo && undo->kind;
    facts.canRedo = redo && redo->kind;
    return facts;
}

// The enabling rule of the table; -1 for a command the table does not decide this way.
int CTextView::CommandEnabling(UInt32 command, const CommandFacts& f) {
    // The single cases are tested before the number ranges at the end. Commands 313 and 326 also
    // lie inside those ranges, but they return here with the stricter rule that there is only one
    // selected range.
    switch (command) {
    case kCmdUndo: return f.canUndo && f.focused;
    case kCmdRedo: return f.canRedo && f.focused;
    case kCmdCut:
    case kCmdClear:
    case kCmdCutAndAppend: return f.editable && f.hasSelection;
    // Copying needs no modifiable text, so it stays available in a read-only view where cutting is
    // not.
    case kCmdCopy:
    case kCmdCopyAndAppend: return f.focused && f.hasSelection;
    case kCmdPaste:
    case kCmdPasteColumn:
    case kCmdPasteAndSelect:
    case kCmdPasteMatchingIndentation: {
        // The clipboard is asked only here, and a missing manager disables the paste commands just
        // as an empty clipboard does.
        CClipboardManager* clipboards = CClipboardManager::Shared();
        return f.editable && clipboards && !clipboards->IsClipboardEmpty();
    }
    case kCmdSelectAll: return f.focused && f.hasText;
    case kCmdTextOptions:
    case 247:
    case 248:
    case 252:
    case kCmdFind: return true;
    case kCmdSelectLine:
    case kCmdSelectParagraph:
    case 414:
    case kCmdSetJumpMark:
    case 756:
    case 757:
    case kCmdUnfoldAll:
    case kCmdCollapseAtLevel: return f.focused;
    case kCmdPastePreviousClipboard: return f.focused && f.modifiable && HasOtherClipboardText();
    case kCmdClearUndoHistory: return f.focused && (f.canUndo || f.canRedo);
    case kCmdMoveLineUp: return f.hasText && GetHardLineIndex(f.selectionStart) > 0;
    case kCmdMoveLineDown: return f.hasText && GetHardLineIndex(f.selectionEnd) < GetHardLineCount() - 1;
    case kCmdDeleteLine: return f.hasText;
    case kCmdAddLineAbove:
    case kCmdAddLineBelow: {
        // Outside these two wrap modes both commands are disabled, wherever the selection is.
        const SInt16 mode = ActiveGroup()->wrapMode;
        if (mode != kPEWrapNone && mode != kPEWrapFolded)
            return false;
        return command == kCmdAddLineAbove ? GetHardLineIndex(f.selectionStart) > 0
                              : GetHardLineIndex(f.selectionEnd) < GetHardLineCount() - 1;
    }
    // While speech is running the command stays enabled whatever the focus, since the same item
    // then stops it.
    case kCmdSpeak: return IsSpeaking() || (f.focused && f.hasText && CanSpeak());
    case kCmdBalance:
    case 320:
    case 330:
    case kCmdBalanceAndFold:
    case 402:
    case 403:
    case 407:
    case 415:
    case 416:
    case 434: return f.focused && f.hasText;
    case 303:
    case 304:
    case 313:
    case 326: return f.hasText && f.modifiable && f.singleRange && f.focused;
    case 328: return f.editable;
    case 331: return f.focused && f.hasText && ActiveGroup()->misspellings.GetCount() > 0;
    case 404:
    case 405:
    case 406:
    case 419:
    case 420:
    case kCmdFoldSelection:
    case kCmdUnfoldSelection: return f.focused && f.hasSelection;
    case kCmdGoToSelectedLine: return f.focused && HasNonEmptySelection();
    case 418: {
        PEView* pane = ActivePane();
        return f.focused && GetLineCount() >= GetTopLine() + GetVisibleLineCount(fActivePEView) / 2 && pane;
    }
    case kCmdJumpBack: return f.focused && !fJumpBackStack.empty();
    case kCmdJumpForward: return f.focused && !fJumpForwardStack.empty();
    case kCmdNextOccurrence:
    // These depend on the live match string and not on the focus, which is why the facts hardly
    // matter here.
    case kCmdPreviousOccurrence: return f.hasText && fLiveMatchString && CFStringGetLength(fLiveMatchString.Get()) > 0;
    case 441: return f.editable && f.singleRange && f.hasSelection;
    case kCmdOpenURL: return f.singleRange && f.hasText && f.focused;
    case kCmdLineBreaksCR:
    case kCmdLineBreaksLF:
    case kCmdLineBreaksCRLF:
    case 10102:
    case 10103:
    case 11361: return f.focused && fDocument;
    case kCmdCollapseAll:
    case kCmdCollapseTopLevel:
    case kCmdFoldLevelMenu: return f.focused && fTextStorage->GetFoldPointCount() > 0;
    case kCmdCollapseEnclosing: {
        // The call wants a place for the fold's index; only whether an enclosing fold was found is
        // used.
        SInt32 index = 0;
        return f.focused && fTextStorage->GetFoldPoints()->FindEnclosing(f.selectionStart, f.selectionStart, &index);
    }
    case kCmdSaveSelection: return f.focused && f.hasSelection && f.singleRange;
    case kCmdApplyLastFilter: return f.hasText && f.focused && f.modifiable && fLastAppliedFileURL;
    default: break;
    }
    // Reached only by commands without a case above.
    if (InRange(command, 218, 222) || command == 237 || command == 238 || InRange(command, 408, 410) ||
        command == 433 || command == 435)
        return f.editable;
    if (InRange(command, 305, 310) || InRange(command, 333, 337))
        return f.editable && f.hasText;
    if (InRange(command, 311, 319) || InRange(command, 323, 327))
        return f.hasText && f.modifiable && f.focused;
    // Negative, and so distinct from the 0 of a disabled command: GetCommandStatus passes it on to
    // CView.
    return -1;
}

// The order matters: split, path and display commands are answered before the table, and CView is
// asked only about what the table leaves open. A null command goes straight to CView, since
// nothing can be read from it.
OSStatus CTextView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) {
    if (!command)
        return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    const UInt32 id = command->commandID;
    const bool enableOnly = (modifiers & kCommandStatusEnableOnly) != 0;
    const HICommand plain = PlainCommand(*command);
    if (id == kCmdSplitTextView) {
        UpdateSplitCommand(plain, enableOnly);
        return noErr;
    }
    if (InRange(id, kCmdCopyPathAbbreviated, kCmdCopyURL)) {
        // Without the focus the event is reported as not handled, which leaves it to another
        // handler, instead of disabling the item.
        if (!windowIsUserFocus)
            return eventNotHandledErr;
        EnableWindowCommand(plain, fDocument != nullptr);
        return noErr;
    }
    const CommandFacts facts = GatherCommandFacts(windowIsUserFocus);
    if (InRange(id, kCmdSoftWrapAtCharacters, kCmdAutoExpandTabs) || id == kCmdShowGutter) {
        // Enabled by focus first; UpdateDisplayToggle may then narrow this for the wrap modes and
        // for Show Spaces, so the order has to stay.
        EnableWindowCommand(plain, facts.focused);
        if (!enableOnly)
            UpdateDisplayToggle(plain, facts.focused);
        return noErr;
    }
    const int enabled = CommandEnabling(id, facts);
    if (enabled < 0) {
        return CView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    }
    EnableWindowCommand(plain, enabled != 0);
    if (!enableOnly)
        UpdateCommandTitle(plain);
    return noErr;
}

void CTextView::UpdateCommandTitle(const HICommand& command) {
    switch (command.commandID) {
    case kCmdUndo:
    case kCmdRedo: {
        const bool redo = command.commandID == kCmdRedo;
        // The step and the flag must agree, because redo and undo take their titles from different
        // steps.
        auto title = Adopt(fTextStorage->CopyUndoTitle(
            redo ? fTextStorage->GetNewestRedoStep() : fTextStorage->GetNewestUndoStep(), redo));
        if (title)
            SetWindowCommandText(command, title);
        break;
    }
    case kCmdNextOccurrence:
    case kCmdPreviousOccurrence: {
        auto word = Adopt(CopyLocalized(command.commandID == kCmdNextOccurrence ? CFSTR("Next") : CFSTR("Previous")));
        ObjectRef<CFStringRef> title;
        // With a match string "foo" the title reads Next Occurrence of “foo”; without one it names
        // the selected text in general. The item gets a title even while it is disabled.
        if (fLiveMatchString && CFStringGetLength(fLiveMatchString.Get()) > 0) {
            auto format = Adopt(CopyLocalized(CFSTR("%@ Occurrence of \u201C%@\u201D")));
            title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, word.Get(), fLiveMatchString.Get()));
        } else {
            auto format = Adopt(CopyLocalized(CFSTR("%@ Occurrence of Selected Text")));
            title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, word.Get()));
        }
        SetWindowCommandText(command, title);
        break;
    }
    case kCmdSpeak: {
        auto title = Adopt(CopyLocalized(IsSpeaking() ? CFSTR("STOP_SPEAKING") : CFSTR("START_SPEAKING")));
        SetWindowCommandText(command, title);
        break;
    }
    case kCmdApplyLastFilter:
        // Without a remembered file the item keeps the title it has.
        if (fLastAppliedFileURL) {
            auto name = Adopt(CFURLCopyLastPathComponent(fLastAppliedFileURL.Get()));
            auto format = Adopt(CopyLocalized(CFSTR("Apply \u201C%@\u201D Again")));
            auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, name.Get()));
            SetWindowCommandText(command, title);
        }
        break;
    case 328:
        // A mark of 0 takes the check mark away again, so both states have to be set.
        SetWindowCommandMark(command, fCheckSpellingAsYouType ? kCheckMark : 0);
        break;
    default:
        break;
    }
}

// The soft-wrap items and the show/hide items read the window's display
// properties; a failure there is logged and the command still counts.
void CTextView::UpdateDisplayToggle(const HICommand& command, bool focused) {
    CWindow* window = CView::GetWindow();
    if (!window)
        return;
    try {
        const UInt32 id = command.commandID;
        // Read before the branches because the wrap-mode items and the soft-wrap item both depend
        // on it.
        const bool softWrap = window->GetBooleanProperty(kDisplaySoftWrap, 0, false);
        if (InRange(id, kCmdSoftWrapAtCharacters, kCmdSoftWrapToPageGuide)) {
            CAETempRecord record;
            GetDisplayProperties(&record);
            const OSType mode = record.GetEnum(kDisplayWrapMode, 0, kAEFlagQuiet | kAEFlagCoercionQuiet);
            const OSType modes[] = {kWrapAtCharacters, kWrapAtWindow, kWrapAtPageGuide};
            // Marks change only when the mode read is one of the three. Any other value, including
            // the default 0, leaves them alone.
            if (mode == modes[0] || mode == modes[1] || mode == modes[2])
                SetWindowCommandMark(command, modes[id - kCmdSoftWrapAtCharacters] == mode ? kCheckMark : 0);
            // Replaces the enabling by focus that was set before: a wrap mode can be chosen only
            // while soft wrap is on.
            EnableWindowCommand(command, softWrap);
            // Only this item carries a number, so a preferred width of 80 gives the title "80
            // Characters". Without a preference manager the number is 0.
            if (id == kCmdSoftWrapAtCharacters) {
                CPrefManager* prefs = CPrefManager::Shared();
                const SInt16 width =
                    prefs ? prefs->GetShortForLanguage(PreferenceLanguage(), CFSTR("EditorSoftWrapWidth")) : 0;
                auto format = Adopt(CopyLocalized(CFSTR("%ld Characters")));
                auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, long(width)));
                SetWindowCommandText(command, title);
            }
            return;
        }
        if (id == kCmdSoftWrap) {
            SetWindowCommandMark(command, softWrap ? kCheckMark : 0);
            return;
        }
        if (const SInt16 item = DisplayToggleTitle(id)) {
            const bool shown = window->GetBooleanProperty(DisplayToggleProperty(id), 0, false);
            // The second item of the pair names the opposite action: line numbers start at 62, so
            // hidden ones use 62 and shown ones 63.
            auto title = Adopt(CFStringCreateFromStringListResource(nullptr, kDisplayToggleStrings,
                                                                    SInt16(item + (shown ? 1 : 0))));
            if (title && CFStringGetLength(title) > 0)
                SetWindowCommandText(command, title);
            // Spaces can be toggled only while invisibles are shown, so this narrows the enabling
            // by focus that was set before.
            if (id == kCmdShowSpaces)
                EnableWindowCommand(command,
                                    focused && window->GetBooleanProperty(kDisplayShowInvisibles, 0, false));
        }
    } catch (const Exception& exception) {
        exception.Log(false);
    }
}
