// CTextView: drag and drop. As a drag source the view offers its selected
// text in four text flavours (promised, made when asked) with the language
// and the column flag for drops inside this program; as a drop target it
// follows the drag with a blinking drop caret, scrolls near the pane's
// edges and collects what is dropped as drop items, which the main queue
// then inserts: text at the drop point (moved when it came from the same
// view without the option key), several items one per line, a column as a
// column, a file as its contents, a folder as its listing and, with the
// command key, a file as its path or URL.

#include "textview/CTextView.h"

#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/StandardControls.h"
#include "HIToolbox/ThemeCursor.h"
#include "documents/TextFileReader.h"
#include "foundation/CRangeList.h"
#include "foundation/CPrefManager.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FileTypeTests.h"
#include "foundation/FolderScanning.h"
#include "foundation/DocumentTextServices.h"
#include "textview/CPEDropItem.h"
#include "windows/CViewManager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Each text flavour has its own byte format: 'ut16' goes out as big-endian UTF-16, 'utxt' as
// little-endian UTF-16, 'utf8' as UTF-8 and 'TEXT' as Mac Roman. EncodeForFlavor holds this
// mapping for sending, and CreateStringOfFlavor reads back the three that a drop takes.
constexpr FlavorType kUTF16BigEndianFlavor = 'ut16';
constexpr FlavorType kUTF8Flavor = 'utf8';
constexpr FlavorType kUTF16Flavor = 'utxt';
constexpr FlavorType kMacRomanFlavor = 'TEXT';
constexpr FlavorType kLanguageFlavor = 'SoLn';
constexpr FlavorType kColumnFlavor = 'Rect';
constexpr FlavorType kClippingFlavor = 'Glry';
constexpr FlavorType kFileURLFlavor = 'furl';
// Items carrying one of these are taken as files even if they also offer text. CollectDropItems
// looks for them without sender-only flavours, so a drag of this process that marks them private
// does not switch the mode.
constexpr FlavorType kPreferFilesFlavors[] = {'rWm1', 'JimC'};
constexpr FlavorType kFileFlavors[] = {'hfs ', 'furl', 'phfs', 'rWm1'};
// Sender-only hides a flavour from other programs, and not-saved keeps it out of files made from
// the drag, such as clippings. The language and column marks mean something only to this program.
constexpr FlavorFlags kPrivateFlavorFlags = flavorSenderOnly | flavorNotSaved;
constexpr UInt32 kLanguageWantsFileURLs = 0x200;
// Stands for "no start time". AutoScrollDuringDrag tests for it by equality before subtracting,
// because an unsigned difference from it would wrap round to a huge value.
constexpr UInt64 kNever = UInt64(LLONG_MAX);
constexpr UInt64 kOutsideGraceMilliseconds = 200;
const CFStringRef kDragColumnUndo = CFSTR("Drag Column");
constexpr float kLeftmostHorizontalOffset = -5;  // the text's left margin at the pane's left edge

// The steady clock never jumps when the system time is changed, so the differences used for
// blinking and scrolling stay correct. The values are good for differences only, not as a time of
// day.
UInt64 NowMilliseconds() {
    using namespace std::chrono;
    return UInt64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A flavour the item lacks makes GetFlavorFlags fail, which counts as not having it. With
// senderOnlyToo false, a flavour that is present but marked sender-only is refused as well.
bool ItemHasFlavor(DragRef drag, DragItemRef item, FlavorType type, bool senderOnlyToo) {
    FlavorFlags flags = 0;
    return GetFlavorFlags(drag, item, type, &flags) == noErr && (senderOnlyToo || !(flags & flavorSenderOnly));
}

// Whether some item of the drag has the flavour (sender-only ones, which only
// a drag of this process shows, when asked).
bool DragHasFlavor(DragRef drag, FlavorType type, bool senderOnlyToo = true) {
    UInt16 count = 0;
    CountDragItems(drag, &count);
    for (UInt16 index = 1; index <= count; ++index) {
        // Drag items are numbered from 1, but flavours are looked up by the item's reference
        // number, which the source chooses, so each index must be translated first.
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) == noErr && ItemHasFlavor(drag, item, type, senderOnlyToo))
            return true;
    }
    return false;
}

// Asks for the size first and then for the data. On a failed size query the result is empty;
// callers must look at err, since an empty result may also be a flavour with no data.
std::vector<UInt8> FlavorBytes(DragRef drag, DragItemRef item, FlavorType type, OSErr* err) {
    Size size = 0;
    std::vector<UInt8> bytes;
    *err = GetFlavorDataSize(drag, item, type, &size);
    if (*err != noErr)
        return bytes;
    bytes.resize(size_t(size));
    *err = GetFlavorData(drag, item, type, bytes.data(), &size, 0);
    // The sender may deliver fewer bytes than announced, so the buffer is cut to the size that
    // GetFlavorData reports, with a negative size treated as zero.
    bytes.resize(size_t(std::max<Size>(size, 0)));
    return bytes;
}

