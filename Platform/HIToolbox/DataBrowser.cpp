// The Data Browser in list view: the control's record (columns, items in
// display order, selection, sort and scroll state) is the instance data of
// the class "com.apple.HIDataBrowser"; a tree widget over the view draws it.

#include "HIToolbox/DataBrowser.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/HIObjectInternal.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/KeyModifiers.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <vector>

// Keeps the list's state in a Browser and redraws the visible page from it, so the tree widget
// only mirrors what the record says. The public calls look up the Browser through the control's
// class-handler data, change it and typically finish in Sort, Select or Push; mouse events reach
// the same methods. Cell text, checks and selectability are not stored: they are asked of the
// client's data callback, which fills a short-lived item-data record through the
// SetDataBrowserItemData calls. Items, selection and columns are keyed by ID, and a row number is
// just a position in fItems. Construct has to precede initialize, which makes the widget; Push
// does nothing without one.
struct OpaqueDataBrowserItemDataRef {
    DataBrowserPropertyID property = 0;
    CFStringRef text = nullptr;  // retained
    Boolean boolean = false;
    bool hasBoolean = false;
    ~OpaqueDataBrowserItemDataRef() {
        if (text)
            CFRelease(text);
    }
};

namespace {

#define kDataBrowserClassID CFSTR("com.apple.HIDataBrowser")
// Half-width of the zone around a column's right edge that starts a resize, so the zone reaches
// this far into the neighbouring column too.
constexpr float kResizeGrip = 3;
constexpr UInt16 kDefaultColumnWidth = 100;

// Plain data without a destructor: copying a Column does not retain the title again. The entry in
// fColumns owns one reference, which ~Browser or a header replacement releases.
struct Column {
    DataBrowserTableViewColumnDesc desc;
    DataBrowserListViewHeaderDesc header;  // titleString retained
    UInt16 width = kDefaultColumnWidth;
};

class Browser {
public:
    explicit Browser(OpaqueControlRef* view) : fView(view) {}
    ~Browser() {
        for (Column& column : fColumns)
            if (column.header.titleString)
                CFRelease(column.header.titleString);
        // The QPointer is null if Qt has already destroyed the widget. Otherwise it is hidden and
        // unparented first, so the host no longer owns it, and deleteLater leaves the actual
        // deletion to the event loop.
        if (fWidget) {
            fWidget->hide();
            fWidget->setParent(nullptr);
            fWidget->deleteLater();
        }
    }

    // Builds the widget as a pure display. Selection, scrolling, resizing and sorting are computed
    // by Browser, so the settings here either keep the widget out of input or make its layout
    // agree with that arithmetic.
    void Initialize() {
        fWidget = new QTreeWidget(fView->widget);
        fWidget->setRootIsDecorated(false);
        // Mouse events pass through to the host view, where the class handler turns them into
        // MouseDown, MouseDragged and MouseUp. Otherwise the tree would consume the clicks and
        // change its own selection.
        fWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        fWidget->setFocusPolicy(Qt::NoFocus);
        // Push marks rows one by one from fSelected. A single-selection mode would let the tree
        // keep just one of them.
        fWidget->setSelectionMode(QAbstractItemView::MultiSelection);
        fWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        fWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        fWidget->setUniformRowHeights(true);
        // With stretching on, the last column would be drawn wider than its stored width, and
        // ColumnAt would no longer find its right edge where the user sees it.
        fWidget->header()->setStretchLastSection(false);
        // The geometry that input uses: rows and header of fixed heights, no frame.
        fWidget->header()->setFixedHeight(kDataBrowserHeaderHeight);
        fWidget->setFrameShape(QFrame::NoFrame);
        fWidget->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; padding: 0px; }").arg(kDataBrowserRowHeight));
        fWidget->setGeometry(fView->widget->rect());
        KeepWidgetOverHost(fView->widget, fWidget);
        fWidget->show();
    }

    // --- Columns
    std::vector<Column> fColumns;
    // The returned pointer goes into fColumns, so it is valid only until a column is inserted.
    Column* FindColumn(DataBrowserPropertyID property) {
        for (Column& column : fColumns)
            if (column.desc.propertyID == property)
                return &column;
        return nullptr;
    }

