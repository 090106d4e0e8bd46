// Shift, Hard Wrap, Rewrap, line breaks and quote levels on a text object,
// and their events.

#include "transforms/TextViewCommandEvents.h"

#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/StProgressController.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"
#include "documents/DocumentTextView.h"
#include "textview/CTextView.h"
#include "transforms/EditingCores.h"
#include "transforms/TabConversion.h"

#include "Dispatch/Dispatch.h"

#include <algorithm>

namespace {

// Carries out shift, wrap, unwrap, rewrap and quote-level commands on a text object or on a plain
// string from an Apple event. A handler reads its parameters, then RunTextObjectCommand sends a
// plain string through a pure text function into the reply, or hands a text object's range to the
// matching editing routine. Those routines share one path: check that the text can change, copy it
// whole, clamp the range, compute the new text in memory, and write it back with ReplaceSpan.
// Errors found on the way are raised before the write, so the document still holds its old text.
const CFStringRef kShiftUndo = CFSTR("Shift");
const CFStringRef kHardWrapUndo = CFSTR("Hard Wrap");
const CFStringRef kUnwrapUndo = CFSTR("Unwrap");
const CFStringRef kRewrapUndo = CFSTR("Rewrap");
const CFStringRef kQuoteLevelUndo = CFSTR("Change Quote Level");
const CFStringRef kStripQuotesUndo = CFSTR("Strip Quotes");
constexpr short kDefaultWrapWidth = 72;
constexpr short kDefaultPageGuideWidth = 80;
constexpr short kDefaultTabWidth = 4;

// Null when the text has no view or its view is not a CTextView; callers test for this and then go
// on without selection or view settings.
CTextView* ViewOf(CAEText* text) { return dynamic_cast<CTextView*>(text->GetView()); }

// Copies the whole storage, because the offsets used by the routines below index the full text and
// not the target's range. A null copy without an error code is raised as memFullErr.
std::u16string WholeText(CAEText* text) {
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> all = Adopt(text->GetStorage()->CopyText(&err));
    if (!all)
        RaiseOSErr(CODE_LOCATION, err ? OSErr(err) : OSErr(memFullErr));
    return CFStringGetU16(all.Get());
}

// A missing view and a width of zero or less both give 4, so the shift and wrap code gets a
// positive tab width.
short TabWidthOf(CTextView* view) {
    const short width = view ? view->GetTabWidth() : 0;
    return width > 0 ? width : kDefaultTabWidth;
}

// The default covers two cases: no preference manager, and a key that has not been set.
bool Pref(CFStringRef key, bool byDefault) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->HasPref(key) ? prefs->GetBoolean(key) : byDefault;
}

void RequireModifiable(CAEText* text) {
    if (!text->CanModify())
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
}

// [start, end) of the text replaced by replacement as one undoable step
// named undoName; then [selStart, selEnd) is selected in the view.
void ReplaceSpan(CAEText* text, long start, long end, const std::u16string& replacement, CFStringRef undoName,
                 long selStart, long selEnd) {
    // A second text object over the same storage and view takes the range, so SetRange is not
    // called on the caller's own object.
    SmartPtr<CAEText> span = CAEText::Create(text->GetStorage(), text->GetView(), kAETextClassText, 1);
    if (!span)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    span->SetRange(start, end);
    const ObjectRef<CFStringRef> string = Adopt(CreateStringFromUnits(replacement));
    if (OSErr err = span->ReplaceText(undoName, string.Get()))
        RaiseOSErr(CODE_LOCATION, err);
    // The selection comes after the replacement because selStart and selEnd are offsets into the
    // new text. A text without a view is changed all the same.
    if (CTextView* view = ViewOf(text))
        view->SetSelection(SInt32(selStart), SInt32(selEnd), -1, true, false);
}

void Select(CAEText* text, long start, long end) {
    if (CTextView* view = ViewOf(text))
        view->SetSelection(SInt32(start), SInt32(end), -1, true, false);
}

// Needs 0 <= start <= end <= size, which ClampRange establishes: substr throws for a start past
// the end, and an end below start would turn into a huge length.
std::u16string Block(const std::u16string& text, long start, long end) {
    return text.substr(size_t(start), size_t(end - start));
}

