/*
 * Routes find commands either to the open document or to an Apple event that carries the whole
 * request. DoFindCommand decides by the command and by the multi-file switch in the settings;
 * FindAllInDocument handles the local case, and SendMultiFileRequest builds and sends the event.
 * The helpers above them translate the stored settings into event parameters, mostly leaving out
 * values that equal the defaults. Failures are raised as exceptions.
 */
#include "compare/CTolvarFindManager.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPreferences.h"
#include "documents/CDocument.h"
#include "find/SearchParameters.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/VBuffer.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CTempAppleEvent.h"
#include "transforms/NewTextDocument.h"

namespace {

constexpr AEEventClass kOwnSuite = 'Q*lt';

// Commands not named here, among them find all, are sent as 'Find'.
AEEventID RequestEventFor(int command) {
    if (command == kFindCommandMultiFileReplace)
        return 'Repl';
    if (command == kFindCommandExtract || command == kFindCommandMultiFileExtract)
        return 'Extr';
    return 'Find';
}

// The find options of the settings: 'SMod' when not literal, the booleans only when set.
void PutFindOptions(const CAERecord& settings, CAERecord& options) {
    SearchParameters parameters;
    parameters.ReadFromRecord(settings, true);
    if (parameters.mode != kSearchModeLiteral)
        options.PutEnum('SMod', parameters.mode, 0);
    const std::pair<AEKeyword, bool> flags[] = {
        {'STop', parameters.startAtTop},   {'Wrap', parameters.wrapAround},
        {'Rvrs', parameters.backwards},     {'Case', parameters.caseSensitive},
        {'Wrds', parameters.entireWord},    {'ExSl', parameters.extendSelection},
    };
    // An option that is off is not written at all, so the receiver has to take a missing key as
    // false.
    for (const auto& [key, on] : flags)
        if (on)
            options.PutBoolean(key, true, 0);
}

// The multi-file options that differ from the request's defaults, in order.
void PutMultiFileFlags(const CAERecord& multiFile, CAERecord& event) {
    // Pairs a key with the value the receiver assumes when the key is absent.
    struct Flag {
        AEKeyword key;
        bool byDefault;
    };
    const Flag flags[] = {{'Recu', true}, {'(..)', false}, {'Invi', false},
                          {'TxtO', true}, {'Excl', false}, {'Cmp?', true}};
    for (const Flag& flag : flags) {
        // Compared with the default and not with false: 'Recu' set to false differs from its
        // default true and is sent, while 'Invi' set to false is left out.
        const bool setting = multiFile.GetBoolean(flag.key, false, kAEFlagQuiet);
        if (setting != flag.byDefault)
            event.PutBoolean(flag.key, setting, 0);
    }
}

// The filter without its name entry.
void PutFilterWithoutName(const CAERecord& multiFile, CAERecord& options) {
    // GetParamDesc fills this separate descriptor, which is then edited and put into the options.
    CAETempDesc filter;
    if (!multiFile.GetParamDesc('Filt', filter, typeAERecord, kAEFlagQuiet))
        return;
    // Quiet, because a filter without a name is fine too.
    CAERecord::Over(filter).DeleteParam('pnam', kAEFlagQuiet);
    options.PutParamDesc('Filt', filter, 0);
}

OSType SaveOptionPreference() {
    auto value = Adopt(CFPreferencesCopyAppValue(CFSTR("FindDialog_MultiFileSearchOptions"),
                                                 kCFPreferencesCurrentApplication));
    // Four characters and the terminator. Longer strings do not fit and fail the conversion, and
    // shorter ones leave code[3] at zero, so exactly four Mac OS Roman bytes are accepted. They
    // are packed first byte highest: "ABCD" gives 0x41424344. The casts to UInt8 keep bytes above
    // 0x7F from being sign-extended.
    char code[5] = {};
    if (value && CFGetTypeID(value.Get()) == CFStringGetTypeID() &&
        CFStringGetCString(static_cast<CFStringRef>(value.Get()), code, sizeof code, kCFStringEncodingMacRoman) &&
        code[3] != 0)
        return OSType(UInt8(code[0])) << 24 | OSType(UInt8(code[1])) << 16 | OSType(UInt8(code[2])) << 8 |
               OSType(UInt8(code[3]));
    return 0x3F3F3F3F;  // "????"
}

// The title of an extract's document: the localized format with the search string.
ObjectRef<CFStringRef> ExtractTitle(const CAERecord& settings) {
    auto format = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("EXTRACT_WINDOW_TITLE"),
                                                    CFSTR(""), nullptr));
    // Without a usable format the title is null, and the document is made without one.
    if (!format || CFStringGetLength(format) == 0)
        return {};
    // The search string may be absent; empty text then stands in, so that the format is never
    // given a null object.
    auto search = Adopt(settings.CopyCFString(keyDirectObject, kAEFlagQuiet));
    return Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, search ? search.Get() : CFSTR("")));
}

}  // namespace

CTolvarFindManager::CTolvarFindManager(FindPasteboard pasteboard) : CFindManager(std::move(pasteboard)) {}

