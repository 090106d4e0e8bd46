/*
 * Connects one owned CBigList to the toolbox in both directions. Toolbox events arrive in the
 * XTHIView overrides, which turn x/y points into the list's v/h points and hand clicks, focus
 * changes, commands and help tags to the list. The list's own requests to redraw or to set its
 * scroll bars come back through the graphics delegate methods. SetList takes a list over, lays it
 * out and then activates it; Layout works from the bounds, header and frame flags as they stand
 * when it runs. fList can be null, both before SetList and after the view has left the list's
 * window, so methods test it before use.
 */
#include "controls/CBigListHIView.h"

#include "HIToolbox/HITheme.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/Menus.h"
#include "controls/CHierList.h"
#include "controls/ListMouseTracking.h"
#include "foundation/ErrorAlerts.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

enum : UInt32 { kCommandSelectNone = 223 };
enum : UInt32 { kCommandSelectAll = 'sall' };

// The menu item the status is asked for follows the answer.
void EnableCommand(const HICommand& command, bool enable) {
    // A command that does not come from a menu has no item to set.
    if (!command.menu.menuRef)
        return;
    enable ? EnableMenuItem(command.menu.menuRef, command.menu.menuItemIndex)
           : DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
}

}  // namespace

CBigListHIView::CBigListHIView(HIViewRef view) : XTHIView(view) {
    EnableFeatures(kFeatureFocusAndText);
    SetRedrawFlags(kRedrawOnActivation, 0);
    EnableControl(view);
}

// The list is deleted first, while the view that serves as its graphics delegate is still whole.
// Deleting a null list does nothing.
CBigListHIView::~CBigListHIView() {
    delete fList;
    if (fHeaderText)
        CFRelease(fHeaderText);
}

OSStatus CBigListHIView::RegisterClass() {
    // The static is initialised on the first call, so the class is registered once and later calls
    // return the same status, a failure included.
    static const OSStatus registered =
        XTHIObject::RegisterViewSubclass(kCBigListHIViewClassID, &MakeObject<CBigListHIView>);
    return registered;
}

CBigListHIView* CBigListHIView::FromHIView(HIViewRef view) {
    // The cast gives null for a view of another class, so callers have to test the result.
    return dynamic_cast<CBigListHIView*>(XTHIView::FromHIView(view));
}

// HIPoint is x/y and FloatPoint is v/h, so the two swap: a corner at x 20, y 50 of the content
// gives {50, 20}. Without a window or a content view the origin stays {0, 0}.
FloatPoint CBigListHIView::OriginInContent() const {
    HIPoint origin = CGPointZero;
    HIViewRef content = nullptr;
    WindowRef window = GetOwnerWindow();
    if (window && HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content)
        HIViewConvertPoint(&origin, XTHIView::GetView(), content);
    return FloatPoint{float(origin.y), float(origin.x)};
}

// --- The list and its layout -----------------------------------------------------------

void CBigListHIView::SetList(CBigList* list) {
    // Attaching the same list again must change nothing: the lines below would delete it and then
    // keep the dead pointer.
    if (list == fList)
        return;
    delete fList;
    fList = list;
    // Remembered so that OwningWindowChanged can tell when the view leaves the window this list
    // was made for.
    fListWindow = list ? list->GetWindow() : nullptr;
    if (fList) {
        Layout();
        ActivateList(HasFocusInFocusWindow(), true);
    }
}

void CBigListHIView::ActivateList(bool focused, bool enableBars) {
    if (fList)
        fList->Activate(IsActive(), focused, enableBars);
}