// The text of a flavour's bytes: Mac Roman, UTF-8 or UTF-16 in host order;
// null when they do not decode.
CFStringRef CreateStringOfFlavor(FlavorType type, const std::vector<UInt8>& bytes) {
    // UTF-16 comes in whole two-byte units, so an odd byte count, say 7, cannot be text and gives
    // null. An even count such as 8 gives 4 units.
    if (type == kUTF16Flavor)
        return bytes.size() % 2 ? nullptr
                                : CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(bytes.data()),
                                                               CFIndex(bytes.size() / 2));
    const CFStringEncoding encoding = type == kUTF8Flavor ? kCFStringEncodingUTF8 : kCFStringEncodingMacRoman;
    return CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), encoding, false);
}

// The bytes of the text in a flavour's encoding, without a byte-order mark
// and without loss bytes; false when the text cannot be represented.
bool EncodeForFlavor(CFStringRef text, FlavorType type, std::vector<UInt8>* out) {
    CFStringEncoding encoding = kCFStringEncodingUTF8;
    switch (type) {
    case kMacRomanFlavor: encoding = kCFStringEncodingMacRoman; break;
    case kUTF16BigEndianFlavor: encoding = kCFStringEncodingUTF16BE; break;
    case kUTF16Flavor: encoding = kCFStringEncodingUTF16LE; break;
    default: break;
    }
    const CFRange all = CFRangeMake(0, CFStringGetLength(text));
    CFIndex needed = 0;
    // The first pass has no buffer and only measures. With a loss byte of 0 the conversion stops
    // at the first character the encoding lacks, so the count falls short: "a中b" to Mac Roman
    // converts 1 of 3 characters, and the flavour is refused rather than sent damaged.
    if (CFStringGetBytes(text, all, encoding, 0, false, nullptr, 0, &needed) != all.length)
        return false;
    out->resize(size_t(needed));
    return CFStringGetBytes(text, all, encoding, 0, false, out->data(), needed, &needed) == all.length;
}

// Sender-only flavours count here, so a drag that starts in this process can offer its files
// privately.
bool IsFileURLItem(DragRef drag, DragItemRef item) {
    for (FlavorType type : kFileFlavors)
        if (ItemHasFlavor(drag, item, type, true))
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The source

OSErr CTextView::AddDragFlavors(DragRef drag) {
    constexpr DragItemRef kItem = 1;
    // Null data with size 0 promises the flavour: nothing is encoded until a receiver asks, and
    // then SendDragData supplies the bytes. The drag has a single item, however many ranges are
    // selected.
    for (FlavorType type : {kUTF16BigEndianFlavor, kUTF8Flavor, kUTF16Flavor, kMacRomanFlavor})
        if (OSErr err = AddDragItemFlavor(drag, kItem, type, nullptr, 0, 0))
            return err;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    // The language is taken at the start of the selection, so a selection that runs across several
    // languages is marked with the first one only.
    const OSType language = fTextStorage->GetLanguageCodeAtOffset(start);
    if (OSErr err = AddDragItemFlavor(drag, kItem, kLanguageFlavor, &language, sizeof language, kPrivateFlavorFlags))
        return err;
    // Two or more selected ranges are offered as a column. The receiving side tests only whether
    // this flavour is present, not its byte, so it must be left out altogether for an ordinary
    // selection.
    if (CountSelectedRanges() >= 2) {
        const UInt8 column = 1;
        return AddDragItemFlavor(drag, kItem, kColumnFlavor, &column, 1, kPrivateFlavorFlags);
    }
    return noErr;
}

// Fulfils the promises made in AddDragFlavors and leaves every other flavour to CDragger. The text
// is read from the selection at the time of asking, so the selection has to last until the
// receiver has its data.
OSErr CTextView::SendDragData(DragRef drag, DragItemRef item, FlavorType flavor) {
    if (flavor != kUTF16BigEndianFlavor && flavor != kUTF8Flavor && flavor != kUTF16Flavor &&
        flavor != kMacRomanFlavor)
        return CDragger::SendDragData(drag, item, flavor);
    OSErr err = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopySelectedCharactersAsString(true, &err));
    std::vector<UInt8> bytes;
    if (text.IsNull() || !EncodeForFlavor(text.Get(), flavor, &bytes))
        return coreFoundationUnknownErr;
    return SetDragItemFlavorData(drag, item, flavor, bytes.data(), Size(bytes.size()), 0);
}

