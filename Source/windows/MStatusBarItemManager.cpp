/*
 * Lays out, draws and hit-tests a row of items inside a rectangle supplied by the host view.
 * LayoutItems fills the rectangle held beside each item in fItems, and drawing, clicks, commands
 * and single-item redraws then read those stored rectangles. A change to an item's width or
 * visibility therefore needs a new LayoutItems call before clicks and drawing agree with it. All
 * invalidation goes through the host view, which is found on demand, and does nothing while there
 * is none.
 */
#include "windows/MStatusBarItemManager.h"

#include "HIToolbox/HITheme.h"
#include "windows/CStatusBarItem.h"
#include "windows/CView.h"
#include "windows/WindowCommandStatus.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsEmpty(const Rect& r) { return r.top >= r.bottom || r.left >= r.right; }

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Truncation toward zero to a 16-bit integer.
float Trunc16(float value) {
    const double t = std::trunc(double(value));
    // The clamp comes before the conversion, so 79.9 gives 79, -3.7 gives -3 and 40000 gives
    // 32767.
    return float(std::clamp(t, double(INT16_MIN), double(INT16_MAX)));
}

bool Contains(const Rect& rect, FloatPoint where) {
    return where.h >= rect.left && where.h < rect.right && where.v >= rect.top && where.v < rect.bottom;
}

float ScrollBarWidth() {
    // The status of the call is not looked at; 15 remains the width if the call writes nothing.
    SInt32 width = 15;
    GetThemeMetric(kThemeMetricScrollBarWidth, &width);
    return float(width);
}

}  // namespace

MStatusBarItemManager::~MStatusBarItemManager() {
    // The list is emptied before any item is deleted, so an item destructor that calls back into
    // the manager walks an empty list and cannot reach an item already deleted.
    std::vector<ItemRecord> items = std::move(fItems);
    fItems.clear();
    for (ItemRecord& record : items)
        delete record.item;
}

// Ownership passes to the manager here. Add an item once only, since the destructor deletes the
// item of each record. The rectangle stays empty until the next LayoutItems.
OSStatus MStatusBarItemManager::AddItem(CStatusBarItem* item) {
    if (!item)
        return paramErr;
    fItems.push_back({item, Rect()});
    return noErr;
}

CView* MStatusBarItemManager::GetHostView() {
    // A view set through SetHostView wins, because the cast runs only while the pointer is null. A
    // failed cast is not remembered, so a call made during base construction, when the object is
    // not yet a view, does no lasting harm.
    if (!fHostView)
        fHostView = dynamic_cast<CView*>(this);
    return fHostView;
}

bool MStatusBarItemManager::GetItemVisibility(OSType) { return false; }
UInt32 MStatusBarItemManager::GetBarBorderSides() { return 0; }

void MStatusBarItemManager::Invalidate(const Rect& rect) {
    CView* host = GetHostView();
    if (host && !IsEmpty(rect))
        host->InvalidateRect(rect);
}

void MStatusBarItemManager::LayoutItems(bool redraw, CStatusBarItem* forcedItem) {
    if (fItems.empty())
        return;
    const Rect bar = GetStatusBarRect();
    if (IsEmpty(bar))
        return;
    // The old rectangles are kept so that the redraw pass can invalidate both the place an item
    // left and the one it took.
    const std::vector<ItemRecord> before = fItems;
    std::vector<bool> changed(fItems.size(), false);
    bool placed = false;

    // The right group, from the last item backwards.
    float limit = bar.right;
    // Here right is the edge for the next item and limit is the left edge of the group so far,
    // which the left group must not pass. With a bar ending at 500 and a 15 pixel scroll bar,
    // items 60 and 40 wide get 425 to 485 and 386 to 426, sharing column 425.
    float right = bar.right - ScrollBarWidth();
    for (size_t i = fItems.size(); i-- > 0;) {
        CStatusBarItem* item = fItems[i].item;
        if (!item->IsRightAligned())
            continue;
        // Once the group has reached the leading inset, the remaining right-aligned items are not
        // visited and keep their earlier rectangles.
        if (right <= bar.left + fLeadingInset)
            break;
        // A hidden item gets a zero-width place at the current edge, and right then stays put, so
        // it takes no column from its neighbours.
        const float left = item->IsVisible() ? right - item->GetContentWidth() : right;
        fItems[i].rect = Rect(bar.top, left, bar.bottom, right);
        limit = left;
        placed = true;
        if (left < right)
            right = left + 1;
    }

    // The left group, from the first item forwards.
    float x = Trunc16(bar.left + fLeadingInset);
    size_t firstConsidered = fItems.size();
    bool leftInvalidated = false;
    for (size_t i = 0; i < fItems.size(); ++i) {
        CStatusBarItem* item = fItems[i].item;
        if (item->IsRightAligned())
            continue;
        // Hidden items take no width and leave x alone, so the next visible item starts where this
        // one would have.
        if (!item->IsVisible()) {
            fItems[i].rect = Rect(bar.top, x, bar.bottom, x);
            continue;
        }
        if (x > limit)
            continue;
        if (firstConsidered == fItems.size())
            firstConsidered = i;
        float itemRight = x;
        // GetWidth decides whether the item fits, while GetContentWidth decides how wide it
        // becomes, cut off at limit. From x 0, a content width of 80 gives 0 to 80, and the next
        // item starts at 79 to share that column.
        if (x <= limit - Trunc16(item->GetWidth())) {
            itemRight = std::min(limit, Trunc16(item->GetContentWidth()) + x);
            placed = true;
        }
        fItems[i].rect = Rect(bar.top, x, bar.bottom, itemRight);
        x = Trunc16(itemRight - 1);
    }
    // Reached only when no right-aligned item was laid out and no left one fitted. The first left
    // item considered then gets whatever room there is up to limit, so the bar need not be blank.
    if (!placed && firstConsidered < fItems.size()) {
        Rect& rect = fItems[firstConsidered].rect;
        rect = Rect(bar.top, x, bar.bottom,
                    std::min(limit, bar.left + fLeadingInset + fItems[firstConsidered].item->GetContentWidth()));
        if (redraw)
            Invalidate(rect);
    }

    if (!redraw)
        return;
    for (size_t i = 0; i < fItems.size(); ++i) {
        changed[i] = !SameRect(before[i].rect, fItems[i].rect);
        // The forced item is invalidated even when its rectangle is unchanged, which covers new
        // content of the same width.
        if (!changed[i] && fItems[i].item != forcedItem)
            continue;
        Invalidate(before[i].rect);
        Invalidate(fItems[i].rect);
        if (!fItems[i].item->IsRightAligned())
            leftInvalidated = true;
    }
    // When the left group shrinks, the space between it and the right group may still show old
    // pixels, so that gap is repainted as well.
    if (leftInvalidated && x < limit)
        Invalidate(Rect(bar.top, x, bar.bottom, limit));
}

