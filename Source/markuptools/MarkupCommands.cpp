/*
 * Enables and carries out the Markup menu's commands by handing them to the tools for markup, CSS
 * and preview. HandleMarkupCommand asks UpdateMarkupCommandStatus first, so a command that would
 * be dimmed ends in an alert sound and userCanceledErr. That check also stands in for null checks
 * further on, since each command's enabling condition requires a view.
 */
#include "markuptools/MarkupCommands.h"

#include "documents/CTextDocument.h"
#include "documents/TextEncodings.h"
#include "find/XTResultsList.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "markuptools/CPreviewWindow.h"
#include "markuptools/CSSTextViewTools.h"
#include "markuptools/MarkupTextViewTools.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kMarkupMessages = 5003;
constexpr SInt16 kNoProblemsItem = 80;

bool HasText(CTextView* view) { return view && view->GetTextStorage() && view->GetTextStorage()->GetTextLength() > 0; }

// The test for text comes first, so a null view is never asked whether it can be modified.
bool IsModifiable(CTextView* view) { return HasText(view) && view->CanModifyText(); }

OSStatus CheckSyntax(CTextView* view) {
    XTResultsList results;
    CheckMarkupInTextView(view, results);
    auto none = Adopt(CFStringCreateFromStringListResource(nullptr, kMarkupMessages, kNoProblemsItem));
    return ReportMarkupToolResults(results, CFSTR("Markup Check Results"), CFSTR("MarkupCheckResults"), none.Get());
}

OSStatus UpdateCharset(CTextView* view) {
    CTextDocument* document = view->GetDocument();
    if (!document)
        return paramErr;
    // The charset comes from the document's current encoding; an encoding without a charset name
    // cannot be declared, so the text stays as it is.
    auto name = Adopt(CopyTextEncodingCharsetName(document->GetTextEncoding(), 0));
    if (!name || CFStringGetLength(name.Get()) == 0) {
        PlayAlertSound();
        return userCanceledErr;
    }
    return SetDeclaredCharset(name.Get(), view);
}

}  // namespace

// Tests a continuous range, so a new command needs a number between these two ends or a changed
// end.
bool IsMarkupCommand(UInt32 command) { return command >= kBalanceTagsCommand && command <= kShowPreviewCommand; }

OSStatus UpdateMarkupCommandStatus(UInt32 command, CTextView* view, bool* enabled) {
    if (!IsMarkupCommand(command))
        return eventNotHandledErr;
    switch (command) {
    // These two leave the text alone, so they also work in a view that cannot be modified.
    case kBalanceTagsCommand:
    case kCheckMarkupSyntaxCommand:
        *enabled = HasText(view);
        break;
    // Asks for a document but not for text, so an empty document can be previewed.
    case kShowPreviewCommand:
        *enabled = view && view->GetDocument();
        break;
    // The remaining commands change the text. A command added to the range lands here unless it
    // gets its own case.
    default:
        *enabled = IsModifiable(view);
        break;
    }
    return noErr;
}

OSStatus HandleMarkupCommand(CTextView* view, UInt32 command) {
    if (!IsMarkupCommand(command))
        return eventNotHandledErr;
    bool enabled = false;
    UpdateMarkupCommandStatus(command, view, &enabled);
    if (!enabled) {
        PlayAlertSound();
        return userCanceledErr;
    }
    switch (command) {
    case kBalanceTagsCommand:
        // A refusal becomes userCanceledErr; the tool has already sounded its alert when it found
        // no element.
        return BalanceTagsInTextView(view) ? noErr : userCanceledErr;
    case kCloseCurrentTagCommand:
        return CloseCurrentTagInTextView(view) ? noErr : userCanceledErr;
    case kCheckMarkupSyntaxCommand:
        return CheckSyntax(view);
    case kRemoveMarkupCommand:
        return RemoveMarkupInTextView(true, true, view);
    case kTagsToLowercaseCommand:
    case kTagsToUppercaseCommand:
        return ChangeTagCaseInTextView(command == kTagsToLowercaseCommand, view);
    case kUpdateCharsetDeclarationCommand:
        return UpdateCharset(view);
    case kFormatCSSCommand:
        return FormatCSSInTextView(view);
    case kShowPreviewCommand:
        return OpenPreviewForTextView(view);
    default:
        return eventNotHandledErr;
    }
}