// The start is clamped first and then serves as the lower bound for the end, so a reversed range
// becomes empty. With 8 units of text, (10, 20) becomes (8, 8) and (6, 2) becomes (6, 6).
void ClampRange(const std::u16string& text, long* start, long* end) {
    *start = std::clamp(*start, 0L, long(text.size()));
    *end = std::clamp(*end, *start, long(text.size()));
}

std::u16string DetabRange(std::u16string_view text, short tabWidth) {
    bool changed = false;
    OSErr err = noErr;
    const ObjectRef<CFMutableStringRef> detabbed = Adopt(CreateStringByDetabbing(
        long(text.size()), reinterpret_cast<const UniChar*>(text.data()), tabWidth, false, &changed, &err));
    if (!detabbed)
        RaiseOSErr(CODE_LOCATION, err ? err : OSErr(memFullErr));
    // Without a change the input itself is returned, which saves converting the CFString back.
    return changed ? CFStringGetU16(detabbed.Get()) : std::u16string(text);
}

// The rewrap on the dispatch pool while the main thread keeps the sheet up.
OSErr RunRewrapWorker(std::u16string_view block, const RewrapOptions& options, std::u16string* out) {
    // The worker block refers to cancel, result, block, options and out by reference. This
    // function must therefore not return before the group has finished, even after a cancel.
    std::atomic<bool> cancel{false};
    OSErr result = noErr;
    const ObjectRef<CFStringRef> title = Adopt(CFStringCreateWithU16(u"Wrapping\u2026"));
    StProgressController sheet(title.Get(), -1);
    dispatch_group_t group = dispatch_group_create();
    dispatch_group_async(group, dispatch_get_global_queue(0, 0),
                         [&] { result = CreateRewrappedText(block, options, &cancel, out); });
    // The sheet is asked at once, then after each slice of waiting.
    bool cancelled = false;
    // Starting with done false makes the body run before the first wait. For a job of 700 ms the
    // sheet is asked at about 0, 300 and 600 ms, and the third wait ends early, when the work
    // does.
    for (bool done = false; !done;
         done = dispatch_group_wait(group, dispatch_time(DISPATCH_TIME_NOW, 300 * NSEC_PER_MSEC)) == 0) {
        // After the first cancel the sheet is not asked again, but the loop keeps waiting until
        // the worker has returned.
        if (!cancelled && sheet.DoProgress(0)) {
            cancelled = true;
            cancel = true;
            sheet.AllowCancellation(false);
        }
    }
    dispatch_release(group);
    // A cancel wins over the worker's own result, even if the rewrap completed in the meantime;
    // the caller then raises and never uses out.
    return cancelled ? OSErr(userCanceledErr) : result;
}

// The handlers' part for a plain string: the change in the reply.
void AnswerString(const TextCommandText& text, AppleEvent& reply, bool replyWanted, const std::u16string& result) {
    // Whether the text changed is found by comparing it with the original, as the string functions
    // do not report it.
    text.Answer(reply, replyWanted, nullptr, result, result != text.Characters());
}

void RangeOf(CAEText* text, long* start, long* end) { text->GetRange(start, end); }

}  // namespace

OSErr ShiftLines(CAEText* text, long start, long end, bool bySpace, bool right) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        CTextView* view = ViewOf(text);
        // An empty range is swapped for the view's selection, which may be empty too;
        // ExtendToShiftLines then works from that position. Without a view the given offsets
        // stand.
        if (start == end && view) {
            SInt32 s = 0, e = 0;
            view->GetSelection(&s, &e);
            start = s;
            end = e;
        }
        const std::u16string all = WholeText(text);
        ClampRange(all, &start, &end);
        // The range must be grown before the block is cut, since both the replaced span and the
        // final selection use the extended offsets.
        ExtendToShiftLines(all, &start, &end);
        ShiftSettings settings;
        settings.tabWidth = TabWidthOf(view);
        settings.bySpace = bySpace;
        settings.right = right;
        settings.expandTabs = view && view->ExpandsTabs();
        settings.indentBlankLines = Pref(CFSTR("AllowShiftRightToIndentWhitespaceOnlyLines"), false);
        const std::u16string block = Block(all, start, end);
        const std::u16string shifted = CreateShiftedLines(block, settings);
        // When no line changes, the lines are only selected, so no empty Shift step lands in the
        // undo history.
        if (shifted == block) {
            Select(text, start, end);
            return;
        }
        // The end comes from the new length: a block at 10 that becomes 48 units long is selected
        // as 10 to 58.
        ReplaceSpan(text, start, end, shifted, kShiftUndo, start, start + long(shifted.size()));
    });
}

