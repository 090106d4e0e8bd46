// CZendrelTextView: the line commands of the Text menu (sort, number,
// prefix and suffix, duplicate lines, lines containing), which the
// application's obeyer runs (their dialogs and events live above this
// layer), and the quote commands, which change the selection as it is (the
// whole text without one) as one undo step named after the command.

#include "textview/CZendrelTextView.h"

#include "foundation/ErrorAlerts.h"
#include "textview/TextLineTransforms.h"
#include "textview/TextViewCommands.h"

#include <string>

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
    return (IsLineCommand(command) && gLineCommandObeyer) || command == kCmdEducateQuotes ||
           command == kCmdStraightenQuotes;
}

OSStatus CZendrelTextView::ObeyTextCommand(UInt32 command) {
    if (command == kCmdEducateQuotes || command == kCmdStraightenQuotes)
        return ChangeQuotes(command == kCmdEducateQuotes);
    if (!IsLineCommand(command) || !gLineCommandObeyer)
        return paramErr;
    return gLineCommandObeyer(this, command);
}

OSStatus CZendrelTextView::ChangeQuotes(bool educate) {
    if (!CanModifyText())
        return errAENotModifiable;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    if (start == end) {
        start = 0;
        end = GetTextStorage()->GetTextLength();
    }
    return ReplaceWithTransformed(start, end, educate ? CFSTR("Educate Quotes") : CFSTR("Straighten Quotes"),
                                  educate ? EducateQuotes : StraightenQuotes);
}

OSStatus CZendrelTextView::ReplaceWithTransformed(SInt32 start, SInt32 end, CFStringRef undoName,
                                                  const std::function<std::u16string(const std::u16string&)>& change) {
    OSStatus err = noErr;
    auto text = Adopt(GetTextStorage()->CopyText(&err));
    if (!text)
        return err ? err : OSStatus(memFullErr);
    std::u16string block(size_t(end - start), u'\0');
    CFStringGetCharacters(text.Get(), CFRangeMake(start, end - start), reinterpret_cast<UniChar*>(block.data()));
    const std::u16string changed = change(block);
    if (changed == block)
        return noErr;
    auto replacement = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(changed.data()),
                                                          CFIndex(changed.size())));
    if (!replacement)
        return memFullErr;
    return ReplaceRange(replacement.Get(), start, end, undoName, true);
}
