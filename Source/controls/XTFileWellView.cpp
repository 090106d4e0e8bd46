/*
 * Draws a framed box with the path of one item and lets the user change that item by a drag or
 * through an open panel. Both routes end in SetItem, which derives the display text, stores the
 * reference and then tells the listener. A drag is checked by GetDroppedItem on entry and again on
 * release, with fDropHilite carrying the first answer to Draw and DragReceive. Draw also records
 * whether the text was cut, and CopyHelpTagContent later uses that to decide whether to show the
 * full text.
 */
#include "controls/XTFileWellView.h"

#include "AppKit/NSOpenPanel.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "controls/DragUtilities.h"
#include "foundation/DrawingUtilities.h"
#include "foundation/FSRefHolder.h"
#include "foundation/FileUtilities.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HITheme.h"

#include <cmath>

namespace {

constexpr float kStructureOutset = 10;
constexpr HMTagDisplaySide kHelpTagSide = 19;

// Null never matches, not even another null, so a first text counts as a change.
bool SameText(CFStringRef a, CFStringRef b) { return a && b && CFEqual(a, b); }

}  // namespace

XTFileWellView::XTFileWellView(HIViewRef view) : XTHIView(view) {
    // The base constructor has already installed the control handler that EnableFeatures extends
    // with the drag events.
    EnableFeatures(kFeatureDragAndDrop);
    SetControlDragTrackingEnabled(view, true);
    SetRedrawFlags(kRedrawOnActivation, 0);
    fPlaceholder = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("(none selected)"),
                                                     CFSTR("(none selected)"), nullptr));
}

XTFileWellView::~XTFileWellView() = default;

OSStatus XTFileWellView::RegisterClass() {
    // Registration runs on the first call only; later calls return the stored status, even if that
    // was a failure.
    static const OSStatus registered =
        XTHIObject::RegisterViewSubclass(kXTFileWellViewClassID, &MakeObject<XTFileWellView>);
    return registered;
}

XTFileWellView* XTFileWellView::FromHIView(HIViewRef view) {
    return dynamic_cast<XTFileWellView*>(XTHIView::FromHIView(view));
}

bool XTFileWellView::GetItem(FSRef* out) const {
    // Copied even when there is no item. The reference is then zeroed, so the caller must go by
    // the return value.
    if (out)
        *out = fItem;
    return fHasItem;
}

void XTFileWellView::SetItem(const FSRef* item) {
    if (!item)
        return;
    FSRefPathString path(item, fAbbreviatesPath);
    SetDisplayName(path.GetString());
    fItem = *item;
    fHasItem = true;
    // Told last, so a listener that calls GetItem from here already sees the new item.
    if (fListener)
        fListener->ItemChanged(this, &fItem);
}

void XTFileWellView::ClearItem() {
    fHasItem = false;
    fItem = FSRef{};
    fDisplayName = nullptr;
    if (fListener)
        fListener->ItemChanged(this, &fItem);
    Invalidate();
}

void XTFileWellView::SetPlaceholder(CFStringRef placeholder) {
    if (!placeholder || SameText(placeholder, fPlaceholder))
        return;
    fPlaceholder = Adopt(CFStringCreateCopy(nullptr, placeholder));
    Invalidate();
}

void XTFileWellView::SetDisplayName(CFStringRef name) {
    if (!name || SameText(name, fDisplayName))
        return;
    fDisplayName = Adopt(CFStringCreateCopy(nullptr, name));
    Invalidate();
}

CFStringRef XTFileWellView::CopyDisplayText() const {
    if (fDisplayName)
        return fDisplayName;
    return fPlaceholder ? fPlaceholder.Get() : CFSTR("");
}

void XTFileWellView::ChooseItem(bool folders) {
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseFiles(!folders);
    panel->setCanChooseDirectories(folders);
    panel->setTreatsFilePackagesAsDirectories(true);
    if (ObjectRef<CFURLRef> start = Adopt(CopyItemURL()))
        panel->setDirectoryURL(start.Get());
    HIViewRef view = GetView();
    // The sheet outlives this call and its block uses this and panel. The extra reference to the
    // view keeps this object alive, and both references are given back when the panel ends.
    CFRetain(view);
    panel->retain();
    panel->beginSheetForWindowRef(GetControlOwner(view), [this, panel, view](NSOpenPanelResponse response) {
        FSRef chosen;
        if (response == NSModalResponseOK && panel->URL() && CFURLGetFSRef(panel->URL(), &chosen))
            SetItem(&chosen);
        panel->release();
        CFRelease(view);
    });
}

CFURLRef XTFileWellView::CopyItemURL() const { return fHasItem ? CFURLCreateFromFSRef(nullptr, &fItem) : nullptr; }