OSErr CTextView::SetDragImage(DragRef drag) {
    // No shape, no bitmap or no image ends with noErr: the drag then goes on without a picture
    // instead of being called off.
    ObjectRef<HIShapeRef> shape = CopyDragSourceShape();
    if (shape.IsNull())
        return noErr;
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    // Sizes are rounded up so that a fractional edge is not cut off, and are at least 1 because a
    // bitmap cannot have a zero side. A shape 0.4 by 15.2 gets a bitmap of 1 by 16.
    const size_t width = size_t(std::max<CGFloat>(std::ceil(bounds.size.width), 1));
    const size_t height = size_t(std::max<CGFloat>(std::ceil(bounds.size.height), 1));
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context)
        return noErr;
    // The selected text as the pane draws it, without the current line's highlight.
    CGContextTranslateCTM(context, -bounds.origin.x, -bounds.origin.y);
    CGContextClipToRect(context, bounds);
    const bool lineHighlight = fHighlightInsertionPoint;
    // PEDraw reads this member, so it is switched off just for the call and put back at once;
    // otherwise the pane itself would lose its setting.
    fHighlightInsertionPoint = false;
    PEDraw(GetActivePEView(), shape, context);
    fHighlightInsertionPoint = lineHighlight;
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    if (!image)
        return noErr;
    HIPoint mouse = CGPointZero;
    HIGetMousePosition(kHICoordSpaceScreenPixel, nullptr, &mouse);
    const HIPoint corner = ConvertContentPointToScreen(GetWindow(), bounds.origin);
    // The drag manager wants the picture's corner relative to the mouse. With the corner at (100,
    // 50) and the mouse at (130, 60) the offset is (-30, -10), which keeps the picture over the
    // text it was taken from.
    const HIPoint offset = CGPointMake(corner.x - mouse.x, corner.y - mouse.y);
    const OSStatus status = SetDragImageWithCGImage(drag, image, &offset, 0);
    CGImageRelease(image);
    return OSErr(status);
}

// Gives an empty reference when the view is hidden, has no active pane or has nothing selected.
// Otherwise the selection's shape is cut to the pane's frame, so text scrolled out of sight adds
// nothing to the drag picture's size.
ObjectRef<HIShapeRef> CTextView::CopyDragSourceShape() {
    if (!IsVisible() || fActivePEView == kNoViewIndex || !fPEView[fActivePEView] || CountSelectedRanges() == 0)
        return {};
    PEView* pane = fPEView[fActivePEView];
    OSErr err = noErr;
    ObjectRef<HIShapeRef> selection = Adopt(PECopySelectionShape(pane, &err));
    if (selection.IsNull())
        return {};
    return Adopt(CopyShapeIntersectionWithRect(selection.Get(), pane->frame.ToCGRect()));
}

OSErr CTextView::DeleteDragSource(DragRef) {
    if (!fModifiable)
        return errAENotModifiable;
    // The undo step must be open before the deletion, as it records the text about to go;
    // afterwards it is extended to the selection that is left. If it cannot be prepared nothing is
    // deleted and the caller sees a cancel.
    if (!PrepareUndoForSelection(CFSTR("Drag")))
        return userCanceledErr;
    DeleteSelection();
    ExtendUndoRangeToSelection();
    return noErr;
}

// Left and top edges belong to the view, right and bottom do not, so a point on the border of two
// adjoining views falls in only one of them.
bool CTextView::ContainsDropPoint(Point where) {
    const Rect& frame = GetFrame();
    return IsVisible() && frame.left <= where.h && where.h < frame.right && frame.top <= where.v &&
           where.v < frame.bottom;
}

// ---------------------------------------------------------------------------
// The target

bool CTextView::CanAcceptDrag(DragRef drag) {
    // While an earlier drop waits on the main queue a new drag is refused, because DragEnter
    // resets fDragStuff and with it the drop offset and modifiers that the waiting insertion still
    // needs.
    if (fDragStuff.dropRequestPending || !fModifiable)
        return false;
    for (FlavorType type : {kUTF8Flavor, kUTF16Flavor, kMacRomanFlavor, kClippingFlavor, kFileURLFlavor})
        if (DragHasFlavor(drag, type))
            return true;
    for (FlavorType type : kFileFlavors)
        if (DragHasFlavor(drag, type))
            return true;
    return false;
}

ObjectRef<HIShapeRef> CTextView::CopyDragHiliteShape() {
    // The pane under the drag counts, and before DragWithin has found one the active pane stands
    // in for it.
    const SInt16 index = fDragStuff.dropPane >= 0 ? fDragStuff.dropPane : fActivePEView;
    if (index == kNoViewIndex || !fPEView[index])
        return {};
    Rect area = GetTextAreaRect(index);
    // The frame lies one pixel outside the text area. Without line numbers the left side goes back
    // to the area's own edge, and with several panes one horizontal side does too: the top for
    // pane 1, the bottom for the other.
    area.top -= 1, area.left -= 1, area.bottom += 1, area.right += 1;
    if (!fShowLineNumbers)
        area.left += 1;
    if (CountPanes() > 1)
        index == 1 ? (area.top += 1) : (area.bottom -= 1);
    const CGRect rect = area.ToCGRect();
    return Adopt(HIShapeCreateWithRect(&rect));
}

void CTextView::DragEnter(DragRef) {
    // Every drag starts from a fresh state, so no caret offset, pane or time is left over from the
    // last one. The blink period is turned from seconds into milliseconds to match
    // NowMilliseconds: 0.5 becomes 500.
    fDragStuff = DragStuff();
    fDragStuff.blinkPeriod = UInt64(InsertionPointBlinkPeriod() * 1000);
    fDragStuff.lastBlinkTime = NowMilliseconds();
    fDragStuff.wasInside = true;
    fDragStuff.dragging = true;
    if (PEView* pane = ActivePane())
        PEPrepareDropCaret(pane);
}