// Items without width are skipped. The background is painted again beneath the item with no border
// sides, so the bar's border is stroked only by DrawItems.
void MStatusBarItemManager::DrawItem(CStatusBarItem* item, CGContextRef context, Rect rect, bool pressed) {
    if (rect.right - rect.left <= 0)
        return;
    DrawBackground(rect, pressed, 0, context);
    item->Draw(rect, pressed, context);
}

void MStatusBarItemManager::DrawBackground(Rect rect, bool, UInt32 sides, CGContextRef context) {
    if (CView* host = GetHostView())
        host->DrawBackground(rect, sides, context);
}

void MStatusBarItemManager::SetActiveState(UInt8 state) {
    // The state is stored before the visibility test, so a hidden host still has the right value
    // when it is next drawn.
    fActiveState = state;
    CView* host = GetHostView();
    if (!host || !host->IsVisible())
        return;
    for (const ItemRecord& record : fItems)
        if (record.item->IsVisible())
            Invalidate(record.rect);
}

// Repaints the item in its existing place only; nothing is measured or moved.
void MStatusBarItemManager::RedrawItem(CStatusBarItem* item) {
    CView* host = GetHostView();
    if (!host || !host->IsVisible())
        return;
    for (const ItemRecord& record : fItems)
        if (record.item == item)
            Invalidate(record.rect);
}

Rect MStatusBarItemManager::GetItemRect(CStatusBarItem* item) const {
    for (const ItemRecord& record : fItems)
        if (record.item == item)
            return item->IsVisible() ? record.rect : Rect();
    return Rect();
}

// Visibility is not tested; layout keeps hidden items from matching by giving them no width. In a
// column shared by two neighbours, the item that joined first wins.
CStatusBarItem* MStatusBarItemManager::FindItemAt(FloatPoint where, Rect* outRect) const {
    for (const ItemRecord& record : fItems)
        if (Contains(record.rect, where)) {
            if (outRect)
                *outRect = record.rect;
            return record.item;
        }
    return nullptr;
}

bool MStatusBarItemManager::HandleClick(FloatPoint where, UInt32 modifiers) {
    Rect rect;
    CStatusBarItem* item = FindItemAt(where, &rect);
    // False tells the host that the click landed on no item and is still unhandled.
    if (!item)
        return false;
    item->Click(rect, where, modifiers);
    return true;
}

// The background goes down first and the items over it. The loop walks a copy of the list, so an
// item joining during a Draw call cannot invalidate the iteration.
void MStatusBarItemManager::DrawItems(CGContextRef context) {
    CView* host = GetHostView();
    if (!host || !host->IsVisible())
        return;
    const Rect bar = GetStatusBarRect();
    if (IsEmpty(bar) || !host->RectNeedsDrawing(bar.ToCGRect()))
        return;
    DrawBackground(bar, false, GetBarBorderSides(), context);
    // While an item is tracked only its rectangle is invalidated, so only it
    // is drawn; a repaint of the whole bar (the window exposed under the
    // item's menu) draws the others too rather than leaving them blank.
    for (const ItemRecord& record : std::vector<ItemRecord>(fItems))
        if (record.item->IsVisible() && host->RectNeedsDrawing(record.rect.ToCGRect()))
            DrawItem(record.item, context, record.rect, record.item == fTrackedItem && fTrackedItemPressed);
}

OSStatus MStatusBarItemManager::UpdateCommandStatus(UInt32 command) {
    bool matched = false;
    for (const ItemRecord& record : fItems) {
        if (record.item->GetCommandID() != command)
            continue;
        // A hidden or disabled item still counts as a match: the command is disabled and the
        // result is noErr.
        matched = true;
        HICommand hiCommand;
        hiCommand.commandID = command;
        EnableWindowCommand(hiCommand, record.item->IsVisible() && record.item->IsEnabled());
    }
    return matched ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

bool MStatusBarItemManager::ObeyCommand(UInt32 command, OSStatus* status) {
    // The status is noErr even when no item carries the command, so callers must use the return
    // value to learn whether it was obeyed.
    if (status)
        *status = noErr;
    for (const ItemRecord& record : fItems)
        if (record.item->GetCommandID() == command) {
            record.item->MouseDown(record.rect);
            return true;
        }
    return false;
}