bool XTFileWellView::GetDroppedItem(DragRef drag, FSRef* out) {
    *out = FSRef{};
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr || count != 1)
        return false;
    DragItemRef item = 0;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr)
        return false;
    FSRef dropped;
    OSStatus status = noErr;
    if (!GetDraggedFileRef(drag, item, &dropped, &status))
        return false;
    const bool folder = FSRefIsFolder(&dropped);
    // With the defaults, files allowed and folders not, a dropped folder fails here and *out stays
    // zeroed.
    if (folder ? !fAcceptsFolders : !fAcceptsFiles)
        return false;
    *out = dropped;
    return true;
}

int XTFileWellView::CountTextLines(float height) {
    HIThemeTextInfo info;
    info.version = 1;
    info.fontID = kThemeSmallSystemFont;
    CGFloat width = 0, cell = 0;
    if (HIThemeGetTextDimensions(CFSTR("Xg"), 0, &info, &width, &cell, nullptr) != noErr || cell <= 0)
        return 1;
    // Rounds to the nearest line rather than down: a height of 30 with a cell of 14 gives 2.14 and
    // so 2, while a height of 5 gives 0.36 and so 0, which Draw raises to 1.
    return int(std::lround(height / cell));
}

UInt32 XTFileWellView::GetControlFeatures() {
    return XTHIView::GetControlFeatures() | kControlSupportsDragAndDrop | kHIViewFeatureIsOpaque |
           kHIViewFeatureIgnoresClicks;
}

HIShapeRef XTFileWellView::CopyPartShape(ControlPartCode part, OSStatus* error) {
    if (part != kControlStructureMetaPart)
        return XTHIView::CopyPartShape(part, error);
    // A negative inset grows the rectangle by 10 on each side: bounds of 100 by 20 become 120 by
    // 40.
    const CGRect outset = CGRectInset(GetBounds(), -kStructureOutset, -kStructureOutset);
    HIShapeRef shape = HIShapeCreateWithRect(&outset);
    if (error)
        *error = shape ? noErr : OSStatus(fnfErr);
    return shape;
}

void XTFileWellView::Draw(HIShapeRef, CGContextRef context) {
    CGContextSaveGState(context);
    const HIRect bounds = GetBounds();
    const bool active = IsActive() && IsEnabled();
    FillRectWithThemeBrush(Rect(bounds), kThemeBrushWhite, context);
    HIThemeFrameDrawInfo frame;
    frame.kind = kHIThemeFrameTextFieldSquare;
    frame.state = active ? kThemeStateActive : kThemeStateInactive;
    const HIRect frameRect = CGRectInset(bounds, 1, 1);
    HIThemeDrawFrame(&frameRect, &frame, context, kHIThemeOrientationNormal);
    if (fDropHilite) {
        HIThemeSetStroke(kThemeBrushDragHilite, nullptr, context, kHIThemeOrientationNormal);
        CGContextSetLineWidth(context, 3);
        CGContextStrokeRect(context, CGRectInset(bounds, 2, 2));
    }
    const HIRect textRect = CGRectInset(bounds, 4, 4);
    HIThemeTextInfo info;
    info.version = 1;
    info.state = frame.state;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    info.truncationMaxLines = UInt32(std::max(1, CountTextLines(float(textRect.size.height))));
    HIThemeSetTextFill(active ? kThemeTextColorDialogActive : kThemeTextColorDialogInactive, nullptr, context,
                       kHIThemeOrientationNormal);
    HIThemeDrawTextBox(CopyDisplayText(), &textRect, &info, context, kHIThemeOrientationNormal);
    // HIThemeDrawTextBox fills this in, so the flag describes the last drawing and lags behind a
    // changed text until the next one.
    fTextTruncated = info.truncationHappened;
    CGContextRestoreGState(context);
}

bool XTFileWellView::DragEnter(DragRef drag) {
    FSRef item;
    fDropHilite = GetDroppedItem(drag, &item);
    Invalidate();
    return fDropHilite;
}

void XTFileWellView::DragLeave(DragRef) {
    fDropHilite = false;
    Invalidate();
}

OSStatus XTFileWellView::DragReceive(DragRef drag) {
    FSRef item;
    // The drag must have been accepted on entry. The item is read again because DragEnter keeps
    // only the answer, not the reference.
    if (!fDropHilite || !GetDroppedItem(drag, &item))
        return dragNotAcceptedErr;
    fDropHilite = false;
    SetItem(&item);
    return noErr;
}

bool XTFileWellView::CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                                        HMTagDisplaySide* side) {
    // A text that fits is left to the base class, which supplies no tag. Otherwise the borrowed
    // display text is copied, because the help content releases its strings on disposal.
    if (!fTextTruncated)
        return XTHIView::CopyHelpTagContent(where, main, extended, hotRect, side);
    *main = CFStringCreateCopy(nullptr, CopyDisplayText());
    if (side)
        *side = kHelpTagSide;
    return true;
}