void CTextView::DragLeave(DragRef) {
    // The caret must be erased first, since ClearDropCaret uses the offset that the next line
    // resets. An offset of -1 afterwards means that there is no place to drop.
    ClearDropCaret();
    fDragStuff.caretOffset = -1;
    fDragStuff.wasInside = false;
    fDragStuff.dragging = false;
    fDragStuff.outsideSince = kNever;
    SetThemeCursor(kThemeArrowCursor);
}

void CTextView::ClearDropCaret() {
    PEView* pane = fActivePEView == kNoViewIndex ? nullptr : fPEView[fActivePEView];
    // Erases only a caret that is now visible, at the remembered offset and in the active pane.
    // Call it before changing the offset, the leading edge or the active pane, or the old caret
    // stays on the screen.
    if (pane && fDragStuff.caretShown)
        PEDrawDropCaret(pane, fDragStuff.caretOffset, fDragStuff.caretLeadingEdge, false);
    fDragStuff.caretShown = false;
}

SInt32 CTextView::DropOffsetUnderMouse(DragRef drag, HIPoint where, bool* leadingEdge) {
    PEView* pane = ActivePane();
    SInt32 offset = -1;
    PEOffsetFromPoint(pane, float(where.y), float(where.x), &offset, leadingEdge);
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    // Only a drag that began in this very view can land in its own dragged text; for any other
    // drag the selection is no obstacle.
    if (!(attributes & kDragInsideSenderWindow) || CDragger::GetDragSource() != this)
        return offset;
    // At least one range is tried even if the count is 0. A range holds its start but not its end:
    // with 5 to 9 selected, offsets 5 to 8 give -1, while 9 is a valid drop point just behind the
    // text.
    for (int index = 0, count = std::max(CountSelectedRanges(), 1); index < count; ++index) {
        SInt32 start = 0, end = 0;
        if (GetSelectionRangeAt(index, &start, &end) && start <= offset && offset < end)
            return -1;  // nothing is dropped into the dragged text
    }
    return offset;
}

void CTextView::DragWithin(DragRef drag) {
    Point global = {0, 0};
    GetDragMouse(drag, &global, nullptr);
    const HIPoint where = ConvertScreenPointToContent(GetWindow(), HIPoint{CGFloat(global.h), CGFloat(global.v)});
    const SInt16 index = FindPaneAt(where);
    // Entering another pane takes a fixed order: the caret is erased while its pane is still
    // active, the highlight goes off while dropPane still names the old pane, and only then do the
    // active pane and dropPane change and the highlight come back.
    if (index != kNoViewIndex && index != fDragStuff.dropPane) {
        ClearDropCaret();
        if (GetManager())
            GetManager()->ShowDraggerHilite(this, false);
        if (index != fActivePEView)
            SetActivePane(index);
        fDragStuff.dropPane = index;
        if (GetManager())
            GetManager()->ShowDraggerHilite(this, true);
    }
    bool leadingEdge = true;
    const SInt32 offset = DropOffsetUnderMouse(drag, where, &leadingEdge);
    SetDragCursor(drag, offset);
    AutoScrollDuringDrag(where);
    if (offset != fDragStuff.caretOffset) {
        ClearDropCaret();
        fDragStuff.caretOffset = offset;
        fDragStuff.caretLeadingEdge = leadingEdge;
        // A last blink time of 0 makes the period look long expired, so the caret appears at its
        // new place in this same call instead of after a full period.
        fDragStuff.lastBlinkTime = 0;
    }
    const UInt64 now = NowMilliseconds();
    // With no drop point there is nothing to blink. Otherwise the caret changes state once per
    // period, and it depends on DragWithin being called again and again while the mouse rests, as
    // no timer drives it.
    if (fDragStuff.caretOffset < 0 || now - fDragStuff.lastBlinkTime < fDragStuff.blinkPeriod)
        return;
    fDragStuff.caretShown = !fDragStuff.caretShown;
    PEDrawDropCaret(ActivePane(), fDragStuff.caretOffset, fDragStuff.caretLeadingEdge, fDragStuff.caretShown);
    fDragStuff.lastBlinkTime = now;
}

// The copy cursor, except inside the drag's own window where a drag moves
// unless the option key is held, and where nothing drops into the dragged text.
void CTextView::SetDragCursor(DragRef drag, SInt32 offset) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    const bool inSourceWindow = attributes & kDragInsideSenderWindow;
    // Over the dragged text the offset is -1 and the plain arrow shows even with the option key
    // down, since a copy cannot land there either.
    const bool moves = inSourceWindow && (offset < 0 || !(modifiers & optionKey));
    SetThemeCursor(moves ? kThemeArrowCursor : kThemeCopyArrowCursor);
}