    // --- Items
    const std::vector<DataBrowserItemID>& Items() const { return fItems; }
    bool Has(DataBrowserItemID item) const { return std::find(fItems.begin(), fItems.end(), item) != fItems.end(); }
    // Linear search giving the display row, or -1 for an ID not in the list. The result goes stale
    // after a sort, an add or a removal.
    int RowOf(DataBrowserItemID item) const {
        auto found = std::find(fItems.begin(), fItems.end(), item);
        return found == fItems.end() ? -1 : int(found - fItems.begin());
    }
    // Skips kDataBrowserNoItem, which stands for the top level, and IDs already present. Each new
    // ID is appended before the next is tested, so the input 7, 7 adds one item and sends one
    // notice. The final Sort puts the new items in place and redraws.
    void Add(const DataBrowserItemID* ids, ItemCount count) {
        for (ItemCount i = 0; i < count; ++i)
            if (ids[i] != kDataBrowserNoItem && !Has(ids[i])) {
                fItems.push_back(ids[i]);
                Notify(ids[i], kDataBrowserItemAdded);
            }
        Sort();
    }
    // A count of zero means remove everything. IDs that are not in the list, or that repeat, are
    // skipped without a notice.
    void Remove(const DataBrowserItemID* ids, ItemCount count) {
        // A copy is needed because the loop erases from fItems, which is itself the source when
        // everything is removed.
        const std::vector<DataBrowserItemID> removed =
            count == 0 ? fItems : std::vector<DataBrowserItemID>(ids, ids + count);
        bool selectionChanged = false;
        for (DataBrowserItemID item : removed) {
            auto found = std::find(fItems.begin(), fItems.end(), item);
            if (found == fItems.end())
                continue;
            fItems.erase(found);
            // The selection is updated along with the list, so no removed ID stays in fSelected.
            // The client hears of the deselection before the removal, and of the changed selection
            // as a whole once, after the loop.
            if (fSelected.erase(item)) {
                selectionChanged = true;
                Notify(item, kDataBrowserItemDeselected);
            }
            Notify(item, kDataBrowserItemRemoved);
        }
        if (selectionChanged)
            Notify(kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
        // A shorter list may leave fFirstRow past the last full page, so it is pulled back before
        // the redraw.
        ClampScroll();
        Push();
    }

    // --- Selection
    std::set<DataBrowserItemID> fSelected;
    // The fixed end of a shift-click range. It may name an item that has since been removed, so
    // ClickRow checks that it still has a row.
    DataBrowserItemID fAnchor = kDataBrowserNoItem;
    // The one path by which a new selection is set. It drops unselectable items, compares with the
    // current set, and does nothing at all when they are equal. Going from {1, 2} to {2, 3} sends
    // deselected for 1, selected for 3, then one set-changed notice.
    void Select(std::set<DataBrowserItemID> wanted) {
        for (auto it = wanted.begin(); it != wanted.end();)
            it = Selectable(*it) ? std::next(it) : wanted.erase(it);
        if (wanted == fSelected)
            return;
        const std::set<DataBrowserItemID> before = fSelected;
        // Stored before any notice goes out, so a callback that asks for the selection sees the
        // new one. The loops below walk the local sets, not fSelected.
        fSelected = wanted;
        for (DataBrowserItemID item : before)
            if (!wanted.count(item))
                Notify(item, kDataBrowserItemDeselected);
        for (DataBrowserItemID item : wanted)
            if (!before.count(item))
                Notify(item, kDataBrowserItemSelected);
        Notify(kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
        Push();
    }
    // Builds the wanted set from the operation and hands it to Select. Assign starts from an empty
    // set, the others from the current selection; IDs not in the list are ignored. Assign with a
    // count of zero therefore clears the selection.
    void Apply(const DataBrowserItemID* ids, ItemCount count, DataBrowserSetOption operation) {
        std::set<DataBrowserItemID> wanted = operation == kDataBrowserItemsAssign ? std::set<DataBrowserItemID>() : fSelected;
        for (ItemCount i = 0; i < count; ++i) {
            if (!Has(ids[i]))
                continue;
            // Toggle looks at the set as built so far, so an ID given twice cancels itself: 5, 5
            // with 5 unselected inserts it and then erases it.
            if (operation == kDataBrowserItemsRemove || (operation == kDataBrowserItemsToggle && wanted.count(ids[i])))
                wanted.erase(ids[i]);
            else
                wanted.insert(ids[i]);
        }
        // The last ID given becomes the anchor, whatever the operation did with it. An empty call
        // leaves the anchor alone.
        if (count > 0)
            fAnchor = ids[count - 1];
        Select(std::move(wanted));
    }

    // --- Sorting
    DataBrowserPropertyID fSortProperty = kDataBrowserItemNoProperty;
    DataBrowserSortOrder fOrder = kDataBrowserOrderIncreasing;
    // Reorders the items and redraws. It also runs when the order may be unchanged, because its
    // Push fetches the visible cells anew.
    void Sort() {
        const bool decreasing = fOrder == kDataBrowserOrderDecreasing;
        auto before = [&](DataBrowserItemID a, DataBrowserItemID b) {
            // Decreasing order swaps the arguments rather than negating the result. Negation would
            // report equal items as before each other, which breaks the strict ordering
            // std::stable_sort requires; with the swap, equal items keep their relative order.
            if (decreasing)
                std::swap(a, b);
            // The client's comparison gets the sort property and must be a consistent strict
            // ordering. Without a callback, items sort by their numeric ID, whatever the sort
            // property is.
            if (fCallbacks.itemCompareCallback)
                return bool(fCallbacks.itemCompareCallback(fView, a, b, fSortProperty));
            return a < b;
        };
        std::stable_sort(fItems.begin(), fItems.end(), before);
        Push();
    }

    // --- Scrolling
    UInt32 fFirstRow = 0;
    // Counts whole rows below the header: if 9.6 rows fit, the page is 9. It is at least 1 even
    // for a view shorter than its header, so paging arithmetic never works with a page of zero.
    UInt32 RowsPerPage() const {
        const float rows =
            (float(fView->frame.size.height) - float(kDataBrowserHeaderHeight)) / float(kDataBrowserRowHeight);
        return rows < 1 ? 1 : UInt32(rows);
    }
    // Limits fFirstRow to the row that puts the last item at the bottom of the page. With 25 items
    // and a page of 10 the limit is 15; a list that fits on one page has to start at 0.
    void ClampScroll() {
        const UInt32 page = RowsPerPage();
        const UInt32 last = fItems.size() > page ? UInt32(fItems.size()) - page : 0;
        fFirstRow = std::min(fFirstRow, last);
    }
    // Scrolls as little as possible unless centring is asked for. With fFirstRow 0 and a page of
    // 10, revealing row 12 gives 12 - 10 + 1 = 3, so rows 3 to 12 show; a row already on the page
    // causes no scrolling.
    void Reveal(int row, bool centre) {
        if (row < 0)
            return;
        const UInt32 page = RowsPerPage();
        // The subtraction is done in signed integers because rows near the top would go below
        // zero: row 2 with a page of 10 gives -3, which becomes 0.
        if (centre)
            fFirstRow = UInt32(std::max(0, row - int(page / 2)));
        else if (UInt32(row) < fFirstRow)
            fFirstRow = UInt32(row);
        else if (UInt32(row) >= fFirstRow + page)
            fFirstRow = UInt32(row) - page + 1;
        ClampScroll();
        Push();
    }

    // --- Callbacks
    DataBrowserCallbacks fCallbacks;
    void Notify(DataBrowserItemID item, DataBrowserItemNotification message) {
        if (fCallbacks.itemNotificationCallback)
            fCallbacks.itemNotificationCallback(fView, item, message);
    }
    // An item is selectable unless the client answers otherwise. No callback, an error from it, or
    // a reply that sets no boolean all count as yes, so clients need not know this property.
    bool Selectable(DataBrowserItemID item) {
        OpaqueDataBrowserItemDataRef data;
        data.property = kDataBrowserItemIsSelectableProperty;
        if (!fCallbacks.itemDataCallback ||
            fCallbacks.itemDataCallback(fView, item, data.property, &data, false) != noErr || !data.hasBoolean)
            return true;
        return data.boolean;
    }
    // Asks the client for one cell. The record lives on the stack and releases its text on return,
    // so the string is converted before that. A failed or missing answer gives empty text and an
    // unchecked state.
    QString CellText(DataBrowserItemID item, const Column& column, Qt::CheckState* check) {
        OpaqueDataBrowserItemDataRef data;
        data.property = column.desc.propertyID;
        *check = Qt::Unchecked;
        if (!fCallbacks.itemDataCallback ||
            fCallbacks.itemDataCallback(fView, item, data.property, &data, false) != noErr)
            return {};
        if (data.hasBoolean)
            *check = data.boolean ? Qt::Checked : Qt::Unchecked;
        return data.text ? QString::fromStdString(CFStringGetUTF8(data.text)) : QString();
    }

    // --- Drawing: the rows on the page, as the tree widget shows them
    void Push() {
        if (!fWidget)
            return;
        QStringList titles;
        for (const Column& column : fColumns)
            titles << (column.header.titleString ? QString::fromStdString(CFStringGetUTF8(column.header.titleString))
                                                 : QString());
        fWidget->clear();
        fWidget->setColumnCount(int(fColumns.size()));
        fWidget->setHeaderLabels(titles);
        for (size_t c = 0; c < fColumns.size(); ++c)
            fWidget->header()->resizeSection(int(c), fColumns[c].width);
        // One row beyond the full page is included, to fill the partly visible strip at the
        // bottom. With fFirstRow 5, a page of 10 and 100 items, rows 5 to 15 are made; near the
        // end the item count limits it.
        const UInt32 end = std::min<UInt32>(UInt32(fItems.size()), fFirstRow + RowsPerPage() + 1);
        for (UInt32 row = fFirstRow; row < end; ++row) {
            auto* line = new QTreeWidgetItem(fWidget);
            for (size_t c = 0; c < fColumns.size(); ++c) {
                Qt::CheckState check;
                line->setText(int(c), CellText(fItems[row], fColumns[c], &check));
                // A check state makes Qt draw a checkbox, so it is set for checkbox columns only,
                // even if the client supplied a boolean for another type.
                if (fColumns[c].desc.propertyType == kDataBrowserCheckboxType)
                    line->setCheckState(int(c), check);
            }
            line->setSelected(fSelected.count(fItems[row]) != 0);
        }
    }

    // --- Input, in the view's coordinates
    int ColumnAt(float x, bool* onRightEdge) const {
        float left = 0;
        for (size_t c = 0; c < fColumns.size(); ++c) {
            const float right = left + fColumns[c].width;
            // The edge is tested before the body, so the boundary belongs to the column on its
            // left. With widths 100 and 80, x = 101 resizes the first column, x = 110 is the body
            // of the second, and x = 178 is the second's edge.
            if (x >= right - kResizeGrip && x < right + kResizeGrip) {
                *onRightEdge = true;
                return int(c);
            }
            if (x >= left && x < right) {
                *onRightEdge = false;
                return int(c);
            }
            left = right;
        }
        return -1;
    }
    // Clicking the current sort column flips the order; clicking another makes it the sort column
    // and keeps the order as it is. Columns without the sortable flag ignore the click.
    void ClickHeader(int column) {
        Column& clicked = fColumns[size_t(column)];
        if (!(clicked.desc.propertyFlags & kDataBrowserListViewSortableColumn))
            return;
        if (fSortProperty == clicked.desc.propertyID)
            fOrder = fOrder == kDataBrowserOrderDecreasing ? kDataBrowserOrderIncreasing : kDataBrowserOrderDecreasing;
        else
            fSortProperty = clicked.desc.propertyID;
        Sort();
        Notify(kDataBrowserNoItem, kDataBrowserUserStateChanged);
    }
    // The row must be below fItems.size(), which MouseDown checks. Shift takes precedence over
    // command, and a shift-click without a usable anchor is treated as a command or plain click.
    void ClickRow(UInt32 row, UInt32 modifiers, UInt32 clicks) {
        const DataBrowserItemID item = fItems[row];
        if (modifiers & shiftKey && RowOf(fAnchor) >= 0) {
            // The anchor may lie on either side of the click: anchor row 5 and clicked row 2
            // select rows 2 to 5. The range constructor excludes its end, hence the + 1.
            const int from = std::min(RowOf(fAnchor), int(row)), to = std::max(RowOf(fAnchor), int(row));
            std::set<DataBrowserItemID> range(fItems.begin() + from, fItems.begin() + to + 1);
            // Goes to Select rather than Apply so that the anchor stays put, and successive
            // shift-clicks extend from the same item. The range replaces the old selection.
            Select(std::move(range));
        } else if (modifiers & cmdKey) {
            Apply(&item, 1, kDataBrowserItemsToggle);
        } else {
            Apply(&item, 1, kDataBrowserItemsAssign);
        }
        // Tested after the selection has been updated, so an unselectable item, or one the click
        // has just deselected, sends no double-click notice.
        if (clicks >= 2 && fSelected.count(item))
            Notify(item, kDataBrowserItemDoubleClicked);
    }
    void MouseDown(EventRef event) {
        HIPoint local;
        if (!LocalMouse(event, &local))
            return;
        // These defaults stand when the event lacks the parameter: a plain single click.
        UInt32 modifiers = 0, clicks = 1;
        GetEventParameterValue(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
        GetEventParameterValue(event, kEventParamClickCount, typeUInt32, &clicks);
        if (local.y < CGFloat(kDataBrowserHeaderHeight)) {
            bool edge = false;
            const int column = ColumnAt(float(local.x), &edge);
            // A press on an edge only records the starting point and width. MouseDragged does the
            // resizing, and the press does not sort.
            if (column >= 0 && edge) {
                fResizing = column;
                fResizeFrom = float(local.x);
                fResizeWidth = fColumns[size_t(column)].width;
            } else if (column >= 0) {
                ClickHeader(column);
            }
            return;
        }
        // Rows have one height, so the row follows by division: a point 2.5 row heights below the
        // header with fFirstRow 10 is row 12. The header test above ensures the difference is not
        // negative before it becomes unsigned.
        const UInt32 row =
            fFirstRow + UInt32((float(local.y) - float(kDataBrowserHeaderHeight)) / float(kDataBrowserRowHeight));
        // Ignores the scroll bar strip at the right and the blank area under the last item;
        // neither changes the selection.
        if (local.x < fView->frame.size.width - CGFloat(kDataBrowserScrollBarWidth) && row < fItems.size())
            ClickRow(row, modifiers, clicks);
    }
    void MouseDragged(EventRef event) {
        HIPoint local;
        if (fResizing < 0 || !LocalMouse(event, &local))
            return;
        Column& column = fColumns[size_t(fResizing)];
        // Measured from the width and position at the press, not from the last event, so limits
        // and rounding do not accumulate. A press at 98 on a column of 100, dragged to 130, gives
        // 100 + 130 - 98 = 132.
        float width = std::max<float>(fResizeWidth + float(local.x) - fResizeFrom, column.header.minimumWidth);
        // A maximum of zero means no upper limit.
        if (column.header.maximumWidth != 0)
            width = std::min<float>(width, column.header.maximumWidth);
        // Compares whole pixels, so movements that do not change the stored width cause no redraw
        // and do not count as a resize.
        if (UInt16(width) != column.width) {
            column.width = UInt16(width);
            fResized = true;
            Push();
        }
    }
    // Reports a finished resize once, however many drag events it took, and stays silent if the
    // width never changed. Resetting fResizing makes later drags do nothing.
    void MouseUp() {
        if (fResized)
            Notify(kDataBrowserNoItem, kDataBrowserUserStateChanged);
        fResizing = -1;
        fResized = false;
    }

private:
    // Converts the event's window position to view coordinates by subtracting the view's origin in
    // the root. False means the event carries no position, and the caller ignores it.
    bool LocalMouse(EventRef event, HIPoint* local) const {
        HIPoint where;
        if (!GetEventParameterValue(event, kEventParamWindowMouseLocation, typeHIPoint, &where))
            return false;
        const HIPoint origin = fView->OriginInRoot();
        *local = {where.x - origin.x, where.y - origin.y};
        return true;
    }

    OpaqueControlRef* fView;
    QPointer<QTreeWidget> fWidget;  // the window may delete it first
    std::vector<DataBrowserItemID> fItems;  // in display order
    // Index of the column being resized, or -1 when no resize is under way.
    int fResizing = -1;
    float fResizeFrom = 0;
    UInt16 fResizeWidth = 0;
    bool fResized = false;
};

OSStatus BrowserClassHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// The handler's address identifies which class's instance data is wanted. The public calls must
// test the result for null before using it.
Browser* BrowserOf(ControlRef control) {
    return control ? static_cast<Browser*>(ClassHandlerData(control->target, BrowserClassHandler)) : nullptr;
}

OSStatus BrowserClassHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
    auto* browser = static_cast<Browser*>(userData);
    switch (GetEventClass(event)) {
    case kEventClassHIObject:
        switch (GetEventKind(event)) {
        // No Browser exists yet, so userData must not be used as one here. The new instance is
        // passed back by overwriting the event's instance parameter, and becomes the userData of
        // later events.
        case kEventHIObjectConstruct: {
            HIObjectRef object = nullptr;
            if (!GetEventParameterValue(event, kEventParamHIObjectInstance, typeHIObjectRef, &object) || !object)
                return paramErr;
            void* instance = new Browser(static_cast<OpaqueControlRef*>(object));
            SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof instance, &instance);
            return noErr;
        }
        case kEventHIObjectInitialize: {
            // The base class goes first, because Initialize parents its widget to the view's own.
            // A base class that does not handle the event is not an error.
            const OSStatus status = CallNextEventHandler(callRef, event);
            if (status != noErr && status != eventNotHandledErr)
                return status;
            browser->Initialize();
            return noErr;
        }
        case kEventHIObjectDestruct:
            delete browser;
            return noErr;
        default:
            return eventNotHandledErr;
        }
    case kEventClassMouse:
        if (GetEventKind(event) == kEventMouseDown)
            browser->MouseDown(event);
        else if (GetEventKind(event) == kEventMouseDragged)
            browser->MouseDragged(event);
        else if (GetEventKind(event) == kEventMouseUp)
            browser->MouseUp();
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

const EventTypeSpec kBrowserEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct}, {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},  {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseDragged},         {kEventClassMouse, kEventMouseUp},
};

OSStatus RegisterBrowserClass() {
    // The static makes registration happen once, on the first call. Its result is kept, so a
    // failure is returned again on later calls rather than retried.
    static const OSStatus status = HIObjectRegisterSubclass(kDataBrowserClassID, kHIViewClassID, 0, BrowserClassHandler,
                                                            std::size(kBrowserEvents), kBrowserEvents, nullptr, nullptr);
    return status;
}

// The browser's column of the property handed to `act`: paramErr for a
// control that is no browser, errDataBrowserPropertyNotFound for a property
// without a column.
template <class Act>
OSStatus WithColumn(ControlRef control, DataBrowserPropertyID property, Act act) {
    Browser* browser = BrowserOf(control);
    if (!browser)
        return paramErr;
    Column* column = browser->FindColumn(property);
    return column ? OSStatus(act(*browser, *column)) : OSStatus(errDataBrowserPropertyNotFound);
}

// Stores what get returns for the column. The out pointer is checked first, and it is left
// unwritten on an error.
template <class T, class Get>
OSStatus Read(ControlRef control, DataBrowserPropertyID property, T* out, Get get) {
    if (!out)
        return paramErr;
    return WithColumn(control, property, [&](Browser&, Column& column) {
        *out = get(column);
        return noErr;
    });
}

// Sets a sort field through a member pointer and re-sorts at once, so the list always matches the
// new setting.
template <class T>
OSStatus SetAndSort(ControlRef control, T Browser::*field, T value) {
    Browser* browser = BrowserOf(control);
    if (!browser)
        return paramErr;
    browser->*field = value;
    browser->Sort();
    return noErr;
}

template <class T>
OSStatus ReadField(ControlRef control, T Browser::*field, T* out) {
    Browser* browser = BrowserOf(control);
    if (!browser || !out)
        return paramErr;
    *out = browser->*field;
    return noErr;
}

CFNumberRef NewNumber(SInt64 value) { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value); }

