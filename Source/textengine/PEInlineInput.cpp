/*
 * Connects a text record to Text Services: it answers an input method's questions about the text
 * and writes its compositions into the record. HandleTextInput finds the record through the
 * event's reference value, checks that its document is live and active, and hands the event to one
 * reply function or to UpdateInlineArea. The composition state lives in views.inlineInput and is
 * shared by the replies, the updates and PEFixInlineInput. A record must have been given a
 * document by PENewTSMDocument before its events are answered, and PEDisposeTSMDocument ends that.
 * Offsets travel as bytes in the text-input events and as UniChar counts in the record.
 */
#include "textengine/PEInlineInput.h"

#include "Graphics/NSFont.h"
#include "HIToolbox/MacWindows.h"
#include "textengine/PEEditing.h"
#include "textengine/PEViewGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr OSStatus kOffsetOutsideInlineAreaErr = -1800;
constexpr OSStatus kOffsetWithoutPositionErr = -1801;

// The records that have a live document.
std::set<PERec*>& LiveRecords() {
    // Events carry the record as a raw pointer, so membership here is what shows that the pointer
    // may still be dereferenced. PENewTSMDocument inserts a record and PEDisposeTSMDocument erases
    // it.
    static std::set<PERec*> records;
    return records;
}

PEInlineInputState& InputOf(PERec* record) { return record->views.inlineInput; }

// The record an event is for, when it is live and current; null otherwise.
PERec* CurrentRecordOf(EventRef event, bool needsPane) {
    void* refCon = nullptr;
    if (GetEventParameter(event, kEventParamTextInputSendRefCon, typeVoidPtr, nullptr, sizeof refCon, nullptr,
                          &refCon) != noErr ||
        !refCon)
        return nullptr;
    auto* record = static_cast<PERec*>(refCon);
    // The set lookup must come first: InputOf reads through the pointer, which may belong to a
    // record that is already gone.
    if (!LiveRecords().count(record) || InputOf(record).tsmDocument != TSMGetActiveDocument())
        return nullptr;
    // Handlers that dereference focusPane without a check rely on this test.
    if (needsPane && !record->views.focusPane)
        return nullptr;
    return record;
}

// The ranges come from malloc in UpdateInlineArea, hence std::free. Resetting the pointer to null
// makes a second call harmless.
void FreeHighlights(PERec* record) {
    std::free(InputOf(record).highlightRanges);
    InputOf(record).highlightRanges = nullptr;
}

// A selection with no ranges counts as single too.
bool IsSingleSelection(PEView* pane) { return pane->group->selection.GetCount() <= 1; }

OSStatus ReplyDocumentLength(PERec* record, EventRef event) {
    const CFIndex length = record->textLength;
    return SetEventParameter(event, kEventParamTSMDocAccessCharacterCount, typeCFIndex, sizeof length, &length);
}

OSStatus ReplySelectedRange(PERec* record, EventRef event) {
    PEView* pane = record->views.focusPane;
    // A multiple selection cannot be expressed as one range, so the reply is then the empty range
    // at 0 instead of an error.
    CFRange range{0, 0};
    if (IsSingleSelection(pane)) {
        SInt32 start = 0, end = 0;
        PEGetSelection(pane, &start, &end, nullptr);
        range = {start, end - start};
    }
    return SetEventParameter(event, kEventParamTSMDocAccessReplyCharacterRange, typeCFRange, sizeof range, &range);
}

OSStatus ReplyCharacters(PERec* record, EventRef event) {
    CFRange range{0, 0};
    UniChar* buffer = nullptr;
    if (OSStatus status = GetEventParameter(event, kEventParamTSMDocAccessSendCharacterRange, typeCFRange, nullptr,
                                            sizeof range, nullptr, &range))
        return status;
    if (OSStatus status = GetEventParameter(event, kEventParamTSMDocAccessSendCharactersPtr, typePtr, nullptr,
                                            sizeof buffer, nullptr, &buffer))
        return status;
    if (range.location < 0 || range.length < 0)
        return paramErr;
    // The input method's buffer is taken to hold exactly as many units as it asked for, so the
    // requested length also serves as the capacity.
    return PEGetText(record, SInt32(range.location), SInt32(range.length), buffer, SInt32(range.length), nullptr);
}