// Places the record under the header and inside the frame, then fits the scroll bars to it. For a
// view of 200 by 300 with header text shown and a frame, the record moves to 1, 16 and gets 200 -
// 2 = 198 by 300 - 15 - 2 = 283 points. Without a list and its record there is nothing to place.
void CBigListHIView::Layout() {
    if (!fList || !fList->GetRecord())
        return;
    BigListRec* record = fList->GetRecord();
    const float header = HeaderHeight();
    const float inset = fDrawsFrame ? 1 : 0;
    const HIRect frame = GetFrame();
    BigListMoveTo(record, inset, header + inset);
    BigListSetSize(record, float(frame.size.width) - 2 * inset, float(frame.size.height) - header - 2 * inset);
    fList->AdjustLayout();
    for (ControlRef bar : {record->vScrollBar, record->hScrollBar}) {
        if (!bar)
            continue;
        // The bar must be a subview before it is moved, because the shift below is worked out in
        // this view's coordinates. A bar that cannot be embedded is left where it is.
        if (HIViewGetSuperview(bar) != GetView() && HIViewAddSubview(GetView(), bar) != noErr)
            continue;
        // Without a frame the horizontal bar sits one point lower, its bottom
        // border under the view's edge.
        Rect frameOfBar = GetControlBounds(bar);
        const float dh = inset - record->bounds.left;
        // With a frame, inset is 1 and both bars get the same shift. Without one, under a 15-point
        // header, the vertical bar is measured from 15 and the horizontal bar from 16.
        const float dv = (bar == record->hScrollBar ? header + 1 : inset + header) - record->bounds.top;
        frameOfBar = Rect(frameOfBar.top + dv, frameOfBar.left + dh, frameOfBar.bottom + dv, frameOfBar.right + dh);
        SetControlBounds(bar, frameOfBar);
    }
}

void CBigListHIView::SetHeaderText(CFStringRef text) {
    // This compares references, not characters: an equal text in another string object is copied
    // again. It also keeps the view's own string from being released and then copied.
    if (text == fHeaderText)
        return;
    if (fHeaderText)
        CFRelease(fHeaderText);
    // The view keeps its own copy, so the caller may release or change its string afterwards. Null
    // removes the text, which brings HeaderHeight to 0 even while the header flag is set.
    fHeaderText = text ? CFStringCreateCopy(nullptr, text) : nullptr;
    if (fShowsHeader)
        Invalidate();
}

void CBigListHIView::SetShowsHeader(bool shows) {
    if (shows == fShowsHeader)
        return;
    fShowsHeader = shows;
    // When there is a header text the flag switches HeaderHeight between 0 and 15, so the list has
    // to be moved before the view is redrawn.
    Layout();
    Invalidate();
}

// --- The graphics delegate ---------------------------------------------------------------

WindowRef CBigListHIView::GetWindow() { return GetOwnerWindow(); }
HIViewRef CBigListHIView::GetView() { return XTHIView::GetView(); }

void CBigListHIView::InvalidateShape(HIShapeRef shape, bool renderNow) {
    if (!GetOwnerWindow())
        return;
    // Rendering at once makes sense only when the shape was really marked; otherwise the request
    // ends here.
    if (HIViewSetNeedsDisplayInShape(XTHIView::GetView(), shape, true) == noErr && renderNow)
        HIViewRender(XTHIView::GetView());
}

bool CBigListHIView::SetControlActive(ControlRef control, bool active) {
    const bool was = HIViewIsActive(control, nullptr);
    HIViewSetActivated(control, active);
    return was != active;
}

bool CBigListHIView::SetControlVisible(ControlRef control, bool visible) {
    // Latent visibility is the control's own setting, whatever its parents show, so the answer
    // tells whether this call changed that setting.
    const bool was = HIViewIsLatentlyVisible(control);
    HIViewSetVisible(control, visible);
    return was != visible;
}

Rect CBigListHIView::GetControlBounds(ControlRef control) {
    QDRect bounds = {0, 0, 0, 0};
    ::GetControlBounds(control, &bounds);
    return Rect(bounds.top, bounds.left, bounds.bottom, bounds.right);
}

void CBigListHIView::SetControlBounds(ControlRef control, const Rect& b) {
    // QDRect holds whole 16-bit numbers, so the edges are rounded outwards and the control never
    // gets smaller than asked: top 10.5 and bottom 25.5 become 10 and 26.
    const QDRect bounds = {SInt16(std::floor(b.top)), SInt16(std::floor(b.left)), SInt16(std::ceil(b.bottom)),
                           SInt16(std::ceil(b.right))};
    ::SetControlBounds(control, &bounds);
}

void CBigListHIView::SetControlValue(ControlRef control, SInt32 value) { SetControl32BitValue(control, value); }
SInt32 CBigListHIView::GetControlValue(ControlRef control) { return GetControl32BitValue(control); }
void CBigListHIView::SetControlMaximum(ControlRef control, SInt32 maximum) {
    SetControl32BitMaximum(control, maximum);
}
SInt32 CBigListHIView::GetControlMaximum(ControlRef control) { return GetControl32BitMaximum(control); }
void CBigListHIView::SetControlViewSize(ControlRef control, SInt32 viewSize) {
    ::SetControlViewSize(control, viewSize);
}
void CBigListHIView::DisposeControl(ControlRef control) {
    if (control)
        ::DisposeControl(control);
}