// Falls back to otherwise when the dictionary is null, the key is absent or its value is not a
// number. Callers pass a fallback they can recognise, such as -1 for a width.
SInt64 NumberIn(CFDictionaryRef dictionary, CFStringRef key, SInt64 otherwise) {
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    SInt64 number = otherwise;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    return number;
}

void SetNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt64 value) {
    CFNumberRef number = NewNumber(value);
    CFDictionarySetValue(dictionary, key, number);
    // The dictionary holds its own reference, so the one from NewNumber is given up here.
    CFRelease(number);
}

}  // namespace

// --- Cells -------------------------------------------------------------------------------------------

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text) {
    if (!itemData || !text)
        return paramErr;
    // Retained before the old text is released, so setting the same string again cannot free it in
    // between.
    CFRetain(text);
    if (itemData->text)
        CFRelease(itemData->text);
    itemData->text = text;
    return noErr;
}

// Hands out a copy that the caller must release. When no text has been set, the output is null and
// the result is errDataBrowserPropertyNotFound.
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* outText) {
    if (!itemData || !outText)
        return paramErr;
    *outText = itemData->text ? CFStringCreateCopy(nullptr, itemData->text) : nullptr;
    return *outText ? OSStatus(noErr) : OSStatus(errDataBrowserPropertyNotFound);
}

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean value) {
    if (!itemData)
        return paramErr;
    itemData->boolean = value;
    // Separates an explicit false from no answer: Selectable treats the first as not selectable
    // and the second as selectable.
    itemData->hasBoolean = true;
    return noErr;
}

OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* outValue) {
    if (!itemData || !outValue)
        return paramErr;
    *outValue = itemData->boolean;
    return noErr;
}

OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* outProperty) {
    if (!itemData || !outProperty)
        return paramErr;
    *outProperty = itemData->property;
    return noErr;
}

// --- The control ---------------------------------------------------------------------------------

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks) {
    if (!callbacks)
        return paramErr;
    *callbacks = DataBrowserCallbacks{};
    return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef control, const DataBrowserCallbacks* callbacks) {
    Browser* browser = BrowserOf(control);
    if (!browser || !callbacks)
        return paramErr;
    browser->fCallbacks = *callbacks;
    // The cells on the page come from the callbacks, so they are fetched again from the new ones.
    browser->Push();
    return noErr;
}

OSStatus CreateDataBrowserControl(WindowRef window, const QDRect* bounds, DataBrowserViewStyle style,
                                  ControlRef* outControl) {
    // The output is cleared before the other arguments are checked, so failures after this point
    // leave it null. Only the list view style is accepted.
    if (!outControl)
        return paramErr;
    *outControl = nullptr;
    if (!window || !bounds || style != kDataBrowserListView)
        return paramErr;
    if (OSStatus status = RegisterBrowserClass(); status != noErr)
        return status;
    HIObjectRef object = nullptr;
    if (OSStatus status = HIObjectCreate(kDataBrowserClassID, nullptr, &object))
        return status;
    auto* view = reinterpret_cast<HIViewRef>(object);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // Turns edges into origin and size: left 10 and right 210 give x 10 and width 200.
    const HIRect frame = CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    HIViewSetFrame(view, &frame);
    if (content)
        HIViewAddSubview(content, view);
    HIViewSetVisible(view, true);
    *outControl = view;
    return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef control, const DataBrowserListViewColumnDesc* column,
                                      DataBrowserTableViewColumnIndex position) {
    Browser* browser = BrowserOf(control);
    // A second column with the same property is refused, because columns are looked up by property
    // and the later one could not be reached.
    if (!browser || !column || browser->FindColumn(column->propertyDesc.propertyID))
        return paramErr;
    Column added{column->propertyDesc, column->headerBtnDesc, kDefaultColumnWidth};
    // The caller keeps its own reference. This retain belongs to the entry in fColumns, which
    // receives the same pointer when added is copied in.
    if (added.header.titleString)
        CFRetain(added.header.titleString);
    // Starts at the default width of 100 or the column's minimum, whichever is larger: a minimum
    // of 150 gives 150.
    added.width = std::max(added.width, added.header.minimumWidth);
    // A position past the end appends: 9 with three columns becomes 3.
    const size_t at = std::min<size_t>(position, browser->fColumns.size());
    browser->fColumns.insert(browser->fColumns.begin() + ptrdiff_t(at), added);
    browser->Push();
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef control, UInt32* outCount) {
    Browser* browser = BrowserOf(control);
    if (!browser || !outCount)
        return paramErr;
    *outCount = UInt32(browser->fColumns.size());
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnProperty(ControlRef control, DataBrowserTableViewColumnIndex column,
                                               DataBrowserPropertyID* outProperty) {
    Browser* browser = BrowserOf(control);
    if (!browser || !outProperty)
        return paramErr;
    if (column >= browser->fColumns.size())
        return errDataBrowserPropertyNotFound;
    *outProperty = browser->fColumns[column].desc.propertyID;
    return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef control, DataBrowserPropertyID property, UInt16 width) {
    return WithColumn(control, property, [&](Browser& browser, Column& column) {
        column.width = width;
        browser.Push();
        return noErr;
    });
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef control, DataBrowserPropertyID property, UInt16* outWidth) {
    return Read(control, property, outWidth, [](const Column& column) { return column.width; });
}

OSStatus GetDataBrowserPropertyFlags(ControlRef control, DataBrowserPropertyID property,
                                     DataBrowserPropertyFlags* outFlags) {
    return Read(control, property, outFlags, [](const Column& column) { return column.desc.propertyFlags; });
}

// Needs no redraw, since the flags are consulted when a header is clicked and do not affect what
// Push draws.
OSStatus SetDataBrowserPropertyFlags(ControlRef control, DataBrowserPropertyID property, DataBrowserPropertyFlags flags) {
    return WithColumn(control, property, [&](Browser&, Column& column) {
        column.desc.propertyFlags = flags;
        return noErr;
    });
}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef control, DataBrowserPropertyID property,
                                          DataBrowserListViewHeaderDesc* desc) {
    if (!desc)
        return paramErr;
    return WithColumn(control, property, [&](Browser&, Column& column) {
        *desc = column.header;
        // The copied description carries its own reference to the title, which the caller must
        // release.
        if (desc->titleString)
            CFRetain(desc->titleString);
        return noErr;
    });
}