OSStatus ReplyFont(PERec* record, EventRef event) {
    PEView* pane = record->views.focusPane;
    UInt32 attributes = 0;
    // The result is ignored on purpose of the default: without the parameter attributes stays 0
    // and only the font is returned.
    GetEventParameter(event, kEventParamTSMDocAccessRequestedCharacterAttributes, typeUInt32, nullptr,
                      sizeof attributes, nullptr, &attributes);
    NSFont* font = pane->group->font;
    SetEventParameter(event, kEventParamTSMDocAccessReplyFont, typeCTFontRef, sizeof font, &font);
    if ((attributes & 1) && font) {
        const CGFloat size = font->pointSize();
        SetEventParameter(event, kEventParamTSMDocAccessReplyFontSize, typeCGFloat, sizeof size, &size);
    }
    // The group has one font for its text, so the range over which the answer holds is the whole
    // record.
    if (attributes & 2) {
        const CFRange range{0, record->textLength};
        SetEventParameter(event, kEventParamTSMDocAccessEffectiveRange, typeCFRange, sizeof range, &range);
    }
    return noErr;
}

// The top-left corner of the pane's window content on the screen.
bool ContentOrigin(PEView* pane, SInt16* top, SInt16* left) {
    // A pane without a delegate, or a delegate without a window (as in printing), has no place on
    // the screen.
    WindowRef window = pane->delegate ? pane->delegate->GetWindow() : nullptr;
    QDRect content;
    if (!window || GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
        return false;
    *top = content.top;
    *left = content.left;
    return true;
}

OSStatus ReplyOffsetToPosition(PERec* record, EventRef event) {
    PEView* pane = record->views.focusPane;
    const PEInlineInputState& input = InputOf(record);
    SInt32 bytes = 0;
    if (OSStatus status = GetEventParameter(event, kEventParamTextInputSendTextOffset, typeLongInteger, nullptr,
                                            sizeof bytes, nullptr, &bytes))
        return status;
    // Text Services counts bytes and the record counts two-byte units, so 6 bytes become offset 3.
    SInt32 offset = bytes / 2;
    if (input.inlineActive) {
        // During a composition the offset is relative to its start. With the inline area at 10 to
        // 14, 4 bytes give 12, while 10 bytes give 15 and are refused; the end itself, 14, is
        // allowed.
        offset += input.inlineStart;
        if (offset < input.inlineStart || offset > input.inlineEnd)
            return kOffsetOutsideInlineAreaErr;
    } else {
        // With no composition open, the offset counts from the start of the selection.
        SInt32 start = 0, end = 0;
        PEGetSelection(pane, &start, &end, nullptr);
        offset += start;
    }
    Point point{0, 0};
    if (!PEOffsetToPoint(pane, offset, false, &point))
        return kOffsetWithoutPositionErr;
    // The reply lies below the point found, by the line height less the rounded ascent: a height
    // of 15 and an ascent of 11.6 move it down by 3.
    point.v = SInt16(point.v + pane->group->lineHeight - SInt16(std::lround(pane->group->ascent)));
    SInt16 top = 0, left = 0;
    // Without a window the point is still sent, in the pane's own coordinates.
    if (ContentOrigin(pane, &top, &left)) {
        point.v = SInt16(point.v + top);
        point.h = SInt16(point.h + left);
    }
    SetEventParameter(event, kEventParamTextInputReplyPoint, typeQDPoint, sizeof point, &point);
    NSFont* font = pane->group->font;
    SetEventParameter(event, kEventParamTextInputReplyFont, typeCTFontRef, sizeof font, &font);
    return noErr;
}

OSStatus ReplyPositionToOffset(PERec* record, EventRef event) {
    PEView* pane = record->views.focusPane;
    const PEInlineInputState& input = InputOf(record);
    Point point{0, 0};
    if (OSStatus status = GetEventParameter(event, kEventParamTextInputSendCurrentPoint, typeQDPoint, nullptr,
                                            sizeof point, nullptr, &point))
        return status;
    SInt16 top = 0, left = 0;
    // Here the origin is indispensable, because the incoming point is in screen coordinates and
    // cannot be compared with the frame without it.
    if (!ContentOrigin(pane, &top, &left))
        return eventNotHandledErr;
    const float v = float(point.v - top), h = float(point.h - left);
    SInt32 offset = 0;
    SInt32 region = kTSMOutsideOfBody;
    const Rect& frame = pane->frame;
    // The frame is widened to whole points, so with a left edge of 10.5 a click at 10 still counts
    // as inside. Outside the frame the reply keeps offset 0 and the outside region.
    if (v >= std::floor(frame.top) && v < std::ceil(frame.bottom) && h >= std::floor(frame.left) &&
        h < std::ceil(frame.right)) {
        bool leadingEdge = false;
        PEOffsetFromPoint(pane, v, h, &offset, &leadingEdge);
        region = kTSMInsideOfBody;
        // The end of the inline area belongs to it. Inside the area the offset is made relative to
        // its start, mirroring ReplyOffsetToPosition: offset 12 in an area starting at 10 becomes
        // 2, sent as 4 bytes.
        if (input.inlineActive && offset >= input.inlineStart && offset <= input.inlineEnd) {
            region = kTSMInsideOfActiveInputArea;
            offset -= input.inlineStart;
        }
    }
    const SInt32 bytes = offset * 2;
    SetEventParameter(event, kEventParamTextInputReplyTextOffset, typeLongInteger, sizeof bytes, &bytes);
    SetEventParameter(event, kEventParamTextInputReplyRegionClass, typeLongInteger, sizeof region, &region);
    return noErr;
}

bool IsHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

OSStatus ReplySelectedText(PERec* record, EventRef event) {
    PEView* pane = record->views.focusPane;
    if (!IsSingleSelection(pane))
        return eventNotHandledErr;
    SInt32 start = 0, end = 0;
    PEGetSelection(pane, &start, &end, nullptr);
    // At a caret the input method gets one neighbouring character: the one after it for the
    // leading edge, otherwise the one before it. At the text's end or start there may be none, and
    // the event is left unhandled.
    if (start == end) {
        Boolean leadingEdge = false;
        if (GetEventParameter(event, kEventParamTextInputSendLeadingEdge, typeBoolean, nullptr,
                              sizeof leadingEdge, nullptr, &leadingEdge) != noErr)
            return eventNotHandledErr;
        if (leadingEdge) {
            if (start >= record->textLength)
                return eventNotHandledErr;
            end = start + 1;
            // Both units of a surrogate pair are taken together, so the reply never holds half a
            // character at a caret.
            if (IsHighSurrogate(PEGetCharacter(record, start)) && IsLowSurrogate(PEGetCharacter(record, end)))
                ++end;
        } else {
            if (start == 0)
                return eventNotHandledErr;
            start = end - 1;
            if (start > 0 && IsLowSurrogate(PEGetCharacter(record, start)) &&
                IsHighSurrogate(PEGetCharacter(record, start - 1)))
                --start;
        }
    }
    std::vector<UniChar> text(size_t(end - start));
    PEGetText(record, start, end - start, text.data(), SInt32(text.size()), nullptr);
    return SetEventParameter(event, kEventParamTextInputReplyText, typeUnicodeText, ByteCount(text.size() * 2),
                             text.data());
}

// Puts the text of an update into the record (the inline area, or the
// replaced range).
OSStatus UpdateInlineArea(PERec* record, EventRef event) {
    // The update runs in a fixed order: read the parameters, close an open composition if
    // confirmed text is being replaced, settle which range is the target, select it, and let
    // PEInsert replace it. What is left unfixed then becomes the new inline area.
    PEInlineInputState& input = InputOf(record);
    PEView* pane = record->views.focusPane;
    CFRange replace{0, 0};
    const OSStatus replaceRead = GetEventParameter(event, kEventParamTextInputSendReplaceRange, typeCFRange, nullptr,
                                                   sizeof replace, nullptr, &replace);
    // A missing replace range is the ordinary case of a composition update; other read errors end
    // the update before the record is touched.
    if (replaceRead != noErr && replaceRead != eventParameterNotFoundErr)
        return replaceRead;
    const bool replacing = replaceRead == noErr;
    // Fixing the document below can make the input method send another update while this one is
    // running. A nested replacement is turned away, so that the outer one works on settled text.
    if (replacing && input.fixingInline)
        return eventNotHandledErr;

    // The first read only asks for the size in bytes, and the second fills a buffer of that size.
    // A missing text parameter leaves the size 0, which deletes the target.
    ByteCount size = 0;
    GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr);
    std::vector<UniChar> text(size / 2);
    if (!text.empty())
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr,
                          text.data());
    const SInt32 length = SInt32(text.size());

    // A replacement counts as wholly fixed, so it does not open a composition.
    SInt32 fixed = length;
    std::unique_ptr<TextRangeArray, decltype(&std::free)> highlights(nullptr, &std::free);
    if (!replacing) {
        SInt32 fixBytes = -1;
        GetEventParameter(event, kEventParamTextInputSendFixLen, typeLongInteger, nullptr, sizeof fixBytes, nullptr,
                          &fixBytes);
        // The fixed length is in bytes. For five units, 4 bytes fix the first two and leave three
        // open; a missing or negative value, or one past the end such as 20 bytes, fixes all five.
        fixed = fixBytes < 0 || fixBytes / 2 > length ? length : fixBytes / 2;
        ByteCount rangesSize = 0;
        // Highlight ranges matter only while some text stays open. They are held by the unique_ptr
        // until the record takes them over, so the early returns below release them.
        if (fixed < length && GetEventParameter(event, kEventParamTextInputSendHiliteRng, typeTextRangeArray, nullptr,
                                                0, &rangesSize, nullptr) == noErr &&
            rangesSize >= sizeof(TextRangeArray)) {
            highlights.reset(static_cast<TextRangeArray*>(std::malloc(rangesSize)));
            if (!highlights)
                return memFullErr;
            GetEventParameter(event, kEventParamTextInputSendHiliteRng, typeTextRangeArray, nullptr, rangesSize,
                              nullptr, highlights.get());
        }
    } else if (input.inlineActive) {
        // The flag covers just the call to PEFixInlineInput, which may send events back into this
        // function.
        input.fixingInline = true;
        const OSErr err = PEFixInlineInput(record);
        input.fixingInline = false;
        if (err)
            return err;
    }

    // The kept ranges describe the previous text of the composition and must not outlive it.
    FreeHighlights(record);
    if (input.compositionChangedHook)
        input.compositionChangedHook(record);

    // A replacement of confirmed text is asked for like a new composition
    // once it is selected, so that a locked text refuses it and it is one
    // undo step.
    const bool wasOpen = input.inlineActive;
    SInt32 targetStart = 0, targetEnd = 0;
    std::unique_ptr<CRangeList> previousSelection;
    if (replacing) {
        // The selection is saved because the target has to be selected before the begin hook can
        // be asked, and a refusal must put it back.
        CRangeList* copy = nullptr;
        if (PECopySelectionRanges(pane, &copy) == noErr)
            previousSelection.reset(copy);
        // The end is clamped against the clamped start, so the range cannot turn around. In a text
        // of 10 units, location 8 with length 5 gives 8 to 10, and location 12 gives an empty
        // range at 10.
        targetStart = SInt32(std::clamp<CFIndex>(replace.location, 0, record->textLength));
        targetEnd = SInt32(std::clamp<CFIndex>(replace.location + replace.length, targetStart, record->textLength));
        CRangeList target;
        target.SetRange(targetStart, targetEnd);
        PESetSelectionRanges(pane, &target);
    }
    // The hook is asked once per composition, not for each update; a nonzero answer refuses the
    // text before anything is inserted.
    if (!wasOpen && input.beginCompositionHook) {
        if (OSStatus refused = input.beginCompositionHook(record)) {
            if (previousSelection)
                PESetSelectionRanges(pane, previousSelection.get());
            return refused;
        }
    }

    PEHideSelection(pane, true);
    PEHideCaret(pane);
    if (wasOpen) {
        targetStart = input.inlineStart;
        targetEnd = input.inlineEnd;
        // Changing the selection and inserting may call PEFixInlineInput through the record. With
        // inlineActive cleared, that call does not run compositionEndedHook in the middle of an
        // update.
        input.inlineActive = false;
    } else if (!replacing) {
        PEGetSelection(pane, &targetStart, &targetEnd, nullptr);
    }
    if (!replacing) {
        // Ownership passes to the record here; FreeHighlights releases the ranges later.
        input.highlightRanges = highlights.release();
    }
    // PEInsert replaces the selection, so the previous composition text is selected in order to be
    // overwritten.
    if (wasOpen) {
        CRangeList target;
        target.SetRange(targetStart, targetEnd);
        PESetSelectionRanges(pane, &target);
    }
    if (!replacing) {
        // Only the part after the fixed units stays open. With the target at 10, five units and
        // two of them fixed, the inline area is 12 to 15.
        input.inlineStart = targetStart + fixed;
        input.inlineEnd = targetStart + length;
    }

    auto selectionHook = record->views.selectionChangedHook;
    // Observers do not see the intermediate selection of the insertion. The hook is put back
    // whether or not the insertion succeeds.
    record->views.selectionChangedHook = nullptr;
    const OSErr inserted = PEInsert(text.data(), length, false, false, pane);
    // The composition becomes active only after the text is really in the record. Redrawing starts
    // at targetStart, because the units just fixed change their look as well.
    if (inserted == noErr && fixed < length && !replacing) {
        input.inlineActive = true;
        PEInvalidateRange(pane, targetStart, input.inlineEnd);
    }
    record->views.selectionChangedHook = selectionHook;
    if (inserted == noErr)
        PEShowSelection(pane, true);

    // This is reached when all the text was fixed, after a replacement, and also when the
    // insertion failed, so the ended hook matches the begin hook on those paths.
    if (!input.inlineActive) {
        FreeHighlights(record);
        if (input.compositionEndedHook)
            input.compositionEndedHook(record);
    }
    if (input.afterUpdateHook)
        input.afterUpdateHook(record);
    return inserted;
}

