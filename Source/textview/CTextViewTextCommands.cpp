// CZendrelTextView: the line commands of the Text menu (sort, number,
// prefix and suffix, duplicate lines, lines containing) with their dialogs
// and their "again" forms, and the quote commands. A command works on the
// whole lines of the selection, or on the whole text when nothing is
// selected; the quote commands on the selection as it is. Each change is one
// undo step named after its command, and its result is selected.

#include "textview/CZendrelTextView.h"

#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textview/TextCommandController.h"
#include "textview/TextLineTransforms.h"
#include "textview/TextViewCommands.h"

#include <cstdlib>
#include <string>

namespace {

using Field = TextCommandController::Field;

const CFStringRef kSortReverse = CFSTR("SortLines_Reverse");
const CFStringRef kSortCaseSensitive = CFSTR("SortLines_CaseSensitive");
const CFStringRef kSortNumeric = CFSTR("SortLines_Numeric");
const CFStringRef kNumberStart = CFSTR("NumberLines_StartingValue");
const CFStringRef kNumberStep = CFSTR("NumberLines_IncrementBy");
const CFStringRef kPrefix = CFSTR("PrefixLines_PrefixString");
const CFStringRef kSuffix = CFSTR("PrefixLines_SuffixString");
const CFStringRef kDuplicatesCaseSensitive = CFSTR("ProcessDuplicates_CaseSensitive");
const CFStringRef kDuplicatesRemoveAll = CFSTR("ProcessDuplicates_RemoveAllCopies");
const CFStringRef kContainingText = CFSTR("ProcessLinesContaining_Text");
const CFStringRef kContainingCaseSensitive = CFSTR("ProcessLinesContaining_CaseSensitive");
const CFStringRef kContainingKeepMatches = CFSTR("ProcessLinesContaining_KeepMatches");

struct LineCommand {
    UInt32 dialogCommand;
    UInt32 againCommand;
    CFStringRef nib;
    CFStringRef undoName;
    std::vector<Field> fields;
};

const std::vector<LineCommand>& LineCommands() {
    static const std::vector<LineCommand> commands = {
        {kCmdSortLines, kCmdSortLinesAgain, CFSTR("SortLines"), CFSTR("Sort Lines"),
         {{10, kSortReverse, true, false, nullptr},
          {11, kSortCaseSensitive, true, false, nullptr},
          {12, kSortNumeric, true, false, nullptr}}},
        {kCmdNumberLines, kCmdNumberLinesAgain, CFSTR("NumberLines"), CFSTR("Number Lines"),
         {{10, kNumberStart, false, false, CFSTR("1")}, {11, kNumberStep, false, false, CFSTR("1")}}},
        {kCmdPrefixSuffixLines, kCmdPrefixSuffixLinesAgain, CFSTR("PrefixSuffixLines"), CFSTR("Prefix/Suffix Lines"),
         {{10, kPrefix, false, false, CFSTR("")}, {11, kSuffix, false, false, CFSTR("")}}},
        {kCmdProcessDuplicateLines, kCmdProcessDuplicateLinesAgain, CFSTR("ProcessDuplicateLines"),
         CFSTR("Process Duplicate Lines"),
         {{10, kDuplicatesCaseSensitive, true, true, nullptr}, {11, kDuplicatesRemoveAll, true, false, nullptr}}},
        {kCmdProcessLinesContaining, kCmdProcessLinesContainingAgain, CFSTR("ProcessLinesContaining"),
         CFSTR("Process Lines Containing"),
         {{10, kContainingText, false, false, CFSTR("")},
          {11, kContainingCaseSensitive, true, false, nullptr},
          {12, kContainingKeepMatches, true, false, nullptr}}},
    };
    return commands;
}

const LineCommand* FindLineCommand(UInt32 command) {
    for (const LineCommand& entry : LineCommands())
        if (entry.dialogCommand == command || entry.againCommand == command)
            return &entry;
    return nullptr;
}

bool Flag(CFStringRef key, bool byDefault) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->HasPref(key) ? prefs->GetBoolean(key) : byDefault;
}

