#include "find/MultiFileSearch.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
#include "find/GrepPattern.h"
#include "find/GrepReplacementTemplate.h"
#include "find/SearchParameters.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEDocument.h"
#include "scripting/MAEWindow.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {
const CFStringRef kReplaceUndoKind = CFSTR("Replace All");
// A single match of a multi-file search stops after this long.
constexpr std::uint32_t kMatchTimeLimitMs = 10000;

struct SearchSettings {
    SearchParameters parameters;
    RECntx pattern;                            // grep mode only
    std::u16string search;
    std::optional<std::u16string> replacement;  // none for a find
    bool saveChanged = false;
};

struct Match {
    CFIndex start;
    CFIndex length;
    std::u16string replacement;  // what replaces it (a replace only)
};

std::u16string Characters(CFStringRef text) {
    std::u16string characters(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(characters.size())), characters.data());
    return characters;
}

// Line breaks become line feeds, as the documents keep them.
CFStringRef CopyWithInternalLineBreaks(CFStringRef text) {
    CFMutableStringRef converted = CFStringCreateMutableCopy(nullptr, 0, text);
    if (!converted)
        return nullptr;
    CFStringFindAndReplace(converted, CFSTR("\r\n"), CFSTR("\n"), CFRangeMake(0, CFStringGetLength(converted)), 0);
    CFStringFindAndReplace(converted, CFSTR("\r"), CFSTR("\n"), CFRangeMake(0, CFStringGetLength(converted)), 0);
    return converted;
}

// A search or replacement string of the event, made ready to search with.
CFStringRef CopyPreparedString(const CAERecord& event, AEKeyword key, bool unescape) {
    auto given = Adopt(event.CopyCFString(key, kAEFlagQuiet));
    if (!given)
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    auto unescaped = unescape ? Adopt(CFStringCreateByUnescaping(nullptr, given, false)) : given;
    if (!unescaped)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    CFStringRef prepared = CopyWithInternalLineBreaks(unescaped);
    if (!prepared)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return prepared;
}

void ReadSettings(TAEServerEvent& event, SearchSettings& settings) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    CAETempDesc options;
    if (parameters.GetParamDesc('Opts', options, typeAERecord, kAEFlagQuiet)) {
        const CAERecord& record = CAERecord::Over(options);
        settings.parameters.mode = record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet);
        settings.parameters.caseSensitive = record.GetBoolean('Case', false, kAEFlagQuiet);
        settings.parameters.entireWord = record.GetBoolean('Wrds', false, kAEFlagQuiet);
    }
    const bool grep = settings.parameters.mode == kSearchModeGrep;
    if (!grep && settings.parameters.mode != kSearchModeLiteral)
        RaiseOSErr(CODE_LOCATION, paramErr);
    settings.parameters.timeLimitMs = kMatchTimeLimitMs;
    settings.search = Characters(Adopt(CopyPreparedString(parameters, keyDirectObject, !grep)));
    if (settings.search.empty())
        RaiseOSErr(CODE_LOCATION, paramErr);
    if (grep) {
        if (OSStatus err = GrepPatternCompile(settings.parameters.caseSensitive, false, settings.search,
                                              &settings.pattern))
            RaiseOSErr(CODE_LOCATION, static_cast<OSErr>(err));
    }
    if (event.GetEventID() == 'Repl') {
        settings.replacement = Characters(Adopt(CopyPreparedString(parameters, 'Repl', !grep)));
        settings.saveChanged = AEParseSaveOption(event.GetEvent()) == kAESaveOptionSave;
    }
}

// --- Sources ---------------------------------------------------------------------------------

void AddDocument(std::vector<SmartPtr<CDocument>>& documents, CDocument* document) {
    if (!document || !document->GetTextStorage())
        return;
    for (const SmartPtr<CDocument>& known : documents) {
        if (known.Get() == document)
            return;
    }
    documents.emplace_back(document);
}

// The text documents the sources lead to, each once, in source order.
std::vector<SmartPtr<CDocument>> CollectDocuments(CAEList& sources) {
    std::vector<SmartPtr<CDocument>> documents;
    long count = sources.CountItemsOrOne();
    for (long index = 1; index <= count; ++index) {
        CAETempDesc item;
        if (!sources.GetNthDesc(index, item, typeWildCard, kAEFlagQuiet))
            continue;
        SmartPtr<AEValue> object = AEValueFromSpecifier(item);
        if (auto* window = dynamic_cast<MAEWindow*>(object.Get())) {
            long shown = window->CountDocumentsOfClass('docu');
            for (long each = 1; each <= shown; ++each) {
                SmartPtr<MAEDocument> document = window->GetDocument('docu', each);
                AddDocument(documents, dynamic_cast<CDocument*>(document.Get()));
            }
        } else {
            AddDocument(documents, dynamic_cast<CDocument*>(object.Get()));
        }
    }
    return documents;
}

// --- Matching --------------------------------------------------------------------------------

// Every match in the text, with what replaces it when replacing. A grep
// status (a pattern stopped by its time limit included) raises.
std::vector<Match> FindMatches(CFStringRef text, SearchSettings& settings) {
    const std::u16string characters = Characters(text);
    const long length = static_cast<long>(characters.size());
    std::vector<Match> matches;
    for (long position = 0; position <= length;) {
        long end = 0;
        OSErr err = noErr;
        if (!settings.parameters.FindMatch(&settings.pattern, characters.data(), length, settings.search.data(),
                                           static_cast<long>(settings.search.size()), &position, &end, &err)) {
            if (err != noErr)
                RaiseOSErr(CODE_LOCATION, err);
            break;
        }
        Match match{position, end - position, {}};
        if (settings.replacement && settings.parameters.mode == kSearchModeGrep)
            AppendGrepTemplateExpansion(*settings.pattern.LastMatch(), *settings.replacement, match.replacement);
        else if (settings.replacement)
            match.replacement = *settings.replacement;
        matches.push_back(std::move(match));
        position = end > position ? end : end + 1;
    }
    return matches;
}