// Near the pane's edges the text scrolls towards the mouse, a line or a
// few characters a step, once it has been outside the pane for a moment.
void CTextView::AutoScrollDuringDrag(HIPoint where) {
    const Rect& frame = ActivePane()->frame;
    const bool inside = frame.left <= where.x && where.x < frame.right && frame.top <= where.y && where.y < frame.bottom;
    const UInt64 now = NowMilliseconds();
    // The time is noted only on crossing the edge, not on each call. If the mouse leaves at 1000
    // ms, calls up to 1200 do nothing and from 1201 on each call scrolls a step; coming back
    // inside cancels the wait.
    if (inside != fDragStuff.wasInside)
        fDragStuff.outsideSince = inside ? kNever : now;
    fDragStuff.wasInside = inside;
    if (inside || fDragStuff.outsideSince == kNever || now - fDragStuff.outsideSince <= kOutsideGraceMilliseconds)
        return;
    // The flag is set for these scroll steps only and restored at the end, so a return added
    // between the two would leave it changed for ordinary scrolling.
    const bool plain = std::exchange(fPlainArrowScrolling, true);
    if (where.y < frame.top || where.y >= frame.bottom) {
        // The caret is erased before the text moves, because afterwards its offset would be drawn
        // at a different place and the old image would remain.
        ClearDropCaret();
        ScrollBarAction(fActivePEView, where.y < frame.top ? kControlUpButtonPart : kControlDownButtonPart);
    }
    // Leftward scrolling stops once the left margin is in view. The horizontal bar uses the same
    // part codes as the vertical one: up means left and down means right.
    const bool left = where.x < frame.left && fHorizontalOffset > kLeftmostHorizontalOffset;
    if (left || where.x >= frame.right) {
        ClearDropCaret();
        HorizontalScrollBarAction(left ? kControlUpButtonPart : kControlDownButtonPart);
    }
    fPlainArrowScrolling = plain;
}

OSErr CTextView::ReceiveDrop(DragRef drag, bool droppedOnSource, bool copy) {
    if (!fModifiable)
        return errAENotModifiable;
    // No caret offset means that the mouse was over the dragged text or that no place was found,
    // and the drop ends as cancelled without touching the text.
    if (fDragStuff.caretOffset < 0)
        return userCanceledErr;
    // The offset is saved and limited to the text's length before the caret is cleared and its
    // offset reset. The modifiers are saved too, because the keys may be up again by the time the
    // main queue inserts the items.
    fDragStuff.dropOffset = std::min(fDragStuff.caretOffset, TextLength());
    ClearDropCaret();
    fDragStuff.caretOffset = -1;
    fDragStuff.dragging = false;
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    fDragStuff.dropModifiers = modifiers;
    fDragStuff.droppedOnSource = droppedOnSource;
    fDragStuff.copyRequested = copy;
    if (DragHasFlavor(drag, kClippingFlavor)) {
        SetSelection(fDragStuff.dropOffset, fDragStuff.dropOffset, -1, false, fDragStuff.caretLeadingEdge);
        return dragNotAcceptedErr;  // the clipping palette inserts through its own route
    }
    // The drag can be read only during this call, so all of its data is copied into drop items now
    // and just the insertion is put off. If one item fails, those already collected are thrown
    // away and nothing is inserted.
    if (OSErr err = CollectDropItems(drag)) {
        DisposePendingDropItems();
        return err;
    }
    return ProcessDropItemsLater();
}

OSErr CTextView::CollectDropItems(DragRef drag) {
    bool preferFiles = false;
    for (FlavorType type : kPreferFilesFlavors)
        preferFiles |= DragHasFlavor(drag, type, false);
    // The mark on any item makes the whole drop a column; holding the command key turns this off
    // and the text goes in as ordinary lines.
    const bool column = DragHasFlavor(drag, kColumnFlavor) && !(fDragStuff.dropModifiers & cmdKey);
    UInt16 count = 0;
    CountDragItems(drag, &count);
    for (UInt16 index = 1; index <= count; ++index) {
        DragItemRef item = 0;
        if (OSErr err = GetDragItemReferenceNumber(drag, index, &item))
            return err;
        FlavorType textFlavor = 0;
        // The first match in this order wins: UTF-8, then UTF-16, and Mac Roman last because it
        // can hold the fewest characters.
        for (FlavorType type : {kUTF8Flavor, kUTF16Flavor, kMacRomanFlavor})
            if (!textFlavor && ItemHasFlavor(drag, item, type, true))
                textFlavor = type;
        auto dropped = std::make_unique<CPEDropItem>();
        if (!textFlavor || preferFiles) {
            // An item that offers neither usable text nor a file is passed over without an error.
            // If that leaves no items at all, ProcessDropItemsLater rejects the drop.
            if (!IsFileURLItem(drag, item))
                continue;
            FSRef file;
            if (OSErr err = ResolveDroppedFile(drag, item, &file))
                return err;
            dropped->SetFile(file, false);
        } else {
            // The source's language is adopted only by an empty text whose language was not set
            // explicitly, and only from the first item. A failed read or a wrong size is ignored,
            // as the text can be dropped without it.
            if (index == 1 && TextLength() == 0 && !fTextStorage->IsLanguageExplicit() &&
                ItemHasFlavor(drag, item, kLanguageFlavor, true)) {
                OSErr ignored = noErr;
                const std::vector<UInt8> code = FlavorBytes(drag, item, kLanguageFlavor, &ignored);
                if (code.size() == sizeof(OSType))
                    fTextStorage->SetLanguage(*reinterpret_cast<const OSType*>(code.data()), false);
            }
            OSErr err = noErr;
            const std::vector<UInt8> bytes = FlavorBytes(drag, item, textFlavor, &err);
            if (err)
                return err;
            ObjectRef<CFStringRef> text = Adopt(CreateStringOfFlavor(textFlavor, bytes));
            if (text.IsNull())
                return dragNotAcceptedErr;
            ObjectRef<CFMutableStringRef> internal = Adopt(CFStringCreateMutableCopy(nullptr, 0, text.Get()));
            if (internal.IsNull())
                return memFullErr;
            // Line breaks from other programs may take several forms. They are converted before
            // the item is stored, so the later joining and its check for a final '\n' deal with
            // one form only.
            CFStringConvertLineBreaksToInternalForm(internal.Get(), true, nullptr, nullptr);
            dropped->SetText(internal.Get(), column);
        }
        if (!AddPendingDropItem(std::move(dropped)))
            return memFullErr;
    }
    return noErr;
}

