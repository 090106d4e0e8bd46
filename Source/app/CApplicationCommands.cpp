// CApplication: the commands of the application's own suite that it serves
// itself: the replacement within a string ('Q*lt'/'Repl' with 'RplS'), the
// password prompt ('Sudo'), the appearance change ('appr') and the events
// it declines ('¶erl').

#include "app/CApplication.h"

#include "documents/CDocument.h"
#include "find/CSearcher.h"
#include "find/TextSearchEvents.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "windows/XQStringEntryDialogController.h"

namespace {

constexpr DescType kOwnSuite = 'Q*lt';
constexpr AEEventID kReplaceEvent = 'Repl';
constexpr AEEventID kPasswordEvent = 'Sudo';
constexpr DescType kAppearanceSuite = 'appr';
constexpr DescType kDeclinedSuite = 0xA665726C;  // '¶erl' (Mac Roman pilcrow)
constexpr AEKeyword kSubjectKey = 'RplS';
constexpr AEKeyword kSearchTargetKey = 'FnIn';
constexpr AEKeyword kOptionsKey = 'Opts';
constexpr AEKeyword kReplacementKey = 'Repl';
constexpr OSStatus kSubjectWithTargetErr = 13403;
constexpr OSStatus kTextConversionErr = -4960;

void RaiseIf(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// The item as text; a missing item raises errAEDescNotFound.
ObjectRef<CFStringRef> RequiredText(const CAERecord& parameters, AEKeyword key) {
    CAEDesc item;
    parameters.GetParamDesc(key, item, typeUnicodeText, 0);
    CFStringRef text = item.CopyCFString(0);
    if (!text)
        RaiseOSErr(CODE_LOCATION, kTextConversionErr);
    return Adopt(text);
}

// The search settings of 'Opts': literal with every flag off, then the record's keys.
SearchParameters OptionsOf(const CAERecord& parameters) {
    SearchParameters options;
    CAEDesc record;
    if (parameters.GetParamDesc(kOptionsKey, record, typeAERecord, kAEFlagQuiet) && record.GetType() == typeAERecord)
        options.ReadFromRecord(*record.Ptr(), true);
    options.startAtTop = true;  // the whole subject
    options.selectionOnly = false;
    options.timeLimitMs = kTextSearchTimeLimitMs;  // a pattern from outside cannot stall the program
    return options;
}

}  // namespace

int CApplication::HandleOwnCommandEvent(TAEServerEvent& event) {
    const DescType suite = event.GetEventClass();
    const AEEventID id = event.GetEventID();
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    if (suite == kOwnSuite && id == kReplaceEvent && parameters.HasKey(kSubjectKey)) {
        ReplaceInString(event.GetEvent(), event.GetReply());
        return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && id == kPasswordEvent) {
        PromptForPassword(event);
        return kAEValueStatusDone;
    }
    if (suite == kAppearanceSuite) {
        AEEventID changed = id;
        BroadcastMessageWithTransientData(kMsgAppearanceChanged, nullptr, &changed);
        return kAEValueStatusDone;
    }
    if (suite == kDeclinedSuite)
        return kAEValueStatusNotHandled;
    return -1;
}

void CApplication::ReplaceInString(const AppleEvent& request, AppleEvent& reply) {
    const CAERecord& parameters = CAERecord::Over(request);
    if (parameters.HasKey(kSearchTargetKey))
        RaiseOSErr(CODE_LOCATION, kSubjectWithTargetErr);
    const SearchParameters options = OptionsOf(parameters);
    const ObjectRef<CFStringRef> subject = RequiredText(parameters, kSubjectKey);
    const ObjectRef<CFStringRef> pattern = RequiredText(parameters, keyDirectObject);
    const ObjectRef<CFStringRef> replacement = RequiredText(parameters, kReplacementKey);

    // The subject in a text of its own (line breaks made line feeds), the
    // strings unescaped in literal mode; a grep pattern is compiled, never run.
    SmartPtr<CTextStorage> text = CTextStorage::Create(nullptr);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    text->SetText(subject.Get());
    CSearcher searcher;
    searcher.Parameters() = options;
    const bool literal = options.mode != kSearchModeGrep;
    RaiseIf(searcher.SetSearchString(pattern.Get(), literal, false));
    RaiseIf(searcher.SetReplaceString(replacement.Get(), literal));
    searcher.Parameters() = options;
    RaiseIf(searcher.CompileIfNeeded());
    long count = 0, selectionStart = 0, selectionEnd = 0;
    OSErr err = noErr;
    const bool replaced =
        searcher.ReplaceAllInTextStorage(text.Get(), options, 0, text->GetTextLength(), 0, 0, false, {}, &count,
                                         &selectionStart, &selectionEnd, &err);
    RaiseIf(err);
    CAERecord& answer = CAERecord::Over(reply);
    if (!replaced || count == 0) {
        answer.PutCFString(keyDirectObject, subject.Get(), 0);  // unchanged, line breaks and all
        return;
    }
    OSStatus copyErr = noErr;
    ObjectRef<CFStringRef> result = Adopt(text->CopyTextRange(0, text->GetTextLength(), &copyErr));
    if (!result)
        RaiseOSErr(CODE_LOCATION, copyErr ? copyErr : OSStatus(memFullErr));
    answer.PutCFString(keyDirectObject, result.Get(), 0);
}

void CApplication::PromptForPassword(TAEServerEvent& event) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    ObjectRef<CFStringRef> prompt = Adopt(parameters.CopyCFString(keyDirectObject, kAEFlagQuiet));
    XQStringEntryDialogController* dialog =
        XQStringEntryDialogController::passwordEntryDialogController(prompt.Get(), CFSTR("OK"), nullptr, nullptr);
    if (!dialog)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    AppleEvent& reply = event.GetReply();
    const OSStatus status = dialog->runModal([&reply](CFStringRef entered) {
        if (entered)  // an empty password too; nothing when cancelled
            CAERecord::Over(reply).PutCFStringOrEmpty(keyDirectObject, entered, 0);
    });
    RaiseIf(status);
}