OSErr HardWrapText(CAEText* text, OSType limit, OSType indent, bool paragraphFill, bool relativeToFirstLine,
                   short width, bool padColumns, long* start, long* end) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        CTextView* view = ViewOf(text);
        // The page guide is reduced to a character limit with its own width, 80 when the
        // preference is unset. The caller's width is overwritten, and the padding step below
        // applies to this case as well.
        if (limit == kWrapLimitPageGuide) {
            CPrefManager* prefs = CPrefManager::Shared();
            const CFStringRef key = CFSTR("EditingWindowPageGuideWidth");
            width = prefs && prefs->HasPref(key) ? prefs->GetShort(key) : kDefaultPageGuideWidth;
            limit = kWrapLimitCharacters;
        }
        std::u16string all = WholeText(text);
        ClampRange(all, start, end);
        // Wrapping starts at the beginning of the line so that columns are counted from there; a
        // range starting in mid-line would otherwise get a first line that is too long.
        const long rangeStart = FindLineStart(long(all.size()), reinterpret_cast<const UniChar*>(all.data()), *start);
        // The document's end of the range has to be kept. Unwrapping, wrapping and padding edit
        // the copy and move range.end, while ReplaceSpan still needs the offset in the unchanged
        // document.
        const long oldEnd = *end;
        WrapRange range{rangeStart, oldEnd, *start, *end};
        // With a view, the live selection is what the wrap steps carry along and what gets
        // selected at the end; otherwise it is the caller's range.
        if (view) {
            SInt32 s = 0, e = 0;
            view->GetSelection(&s, &e);
            range.selectionStart = s;
            range.selectionEnd = e;
        }
        // Must be collected before UnwrapParagraphs edits the copy, so that the prefix comes from
        // the first line as it stands in the document.
        const std::u16string prefix = indent == kWrapIndentSameAsFirst || relativeToFirstLine
                                          ? CollectIndentationPrefix(all, rangeStart)
                                          : std::u16string();
        // Paragraph fill joins the existing lines first, so that the wrap below sets new breaks
        // instead of adding to the old ones.
        if (paragraphFill)
            UnwrapParagraphs(&range, &all);
        WrapMetrics metrics;
        metrics.tabWidth = TabWidthOf(view);
        if (view) {
            metrics.viewWidth = view->GetWindowWrapWidth();
            // At least 1, so that a view reporting no space width cannot give characters a width
            // of zero.
            metrics.charWidth = std::max<short>(1, view->GetSpaceWidth());
        }
        const float charWidth = metrics.charWidth;
        // Every character counts as wide as a space, whatever its glyph. The width is captured by
        // value, so the function does not depend on the life of metrics.
        metrics.measure = [charWidth](UniChar) { return charWidth; };
        const HardWrapOptions options{limit, indent, paragraphFill, width, relativeToFirstLine};
        OSErr err = HardWrapBuffer(&range, options, metrics, prefix, &all);
        // Padding needs a column to pad to, so it is skipped for limits other than characters. It
        // also replaces the selection with the padded range.
        if (!err && padColumns && limit == kWrapLimitCharacters) {
            long padStart = 0, padEnd = 0;
            err = PadLinesToWidth(&range, &all, width, metrics.tabWidth, &padStart, &padEnd);
            range.selectionStart = padStart;
            range.selectionEnd = padEnd;
        }
        // All edits so far were made to the copy, so the document is untouched. The body ends
        // normally after the alert instead of raising, and start and end keep their clamped
        // values.
        if (err) {
            ShowErrorAlert(err);
            return;
        }
        std::u16string wrapped = Block(all, range.start, range.end);
        // Detabbing changes the length after the selection was worked out, so its end moves by the
        // same amount. If 100 units become 109, an end at 60 moves to 69; the max keeps the end
        // from falling before the start.
        if (view && view->ExpandsTabs()) {
            const long before = long(wrapped.size());
            wrapped = DetabRange(wrapped, metrics.tabWidth);
            const long grown = long(wrapped.size()) - before;
            range.selectionEnd = std::max(range.selectionStart, range.selectionEnd + grown);
        }
        // The span from range.start to oldEnd is in the document's old offsets, the selection in
        // the new ones.
        ReplaceSpan(text, range.start, oldEnd, wrapped, kHardWrapUndo, range.selectionStart, range.selectionEnd);
        *start = range.selectionStart;
        *end = range.selectionEnd;
    });
}