// Reads the file URL flavour as UTF-8 and turns it into an FSRef. A URL that cannot be parsed or
// leads to no existing file gives fnfErr, which ends the whole drop.
OSErr CTextView::ResolveDroppedFile(DragRef drag, DragItemRef item, FSRef* file) {
    OSErr err = noErr;
    const std::vector<UInt8> bytes = FlavorBytes(drag, item, kFileURLFlavor, &err);
    if (err)
        return err;
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()),
                                                         kCFStringEncodingUTF8, nullptr));
    if (url.IsNull() || !CFURLGetFSRef(url.Get(), file))
        return fnfErr;
    return noErr;
}

OSErr CTextView::ProcessDropItemsLater() {
    if (fDragStuff.processing || !fPendingDropItems || fPendingDropItems->empty())
        return dragNotAcceptedErr;
    fDragStuff.dropRequestPending = true;
    if (!fDropToken)
        fDropToken = std::make_shared<CTextView*>(this);
    // The block holds only a weak reference to the token that the view owns. If the view is gone
    // before the main queue gets to the block, the lock fails and the view's pointer is not used.
    std::weak_ptr<CTextView*> token = fDropToken;
    dispatch_async(dispatch_get_main_queue(), [token] {
        if (auto view = token.lock())
            (*view)->ProcessDropItems();
    });
    return noErr;
}

void CTextView::ProcessDropItems() {
    // Cleared before the work starts, so from here on the processing flag alone keeps a second run
    // out. That flag matters if events are handled during the insertion.
    fDragStuff.dropRequestPending = false;
    if (fDragStuff.processing)
        return;
    fDragStuff.processing = true;
    OSStatus status = noErr;
    try {
        status = InsertPendingDropItems();
    } catch (const Exception& exception) {
        status = exception.GetError();
    }
    fDragStuff.processing = false;
    DisposePendingDropItems();
    if (status != noErr && status != userCanceledErr)
        ShowErrorAlert(status);  // nobody waits for the drop any more
}

void CTextView::DisposePendingDropItems() { fPendingDropItems.reset(); }