// Runs the block inside a regular drawing pass: the shape is marked and rendered at once, and Draw
// finds fDrawBlock set and calls the block in place of the normal content. Only the block's
// address is stored, so it must be put back before returning. Restoring the previous pointer
// rather than null lets such calls nest.
void CBigListHIView::DrawShapeWithBlock(HIShapeRef shape, const BigListDrawBlock& block) {
    const BigListDrawBlock* previous = fDrawBlock;
    fDrawBlock = &block;
    if (HIViewSetNeedsDisplayInShape(XTHIView::GetView(), shape, true) == noErr)
        HIViewRender(XTHIView::GetView());
    fDrawBlock = previous;
}

// --- The toolbox view ---------------------------------------------------------------------

OSStatus CBigListHIView::Initialize(EventRef initEvent) {
    if (const OSStatus status = XTHIView::Initialize(initEvent); status != noErr)
        return status;
    CFStringRef header = nullptr;
    const OSStatus status = initEvent ? GetEventParameter(initEvent, kBigListHeaderTextTag, typeCFStringRef, nullptr,
                                                          sizeof header, nullptr, &header)
                                      : eventParameterNotFoundErr;
    // The header parameter is optional: when it is absent the view starts without a header, while
    // any other error makes the initialisation fail.
    if (status == eventParameterNotFoundErr)
        return noErr;
    if (status != noErr)
        return status;
    // SetHeaderText copies the string, so the view does not depend on the event afterwards. The
    // header height reaches the list when SetList runs Layout.
    SetHeaderText(header);
    fShowsHeader = true;
    return noErr;
}

UInt32 CBigListHIView::GetControlFeatures() {
    // Embedding is what lets Layout add the scroll bars as subviews. Opaque tells the toolbox that
    // it need not draw what lies behind the view.
    return XTHIView::GetControlFeatures() | kControlSupportsEmbedding | kControlGetsFocusOnClick |
           kHIViewFeatureIsOpaque;
}

void CBigListHIView::ActivateChanged() {
    if (!fList || !fList->GetRecord())
        return;
    const bool focused = HasFocusInFocusWindow();
    // The focus answer serves twice, as the list's focus and as its flag for enabling the bars.
    // The loop then sets the bars' own activation and enabling from the view's active state alone.
    fList->Activate(IsActive(), focused, focused);
    for (ControlRef bar : {fList->GetRecord()->vScrollBar, fList->GetRecord()->hScrollBar}) {
        if (!bar)
            continue;
        HIViewSetActivated(bar, IsActive());
        HIViewSetEnabled(bar, IsActive());
    }
}

void CBigListHIView::BoundsChanged(UInt32, HIRect, HIRect) { Layout(); }

void CBigListHIView::OwningWindowChanged(WindowRef previous, WindowRef current) {
    XTHIView::OwningWindowChanged(previous, current);
    // Being put into a first window has a null previous and keeps the list. A list is dropped only
    // when the window left behind is the one noted in SetList, and both pointers are cleared so
    // that later events find no list.
    if (previous && previous == fListWindow) {
        delete fList;
        fList = nullptr;
        fListWindow = nullptr;
    }
}

void CBigListHIView::WindowFocusAcquired() {
    if (fList)
        fList->Activate(IsActive(), HasKeyboardFocus(), HasFocusInFocusWindow());
}

void CBigListHIView::WindowFocusRelinquished() {
    // The list is told outright that it has no focus, without asking HasKeyboardFocus as the
    // method above does. The flag for the bars still follows HasFocusInFocusWindow.
    if (fList)
        fList->Activate(IsActive(), false, HasFocusInFocusWindow());
}