OSStatus HandleTextInput(EventHandlerCallRef, EventRef event, void*) {
    const UInt32 kind = GetEventKind(event);
    if (GetEventClass(event) == kEventClassTSMDocumentAccess) {
        // Length and characters are read from the record alone; the other two questions need the
        // focused pane's selection or font.
        const bool needsPane =
            kind == kEventTSMDocumentAccessGetSelectedRange || kind == kEventTSMDocumentAccessGetFont;
        PERec* record = CurrentRecordOf(event, needsPane);
        if (!record)
            return eventNotHandledErr;
        switch (kind) {
        case kEventTSMDocumentAccessGetLength:
            return ReplyDocumentLength(record, event);
        case kEventTSMDocumentAccessGetSelectedRange:
            return ReplySelectedRange(record, event);
        case kEventTSMDocumentAccessGetCharacters:
            return ReplyCharacters(record, event);
        case kEventTSMDocumentAccessGetFont:
            return ReplyFont(record, event);
        default:
            return eventNotHandledErr;
        }
    }
    // The text-input events all work through the focused pane, so a record without one leaves them
    // to other handlers.
    PERec* record = CurrentRecordOf(event, true);
    if (!record)
        return eventNotHandledErr;
    switch (kind) {
    case kEventTextInputUpdateActiveInputArea:
        return UpdateInlineArea(record, event);
    case kEventTextInputOffsetToPos:
        return ReplyOffsetToPosition(record, event);
    case kEventTextInputPosToOffset:
        return ReplyPositionToOffset(record, event);
    case kEventTextInputGetSelectedText:
        return ReplySelectedText(record, event);
    default:
        return eventNotHandledErr;
    }
}

}  // namespace