// Takes ownership of the item and creates the list on first use. Running out of memory is reported
// as false, which CollectDropItems turns into memFullErr.
bool CTextView::AddPendingDropItem(std::unique_ptr<CPEDropItem> item) {
    try {
        if (!fPendingDropItems)
            fPendingDropItems = std::make_unique<std::vector<std::unique_ptr<CPEDropItem>>>();
        fPendingDropItems->push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CTextView::IsDropRequestPending() const { return fDragStuff.dropRequestPending; }

size_t CTextView::CountPendingDropItems() const { return fPendingDropItems ? fPendingDropItems->size() : 0; }

OSStatus CTextView::InsertPendingDropItems() {
    if (!fPendingDropItems)
        return noErr;
    bool column = false;
    for (const auto& item : *fPendingDropItems)
        column |= item->GetKind() == CPEDropItem::kText && item->IsColumn();
    // Files become text items first, before anything is inserted. One unreadable file therefore
    // stops the whole drop while the document is still unchanged.
    for (const auto& item : *fPendingDropItems)
        if (OSErr err = InsertDroppedFile(item.get()))
            return err;
    ObjectRef<CFMutableStringRef> text = Adopt(CFStringCreateMutable(nullptr, 0));
    ObjectRef<CFStringRef> lineBreak = Adopt(GetLineBreakString());
    for (size_t index = 0; index < fPendingDropItems->size(); ++index) {
        OSErr err = noErr;
        ObjectRef<CFStringRef> piece = Adopt((*fPendingDropItems)[index]->CopyText(&err));
        if (err)
            return err;
        // Breaks go between the pieces, and a drop of two or more items also ends with one unless
        // it already has it. "a" and "b" give "a\nb\n", and a single "a" stays "a", so it can be
        // dropped in the middle of a line.
        if (index > 0)
            CFStringAppend(text.Get(), lineBreak.Get());
        if (piece.IsValid())
            CFStringAppend(text.Get(), piece.Get());
    }
    const CFIndex length = CFStringGetLength(text.Get());
    if (fPendingDropItems->size() >= 2 && length > 0 && CFStringGetCharacterAtIndex(text.Get(), length - 1) != '\n')
        CFStringAppend(text.Get(), lineBreak.Get());
    if (CFStringGetLength(text.Get()) == 0)
        return noErr;
    return column ? InsertDroppedColumn(text.Get()) : InsertDroppedText(text.Get());
}

OSStatus CTextView::InsertDroppedColumn(CFStringRef text) {
    SInt32 drop = std::min(fDragStuff.dropOffset, TextLength());
    // Only a drop on the view it came from, without a request to copy, is a move. Anything else
    // leaves the source alone and simply inserts at the drop point.
    const bool move = fDragStuff.droppedOnSource && !fDragStuff.copyRequested;
    if (!move) {
        SetSelection(drop, drop, -1, false, fDragStuff.caretLeadingEdge);
        const OSStatus status = InsertTextAsColumn(text, kDragColumnUndo, true);
        AdjustScrollBars(false);
        TakeDropFocus();
        return status;
    }
    return MoveDroppedColumn(text, drop);
}

// A column moved within its view: the dragged ranges go, the column goes in
// at the drop point, as one step. The column's lines reach below the drop
// point by as many lines as it has, so the step keeps everything from the
// first changed offset to the end of the text.
OSStatus CTextView::MoveDroppedColumn(CFStringRef text, SInt32 drop) {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&err));
    if (!ranges)
        return err;
    SInt32 s = 0, e = 0;
    GetSelection(&s, &e);
    // The step starts at the selection or the drop point, whichever comes first, and runs to the
    // end of the text. For a selection at 20 and a drop at 8 it covers everything from 8 on.
    if (!PrepareUndo(kDragColumnUndo, std::min(s, drop), TextLength(), s, e)) {
        TakeDropFocus();
        return noErr;
    }
    if (OSErr deleted = DeleteDraggedText(ranges.get(), s, e, &drop)) {
        // The undo step is already open, so it is closed over the changed text even on failure;
        // some ranges may be gone by now and undo has to bring them back.
        ExtendUndoRange(TextLength());
        return deleted;
    }
    drop = std::min(drop, TextLength());
    SetSelection(drop, drop, -1, false, fDragStuff.caretLeadingEdge);
    const OSStatus status = InsertTextAsColumn(text, nullptr, true);  // inside this step
    ExtendUndoRange(TextLength());
    AdjustScrollBars(false);
    TakeDropFocus();
    return status;
}

OSStatus CTextView::InsertDroppedText(CFStringRef text) {
    const SInt32 n = SInt32(CFStringGetLength(text));
    SInt32 s = 0, e = 0;
    GetSelection(&s, &e);
    SInt32 drop = std::min(fDragStuff.dropOffset, TextLength());
    const bool move = fDragStuff.droppedOnSource && !fDragStuff.copyRequested;
    std::unique_ptr<CRangeList> ranges;
    // With several ranges the undo step must restore each one, and a move must delete each one, so
    // the list is copied before the selection changes.
    if (HasMultipleSelection()) {
        OSErr err = noErr;
        ranges.reset(CopySelectionRanges(&err));
        if (!ranges)
            return err;
    }
    // A move changes the span from the selection to the drop point; the text
    // keeps its length there, so undoing puts that span back as it was.
    const SInt32 spanStart = move ? std::min(s, drop) : drop;
    const SInt32 spanEnd = move ? std::max(drop, e) : drop;
    // The undo step gets its own copy of the ranges, because DeleteDraggedText still needs this
    // one after the call.
    const bool prepared =
        ranges ? fTextStorage->PrepareUndoWithRanges(CFSTR("Drag"), spanStart, spanEnd,
                                                     std::make_unique<CRangeList>(*ranges).release())
               : PrepareUndo(CFSTR("Drag"), spanStart, spanEnd, s, e);
    if (!prepared) {
        TakeDropFocus();
        return noErr;
    }
    if (move) {
        if (OSErr err = DeleteDraggedText(ranges.get(), s, e, &drop)) {
            ExtendUndoRangeToSelection();
            return err;
        }
    }
    std::vector<UniChar> chars(static_cast<size_t>(n));
    CFStringGetCharacters(text, CFRangeMake(0, n), chars.data());
    // DeleteDraggedText has already shifted the offset. With 2 to 5 dragged to 10, the deletion
    // makes the drop point 7 and the three characters land at 7 to 10, so the changed span still
    // ends at 10.
    drop = std::min(drop, TextLength());
    OSErr err = noErr;
    PerformWithSelectionHidden(true, [&]() -> void* {
        err = fTextStorage->ReplaceRange(drop, drop, chars.data(), n);
        return nullptr;
    });
    if (err) {
        ExtendUndoRange(move ? spanEnd : drop);
        return err;
    }
    SetSelection(drop, drop + n, -1, true, fDragStuff.caretLeadingEdge);
    // A move ends its undo range at the old span end, as nothing beyond it has shifted. A copy
    // grew the text: 3 characters put in at 10 make the range 10 to 13.
    ExtendUndoRange(move ? spanEnd : drop + n);
    AdjustScrollBars(false);
    TakeDropFocus();
    return noErr;
}

