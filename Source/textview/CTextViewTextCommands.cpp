// CZendrelTextView: the line commands of the Text menu (sort, number,
// prefix and suffix, duplicate lines, lines containing), which the
// application's obeyer runs (their dialogs and events live above this
// layer).

#include "textview/CZendrelTextView.h"

#include "textview/TextViewCommands.h"


namespace {

CZendrelTextView::LineCommandObeyer gLineCommandObeyer = nullptr;

bool IsLineCommand(UInt32 command) {
    switch (command) {
    case kCmdSortLines: case kCmdSortLinesAgain: case kCmdNumberLines: case kCmdNumberLinesAgain:
    case kCmdPrefixSuffixLines: case kCmdPrefixSuffixLinesAgain: case kCmdProcessDuplicateLines:
    case kCmdProcessDuplicateLinesAgain: case kCmdProcessLinesContaining: case kCmdProcessLinesContainingAgain:
        return true;
    default: return false;
    }
}

}  // namespace

void CZendrelTextView::SetLineCommandObeyer(LineCommandObeyer obeyer) { gLineCommandObeyer = obeyer; }

bool CZendrelTextView::IsTextCommand(UInt32 command) {
    return IsLineCommand(command) && gLineCommandObeyer;
}

OSStatus CZendrelTextView::ObeyTextCommand(UInt32 command) {
    if (!IsLineCommand(command) || !gLineCommandObeyer)
        return paramErr;
    return gLineCommandObeyer(this, command);
}