OSErr RemoveLineBreaks(CAEText* text, long start, long end) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        std::u16string all = WholeText(text);
        ClampRange(all, &start, &end);
        // Two sets of offsets are needed: range follows the edited copy as breaks disappear, while
        // start and end keep pointing into the document. Replacing by range.end would leave the
        // tail of the old text behind.
        WrapRange range{start, end, start, end};
        UnwrapParagraphs(&range, &all);
        ReplaceSpan(text, start, end, Block(all, range.start, range.end), kUnwrapUndo, range.start, range.end);
    });
}

OSErr RewrapText(CAEText* text, long start, long end, RewrapOptions options) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        CTextView* view = ViewOf(text);
        const std::u16string all = WholeText(text);
        ClampRange(all, &start, &end);
        // An empty range means the whole text here, unlike in IncreaseQuoteLevel, where it means
        // nothing to do.
        if (start == end) {
            start = 0;
            end = long(all.size());
        }
        // The options are a by-value copy, so the view's tab settings can overwrite whatever the
        // caller passed.
        options.tabWidth = TabWidthOf(view);
        options.expandTabs = view && view->ExpandsTabs();
        std::u16string out;
        // The worker sees a view into all, not a copy. That holds because all is const and
        // RunRewrapWorker returns only once the worker has finished. An error or a cancel raises
        // here, ahead of the replacement.
        if (OSErr err = RunRewrapWorker(std::u16string_view(all).substr(size_t(start), size_t(end - start)), options,
                                        &out))
            RaiseOSErr(CODE_LOCATION, err);
        ReplaceSpan(text, start, end, out, kRewrapUndo, start, start + long(out.size()));
    });
}

OSErr IncreaseQuoteLevel(CAEText* text, long start, long end, CFStringRef prefix) {
    return RunTextCommand([&] {
        if (!prefix)
            RaiseOSErr(CODE_LOCATION, paramErr);
        RequireModifiable(text);
        const std::u16string all = WholeText(text);
        ClampRange(all, &start, &end);
        // Nothing is quoted for an empty range, and no undo step is made.
        if (start == end)
            return;
        const std::u16string quoted = CreateTextWithQuoteLevelIncreased(Block(all, start, end), CFStringGetU16(prefix));
        ReplaceSpan(text, start, end, quoted, kQuoteLevelUndo, start, start + long(quoted.size()));
    });
}

OSErr DecreaseQuoteLevel(CAEText* text, long start, long end) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        const std::u16string all = WholeText(text);
        ClampRange(all, &start, &end);
        const std::u16string block = Block(all, start, end);
        const std::u16string unquoted = CreateTextWithQuoteLevelDecreased(block);
        // Text without a quote level to remove leaves both the undo history and the selection
        // alone.
        if (unquoted == block)
            return;
        ReplaceSpan(text, start, end, unquoted, kQuoteLevelUndo, start, start + long(unquoted.size()));
    });
}

OSErr StripQuotes(CAEText* text) {
    return RunTextCommand([&] {
        RequireModifiable(text);
        const std::u16string all = WholeText(text);
        long start = 0, end = 0;
        // The range is read from the text object itself, so an event and a direct caller get the
        // same treatment.
        RangeOf(text, &start, &end);
        ClampRange(all, &start, &end);
        // Remembered because the range is about to be widened to the whole text, and the final
        // selection depends on which case it was.
        const bool wasEmpty = start == end;
        if (wasEmpty) {
            start = 0;
            end = long(all.size());
        }
        const std::u16string block = Block(all, start, end);
        const std::u16string stripped = CreateTextWithQuotesStripped(block);
        if (stripped == block)
            return;
        // After stripping the whole text for an empty range, the insertion point goes to 0 and
        // nothing is selected. A range of 20 to 50 that shrinks to 24 units is selected as 20 to
        // 44.
        const long selEnd = wasEmpty ? 0 : start + long(stripped.size());
        ReplaceSpan(text, start, end, stripped, kStripQuotesUndo, wasEmpty ? 0 : start, selEnd);
    });
}

