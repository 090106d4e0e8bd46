// The text a text command works on, read from its event, and its result
// put back: the shared steps of every text-command handler.

#include "transforms/TextCommandEvents.h"

#include "documents/CTextDocument.h"
#include "documents/LineBreakUtilities.h"
#include "find/CSearcher.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "scripting/CAppleEvent.h"

#include <algorithm>

bool TextCommandReplyWanted(const AppleEvent& event) { return EventWantsReply(event); }

AEEventID TextCommandEventID(const AppleEvent& event) {
    DescType id = 0;
    CAppleEvent::Over(event).GetAttributePtr(keyEventIDAttr, &id, sizeof id, typeType, nullptr, 0);
    return id;
}

// Sorts the direct object into three outcomes that callers must tell apart. A null result means it
// is missing or no object specifier, which Read takes as the cue to try a plain string. A
// specifier that cannot be used raises instead, so a bad reference is not mistaken for literal
// text.
SmartPtr<CAEText> GetTargetTextObject(const AppleEvent& event, bool* replyWanted) {
    if (replyWanted)
        *replyWanted = TextCommandReplyWanted(event);
    const CAERecord& parameters = CAERecord::Over(event);
    CAEDesc given;
    if (!parameters.GetParamDesc(keyDirectObject, given, typeWildCard, kAEFlagQuiet) ||
        given.GetType() != typeObjectSpecifier)
        return {};
    SmartPtr<AEValue> value = AEValueFromSpecifier(*given.Ptr());
    if (!value)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (auto* text = dynamic_cast<CAEText*>(value.Get()))
        return SmartPtr<CAEText>(text);
    if (auto* selection = dynamic_cast<TAETextSelectionRange*>(value.Get()))
        return selection->GetTextObject();
    if (auto* document = dynamic_cast<CTextDocument*>(value.Get()))
        return CAEText::Create(document->GetTextStorage(), document->GetActiveView(), kAETextClassText, 1);
    RaiseOSErr(CODE_LOCATION, errAECoercionFail);
}

// Walks back until the unit before offset is a line feed. In "ab\ncd" offset 4 gives 3, and offset
// 2, on the feed itself, gives 0, since a feed belongs to the line it ends.
long FindLineStart(long length, const UniChar* text, long offset) {
    // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined
    // when its bounds are reversed.
    offset = std::clamp(offset, 0L, std::max(length, 0L));
    while (offset > 0 && text[offset - 1] != u'\n')
        --offset;
    return offset;
}

// The feed is left outside the line: in "ab\ncd" offsets 0 and 2 both give 2, while offset 3 finds
// no feed and gives the length, 5.
long FindLineEnd(long length, const UniChar* text, long offset) {
    offset = std::clamp(offset, 0L, std::max(length, 0L));
    while (offset < length && text[offset] != u'\n')
        ++offset;
    return offset;
}

// Lines come out in order and cover every unit, so joining them with their feeds rebuilds the
// text. "a\n\nb" gives {0,1,true}, {2,0,true} and {3,1,false}; for "a\n" start reaches the size
// after the first line and the loop ends there.
std::vector<TextLine> SplitTextLines(std::u16string_view text) {
    std::vector<TextLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t feed = text.find(u'\n', start);
        if (feed == std::u16string_view::npos) {
            lines.push_back({start, text.size() - start, false});
            break;
        }
        lines.push_back({start, feed - start, true});
        start = feed + 1;
    }
    return lines;
}

CFStringRef CreateStringFromUnits(const std::u16string& units) {
    CFStringRef string =
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
    if (!string)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return string;
}

TextCommandText TextCommandText::Read(const AppleEvent& event, CAEText* given, StringLineBreaks breaks) {
    TextCommandText text;
    // A text object that received the event takes precedence, and the event's direct object is
    // then not examined.
    text.fTarget = given ? SmartPtr<CAEText>(given) : GetTargetTextObject(event, nullptr);
    OSErr err = noErr;
    // Only the target's read fills err. A failed string read leaves it at noErr, which is why the
    // check below falls back to errAEDescNotFound.
    const ObjectRef<CFStringRef> characters =
        Adopt(text.fTarget ? text.fTarget->CopyText(&err) : CAERecord::Over(event).CopyCFString(keyDirectObject, 0));
    if (!characters)
        RaiseOSErr(CODE_LOCATION, err ? err : OSErr(errAEDescNotFound));
    text.fCharacters = CFStringGetU16(characters.Get());
    if (!text.fTarget && breaks == StringLineBreaks::converted) {
        // The copy must be taken before the conversion, which overwrites fCharacters in place;
        // Answer returns it when nothing changed.
        text.fSent = text.fCharacters;
        int style = kLineBreakStyleLF;
        bool hadBreak = false;
        auto* units = reinterpret_cast<UniChar*>(text.fCharacters.data());
        // The conversion can shorten the text, so the string is cut to the count it returns: the
        // four units of "a\r\nb" become the three of "a\nb".
        text.fCharacters.resize(
            ConvertLineBreaksToInternalForm(units, UInt32(text.fCharacters.size()), false, &style, &hadBreak));
        text.fLineBreakStyle = style;
    }
    return text;
}

void TextCommandText::Answer(AppleEvent& reply, bool replyWanted, CFStringRef undoName, const std::u16string& result,
                             bool changed) const {
    // Leaving early keeps a command without effect from adding an undo step, while a sender that
    // wants a reply still gets the text.
    if (!changed) {
        if (replyWanted) {
            // A string comes back as it was sent, line breaks and all.
            const ObjectRef<CFStringRef> unchanged =
                Adopt(CreateStringFromUnits(fLineBreakStyle >= 0 ? fSent : fCharacters));
            CAERecord::Over(reply).PutCFString(keyDirectObject, unchanged.Get(), 0);
        }
        return;
    }
    // The style is -1 for a target and for a string read as kept, so only a converted string has
    // its line breaks translated back.
    const std::u16string answer = fLineBreakStyle >= 0 ? TextWithLineBreakStyle(result, fLineBreakStyle) : result;
    const ObjectRef<CFStringRef> string = Adopt(CreateStringFromUnits(answer));
    // The replacement comes before the reply, so a text that refuses the change raises and no
    // result is reported for it.
    if (fTarget)
        if (OSErr err = fTarget->ReplaceText(undoName, string.Get()))
            RaiseOSErr(CODE_LOCATION, err);
    if (replyWanted)
        CAERecord::Over(reply).PutCFString(keyDirectObject, string.Get(), 0);
}

OSErr RunTextCommand(const std::function<void()>& body) {
    try {
        body();
        return noErr;
    } catch (const Exception& e) {
        e.Log(false);
        return OSErr(e.GetOSStatus());
    } catch (const std::bad_alloc&) {
        // Standard containers report exhausted memory with std::bad_alloc, which carries no
        // OSStatus, so it is given one here.
        return memFullErr;
    }
}