OSStatus SetDataBrowserListViewHeaderDesc(ControlRef control, DataBrowserPropertyID property,
                                          const DataBrowserListViewHeaderDesc* desc) {
    if (!desc)
        return paramErr;
    return WithColumn(control, property, [&](Browser& browser, Column& column) {
        // The new title is retained before the old one is released, since both may be the same
        // string, for example after reading the description and writing it back.
        if (desc->titleString)
            CFRetain(desc->titleString);
        if (column.header.titleString)
            CFRelease(column.header.titleString);
        column.header = *desc;
        browser.Push();
        return noErr;
    });
}

OSStatus SetDataBrowserSortOrder(ControlRef control, DataBrowserSortOrder order) {
    return SetAndSort(control, &Browser::fOrder, order);
}

OSStatus GetDataBrowserSortOrder(ControlRef control, DataBrowserSortOrder* outOrder) {
    return ReadField(control, &Browser::fOrder, outOrder);
}

OSStatus SetDataBrowserSortProperty(ControlRef control, DataBrowserPropertyID property) {
    return SetAndSort(control, &Browser::fSortProperty, property);
}

OSStatus GetDataBrowserSortProperty(ControlRef control, DataBrowserPropertyID* outProperty) {
    return ReadField(control, &Browser::fSortProperty, outProperty);
}

