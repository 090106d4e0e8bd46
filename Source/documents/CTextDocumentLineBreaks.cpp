// A text document and the line breaks of a file read with mixed breaks or
// NUL characters: the question its first save asks, and the breaks it writes.

#include "documents/CTextDocument.h"

#include "CoreFoundation/ModalAnswers.h"
#include "foundation/ObjectRef.h"
#include "foundation/StFlag.h"
#include "scripting/AEDispatcher.h"
#include "scripting/TAEServerEvent.h"

namespace {

using LineBreakWriting = CTextDocument::LineBreakWriting;

constexpr AEEventClass kCoreSuite = 'core';
constexpr AEEventID kSaveEvent = 'save';

// AskModalQuestion's answer is compared with these values, so they must follow the order of
// question.buttons in AskHowToWriteLineBreaks: 0 is Make Uniform, 1 Keep Line Breaks and 2 Cancel.
enum : int { kMakeUniformButton, kKeepLineBreaksButton, kCancelButton };

bool HasIrregularBreaks(const TextFileReadAccount& account) {
    return account.mixedLineBreaks || account.nulCharacters > 0;
}

// What a script's save says with its 'savo'; undecided for another event, or 'ask '.
LineBreakWriting ScriptedAnswerOf(TAEServerEvent* event) {
    // A save can come without an event, so the null test has to precede the class and ID tests.
    if (!event || event->GetEventClass() != kCoreSuite || event->GetEventID() != kSaveEvent)
        return LineBreakWriting::undecided;
    switch (AEParseSaveOption(event->GetEvent())) {
        case kAESaveOptionSave:
            return LineBreakWriting::uniform;
        case kAESaveOptionDontSave:
            return LineBreakWriting::asRead;
        default:
            return LineBreakWriting::undecided;
    }
}

const char* StyleName(int style) {
    switch (style) {
        case kLineBreakStyleCR:
            return "CR";
        case kLineBreakStyleCRLF:
            return "CRLF";
        case kLineBreakStyleUnicode:
            return "Unicode line separators";
        default:
            return "LF";
    }
}

// Needs an account that HasIrregularBreaks accepts: the last return is reached by elimination and
// would report NUL characters even for a count of zero.
std::string WhatTheFileHas(const TextFileReadAccount& account) {
    if (account.mixedLineBreaks && account.nulCharacters > 0)
        return "mixed line breaks and NUL characters";
    if (account.mixedLineBreaks)
        return "mixed line breaks";
    return "NUL characters, so it may not be a text file";
}

// The question of the first save: undecided when the user cancels.
LineBreakWriting AskHowToWriteLineBreaks(const std::string& name, const TextFileReadAccount& account, int style) {
    const std::string styleName = StyleName(style);
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    question.title = "The file \u201C" + name + "\u201D has " +
                     WhatTheFileHas(account) + ". Make all line breaks the same when saving?";
    question.informativeText = "Making them the same writes every line break as " + styleName +
                               ". Keeping them writes each line\u2019s break back as it was read; new line breaks "
                               "are " + styleName + ".";
    question.buttons = {"Make Uniform", "Keep Line Breaks", "Cancel"};
    question.defaultButton = kKeepLineBreaksButton;
    question.cancelButton = kCancelButton;
    // Only the first two buttons decide anything; Cancel and every other answer become undecided,
    // which DecideLineBreakWriting turns into userCanceledErr.
    switch (AskModalQuestion(question)) {
        case kMakeUniformButton:
            return LineBreakWriting::uniform;
        case kKeepLineBreaksButton:
            return LineBreakWriting::asRead;
        default:
            return LineBreakWriting::undecided;
    }
}

}  // namespace

bool CTextDocument::Save(AEFileRecord* file, TAEServerEvent* event) {
    // The answer must be in the field before the base class saves, because DecideLineBreakWriting
    // takes no event and reads the script's choice from there.
    StValueChanger<LineBreakWriting> scripted(fScriptedLineBreakWriting, ScriptedAnswerOf(event));
    return CDocument::Save(file, event);
}

OSStatus CTextDocument::WriteToFile(AEFileRecord& file) {
    // The decision comes before the base class touches the file, so a cancelled question leaves
    // the file as it was.
    if (OSStatus status = DecideLineBreakWriting())
        return status;
    return CDocument::WriteToFile(file);
}

OSStatus CTextDocument::DecideLineBreakWriting() {
    if (!HasIrregularBreaks(fReadAccount))
        return noErr;
    // A script's answer is looked at before the remembered one and replaces it. If the user chose
    // to keep the breaks and a script then saves with 'yes ', the field changes from asRead to
    // uniform, and a later save that finds it set does not ask.
    if (fScriptedLineBreakWriting != LineBreakWriting::undecided) {
        fLineBreakWriting = fScriptedLineBreakWriting;
        return noErr;
    }
    if (fLineBreakWriting != LineBreakWriting::undecided)
        return noErr;
    auto name = Adopt(CopyDisplayName());
    fLineBreakWriting = AskHowToWriteLineBreaks(name ? CFStringGetUTF8(name) : std::string(), fReadAccount,
                                                fLineBreakStyle);
    // Cancelling leaves the field undecided, so the next save asks again instead of reusing the
    // refusal.
    return fLineBreakWriting == LineBreakWriting::undecided ? OSStatus(userCanceledErr) : OSStatus(noErr);
}

std::u16string CTextDocument::TextWithLineBreaksToWrite(std::u16string_view text) const {
    // Undecided is written like uniform. That is the normal state of a file with regular breaks,
    // since DecideLineBreakWriting returns for it without setting the field. Apply also gets the
    // style, which it needs for breaks that were not in the file.
    if (fLineBreakWriting == LineBreakWriting::asRead)
        return fOriginalLineBreaks.Apply(text, fLineBreakStyle);
    return TextWithLineBreakStyle(text, fLineBreakStyle);
}