std::u16string Text(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto text = Adopt(prefs ? prefs->CopyString(key, nullptr) : nullptr);
    if (!text)
        return std::u16string();
    std::u16string units(size_t(CFStringGetLength(text.Get())), u'\0');
    CFStringGetCharacters(text.Get(), CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

long Number(CFStringRef key, long byDefault) {
    const std::u16string text = Text(key);
    const std::string digits(text.begin(), text.end());
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    return digits.empty() || (end && *end) ? byDefault : value;
}

bool IsEmptyText(CFStringRef key) { return Text(key).empty(); }

// Prefix/suffix again without either string, lines containing again without
// a string: the dialog asks for them.
bool AgainNeedsTheDialog(UInt32 command) {
    if (command == kCmdPrefixSuffixLinesAgain)
        return IsEmptyText(kPrefix) && IsEmptyText(kSuffix);
    return command == kCmdProcessLinesContainingAgain && IsEmptyText(kContainingText);
}

// The block the saved settings of the command make of the lines.
std::u16string Transform(UInt32 dialogCommand, const std::u16string& block) {
    switch (dialogCommand) {
    case kCmdSortLines:
        return SortLines(block, {Flag(kSortReverse, false), Flag(kSortCaseSensitive, false), Flag(kSortNumeric, false)});
    case kCmdNumberLines: return NumberLines(block, {Number(kNumberStart, 1), Number(kNumberStep, 1)});
    case kCmdPrefixSuffixLines: return PrefixSuffixLines(block, Text(kPrefix), Text(kSuffix));
    case kCmdProcessDuplicateLines:
        return ProcessDuplicateLines(block, {Flag(kDuplicatesCaseSensitive, true), Flag(kDuplicatesRemoveAll, false)});
    case kCmdProcessLinesContaining:
        return ProcessLinesContaining(
            block, {Text(kContainingText), Flag(kContainingCaseSensitive, false), Flag(kContainingKeepMatches, false)});
    default: return block;
    }
}

}  // namespace

bool CZendrelTextView::IsTextCommand(UInt32 command) {
    return FindLineCommand(command) || command == kCmdEducateQuotes || command == kCmdStraightenQuotes;
}

OSStatus CZendrelTextView::ObeyTextCommand(UInt32 command) {
    if (command == kCmdEducateQuotes || command == kCmdStraightenQuotes)
        return ChangeQuotes(command == kCmdEducateQuotes);
    const LineCommand* entry = FindLineCommand(command);
    if (!entry)
        return paramErr;
    if (command == entry->againCommand && !AgainNeedsTheDialog(command))
        return TransformLines(entry->dialogCommand, entry->undoName);
    const UInt32 dialogCommand = entry->dialogCommand;
    CFStringRef undoName = entry->undoName;
    // The answer goes to the view that shows the text then.
    const OSStatus status = TextCommandController::Run(
        entry->nib, entry->fields, CView::GetWindow(),
        [kept = SmartPtr<CTextStorage>(GetTextStorage()), dialogCommand, undoName] {
            if (auto* view = dynamic_cast<CZendrelTextView*>(FindLiveViewOfStorage(kept.Get())))
                ShowErrorAlert(view->TransformLines(dialogCommand, undoName));
        });
    ShowErrorAlert(status);
    return status;
}

// The whole lines of the selection (with the last one's line break), or the
// whole text without a selection.
void CZendrelTextView::GetLinesOfSelection(SInt32* start, SInt32* end) {
    SInt32 s = 0, e = 0;
    GetSelection(&s, &e);
    const SInt32 length = GetTextStorage()->GetTextLength();
    if (s == e) {
        *start = 0;
        *end = length;
        return;
    }
    *start = GetHardLineStart(s);
    const SInt32 lastLine = GetHardLineIndex(e - 1);
    *end = lastLine + 1 < GetHardLineCount() ? GetHardLineOffset(lastLine + 1) : length;
}

OSStatus CZendrelTextView::TransformLines(UInt32 dialogCommand, CFStringRef undoName) {
    if (!CanModifyText())
        return errAENotModifiable;
    SInt32 start = 0, end = 0;
    GetLinesOfSelection(&start, &end);
    return ReplaceWithTransformed(start, end, undoName,
                                  [dialogCommand](const std::u16string& block) { return Transform(dialogCommand, block); });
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