// Hands out the header as bare UTF-16 units without a terminator, so "Name" takes 2 * 4 = 8 bytes.
// The size is reported before the buffer is looked at: a caller can pass a null buffer to learn
// it, and also gets it along with errDataSizeMismatch when the buffer is too small.
OSStatus CBigListHIView::GetData(OSType tag, ControlPartCode part, Size bufferSize, Size* outSize, void* buffer) {
    if (tag != kBigListHeaderTextTag)
        return XTHIView::GetData(tag, part, bufferSize, outSize, buffer);
    const CFIndex length = fHeaderText ? CFStringGetLength(fHeaderText) : 0;
    const Size size = Size(2 * length);
    if (outSize)
        *outSize = size;
    if (!buffer)
        return noErr;
    if (bufferSize < size)
        return errDataSizeMismatch;
    if (length > 0)
        CFStringGetCharacters(fHeaderText, CFRangeMake(0, length), static_cast<UniChar*>(buffer));
    return noErr;
}

OSStatus CBigListHIView::SetData(OSType tag, ControlPartCode part, Size size, void* buffer) {
    if (tag != kBigListHeaderTextTag)
        return XTHIView::SetData(tag, part, size, buffer);
    if (buffer) {
        // The size counts bytes and a UniChar takes two, so 8 bytes make 4 characters. The string
        // made here is released below because SetHeaderText holds its own copy.
        CFStringRef text = CFStringCreateWithCharacters(nullptr, static_cast<const UniChar*>(buffer), size / 2);
        SetHeaderText(text);
        if (text)
            CFRelease(text);
        // HeaderHeight needs both the text and this flag, so Layout comes after both are set.
        fShowsHeader = true;
        Layout();
    }
    return noErr;
}

// The header band: a list-header button over the top 16 points (with a
// vertical scroll bar, a separate button above it), the title centred on one
// line in the small system font, cut at the end when it does not fit.
void CBigListHIView::DrawHeader(const HIRect& bounds, CGContextRef context) {
    HIRect band = CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, 16);
    const bool active = IsActive();
    HIThemeButtonDrawInfo info;
    info.kind = kThemeListHeaderButton;
    info.state = active ? kThemeStateActive : kThemeStateInactive;
    info.value = kThemeButtonOff;
    const bool hasVerticalBar = fList && fList->GetRecord() && fList->GetRecord()->vScrollBar;
    HIRect textBand = band;
    if (hasVerticalBar) {
        SInt32 barWidth = 15;
        GetThemeMetric(kThemeMetricScrollBarWidth, &barWidth);
        // With a view 200 wide at x 0 and a bar 15 wide, the corner button runs from 184 to 201
        // and the title button from 0 to 185. They overlap by one point, and the title button is
        // drawn second, over the corner's edge.
        const HIRect corner = CGRectMake(CGRectGetMaxX(band) - barWidth - 1, band.origin.y, barWidth + 2, band.size.height);
        HIThemeDrawButton(&corner, &info, context, kHIThemeOrientationNormal, nullptr);
        band.size.width -= barWidth;
        textBand.size.width -= 16;
    }
    HIThemeDrawButton(&band, &info, context, kHIThemeOrientationNormal, nullptr);
    HIThemeTextInfo text;
    text.version = 1;
    text.state = info.state;
    text.fontID = kThemeSmallSystemFont;
    text.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    text.verticalFlushness = kHIThemeTextVerticalFlushTop;
    text.truncationPosition = kHIThemeTextTruncationEnd;
    text.truncationMaxLines = 1;
    HIThemeSetTextFill(active ? kThemeTextColorPlacardActive : kThemeTextColorPlacardInactive, nullptr, context,
                       kHIThemeOrientationNormal);
    // In the same example the text band is 200 - 16 = 184 wide, which leaves the title the span
    // from 5 to 179 and a height of 14.
    const HIRect textBox = CGRectInset(textBand, 5, 1);
    HIThemeDrawTextBox(fHeaderText, &textBox, &text, context, kHIThemeOrientationNormal);
    // HIThemeDrawTextBox fills in this field, so the answer is known only after drawing and
    // describes the last title drawn.
    fHeaderTruncated = text.truncationHappened;
}