// Calling this again for a record that has a document keeps that document and only clears the
// active flag.
OSErr PENewTSMDocument(PERec* record) {
    if (!record)
        return paramErr;
    PEInlineInputState& input = InputOf(record);
    input.inlineActive = false;
    if (input.tsmDocument)
        return noErr;
    TSMDocumentID document = nullptr;
    OSStatus status = NewTSMDocument(record, &document);
    // tsmScriptHasNoIMErr reports that the script has no input method and is accepted as success,
    // so the record still gets its document.
    if (status != noErr && status != tsmScriptHasNoIMErr)
        return OSErr(status);
    const UInt32 noAutoPosition = 0;
    // If the property cannot be set, the document is deleted before the record refers to it, and
    // the record stays without one.
    if (OSStatus err = TSMSetDocumentProperty(document, 'dapy', sizeof noAutoPosition, &noAutoPosition)) {
        DeleteTSMDocument(document);
        // OSErr has 16 bits. A status such as -50 passes unchanged, while one outside the range
        // becomes 10004 instead of being cut to an unrelated number.
        return err < -32768 || err > 32767 ? OSErr(10004) : OSErr(err);
    }
    input.tsmDocument = document;
    record->fixInlineInputProc = &PEFixInlineInput;
    LiveRecords().insert(record);
    return noErr;
}