bool FindQuotedParagraph(CTextView* view, long* start, long* end) {
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> all = Adopt(view->GetTextStorage()->CopyText(&err));
    if (!all)
        return false;
    SInt32 s = 0, e = 0;
    // The selection is written to start and end as the input of the search. If the text cannot be
    // copied, the function has already returned false with both untouched.
    view->GetSelection(&s, &e);
    *start = s;
    *end = e;
    return FindQuotedParagraphInText(CFStringGetU16(all.Get()), start, end);
}

// --- Events.

namespace {

// The event's text: the target's, or a plain string. The body gets the text
// object (null for a string) and its range.
OSErr RunTextObjectCommand(const AppleEvent& event, AppleEvent& reply, CAEText* target,
                           const std::function<std::u16string(const std::u16string&)>& onString,
                           const std::function<OSErr(CAEText*, long, long)>& onText) {
    return RunTextCommand([&] {
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        // No target means the event held a plain string: only the reply carries the result. For a
        // target, onText edits the document and its error is raised again here.
        if (!text.Target()) {
            AnswerString(text, reply, replyWanted, onString(text.Characters()));
            return;
        }
        long start = 0, end = 0;
        RangeOf(text.Target(), &start, &end);
        if (OSErr err = onText(text.Target(), start, end))
            RaiseOSErr(CODE_LOCATION, err);
    });
}

// Shared by Hard Wrap and Rewrap. Absent parameters take the defaults given here, among them a
// width of 72. The tab fields are not event parameters; RewrapText fills them in from the view.
RewrapOptions RewrapOptionsOf(const CAERecord& parameters) {
    RewrapOptions options;
    options.indent = parameters.GetEnum(keyWrapIndentation, kWrapIndentNone, kAEFlagQuiet);
    options.paragraphFill = parameters.GetBoolean(keyParagraphFill, false, kAEFlagQuiet);
    options.relativeToFirstLine = parameters.GetBoolean(keyRelativeToFirstLine, false, kAEFlagQuiet);
    options.width = parameters.GetSInt16(keyWrapWidth, kDefaultWrapWidth, kAEFlagQuiet);
    options.removeQuoteSpaces = parameters.GetBoolean(keyRemoveQuoteSpaces, false, kAEFlagQuiet);
    options.leaveTrailingQuoteSpace = parameters.GetBoolean(keyLeaveTrailingQuoteSpace, false, kAEFlagQuiet);
    return options;
}

// The counterpart of HardWrapText for text without a view: the range is the entire string, its
// selection stays at 0 as nobody uses it, and the tab width is 4.
std::u16string WrapString(const std::u16string& text, const HardWrapOptions& options) {
    std::u16string wrapped = text;
    WrapRange range{0, long(wrapped.size()), 0, 0};
    // Taken before the unwrap, as in HardWrapText, while the first line is still in its original
    // form.
    const std::u16string prefix = options.indent == kWrapIndentSameAsFirst || options.relativeToFirstLine
                                      ? CollectIndentationPrefix(wrapped, 0)
                                      : std::u16string();
    if (options.paragraphFill)
        UnwrapParagraphs(&range, &wrapped);
    WrapMetrics metrics;
    metrics.tabWidth = kDefaultTabWidth;
    if (OSErr err = HardWrapBuffer(&range, options, metrics, prefix, &wrapped))
        RaiseOSErr(CODE_LOCATION, err);
    return wrapped;
}

}  // namespace

OSErr HandleShiftEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    const CAERecord& parameters = CAERecord::Over(event);
    // A missing direction shifts left, because only an explicit kShiftRight makes this true.
    const bool right = parameters.GetEnum(keyShiftDirection, kShiftLeft, kAEFlagQuiet) == kShiftRight;
    const bool bySpace = parameters.GetBoolean(keyShiftBySpace, false, kAEFlagQuiet);
    return RunTextObjectCommand(
        event, reply, target,
        [&](const std::u16string& text) {
            // The tab width and tab expansion keep the defaults of ShiftSettings, as there is no
            // view to ask.
            ShiftSettings settings;
            settings.bySpace = bySpace;
            settings.right = right;
            settings.indentBlankLines = Pref(CFSTR("AllowShiftRightToIndentWhitespaceOnlyLines"), false);
            return CreateShiftedLines(text, settings);
        },
        [&](CAEText* text, long start, long end) { return ShiftLines(text, start, end, bySpace, right); });
}