OSStatus GetDataBrowserScrollBarInset(ControlRef control, QDRect* outInset) {
    if (!BrowserOf(control) || !outInset)
        return paramErr;
    *outInset = QDRect{0, 0, 0, SInt16(kDataBrowserScrollBarWidth)};
    return noErr;
}

namespace {

// Where a call's container leads: the top level holds the browser's items;
// an item holds none (list-view items are never containers here); any other
// ID is errDataBrowserItemNotFound.
enum class ContainerKind { kTopLevel, kItem };

OSStatus FindContainer(const Browser* browser, DataBrowserItemID container, ContainerKind* outKind) {
    if (container == kDataBrowserNoItem) {
        *outKind = ContainerKind::kTopLevel;
        return noErr;
    }
    // An item in the list is a valid container that happens to be empty, so counting or listing
    // its contents succeeds with nothing, while an unknown ID is an error.
    if (!browser->Has(container))
        return errDataBrowserItemNotFound;
    *outKind = ContainerKind::kItem;
    return noErr;
}

// The items of the container in that state, in display order.
std::vector<DataBrowserItemID> ItemsIn(const Browser* browser, ContainerKind kind, DataBrowserItemState state) {
    std::vector<DataBrowserItemID> found;
    if (kind != ContainerKind::kTopLevel)
        return found;
    // Only the selected state filters; with another state value every item is returned.
    for (DataBrowserItemID item : browser->Items())
        if (state != kDataBrowserItemIsSelected || browser->fSelected.count(item))
            found.push_back(item);
    return found;
}

}  // namespace

