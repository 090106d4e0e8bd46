#include "find/MultiFileSearch.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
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
#include <cwctype>
#include <vector>

namespace {
constexpr OSType kModeLiteral = 'Ltrl';
constexpr OSType kModeGrep = 'Grep';
const CFStringRef kReplaceUndoKind = CFSTR("Replace All");

struct SearchSettings {
    ObjectRef<CFStringRef> search;
    ObjectRef<CFStringRef> replacement;  // null for a find
    bool caseSensitive = false;
    bool entireWord = false;
    bool saveChanged = false;
};

struct Match {
    CFIndex start;
    CFIndex length;
};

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
CFStringRef CopyPreparedString(const CAERecord& event, AEKeyword key) {
    auto given = Adopt(event.CopyCFString(key, kAEFlagQuiet));
    if (!given)
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    auto unescaped = Adopt(CFStringCreateByUnescaping(nullptr, given, false));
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
    OSType mode = kModeLiteral;
    if (parameters.GetParamDesc('Opts', options, typeAERecord, kAEFlagQuiet)) {
        const CAERecord& record = CAERecord::Over(options);
        mode = record.GetEnum('SMod', kModeLiteral, kAEFlagQuiet);
        settings.caseSensitive = record.GetBoolean('Case', false, kAEFlagQuiet);
        settings.entireWord = record.GetBoolean('Wrds', false, kAEFlagQuiet);
    }
    if (mode == kModeGrep)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    settings.search = Adopt(CopyPreparedString(parameters, keyDirectObject));
    if (CFStringGetLength(settings.search) == 0)
        RaiseOSErr(CODE_LOCATION, paramErr);
    if (event.GetEventID() == 'Repl') {
        settings.replacement = Adopt(CopyPreparedString(parameters, 'Repl'));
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

bool IsWordCharacter(UniChar c) { return c == '_' || std::iswalnum(wint_t(c)); }

bool IsWholeWord(CFStringRef text, CFIndex length, const Match& match) {
    if (match.start > 0 && IsWordCharacter(CFStringGetCharacterAtIndex(text, match.start - 1)))
        return false;
    CFIndex end = match.start + match.length;
    return end >= length || !IsWordCharacter(CFStringGetCharacterAtIndex(text, end));
}

std::vector<Match> FindMatches(CFStringRef text, const SearchSettings& settings) {
    std::vector<Match> matches;
    const CFIndex length = CFStringGetLength(text);
    const CFStringCompareFlags options = settings.caseSensitive ? CFStringCompareFlags(0) : CFStringCompareFlags(kCFCompareCaseInsensitive);
    CFIndex from = 0;
    CFRange found;
    while (from < length &&
           CFStringFindWithOptions(text, settings.search, CFRangeMake(from, length - from), options, &found)) {
        Match match{found.location, found.length};
        if (!settings.entireWord || IsWholeWord(text, length, match)) {
            matches.push_back(match);
            from = found.location + std::max<CFIndex>(found.length, 1);
        } else {
            from = found.location + 1;
        }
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
std::vector<UniChar> ReplacedSpan(CFStringRef text, const std::vector<Match>& matches, CFStringRef replacement) {
    std::vector<UniChar> span;
    const CFIndex replacementLength = CFStringGetLength(replacement);
    std::vector<UniChar> replacementChars(static_cast<size_t>(replacementLength));
    CFStringGetCharacters(replacement, CFRangeMake(0, replacementLength), replacementChars.data());
    CFIndex at = matches.front().start;
    for (const Match& match : matches) {
        std::vector<UniChar> between(static_cast<size_t>(match.start - at));
        CFStringGetCharacters(text, CFRangeMake(at, match.start - at), between.data());
        span.insert(span.end(), between.begin(), between.end());
        span.insert(span.end(), replacementChars.begin(), replacementChars.end());
        at = match.start + match.length;
    }
    return span;
}

// Replaces every match as one undoable step; the matches' new places.
std::vector<Match> ReplaceMatches(CTextStorage* storage, CFStringRef text, const std::vector<Match>& matches,
                                  CFStringRef replacement) {
    const auto first = SInt32(matches.front().start);
    const auto last = SInt32(matches.back().start + matches.back().length);
    std::vector<UniChar> span = ReplacedSpan(text, matches, replacement);
    if (!storage->PrepareUndo(kReplaceUndoKind, first, last, first, first))
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    if (OSErr err = storage->ReplaceRange(first, last, span.data(), SInt32(span.size())); err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
    storage->ExtendUndoRange(first + SInt32(span.size()));
    std::vector<Match> placed;
    const CFIndex replacementLength = CFStringGetLength(replacement);
    CFIndex shift = 0;
    for (const Match& match : matches) {
        placed.push_back({match.start + shift, replacementLength});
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
            matches = ReplaceMatches(storage, text, matches, settings.replacement);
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