OSErr HandleHardWrapEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    const CAERecord& parameters = CAERecord::Over(event);
    const OSType limit = parameters.GetEnum(keyWrapLimit, kWrapLimitCharacters, kAEFlagQuiet);
    // Only the four wrapping fields are used below; the quote options have no part in a hard wrap.
    // For a string, a page guide limit becomes a character limit at the event's width, not at the
    // preference.
    const RewrapOptions common = RewrapOptionsOf(parameters);
    return RunTextObjectCommand(
        event, reply, target,
        [&](const std::u16string& text) {
            // A string has no window: its limit is in characters.
            return WrapString(text, {limit == kWrapLimitWindow ? OSType('none') : kWrapLimitCharacters,
                                     common.indent, common.paragraphFill, common.width, common.relativeToFirstLine});
        },
        [&](CAEText* text, long start, long end) {
            // The new selection is written to the lambda's own copies of start and end and goes no
            // further; HardWrapText has already set it in the view. Padding is not offered by the
            // event.
            return HardWrapText(text, limit, common.indent, common.paragraphFill, common.relativeToFirstLine,
                                common.width, false, &start, &end);
        });
}

OSErr HandleRewrapEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    const RewrapOptions options = RewrapOptionsOf(CAERecord::Over(event));
    return RunTextObjectCommand(
        event, reply, target,
        [&](const std::u16string& text) {
            std::u16string out;
            // A string is rewrapped directly on the calling thread, with no sheet and a null
            // cancel flag, so the user cannot stop it.
            if (OSErr err = CreateRewrappedText(text, options, nullptr, &out))
                RaiseOSErr(CODE_LOCATION, err);
            return out;
        },
        [&](CAEText* text, long start, long end) { return RewrapText(text, start, end, options); });
}

OSErr HandleRemoveLineBreaksEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextObjectCommand(
        event, reply, target,
        [](const std::u16string& text) {
            std::u16string out = text;
            // The entire string is the range, so the edited string can be returned whole without
            // cutting out range.start to range.end.
            WrapRange range{0, long(out.size()), 0, 0};
            UnwrapParagraphs(&range, &out);
            return out;
        },
        [](CAEText* text, long start, long end) { return RemoveLineBreaks(text, start, end); });
}

OSErr HandleAddLineBreaksEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextObjectCommand(
        event, reply, target,
        [](const std::u16string&) -> std::u16string {
            // Soft wrapping belongs to a view: a string has none to follow.
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        },
        [](CAEText* text, long start, long end) -> OSErr {
            // The breaks are made by the view, so a text object without one is refused just like a
            // string.
            CTextView* view = ViewOf(text);
            if (!view)
                return errAEEventNotHandled;
            if (!text->CanModify())
                return errAENotModifiable;
            return view->AddLineBreaks(SInt32(start), SInt32(end));
        });
}

OSErr HandleQuoteEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    const AEEventID id = TextCommandEventID(event);
    // Other event IDs are turned away first, which lets the choices below treat whatever is
    // neither increase nor decrease as Strip Quotes.
    if (id != kAEIncreaseQuoteLevel && id != kAEDecreaseQuoteLevel && id != kAEStripQuotes)
        return errAEEventNotHandled;
    const CAERecord& parameters = CAERecord::Over(event);
    ObjectRef<CFStringRef> prefix = Adopt(parameters.CopyCFString(keyQuoteString, kAEFlagQuiet));
    // Only the increase uses the prefix. Supplying ">" here matters because IncreaseQuoteLevel
    // raises paramErr for a null one.
    if (!prefix)
        prefix = Adopt(CFStringCreateWithU16(u">"));
    return RunTextObjectCommand(
        event, reply, target,
        [&](const std::u16string& text) {
            if (id == kAEIncreaseQuoteLevel)
                return CreateTextWithQuoteLevelIncreased(text, CFStringGetU16(prefix.Get()));
            return id == kAEDecreaseQuoteLevel ? CreateTextWithQuoteLevelDecreased(text)
                                               : CreateTextWithQuotesStripped(text);
        },
        [&](CAEText* text, long start, long end) {
            if (id == kAEIncreaseQuoteLevel)
                return IncreaseQuoteLevel(text, start, end, prefix.Get());
            // StripQuotes takes no range: it reads the text object's range again and treats an
            // empty one as the whole text.
            return id == kAEDecreaseQuoteLevel ? DecreaseQuoteLevel(text, start, end) : StripQuotes(text);
        });
}
