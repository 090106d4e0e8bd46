/*
 * Rewrites a grep pattern so that caseless matching also works for units above ASCII, by replacing
 * or extending them with classes of the units that fold alike. The case classes come from a table
 * of all units sorted by folded form, built once and then only read. A single left-to-right pass
 * copies the pattern, tracks which options are in force in each group, and records for every unit
 * written the original offset it came from. Those offsets later turn an error position in the
 * rewritten pattern into one the user can recognise.
 */
#include "find/GrepCaseFolding.h"

#include "find/LiteralSearch.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>

namespace {

// One entry for each UTF-16 unit value, 0 to 0xFFFF, so the folding table can be indexed by any
// UniChar without a range check.
constexpr size_t kUnitCount = 65536;
constexpr UniChar kFirstNonASCII = 0x80;

bool IsSurrogate(UniChar unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Every unit ordered by its folded form (then by itself), so that the units
// folding alike stand together.
const std::vector<UniChar>& UnitsByFolding() {
    static std::vector<UniChar> units;
    static std::once_flag once;
    // Built under call_once and never changed afterwards, so threads can search it without a lock.
    std::call_once(once, [] {
        const UniChar* fold = CaseFoldingTable();
        units.resize(kUnitCount);
        for (size_t unit = 0; unit < kUnitCount; ++unit)
            units[unit] = static_cast<UniChar>(unit);
        // The units start in ascending order and the sort is stable, so units with equal foldings
        // stay ascending.
        std::stable_sort(units.begin(), units.end(), [fold](UniChar a, UniChar b) { return fold[a] < fold[b]; });
    });
    return units;
}

// The units that fold as unit does, itself among them.
std::span<const UniChar> CaseClassOf(UniChar unit) {
    const std::vector<UniChar>& units = UnitsByFolding();
    const UniChar* fold = CaseFoldingTable();
    // The range is never empty, since every unit is in the table and folds like itself; that is
    // why first may be dereferenced. The span points into the static table and stays valid.
    auto [first, last] = std::equal_range(units.begin(), units.end(), unit,
                                          [fold](UniChar a, UniChar b) { return fold[a] < fold[b]; });
    return {&*first, static_cast<size_t>(last - first)};
}

// A non-ASCII unit that PCRE's own tables leave unfolded and that has other cases.
bool NeedsFolding(UniChar unit) { return unit >= kFirstNonASCII && CaseClassOf(unit).size() > 1; }

bool IsHexDigit(UniChar unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}
bool IsASCIIAlphanumeric(UniChar unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}
// Only i and x change anything here; the other letters are accepted so that a group such as
// "(?si)" is still recognised as an option setting.
bool IsOptionLetter(UniChar unit) { return std::u16string_view(u"imsxXUJ-").find(unit) != std::u16string_view::npos; }

// The braced form is used for every unit, so a member that would be syntax inside a class, such as
// a bracket or hyphen, cannot be read as such. The longest result, "\x{FFFF}", takes nine chars
// with its terminator.
std::u16string HexEscape(UniChar unit) {
    char text[16];
    std::snprintf(text, sizeof text, "\\x{%X}", static_cast<unsigned>(unit));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Units as class members: escapes, runs of three or more as ranges.
std::u16string ClassMembers(std::vector<UniChar> units) {
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    std::u16string members;
    for (size_t first = 0; first < units.size();) {
        size_t last = first;
        while (last + 1 < units.size() && units[last + 1] == units[last] + 1)
            ++last;
        members += HexEscape(units[first]);
        if (last >= first + 2) {
            members += u'-';
            members += HexEscape(units[last]);
        } else if (last == first + 1) {
            members += HexEscape(units[last]);
        }
        first = last + 1;
    }
    return members;
}

// The other cases of the non-ASCII units in [low, high], outside that range.
std::vector<UniChar> PartnersOfRange(UniChar low, UniChar high) {
    std::vector<UniChar> partners;
    // The counter is wider than UniChar because a 16-bit one would wrap after 0xFFFF and never
    // pass a range ending there. Starting at 0x80 leaves the ASCII part of the range to PCRE.
    for (unsigned unit = std::max<unsigned>(low, kFirstNonASCII); unit <= high; ++unit) {
        // Half of a surrogate pair is not a letter, so it has no other case to add.
        if (IsSurrogate(static_cast<UniChar>(unit)))
            continue;
        for (UniChar partner : CaseClassOf(static_cast<UniChar>(unit)))
            if (partner < low || partner > high)
                partners.push_back(partner);
    }
    return partners;
}

// One pass over the pattern, copying it and adding the case classes.
class PatternFolder {
public:
    // The bottom entry holds the options of the pattern outside any group. It is never popped, so
    // Current() always has an entry to return.
    PatternFolder(std::u16string_view pattern, bool caseless) : in_(pattern) { groups_.push_back({caseless, false}); }

    GrepFoldedPattern Run() {
        while (at_ < in_.size()) {
            if (quoted_)
                QuotedUnit();
            else
                Item();
        }
        // One extra entry for the end of the pattern, since an error offset may point just past
        // the last unit. The result is moved out afterwards, so a folder runs once.
        out_.originalOffsets.push_back(static_cast<int>(in_.size()));
        return std::move(out_);
    }

private:
    struct Options {
        bool caseless;
        bool extended;
    };
    // A class member: its value when it stands for one unit, and where its text ends.
    struct ClassAtom {
        std::optional<UniChar> value;
        size_t end;
    };

    Options& Current() { return groups_.back(); }
    // Reading past the end gives 0, which lets the lookahead tests go without bounds checks of
    // their own.
    UniChar At(size_t index) const { return index < in_.size() ? in_[index] : 0; }
    bool Folds(UniChar unit) { return Current().caseless && NeedsFolding(unit); }

    // Inserted text maps as a whole to one original offset. The read position is not moved; the
    // caller does that.
    void Emit(std::u16string_view text, size_t origin) {
        out_.pattern += text;
        out_.originalOffsets.insert(out_.originalOffsets.end(), text.size(), static_cast<int>(origin));
    }
    // The original's units [at_, end) as they are.
    void CopyTo(size_t end) {
        // Callers may ask for more than is left, for example two units for a backslash that ends
        // the pattern. The clamp keeps at_ from passing the end.
        end = std::min(end, in_.size());
        for (; at_ < end; ++at_) {
            out_.pattern += in_[at_];
            out_.originalOffsets.push_back(static_cast<int>(at_));
        }
    }
    void CopyThrough(UniChar terminator) {
        const size_t found = in_.find(terminator, at_);
        CopyTo(found == std::u16string_view::npos ? in_.size() : found + 1);
    }
    std::vector<UniChar> CaseClassVector(UniChar unit) {
        std::span<const UniChar> members = CaseClassOf(unit);
        return {members.begin(), members.end()};
    }
    // The unit at at_ stands for its whole case class.
    void EmitCaseClass(UniChar unit, size_t length) {
        // The length is how many original units the class replaces. A caseless "à" becomes
        // "[\x{C0}\x{E0}]", 14 units that all map back to the offset of the one letter.
        Emit(u"[" + ClassMembers(CaseClassVector(unit)) + u"]", at_);
        at_ += length;
    }

    void Item() {
        const UniChar unit = in_[at_];
        switch (unit) {
        case u'\\': Escape(); break;
        case u'[': Class(); break;
        case u'(': OpenGroup(); break;
        case u')':
            // Closing a group restores the options in force before it opened. A stray parenthesis
            // at the outermost level pops nothing and is just copied.
            if (groups_.size() > 1)
                groups_.pop_back();
            CopyTo(at_ + 1);
            break;
        case u'#':
            // An extended-mode comment is copied whole, so brackets, parentheses or backslashes
            // inside it do not disturb the tracked state.
            if (Current().extended)
                CopyToLineEnd();
            else
                CopyTo(at_ + 1);
            break;
        default:
            if (Folds(unit))
                EmitCaseClass(unit, 1);
            else
                CopyTo(at_ + 1);
        }
    }

    void CopyToLineEnd() {
        size_t end = at_;
        while (end < in_.size() && in_[end] != u'\n' && in_[end] != u'\r')
            ++end;
        // The line end is copied with the comment. Of a CR LF pair only the CR goes here; the LF
        // follows as an ordinary unit.
        CopyTo(end + 1);
    }

    void Escape() {
        const UniChar next = At(at_ + 1);
        // Only the flag is set here; the last branch below copies the "\Q" itself.
        if (next == u'Q')
            quoted_ = true;
        const ClassAtom hex = next == u'x' ? ReadHexEscape(at_ + 2) : ClassAtom{std::nullopt, 0};
        // "\c" takes the unit after it as its operand, so all three are copied together and a
        // bracket or backslash there is not read as syntax.
        if (next == u'c') {
            CopyTo(at_ + 3);
        } else if (at_ + 1 < in_.size() && Folds(next)) {
            // An escape is replaced whole when its unit folds: two units for an escaped letter,
            // six for "\x{E0}". A hex escape that does not fold has just its "\x" copied, and the
            // digits follow as plain ASCII.
            EmitCaseClass(next, 2);
        } else if (hex.value && Folds(*hex.value)) {
            EmitCaseClass(*hex.value, hex.end - at_);
        } else {
            CopyTo(at_ + 2);
        }
    }

    void QuotedUnit() {
        const UniChar unit = in_[at_];
        if (unit == u'\\' && At(at_ + 1) == u'E') {
            quoted_ = false;
            CopyTo(at_ + 2);
        } else if (Folds(unit)) {
            // A class has no meaning inside quoting, so the quoting is ended around it and
            // resumed: "\Qaàb\E" becomes "\Qa\E[\x{C0}\x{E0}]\Qb\E". The class is emitted with
            // length 0 so that the resumed "\Q" maps to the same original unit.
            Emit(u"\\E", at_);
            EmitCaseClass(unit, 0);
            Emit(u"\\Q", at_);
            ++at_;
        } else {
            CopyTo(at_ + 1);
        }
    }

    // "(*VERB)", "(?#comment)", "(?flags)", "(?flags:" or any other group.
    void OpenGroup() {
        // Verbs and comments are copied through their closing parenthesis at once. No group is
        // pushed for them, so that parenthesis must not reach Item(), which would pop one.
        if (At(at_ + 1) == u'*' || (At(at_ + 1) == u'?' && At(at_ + 2) == u'#')) {
            CopyThrough(u')');
            return;
        }
        if (At(at_ + 1) == u'?') {
            size_t end = at_ + 2;
            while (end < in_.size() && IsOptionLetter(in_[end]))
                ++end;
            // At least one option letter is needed, so "(?:" and lookarounds fall through to the
            // plain group below. "(?i)" changes the current group until it closes, while "(?i:"
            // pushes a group of its own.
            if (end > at_ + 2 && (At(end) == u')' || At(end) == u':')) {
                Options options = ApplyOptionLetters(in_.substr(at_ + 2, end - at_ - 2));
                if (At(end) == u':')
                    groups_.push_back(options);
                else
                    Current() = options;
                CopyTo(end + 1);
                return;
            }
        }
        // A plain group starts with a copy of the enclosing options, so a setting made inside it
        // ends with it.
        groups_.push_back(Current());
        CopyTo(at_ + 1);
    }

    Options ApplyOptionLetters(std::u16string_view letters) {
        Options options = Current();
        bool on = true;
        for (UniChar letter : letters) {
            // Letters after the hyphen are switched off: "i-x" turns caseless on and extended off.
            if (letter == u'-')
                on = false;
            else if (letter == u'i')
                options.caseless = on;
            else if (letter == u'x')
                options.extended = on;
        }
        return options;
    }

    // A character class: its members copied, the case classes of its
    // non-ASCII members and ranges added before the closing bracket.
    void Class() {
        CopyTo(at_ + 1);
        if (At(at_) == u'^')
            CopyTo(at_ + 1);
        // A closing bracket right after "[" or "[^" is a member, not the end, so it has to be
        // copied before the loop looks for the end.
        if (At(at_) == u']')
            CopyTo(at_ + 1);
        const bool caseless = Current().caseless;
        std::vector<UniChar> added;
        while (at_ < in_.size() && in_[at_] != u']') {
            if (in_[at_] == u'\\' && At(at_ + 1) == u'Q') {
                QuotedClassMembers(caseless, &added);
                continue;
            }
            if (size_t end = PosixClassEnd(); end != 0) {
                CopyTo(end);
                continue;
            }
            ClassMember(caseless, &added);
        }
        // The additions go in last and map to the closing bracket's offset: "[à]" becomes
        // "[à\x{C0}\x{E0}]". In a negated class the other cases are thereby excluded too.
        if (!added.empty())
            Emit(ClassMembers(std::move(added)), at_);
        CopyTo(at_ + 1);
    }

    // One member or range; its other cases go to added.
    void ClassMember(bool caseless, std::vector<UniChar>* added) {
        const ClassAtom low = ReadClassAtom(at_);
        // A hyphen makes a range only when another member follows; before the closing bracket or
        // at the end of the pattern it is a member itself.
        if (low.value && At(low.end) == u'-' && low.end + 1 < in_.size() && At(low.end + 1) != u']') {
            const ClassAtom high = ReadClassAtom(low.end + 1);
            if (high.value) {
                // A range that runs backwards is copied without additions.
                if (caseless && *high.value >= *low.value) {
                    std::vector<UniChar> partners = PartnersOfRange(*low.value, *high.value);
                    added->insert(added->end(), partners.begin(), partners.end());
                }
                CopyTo(high.end);
                return;
            }
        }
        // Also reached when the upper end has no single value. Then only the lower member is
        // consumed, and the hyphen is read next as a member of its own.
        if (caseless && low.value && NeedsFolding(*low.value)) {
            std::span<const UniChar> members = CaseClassOf(*low.value);
            added->insert(added->end(), members.begin(), members.end());
        }
        CopyTo(low.end);
    }

    // "\Q...\E" inside a class: each unit a member.
    void QuotedClassMembers(bool caseless, std::vector<UniChar>* added) {
        CopyTo(at_ + 2);
        while (at_ < in_.size() && !(in_[at_] == u'\\' && At(at_ + 1) == u'E')) {
            if (caseless && NeedsFolding(in_[at_])) {
                std::span<const UniChar> members = CaseClassOf(in_[at_]);
                added->insert(added->end(), members.begin(), members.end());
            }
            CopyTo(at_ + 1);
        }
        // Copies the "\E", or nothing when the pattern ended first.
        CopyTo(at_ + 2);
    }

    // Where "[:name:]" (or "[=...=]", "[. ... .]") starting at at_ ends; 0 when none starts here.
    size_t PosixClassEnd() const {
        const UniChar kind = At(at_ + 1);
        if (in_[at_] != u'[' || (kind != u':' && kind != u'=' && kind != u'.'))
            return 0;
        // The closing bracket of "[:alpha:]" must not end the class around it, so the whole item
        // is found first; starting at 0, it ends at 9. A "]" met before the matching pair means
        // this is no such item.
        for (size_t end = at_ + 2; end + 1 < in_.size() && in_[end] != u']'; ++end)
            if (in_[end] == kind && in_[end + 1] == u']')
                return end + 2;
        return 0;
    }

    // An atom without a value is one that stands for a set or whose value is not worked out here.
    // Its end still tells the caller how much text to step over.
    ClassAtom ReadClassAtom(size_t start) const {
        const UniChar unit = At(start);
        if (unit != u'\\')
            return {unit, start + 1};
        const UniChar next = At(start + 1);
        if (next == u'x')
            return ReadHexEscape(start + 2);
        if (next == u'c')
            return {std::nullopt, start + 3};
        if (next >= u'0' && next <= u'7')
            return ReadOctalEscape(start + 1);
        if ((next == u'p' || next == u'P' || next == u'o') && At(start + 2) == u'{') {
            const size_t close = in_.find(u'}', start + 2);
            return {std::nullopt, close == std::u16string_view::npos ? in_.size() : close + 1};
        }
        // An escaped punctuation mark or non-ASCII unit stands for itself. Other escaped letters,
        // such as the one in "\d", have no single value.
        if (next >= kFirstNonASCII || (next != 0 && !IsASCIIAlphanumeric(next)))
            return {next, start + 2};
        return {std::nullopt, start + 2};
    }

    // "\xhh" or "\x{h...}" after its "\x".
    ClassAtom ReadHexEscape(size_t start) const {
        unsigned value = 0;
        size_t end = start;
        if (At(start) == u'{') {
            // The loop stops once the value passes 0xFFFF, so a long run of digits cannot overflow
            // it. "\x{3A9}" goes 3, 58, 937; an empty, unclosed or too large escape gives no
            // value.
            for (end = start + 1; IsHexDigit(At(end)) && value <= 0xFFFF; ++end)
                value = value * 16 + HexValue(At(end));
            if (At(end) != u'}' || end == start + 1 || value > 0xFFFF)
                return {std::nullopt, end};
            return {static_cast<UniChar>(value), end + 1};
        }
        for (; end < start + 2 && IsHexDigit(At(end)); ++end)
            value = value * 16 + HexValue(At(end));
        return {static_cast<UniChar>(value), end};
    }

    // Up to three octal digits.
    ClassAtom ReadOctalEscape(size_t start) const {
        unsigned value = 0;
        size_t end = start;
        // "\351" gives 3, 29, 233, which is é. Three digits reach at most 511, well within a unit.
        for (; end < start + 3 && At(end) >= u'0' && At(end) <= u'7'; ++end)
            value = value * 8 + (At(end) - u'0');
        return {static_cast<UniChar>(value), end};
    }

    static unsigned HexValue(UniChar digit) {
        if (digit <= u'9')
            return digit - u'0';
        // Setting bit 0x20 makes A to F lower case: "B" becomes "b", giving 11. The argument must
        // already be a hex digit.
        return (digit | 0x20) - u'a' + 10;
    }

    std::u16string_view in_;
    size_t at_ = 0;
    bool quoted_ = false;
    std::vector<Options> groups_;  // back(): the options in force in the current group
    GrepFoldedPattern out_;
};

}  // namespace

int GrepFoldedPattern::OriginalOffset(int offset) const {
    if (originalOffsets.empty())
        return offset;
    const int last = static_cast<int>(originalOffsets.size()) - 1;
    // Clamping maps an offset beyond the end to the original's end. With "à" expanded to 14 units,
    // offsets 0 to 13 give 0 and 14 gives 1.
    return originalOffsets[static_cast<size_t>(std::clamp(offset, 0, last))];
}

GrepFoldedPattern FoldCaseInGrepPattern(std::u16string_view pattern, bool caseless) {
    // A pattern with "\x" takes the full pass even when it is all ASCII, because the escape can
    // name a unit above ASCII. A case-sensitive start does not skip the pass either, since "(?i)"
    // may turn folding on later.
    if (std::none_of(pattern.begin(), pattern.end(), [](UniChar unit) { return unit >= kFirstNonASCII; }) &&
        pattern.find(u"\\x") == std::u16string_view::npos)
        return {std::u16string(pattern), {}};
    return PatternFolder(pattern, caseless).Run();
}