OSErr PEDisposeTSMDocument(PERec* record) {
    if (!record)
        return paramErr;
    PEInlineInputState& input = InputOf(record);
    OSErr result = tsmInvalidDocIDErr;
    if (input.tsmDocument) {
        // Fixing comes first, while the record is still in the live set, so a last update from the
        // input method can reach its text. The record leaves the set before the document is
        // deleted.
        FixTSMDocument(input.tsmDocument);
        DeactivateTSMDocument(input.tsmDocument);
        LiveRecords().erase(record);
        DeleteTSMDocument(input.tsmDocument);
        result = noErr;
    }
    // This also runs for a record without a document, although the result is then
    // tsmInvalidDocIDErr.
    FreeHighlights(record);
    input.tsmDocument = nullptr;
    return result;
}

OSErr PEActivateTSMDocument(PERec* record) {
    if (!record || !InputOf(record).tsmDocument)
        return tsmInvalidDocIDErr;
    return OSErr(ActivateTSMDocument(InputOf(record).tsmDocument));
}

OSErr PEDeactivateTSMDocument(PERec* record) {
    if (!record || !InputOf(record).tsmDocument)
        return tsmInvalidDocIDErr;
    return OSErr(DeactivateTSMDocument(InputOf(record).tsmDocument));
}