OSStatus GetDataBrowserItemCount(ControlRef control, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                                 ItemCount* outCount) {
    Browser* browser = BrowserOf(control);
    if (!browser || !outCount)
        return paramErr;
    ContainerKind kind;
    if (OSStatus status = FindContainer(browser, container, &kind))
        return status;
    *outCount = ItemsIn(browser, kind, state).size();
    return noErr;
}

OSStatus GetDataBrowserItems(ControlRef control, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                             Handle items) {
    Browser* browser = BrowserOf(control);
    if (!browser || !items)
        return paramErr;
    ContainerKind kind;
    if (OSStatus status = FindContainer(browser, container, &kind))
        return status;
    const std::vector<DataBrowserItemID> found = ItemsIn(browser, kind, state);
    SetHandleSize(items, Size(found.size() * sizeof(DataBrowserItemID)));
    // The size is read back to find out whether the handle could be resized, before anything is
    // written to it.
    if (GetHandleSize(items) != Size(found.size() * sizeof(DataBrowserItemID)))
        return memFullErr;
    // The handle is dereferenced only after resizing, which may move its block. An empty result
    // leaves a handle of size zero and copies nothing.
    if (!found.empty())
        std::copy(found.begin(), found.end(), reinterpret_cast<DataBrowserItemID*>(*items));
    return noErr;
}

OSStatus AddDataBrowserItems(ControlRef control, DataBrowserItemID container, ItemCount count,
                             const DataBrowserItemID* items, DataBrowserPropertyID) {
    Browser* browser = BrowserOf(control);
    if (!browser || (count && !items))
        return paramErr;
    ContainerKind kind;
    if (OSStatus status = FindContainer(browser, container, &kind))
        return status;
    // Items cannot be added beneath another item, so this is an error, whereas removing from an
    // item succeeds without doing anything.
    if (kind != ContainerKind::kTopLevel)
        return paramErr;
    browser->Add(items, count);
    return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef control, DataBrowserItemID container, ItemCount count,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
    Browser* browser = BrowserOf(control);
    // A null array is accepted with a count of zero, which Remove takes as a request to empty the
    // list.
    if (!browser || (count && !items))
        return paramErr;
    ContainerKind kind;
    if (OSStatus status = FindContainer(browser, container, &kind))
        return status;
    if (kind == ContainerKind::kTopLevel)
        browser->Remove(items, count);
    return noErr;
}

