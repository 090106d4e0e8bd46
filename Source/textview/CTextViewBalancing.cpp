// CTextView: the double-click balancing of brackets, quotes and markup tags
// (the engine's word-selection hook). With the preference
// DoubleClickToBalance on, a double-click on a bracket selects the balanced
// range, on a quote the string it delimits (by the colouring runs), and on the
// angle bracket of a tag from that tag to its partner.

#include "textview/CTextView.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "textengine/PEEditing.h"

#include <vector>

namespace {

// Works out what a double-click selects when it lands on a bracket, a quote or a tag.
// BalanceForDoubleClickHook filters the clicks and passes the accepted ones to
// BalanceForDoubleClick, which tries brackets first by scanning characters in FindBalancedRange,
// then quotes and tags by the storage's runs. Ranges come back through the out pointers as
// half-open offsets, and false means that no range was found. The two flags below are shared by
// the hook, which fills them from the preference on its first call, and SetBalancesOnDoubleClick,
// which overrides them.
bool sBalanceOnDoubleClick = false;
bool sBalanceSettingRead = false;

// An opener and its closer share an index in the two tables, and that equality is how a match is
// recognised. The loops below count to 5, so a new pair needs both tables and both loops changed.
constexpr UniChar kOpeners[] = {'(', '[', '{', 0x2018, 0x201C};
constexpr UniChar kClosers[] = {')', ']', '}', 0x2019, 0x201D};

int OpenerIndex(UniChar c) {
    for (int i = 0; i < 5; ++i)
        if (kOpeners[i] == c)
            return i;
    return -1;
}

int CloserIndex(UniChar c) {
    for (int i = 0; i < 5; ++i)
        if (kClosers[i] == c)
            return i;
    return -1;
}

bool IsBracket(UniChar c) { return OpenerIndex(c) >= 0 || CloserIndex(c) >= 0; }

// Read afresh on each call, unlike the cached double-click flag, so a changed preference counts
// from the next double-click. Without a preference manager the delimiters are left out.
bool IncludesDelimiters() {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(CFSTR("BalanceIncludesDelimiters"));
}

// A null kind equals no name, so callers may pass the kind of a run that has none.
bool KindIs(CFStringRef kind, const char* name) {
    if (!kind)
        return false;
    CFStringRef wanted = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    const bool same = CFStringCompare(kind, wanted, 0) == kCFCompareEqualTo;
    CFRelease(wanted);
    return same;
}

// Kinds of runs by their names (the common prefix left out).
const char* const kSingleString = "com.orvane.xqlm.single-string";
const char* const kDoubleString = "com.orvane.xqlm.double-string";
const char* const kAttributeValue = "com.orvane.xqlm.html.attribute-value";
const char* const kCode = "com.orvane.xqlm.code";
const char* const kPCData = "com.orvane.xqlm.sgml-pcdata";

// A tag kind, its partner, and whether the partner follows it.
struct TagPair {
    const char* kind;
    const char* partner;
    bool forwards;
};
// The first column holds the opening kind and the second its ending kind; FindTagPair derives the
// search direction from the column that matched.
constexpr const char* kTagKinds[][2] = {
    {"com.orvane.xqlm.sgml-cdata", "com.orvane.xqlm.sgml-cdata-end"},
    {"com.orvane.xqlm.sgml-open-tag", "com.orvane.xqlm.sgml-close-tag"},
    {"com.orvane.xqlm.html.anchor", "com.orvane.xqlm.html.anchor-end"},
    {"com.orvane.xqlm.html.image", "com.orvane.xqlm.html.image-end"},
    {"com.orvane.xqlm.html.script", "com.orvane.xqlm.html.script-end"},
    {"com.orvane.xqlm.html.style", "com.orvane.xqlm.html.style-end"},
    {"com.orvane.xqlm.html.vbs-start", "com.orvane.xqlm.html.vbs-end"},
    {"com.orvane.xqlm.html.ruby", "com.orvane.xqlm.html.ruby-end"},
    {"com.orvane.xqlm.html.jsp", "com.orvane.xqlm.html.jsp-end"},
    {"com.orvane.xqlm.html.php", "com.orvane.xqlm.html.php-end"},
};

// Looks the kind up in both columns. An sgml-close-tag, for instance, yields the partner
// sgml-open-tag with forwards false. When nothing matches, *out is left as it was.
bool FindTagPair(CFStringRef kind, TagPair* out) {
    for (const auto& pair : kTagKinds) {
        if (KindIs(kind, pair[0])) {
            *out = {pair[0], pair[1], true};
            return true;
        }
        if (KindIs(kind, pair[1])) {
            *out = {pair[1], pair[0], false};
            return true;
        }
    }
    return false;
}

bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' ||
           language == 'XML ';
}

