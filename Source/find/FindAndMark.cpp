/*
 * Finds all matches first and only then turns them into markers. FindAndMarkInTextStorage compiles
 * the pattern, holds the storage's characters while CollectMarks gathers positions and names, and
 * lets go of them before it changes a marker. A failed compile or search therefore returns before
 * the markers are touched.
 */
#include "find/FindAndMark.h"

#include "find/GrepPattern.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"

#include <string>
#include <vector>

namespace {

// Typed as CFIndex because std::min needs both arguments to be of one type.
constexpr CFIndex kMarkerNameLimit = 256;

struct Mark {
    long start, end;
    ObjectRef<CFStringRef> name;
};

std::u16string Characters(CFStringRef text) {
    std::u16string characters(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(characters.size())), characters.data());
    return characters;
}

CFStringRef CopyMarkerName(const RECntx& pattern, const RECntx& nameTemplate) {
    CFStringRef expanded = GrepPatternCopyReplacementString(&pattern, &nameTemplate);
    if (!expanded)
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    const CFIndex length = std::min(CFStringGetLength(expanded), kMarkerNameLimit);
    return CFStringCreateWithSubstring(nullptr, expanded, CFRangeMake(0, length));
}

// Every non-empty match with its name, or a status.
OSErr CollectMarks(RECntx& pattern, const RECntx& nameTemplate, const UniChar* text, long length,
                   std::vector<Mark>& marks) {
    long position = 0;
    while (position <= length) {
        long start = 0, end = 0;
        OSStatus status = GrepPatternMatch(&pattern, false, false, text, position, length, &start, &end, nullptr,
                                           kFindAndMarkTimeLimitMs);
        if (status == kGrepNoMatchErr)
            return noErr;
        if (status != noErr)
            return static_cast<OSErr>(status);
        // The name is made before the next search, because CopyMarkerName gets no text and draws
        // on the match held in the pattern.
        if (end > start)
            marks.push_back({start, end, Adopt(CopyMarkerName(pattern, nameTemplate))});
        // Steps past an empty match at the search position, which would otherwise be found again:
        // end 5 at position 5 gives 6.
        position = end > position ? end : position + 1;
    }
    return noErr;
}

}  // namespace

bool FindAndMarkInTextStorage(CTextStorage* storage, CFStringRef searchPattern, CFStringRef namePattern,
                              bool clearFirst, OSErr* err) {
    *err = noErr;
    if (!storage || !searchPattern || !namePattern) {
        *err = paramErr;
        return false;
    }
    RECntx pattern, nameTemplate;
    if ((*err = static_cast<OSErr>(GrepPatternCompile(false, false, Characters(searchPattern), &pattern))) != noErr)
        return false;
    GrepPatternInitLiteral(Characters(namePattern), &nameTemplate);
    std::vector<Mark> marks;
    {
        StTextCharacters characters(storage);
        const UniChar* text = characters.GetCharacters(err);
        // A null pointer is a failure only when there is text; an empty storage goes on with an
        // empty string.
        if (!text && characters.GetLength() > 0)
            return false;
        if ((*err = CollectMarks(pattern, nameTemplate, text ? text : u"", characters.GetLength(), marks)) != noErr)
            return false;
    }
    // Also runs when nothing matched: the old markers go and the result is false.
    if (clearFirst)
        storage->ClearMarkers();
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& mark = marks[i];
        // True for the final mark alone: of three marks, the one with i = 2.
        const bool last = i + 1 == marks.size();
        if ((*err = storage->AddMarker(static_cast<SInt32>(mark.start), static_cast<SInt32>(mark.end), mark.name,
                                       last)) != noErr)
            return false;
    }
    return !marks.empty();
}