void CBigListHIView::Draw(HIShapeRef shape, CGContextRef context) {
    if (!context)
        return;
    CGContextSaveGState(context);
    // DrawShapeWithBlock is on the stack here: the block replaces the list, header and frame for
    // this pass. The graphics state has to be restored on this way out too.
    if (fDrawBlock) {
        (*fDrawBlock)(shape, context);
        CGContextRestoreGState(context);
        return;
    }
    // The list comes first so that the header and the frame are painted over it.
    if (fList)
        fList->Draw(shape, context);
    const HIRect bounds = GetBounds();
    if (fShowsHeader && fHeaderText)
        DrawHeader(bounds, context);
    if (fDrawsFrame) {
        const HIRect frame = CGRectInset(bounds, 1, 1);
        HIThemeFrameDrawInfo info;
        info.kind = kHIThemeFrameListBox;
        info.state = IsActive() ? kThemeStateActive : kThemeStateInactive;
        info.isFocused = fFrameShowsFocus && IsActive() && HasFocusInFocusWindow();
        HIThemeDrawFrame(&frame, &info, context, kHIThemeOrientationNormal);
    }
    CGContextRestoreGState(context);
}

HIShapeRef CBigListHIView::CopyPartShape(ControlPartCode part, OSStatus* error) {
    if (part != kControlStructureMetaPart)
        return XTHIView::CopyPartShape(part, error);
    // The structure region reaches 10 points beyond the bounds on each side, so a view of 100 by
    // 50 reports 120 by 70. The caller owns the returned shape.
    const HIRect outset = CGRectInset(GetBounds(), -10, -10);
    HIShapeRef shape = HIShapeCreateWithRect(&outset);
    if (error)
        *error = shape ? noErr : memFullErr;
    return shape;
}

// The view has a single focusable part, numbered 1. Parts it does not know are refused before
// anything changes; after a change the list is activated to match and the whole view is redrawn,
// since the frame may show the focus.
OSStatus CBigListHIView::SetFocusPart(ControlPartCode part, bool, ControlPartCode* actual) {
    const bool had = GetFocusPart() != kControlNoPart;
    switch (part) {
    case kControlFocusNextPart:
    case kControlFocusPrevPart:
        // Next and previous act alike with one part: an unfocused view takes the focus, and a
        // focused one gives it up so that it can move on to another view.
        SetFocusPartAndInvalidate(had ? ControlPartCode(kControlNoPart) : ControlPartCode(1));
        break;
    case 1:
        // Asking again for a focus that is already in effect answers at once, without activating
        // the list or redrawing.
        if (had && HasFocusInFocusWindow()) {
            if (actual)
                *actual = 1;
            return noErr;
        }
        SetFocusPartAndInvalidate(1);
        break;
    case kControlFocusNoPart:
        SetFocusPartAndInvalidate(kControlNoPart);
        break;
    default:
        return eventNotHandledErr;
    }
    if (actual)
        *actual = GetFocusPart();
    const bool focused = GetFocusPart() != kControlNoPart;
    ActivateList(focused, focused);
    Invalidate();
    return noErr;
}

OSStatus CBigListHIView::HandleTextInput(EventRef event) {
    if (!fList || GetEventKind(event) != kEventTextInputUnicodeForKeyEvent)
        return eventNotHandledErr;
    UniChar character = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof character, nullptr,
                          &character) != noErr)
        return eventNotHandledErr;
    // The key is taken only when the view is set to send its command and a row is selected; in
    // other cases it is passed on for others to handle.
    if ((character != '\r' && character != 3) || !fSendsCommandOnReturn ||
        BigListGetFirstSelectedRow(fList->GetRecord()) < 0)
        return eventNotHandledErr;
    UInt32 commandID = 0;
    // A command ID of 0 means that the control has no command, so there is nothing to send.
    if (GetControlCommandID(XTHIView::GetView(), &commandID) != noErr || commandID == 0)
        return eventNotHandledErr;
    HICommandExtended command;
    command.attributes = kHICommandFromControl;
    command.commandID = commandID;
    command.source.control = XTHIView::GetView();
    ProcessHICommand(reinterpret_cast<const HICommand*>(&command));
    return noErr;
}