OSStatus UpdateDataBrowserItems(ControlRef control, DataBrowserItemID container, ItemCount, const DataBrowserItemID*,
                                DataBrowserPropertyID, DataBrowserPropertyID) {
    Browser* browser = BrowserOf(control);
    if (!browser)
        return paramErr;
    ContainerKind kind;
    if (OSStatus status = FindContainer(browser, container, &kind))
        return status;
    if (kind == ContainerKind::kTopLevel)
        browser->Sort();  // asks for every cell on the page again
    return noErr;
}

OSStatus SetDataBrowserSelectedItems(ControlRef control, ItemCount count, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation) {
    Browser* browser = BrowserOf(control);
    if (!browser || (count && !items))
        return paramErr;
    browser->Apply(items, count, operation);
    return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef control, DataBrowserItemID item) {
    Browser* browser = BrowserOf(control);
    return browser && browser->fSelected.count(item) != 0;
}

OSStatus RevealDataBrowserItem(ControlRef control, DataBrowserItemID item, DataBrowserPropertyID,
                               DataBrowserRevealOptions options) {
    Browser* browser = BrowserOf(control);
    if (!browser)
        return paramErr;
    const int row = browser->RowOf(item);
    if (row < 0)
        return errDataBrowserItemNotFound;
    // Selecting is the default and replaces the current selection. It leaves the display order
    // alone, so the row found above still holds for the scroll.
    if (!(options & kDataBrowserRevealWithoutSelecting))
        browser->Apply(&item, 1, kDataBrowserItemsAssign);
    browser->Reveal(row, options & kDataBrowserRevealAndCenterInView);
    return noErr;
}

UInt32 GetDataBrowserFirstVisibleRow(ControlRef control) {
    Browser* browser = BrowserOf(control);
    return browser ? browser->fFirstRow : 0;
}

// Writes column properties and widths in column order, plus the sort settings, under the keys
// SetDataBrowserUserState reads. The caller owns the returned dictionary. Selection and scroll
// position are not part of it.
OSStatus GetDataBrowserUserState(ControlRef control, CFDictionaryRef* outState) {
    Browser* browser = BrowserOf(control);
    if (!browser || !outState)
        return paramErr;
    CFMutableDictionaryRef state =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFMutableArrayRef columns = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const Column& column : browser->fColumns) {
        CFMutableDictionaryRef entry =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        SetNumber(entry, CFSTR("property"), column.desc.propertyID);
        SetNumber(entry, CFSTR("width"), column.width);
        CFArrayAppendValue(columns, entry);
        // The array has retained the entry, so the creation reference is dropped; the same holds
        // for columns once it is in the dictionary.
        CFRelease(entry);
    }
    CFDictionarySetValue(state, CFSTR("columns"), columns);
    CFRelease(columns);
    SetNumber(state, CFSTR("sortProperty"), browser->fSortProperty);
    SetNumber(state, CFSTR("sortOrder"), browser->fOrder);
    *outState = state;
    return noErr;
}

// Applies whatever parts of the state are usable and skips the rest without an error, so a state
// saved with other columns can still be loaded. Entries are matched to columns by property, not by
// position.
OSStatus SetDataBrowserUserState(ControlRef control, CFDictionaryRef state) {
    Browser* browser = BrowserOf(control);
    if (!browser || !state || CFGetTypeID(state) != CFDictionaryGetTypeID())
        return paramErr;
    CFTypeRef columns = CFDictionaryGetValue(state, CFSTR("columns"));
    if (columns && CFGetTypeID(columns) == CFArrayGetTypeID()) {
        auto list = static_cast<CFArrayRef>(columns);
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
            if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
                continue;
            Column* column = browser->FindColumn(DataBrowserPropertyID(NumberIn(entry, CFSTR("property"), 0)));
            const SInt64 width = NumberIn(entry, CFSTR("width"), -1);
            // A missing width reads as -1 and fails the test, as does anything that would not fit
            // in 16 bits. The column then keeps its width.
            if (column && width >= 0 && width <= 0xFFFF)
                column->width = UInt16(width);
        }
    }
    const SInt64 sortProperty = NumberIn(state, CFSTR("sortProperty"), -1);
    // The range is checked before the conversion to an ID. Zero is accepted without a column;
    // another property must have one, or the current sort property stays.
    if (sortProperty >= 0 && sortProperty <= 0xFFFFFFFF && (sortProperty == 0 || browser->FindColumn(DataBrowserPropertyID(sortProperty))))
        browser->fSortProperty = DataBrowserPropertyID(sortProperty);
    const SInt64 order = NumberIn(state, CFSTR("sortOrder"), 0);
    if (order == kDataBrowserOrderIncreasing || order == kDataBrowserOrderDecreasing)
        browser->fOrder = DataBrowserSortOrder(order);
    // Runs once after all fields are set, so the widths, property and order show up in a single
    // redraw.
    browser->Sort();
    return noErr;
}