// --- Results ---------------------------------------------------------------------------------

struct LineOfOffset {
    SInt32 number;
    CFIndex start;
    CFIndex end;
};

LineOfOffset FindLine(CFStringRef text, CFIndex offset) {
    const CFIndex length = CFStringGetLength(text);
    LineOfOffset line{1, 0, length};
    for (CFIndex i = 0; i < offset && i < length; ++i) {
        if (CFStringGetCharacterAtIndex(text, i) == '\n') {
            ++line.number;
            line.start = i + 1;
        }
    }
    for (CFIndex i = offset; i < length; ++i) {
        if (CFStringGetCharacterAtIndex(text, i) == '\n') {
            line.end = i;
            break;
        }
    }
    return line;
}

void PutLocation(CAERecord& record, CDocument* document) {
    OSErr err = noErr;
    auto file = Adopt(document->HasFile() ? document->CopyFileURL(&err) : nullptr);
    if (file) {
        record.PutURL('Efil', const_cast<NSURL*>(file.Get()), 0);
        return;
    }
    CAEObjectSpecifier specifier;
    if (document->MakeSpecifier(specifier, 0, nullptr, nullptr))
        record.PutParamDesc('Edoc', specifier, 0);
}

void AppendResult(CAEList& results, CDocument* document, CFStringRef text, const Match& match) {
    CAETempRecord record;
    record.PutEnum('Ersl', 'Note', 0);
    PutLocation(record, document);
    record.PutSInt32('Estr', SInt32(match.start + 1), 0);
    record.PutSInt32('Eend', SInt32(match.start + 1 + match.length), 0);
    LineOfOffset line = FindLine(text, match.start);
    record.PutSInt32('Elin', line.number, 0);
    auto lineText = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(line.start, line.end - line.start)));
    auto matched = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(match.start, match.length)));
    if (lineText)
        record.PutCFString('Etxt', lineText, 0);
    if (matched)
        record.PutCFString('Emtc', matched, 0);
    results.AppendDesc(record);
}

// --- Replacing -------------------------------------------------------------------------------

// The text from the first match to the end of the last, each match replaced.
std::u16string ReplacedSpan(const std::u16string& text, const std::vector<Match>& matches) {
    std::u16string span;
    CFIndex at = matches.front().start;
    for (const Match& match : matches) {
        span.append(text, static_cast<size_t>(at), static_cast<size_t>(match.start - at));
        span += match.replacement;
        at = match.start + match.length;
    }
    return span;
}

// Replaces every match as one undoable step; the matches' new places.
std::vector<Match> ReplaceMatches(CTextStorage* storage, CFStringRef text, const std::vector<Match>& matches) {
    const auto first = SInt32(matches.front().start);
    const auto last = SInt32(matches.back().start + matches.back().length);
    std::u16string span = ReplacedSpan(Characters(text), matches);
    if (!storage->PrepareUndo(kReplaceUndoKind, first, last, first, first))
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    if (OSErr err = storage->ReplaceRange(first, last, span.data(), SInt32(span.size())); err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
    storage->ExtendUndoRange(first + SInt32(span.size()));
    std::vector<Match> placed;
    CFIndex shift = 0;
    for (const Match& match : matches) {
        const auto replacementLength = static_cast<CFIndex>(match.replacement.size());
        placed.push_back({match.start + shift, replacementLength, {}});
        shift += replacementLength - match.length;
    }
    return placed;
}
}  // namespace

bool DoMultiFileSearchEvent(TAEServerEvent& event, CAEList& sources) {
    std::vector<SmartPtr<CDocument>> documents = CollectDocuments(sources);
    if (documents.empty())
        return false;
    SearchSettings settings;
    ReadSettings(event, settings);
    CAEList results;
    results.SetEmptyList();
    SInt32 replaced = 0;
    for (const SmartPtr<CDocument>& document : documents) {
        CTextStorage* storage = document->GetTextStorage();
        OSStatus err = noErr;
        auto text = Adopt(storage->CopyText(&err));
        if (!text)
            RaiseOSErr(CODE_LOCATION, err != noErr ? err : coreFoundationUnknownErr);
        std::vector<Match> matches = FindMatches(text, settings);
        if (!matches.empty() && settings.replacement) {
            matches = ReplaceMatches(storage, text, matches);
            text = Adopt(storage->CopyText(&err));
            if (!text)
                RaiseOSErr(CODE_LOCATION, err != noErr ? err : coreFoundationUnknownErr);
            replaced += SInt32(matches.size());
            if (settings.saveChanged && document->HasFile())
                document->Save(nullptr, &event);
        }
        for (const Match& match : matches)
            AppendResult(results, document.Get(), text, match);
    }
    CAETempRecord reply;
    reply.PutBoolean('Fnd?', results.CountItemsOrOne() > 0, 0);
    reply.PutParamDesc('MLst', results, 0);
    if (settings.replacement)
        reply.PutSInt32('Rcnt', replaced, 0);
    event.SetResultDesc(reply, false);
    event.SetReplyType(typeAERecord, 0);
    return true;
}