// One stretch of text with a single language and kind, covering [start, end()). The kind is not
// released here.
struct Run {
    OSType language = 0;
    CFStringRef kind = nullptr;
    SInt32 start = 0, length = 0;
    SInt32 end() const { return start + length; }
};

// An empty run counts as no run, because the scans below step to end() and would stand still on a
// run of length 0.
bool RunAt(CTextStorage* storage, SInt32 offset, Run* run) {
    return storage->GetRunAtOffset(offset, &run->language, &run->kind, &run->start, &run->length) &&
           run->length > 0;
}

}  // namespace

// Looks at the character at offset, then at the one before it. In "(a)" offset 0 finds the opener
// and offset 3 the closer at 2; both give 0 to 3 with delimiters and 1 to 2 without.
bool CTextView::FindBalancedRange(SInt32 offset, bool includeDelimiters, SInt32* outStart, SInt32* outEnd) {
    const SInt32 length = TextLength();
    // The partner of the delimiter at `from`, stepping by step (+1 from an
    // opener, -1 from a closer) over nested pairs; -1 when they do not balance.
    auto match = [&](SInt32 from, int step) -> SInt32 {
        // Going backwards the roles swap: closers nest and openers end them, so one loop serves
        // both directions.
        auto same = step > 0 ? OpenerIndex : CloserIndex;
        auto other = step > 0 ? CloserIndex : OpenerIndex;
        std::vector<int> stack{same(CharAt(from))};
        for (SInt32 i = from + step; i >= 0 && i < length; i += step) {
            const UniChar c = CharAt(i);
            if (int nested = same(c); nested >= 0) {
                stack.push_back(nested);
            } else if (int ending = other(c); ending >= 0) {
                // Crossed pairs fail instead of being skipped: in "([)]" the scan from 0 meets ")"
                // while "[" is on top of the stack, and gives up.
                if (stack.back() != ending)
                    return -1;
                stack.pop_back();
                if (stack.empty())
                    return i;
            }
        }
        return -1;
    };
    SInt32 open = -1, close = -1;
    for (SInt32 at : {offset, offset - 1}) {
        if (at < 0 || at >= length)
            continue;
        const UniChar c = CharAt(at);
        if (OpenerIndex(c) >= 0) {
            open = at;
            close = match(at, 1);
        } else if (CloserIndex(c) >= 0) {
            close = at;
            open = match(at, -1);
        } else {
            continue;
        }
        // The first bracket seen decides. If it has no partner, the character before it is not
        // tried instead.
        break;
    }
    if (open < 0 || close < 0)
        return false;
    *outStart = includeDelimiters ? open : open + 1;
    *outEnd = includeDelimiters ? close + 1 : close;
    return true;
}

bool CTextView::BalanceForDoubleClickHook(int kind, SInt32 start, SInt32 end, SInt32* outStart, SInt32* outEnd,
                                          PEView* pane, PERec*) {
    // The preference is read only once; later changes have to come through
    // SetBalancesOnDoubleClick.
    if (!sBalanceSettingRead) {
        CPrefManager* prefs = CPrefManager::Shared();
        sBalanceOnDoubleClick = prefs && prefs->GetBoolean(CFSTR("DoubleClickToBalance"));
        sBalanceSettingRead = true;
    }
    CTextView* view = ViewOfPane(pane);
    // Only kind 1 with an empty range inside the text goes on. An offset equal to the text length
    // is refused, so CharAt(click) below has a character to read.
    if (!sBalanceOnDoubleClick || kind != 1 || !view || start != end || start < 0 || start >= view->TextLength())
        return false;
    return view->BalanceForDoubleClick(start, outStart, outEnd);
}

// Marking the setting as read keeps the hook's first call from overwriting this value with the
// preference. The preference itself is not written.
void CTextView::SetBalancesOnDoubleClick(bool balances) {
    sBalanceOnDoubleClick = balances;
    sBalanceSettingRead = true;
}