OSErr PEFixInlineInput(PERec* record) {
    if (!record || !InputOf(record).tsmDocument)
        return tsmInvalidDocIDErr;
    PEInlineInputState& input = InputOf(record);
    // The input method may answer with an update that closes the composition itself. inlineActive
    // is therefore read only afterwards, and the ended hook does not run a second time.
    FixTSMDocument(input.tsmDocument);
    if (input.inlineActive) {
        input.inlineActive = false;
        // The text stays as it is and only its composition look has to go, which needs a redraw
        // but no edit.
        if (PEView* pane = record->views.focusPane)
            PEInvalidateAll(pane);
        if (input.compositionEndedHook)
            input.compositionEndedHook(record);
    }
    return noErr;
}

OSStatus InstallTextInputHandler(EventTargetRef target, void* userData) {
    // This list and the switches in HandleTextInput must agree: a kind that is missing here never
    // reaches the handler.
    static const EventTypeSpec kEvents[] = {
        {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
        {kEventClassTextInput, kEventTextInputPosToOffset},
        {kEventClassTextInput, kEventTextInputOffsetToPos},
        {kEventClassTextInput, kEventTextInputGetSelectedText},
        {kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetLength},
        {kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetSelectedRange},
        {kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetCharacters},
        {kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetFont},
    };
    return InstallEventHandler(target, NewEventHandlerUPP(&HandleTextInput), GetEventTypeCount(kEvents), kEvents,
                               userData, nullptr);
}