CTolvarFindManager::~CTolvarFindManager() = default;

bool CTolvarFindManager::MultiFileSwitch() const {
    return CAERecord::Over(MultiFileSettings()).GetBoolean('MFS?', false, kAEFlagQuiet);
}

// The switch matters only for find, find all and extract; the multi-file commands send a request
// whatever it says, and the remaining commands go to the base class. selectionOnly has no effect
// on a request that is sent.
bool CTolvarFindManager::DoFindCommand(CTextView* target, int command, bool selectionOnly) {
    switch (command) {
        case kFindCommandFind:
            if (!MultiFileSwitch())
                return CFindManager::DoFindCommand(target, command, selectionOnly);
            return SendMultiFileRequest(target, command);
        case kFindCommandFindAll:
        case kFindCommandExtract:
            if (MultiFileSwitch())
                return SendMultiFileRequest(target, command);
            return FindAllInDocument(target, command, selectionOnly);
        case kFindCommandMultiFileFind:
        case kFindCommandMultiFileReplace:
        case kFindCommandMultiFileExtract:
            return SendMultiFileRequest(target, command);
        default:
            return CFindManager::DoFindCommand(target, command, selectionOnly);
    }
}

bool CTolvarFindManager::FindAllInDocument(CTextView* target, int command, bool selectionOnly) {
    // Raised before any work, since the search below needs a view.
    if (!target)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    // Only an extract collects the matches; for find all the search gets a null buffer.
    std::unique_ptr<VBuffer> extract = command == kFindCommandExtract ? std::make_unique<VBuffer>() : nullptr;
    // Leaving here means that no document is opened and the start-at-top setting stays as it was.
    if (!FindAllInView(target, selectionOnly, extract.get()))
        return false;
    if (extract) {
        auto text = Adopt(extract->CreateCFString());
        auto title = ExtractTitle(CAERecord::Over(Settings()));
        OSErr err = noErr;
        NewTextDocumentWithText(text, title, &err);
        if (err)
            RaiseOSErr(CODE_LOCATION, err);
    }
    ClearStartAtTop();
    return true;
}

// Builds the event in steps: search string, options, places to search, then the extras of a
// replace. With the switch on, places and filter come from the multi-file settings; with it off,
// the target's text is the single place. The answer is false in both cases, also after a
// successful send.
bool CTolvarFindManager::SendMultiFileRequest(CTextView* target, int command) {
    const CAERecord& settings = CAERecord::Over(Settings());
    const CAERecord& multiFile = CAERecord::Over(MultiFileSettings());
    // Read once, so that the places, the options and the way of sending agree with each other.
    const bool multiFileOn = MultiFileSwitch();
    OSErr err = noErr;
    CTempAppleEvent event(kOwnSuite, RequestEventFor(command), &err);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    CAETempDesc search;
    if (settings.GetParamDesc(keyDirectObject, search, typeUnicodeText, kAEFlagQuiet))
        event.PutParamDesc(keyDirectObject, search, 0);
    CAETempRecord options;
    PutFindOptions(settings, options);
    CAETempDesc places;
    if (multiFileOn) {
        PutMultiFileFlags(multiFile, event);
        multiFile.GetParamDesc('FnIn', places, typeWildCard, 0);
        PutFilterWithoutName(multiFile, options);
    } else {
        // Reached only by the explicit multi-file commands, since DoFindCommand sends the others
        // here only with the switch on. A document is then required, as it is the place to search.
        if (!target)
            RaiseOSErr(CODE_LOCATION, errAECoercionFail);
        CAEObjectSpecifier text;
        MakeFindTargetSpecifier(target, false, text);
        // The place is wrapped in a list of one entry.
        CAEList::Over(places).SetEmptyList();
        CAEList::Over(places).AppendDesc(text);
    }
    if (command == kFindCommandMultiFileReplace) {
        CAETempDesc replacement;
        // Without a replacement string the parameter is simply left out.
        if (settings.GetParamDesc('Repl', replacement, typeUnicodeText, kAEFlagQuiet))
            event.PutParamDesc('Repl', replacement, 0);
        event.PutEnum('savo', SaveOptionPreference(), 0);
        options.PutBoolean('Orsl', true, 0);
    }
    event.PutParamDesc('FnIn', places, 0);
    // PutFindOptions has written these for a search in one text; they are taken out again for a
    // search over several places, quietly because options that are off were never put in.
    if (multiFileOn)
        for (AEKeyword key : {'STop', 'Wrap', 'Rvrs'})
            options.DeleteParam(key, kAEFlagQuiet);
    // Has to follow all changes to options, which are complete only now.
    event.PutParamDesc('Opts', options, 0);
    if (multiFileOn) {
        // Sent without waiting, so the outcome of the search is not known here.
        event.SendDiscardingReply(kAENoReply);
    } else {
        CTempAppleEvent reply;
        // For the single document the call blocks until the reply arrives, with no time limit; the
        // reply's content is not read.
        event.Send(reply.Ptr(), kAEWaitReply | kAECanInteract | kAECanSwitchLayer, kAENormalPriority, kNoTimeOut);
    }
    return false;
}