bool CTextView::BalanceForDoubleClick(SInt32 click, SInt32* outStart, SInt32* outEnd) {
    const bool delimiters = IncludesDelimiters();
    // Brackets.
    if (IsBracket(CharAt(click)) || (click > 0 && IsBracket(CharAt(click - 1)))) {
        // A bracket at or before the click settles the matter: when it does not balance there is
        // an alert sound, and quotes and tags are not tried.
        if (FindBalancedRange(click, delimiters, outStart, outEnd))
            return true;
        PlayAlertSound();
        return false;
    }
    // The quote or tag character: at the click, else before it.
    auto isCandidate = [](UniChar c) { return c == '\'' || c == '"' || c == '<' || c == '>'; };
    SInt32 candidate = -1;
    if (isCandidate(CharAt(click)))
        candidate = click;
    else if (click > 0 && CharAt(click) != 0 && isCandidate(CharAt(click - 1)))
        candidate = click - 1;
    if (candidate < 0)
        return false;
    const UniChar c = CharAt(candidate);
    const UniChar escape = candidate > 0 ? CharAt(candidate - 1) : 0;
    CTextStorage* storage = fTextStorage.Get();
    Run run;
    if (c == '\'' || c == '"') {
        // A quote after a backslash delimits nothing. The run is looked up at the click, not at
        // the candidate, so a click just behind an opening quote looks inside the string.
        if (escape == '\\' || !RunAt(storage, click, &run))
            return false;
        if (!KindIs(run.kind, kSingleString) && !KindIs(run.kind, kDoubleString) &&
            !KindIs(run.kind, kAttributeValue))
            return false;
        SInt32 s = run.start, e = run.end();
        if (!delimiters) {
            // The run of an Objective-C literal begins at the "@", so two characters go in front:
            // @"abc" at 0 to 6 gives 2 to 5.
            if ((run.language == 'ObjC' || run.language == 'ObC+') && CharAt(s) == '@')
                ++s;
            // On a run of one character this makes s 1 and e 0; the std::max below then turns the
            // result into an empty range at 1.
            ++s;
            --e;
        }
        *outStart = s;
        *outEnd = std::max(s, e);
        return true;
    }
    if (c == '>' && escape == '\\')
        return false;
    if (!RunAt(storage, click, &run) || !IsMarkupLanguage(run.language))
        return false;
    // A kind outside the pair table keeps this range, the run itself.
    SInt32 s = run.start, e = run.end();
    TagPair pair;
    if (FindTagPair(run.kind, &pair)) {
        bool found = false;
        if (pair.forwards) {
            for (SInt32 at = run.end(); at < TextLength() && !found;) {
                Run next;
                if (!RunAt(storage, at, &next)) {
                    // Offsets without a run are passed one at a time until a run is found again.
                    ++at;
                    continue;
                }
                // The nearest run of the partner kind in the same language ends the search, and
                // its end becomes the end of the selection.
                if (next.language == run.language && KindIs(next.kind, pair.partner)) {
                    e = next.end();
                    found = true;
                }
                at = next.end();
            }
        } else {
            Run first;
            SInt32 firstStart = 0;
            // Finds the first offset that has a run; the start of that run is where the backward
            // scan stops.
            while (firstStart < TextLength() && !RunAt(storage, firstStart, &first))
                ++firstStart;
            for (SInt32 at = run.start - 1; at >= 0 && !found;) {
                Run previous;
                if (!RunAt(storage, at, &previous)) {
                    --at;
                    continue;
                }
                if (previous.start <= first.start)
                    break;  // the first run is not examined
                if (previous.language == run.language && KindIs(previous.kind, pair.partner)) {
                    s = previous.start;
                    found = true;
                }
                at = previous.start - 1;
            }
        }
        if (!found) {
            PlayAlertSound();
            return false;
        }
    }
    // One character goes from each end, so 0 to 8 becomes 1 to 7: the outer angle brackets drop
    // out but the tag names stay. Code and PCDATA runs are kept whole.
    if (!delimiters && !KindIs(run.kind, kCode) && !KindIs(run.kind, kPCData)) {
        ++s;
        --e;
    }
    *outStart = s;
    *outEnd = std::max(s, e);
    return true;
}