// Tracks a click in the list. An outline reports the row whose triangle was clicked and leaves it
// to this method to expand or collapse the node; other lists get a plain Click. Once tracking has
// started the event counts as handled even if it fails, and the part code tells the outcome: 1 for
// success, no part otherwise.
OSStatus CBigListHIView::HandleOtherControlEvent(EventRef event, ControlPartCode* part) {
    if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlTrack)
        return eventNotHandledErr;
    if (!fList || !fList->GetRecord())
        return eventNotHandledErr;
    HIPoint where;
    UInt32 modifiers = 0;
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where) !=
            noErr ||
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr)
        return eventNotHandledErr;
    const FloatPoint point = {float(where.y), float(where.x)};
    const double time = GetEventTime(event);
    // The object has to live until the tracking below is over, so it is a named local and not a
    // temporary.
    StListTrackingOrigin origin(OriginInContent());
    bool doubleClick = false;
    OSStatus status;
    if (auto* outline = dynamic_cast<CHierList*>(fList)) {
        // Row 0 is a valid row, so -1 stands for no triangle clicked.
        int toggled = -1;
        status = outline->TrackTwistClick(point, modifiers, time, &doubleClick, &toggled);
        if (status == noErr && toggled >= 0) {
            if (CHierNode* node = outline->GetNodeOfRow(toggled)) {
                // With the Option key down the nodes below are expanded or collapsed as well.
                const bool recursive = modifiers & optionKey;
                node->IsExpanded() ? node->Collapse(recursive) : node->Expand(recursive);
            }
        }
    } else {
        status = fList->Click(point, modifiers, time, &doubleClick);
    }
    // Collapsing can leave fewer rows than the scroll position assumes, so the position is checked
    // after the click.
    BigListClampScroll(fList->GetRecord());
    // A cancelled click is an ordinary ending and shows no alert.
    if (status != noErr && status != userCanceledErr)
        ShowErrorAlert(status);
    if (part)
        *part = status == noErr ? ControlPartCode(1) : ControlPartCode(kControlNoPart);
    return noErr;
}

// Lets rows be dragged out of a window without activating it. If no drag came of the click, the
// event is left unhandled and the toolbox decides about activation as usual.
OSStatus CBigListHIView::GetClickActivation(EventRef event, ClickActivationResult* result) {
    HIPoint where;
    UInt32 modifiers = 0;
    if (!fList || GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr,
                                    &where) != noErr)
        return eventNotHandledErr;
    // The modifiers are optional here: if they cannot be read they stay 0 and the drag goes ahead,
    // whereas HandleOtherControlEvent gives up.
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    // The window is retained across the drag and released straight after it, so the reference
    // stays valid meanwhile.
    WindowRef window = GetOwnerWindow();
    if (window)
        CFRetain(window);
    StListTrackingOrigin origin(OriginInContent());
    OSStatus status = noErr;
    bool selectionChanged = false;
    const bool dragged = TrackRowDrag(FloatPoint{float(where.y), float(where.x)}, modifiers, GetEventTime(event),
                                      &status, &selectionChanged);
    if (window)
        CFRelease(window);
    if (!dragged)
        return eventNotHandledErr;
    if (status != noErr)
        ShowErrorAlert(status);
    if (result)
        *result = kDoNotActivateAndIgnoreClick;
    return noErr;
}

OSStatus CBigListHIView::ProcessCommand(const HICommand& command) {
    // Both commands count as handled even when no list is attached; other commands go on to the
    // next handler.
    if (command.commandID != kCommandSelectAll && command.commandID != kCommandSelectNone)
        return eventNotHandledErr;
    if (fList)
        fList->SetAllSelected(command.commandID == kCommandSelectAll);
    return noErr;
}

OSStatus CBigListHIView::UpdateCommandStatus(const HICommand& command) {
    if (command.commandID == kCommandSelectNone) {
        // Select None needs a selected row and Select All at least one row. Without a list both
        // items are disabled.
        EnableCommand(command, fList && BigListGetFirstSelectedRow(fList->GetRecord()) != -1);
        return noErr;
    }
    if (command.commandID == kCommandSelectAll) {
        EnableCommand(command, fList && fList->CountRows() > 0);
        return noErr;
    }
    return eventNotHandledErr;
}

bool CBigListHIView::CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                                        HMTagDisplaySide*) {
    *main = nullptr;
    *extended = nullptr;
    const FloatPoint point = {float(where.y), float(where.x)};
    // The texts were set to null above, so they are defined even when there is no list. The list
    // fills in the main text and the hot rectangle, and the extended text stays null.
    return fList && fList->GetHelpTag(point, main, hotRect);
}

bool CBigListHIView::WantsInstantHelpTag(Point where) {
    return fList && fList->IsPointInRowButton(FloatPoint{float(where.v), float(where.h)});
}