// Deletes the dragged ranges (last first) and moves the drop offset back by
// what lay before it.
OSErr CTextView::DeleteDraggedText(const CRangeList* ranges, SInt32 start, SInt32 end, SInt32* drop) {
    std::vector<std::pair<SInt32, SInt32>> spans;
    if (ranges) {
        for (SInt32 i = 0; i < ranges->GetCount(); ++i) {
            SInt32 a = 0, b = 0;
            ranges->GetRange(i, &a, &b);
            spans.emplace_back(a, b);
        }
    } else {
        spans.emplace_back(start, end);
    }
    SInt32 before = 0;
    // Going from the last range to the first keeps the offsets of the ranges still to be deleted
    // valid. With 2 to 5 and 10 to 12 deleted, a drop point of 15 goes back by 5 to 10, while one
    // at 7 goes back by 3 to 4. The offset changes only if every deletion succeeds.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (OSErr err = fTextStorage->ReplaceRange(it->first, it->second, nullptr, 0))
            return err;
        if (it->second <= *drop)
            before += it->second - it->first;
    }
    *drop -= before;
    return noErr;
}

void CTextView::TakeDropFocus() {
    if (CViewManager* manager = GetViewManager())
        manager->SetFocus(this, true);
}

// Turns a file item into a text item in place, so InsertPendingDropItems can then treat all items
// alike. Items that hold no file are left as they are and count as success.
OSErr CTextView::InsertDroppedFile(CPEDropItem* item) {
    FSRef file;
    bool isFolder = false;
    if (!item || !item->GetFile(&file, &isFolder))
        return noErr;
    OSStatus status = noErr;
    ObjectRef<CFStringRef> text;
    // The command key is tested first, so with it held neither a file's contents nor a folder is
    // read, and files that are not text can be dropped too.
    if (fDragStuff.dropModifiers & cmdKey) {
        text = Adopt(CopyDroppedFileReference(&file, &status));
    } else if (isFolder) {
        ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFSRef(nullptr, &file));
        CPrefManager* prefs = CPrefManager::Shared();
        UInt32 flags = kFolderListingRecursive;
        if (prefs && prefs->GetBoolean(CFSTR("InsertListingShowInvisibles")))
            flags |= kFolderListingInvisibles;
        if (prefs && prefs->GetBoolean(CFSTR("InsertListingUseFlatStyle")))
            flags |= kFolderListingFullPaths;
        // CFURL and NSURL, like CFString and NSString, are bridged types that share one object, so
        // these casts change only the static type and convert nothing.
        NSString* listing = url.IsNull() ? nullptr
                                          : CreateFolderListing(const_cast<NSURL*>(url.Get()), flags, &status);
        if (listing)
            text = reinterpret_cast<CFStringRef>(listing);
    } else if (!FSRefLooksLikeTextWithInfo(&file, true)) {
        return dragNotAcceptedErr;  // a dropped file is read as text, never anything else
    } else {
        int length = 0;
        bool handedOver = false;
        int encoding = 0;
        UniChar* chars = ReadTextFileFromFSRefWithDefaults(&file, &length, &handedOver, &encoding, &status);
        if (chars) {
            text = Adopt(CFStringCreateWithCharacters(nullptr, chars, length));
            // The string has made its own copy of the characters, so the buffer is freed here
            // unless the reader reports that it was handed over.
            if (!handedOver)
                delete[] chars;
        }
    }
    // A missing text must not pass as success: if the step that failed left no status, a general
    // error is returned in its place.
    if (text.IsNull())
        return status ? OSErr(status) : OSErr(coreFoundationUnknownErr);
    item->SetText(text.Get(), false);
    return noErr;
}

// Returns a constant string, which releasing does not free; that is why the caller can adopt it
// like a created one.
CFStringRef CTextView::GetLineBreakString() { return CFSTR("\n"); }

CFStringRef CTextView::CopyDroppedFileReference(const FSRef* file, OSStatus* err) {
    *err = noErr;
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFSRef(nullptr, file));
    CFStringRef reference = nullptr;
    // Languages whose features ask for it get the URL string, others the POSIX path. Both branches
    // return a string that the caller owns, hence the copy of the URL's string, which belongs to
    // the URL.
    if (url.IsValid())
        reference = fTextStorage->GetLanguageFeatures() & kLanguageWantsFileURLs
                        ? CFStringCreateCopy(nullptr, CFURLGetString(url.Get()))
                        : CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle);
    if (!reference)
        *err = coreFoundationUnknownErr;
    return reference;
}
