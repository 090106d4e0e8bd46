/*
 * Converts between straight and curly quotes, one UTF-16 unit for one, so the length of the text
 * does not change. SendQuotesEvent aims an event at a view's text with 'RSel' set;
 * HandleQuotesEvent reads the text such an event names, runs the buffer routine chosen by the
 * event ID on a copy, and then replaces the text or just answers. Both raise their errors inside
 * RunTextCommand, whose OSErr they return.
 */
#include "transforms/EducateQuotes.h"

#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "transforms/TextCommandSenders.h"

#include <array>

namespace {

// The characters after which a quote opens: 256 flags for U+0000-U+00FF and
// 256 for U+2000-U+20FF.
constexpr std::array<bool, 512> MakeOpeningTable() {
    // One array serves two separate ranges, the second starting at index 256, so a lookup needs a
    // range check and one index.
    std::array<bool, 512> table{};
    for (unsigned c : {0x09u, 0x0Au, 0x0Du, 0x20u, 0x28u, 0x3Eu, 0x5Bu, 0x7Bu, 0xCAu, 0xD2u, 0xD4u})
        table[c] = true;
    table[256 + 0x18] = true;  // U+2018
    table[256 + 0x1C] = true;  // U+201C
    return table;
}
constexpr std::array<bool, 512> kOpensAfter = MakeOpeningTable();

bool OpensAfter(UniChar previous) {
    if (previous < 0x100)
        return kOpensAfter[previous];
    // U+201C, for example, lands on 256 + 0x1C. Units outside both ranges make the quote a closing
    // one.
    if (previous >= 0x2000 && previous < 0x2100)
        return kOpensAfter[256 + (previous - 0x2000)];
    return false;
}

const CFStringRef kEducateUndo = CFSTR("Educate Quotes");
const CFStringRef kStraightenUndo = CFSTR("Straighten Quotes");

}  // namespace

bool EducateQuotesInBuffer(UniChar* buffer, long count) {
    bool changed = false;
    for (long i = 0; i < count; ++i) {
        const UniChar c = buffer[i];
        if (c != u'"' && c != u'\'')
            continue;
        // The unit before i has already been converted, which makes nested quotes work: in "'hi'"
        // with both kinds of quote, the single one follows U+201C and opens, and the last double
        // one follows U+2019 and closes.
        const bool opening = i == 0 || OpensAfter(buffer[i - 1]);
        buffer[i] = c == u'"' ? (opening ? 0x201C : 0x201D) : (opening ? 0x2018 : 0x2019);
        changed = true;
    }
    return changed;
}

bool StraightenQuotesInBuffer(UniChar* buffer, long count) {
    bool changed = false;
    for (long i = 0; i < count; ++i) {
        const UniChar c = buffer[i];
        if (c >= 0x2018 && c <= 0x201B)
            buffer[i] = u'\'';
        else if (c >= 0x201C && c <= 0x201F)
            buffer[i] = u'"';
        else
            continue;
        // Reached just after a replacement, since other characters continue the loop above.
        changed = true;
    }
    return changed;
}

OSErr HandleQuotesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const AEEventID id = TextCommandEventID(event);
        if (id != kAEEducateQuotes && id != kAEStraightenQuotes)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        // The conversion works on this copy, so the target keeps its text until a replacement is
        // asked for.
        std::u16string converted = text.Characters();
        UniChar* units = reinterpret_cast<UniChar*>(converted.data());
        const long count = long(converted.size());
        const bool changed = id == kAEEducateQuotes ? EducateQuotesInBuffer(units, count)
                                                    : StraightenQuotesInBuffer(units, count);
        // The text is replaced only on request; a plain string only answers.
        const bool replace = changed && text.Target() && CAERecord::Over(event).GetBoolean('RSel', false, kAEFlagQuiet);
        // Converted text that is not to replace anything goes into the reply, if one is wanted,
        // and the target stays as it was. Unchanged text goes on to Answer with replace false.
        if (changed && !replace) {
            if (replyWanted) {
                auto result = Adopt(CreateStringFromUnits(converted));
                CAERecord::Over(reply).PutCFString(keyDirectObject, result.Get(), 0);
            }
            return;
        }
        text.Answer(reply, replyWanted, id == kAEEducateQuotes ? kEducateUndo : kStraightenUndo, converted, replace);
    });
}

OSErr SendQuotesEvent(CTextView* view, AEEventID eventID) {
    return RunTextCommand([&] {
        SmartPtr<CAEText> text = TextCommandTextObject(view);
        if (!text)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        // 'RSel' is what makes HandleQuotesEvent replace the text; without it the event would just
        // return the converted string.
        if (OSErr err = SendTextCommandEvent(eventID, TargetsSelection(view), text.Get(),
                                             [](CAERecord& event) { event.PutBoolean('RSel', true, 0); }))
            RaiseOSErr(CODE_LOCATION, err);
    });
}
