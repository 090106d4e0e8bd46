/*
 * Attaching stores the controller's address as a property of the control, and the static toolbox
 * callbacks use that property to get back to the object. Item IDs coming in are turned into rows
 * for the data source or delegate; rows going out are turned into IDs before a toolbox call. The
 * control keeps its own items and selection, so when the number of rows changes SyncRowCount must
 * be called to add or remove items. Saved user state is applied while attaching and written back
 * while detaching, if the control reported a change.
 */
#include "controls/DataBrowserTableController.h"

#include "Memory/MacMemory.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>

namespace {

// Scroll-bar insets and the gap the list view keeps at its right.
constexpr float kAutoSizeSlack = 6;

}  // namespace

// --- RowList ---------------------------------------------------------------------------------------

void RowList::Assign(const int32_t* rows, uint32_t count) {
    fRows.clear();
    if (rows)
        fRows.assign(rows, rows + count);
}

void RowList::Sort() { std::sort(fRows.begin(), fRows.end()); }

// --- Attaching ----------------------------------------------------------------------------------------

DataBrowserTableController::DataBrowserTableController(ControlRef browser, DataBrowserTableDataSource* dataSource,
                                                       DataBrowserTableDelegate* delegate, OSStatus* out)
    : fDataSource(dataSource), fDelegate(delegate) {
    // The comma expression sets fBrowser before Attach uses it. When an argument is missing
    // fBrowser stays null, so Detach returns at once; after a failed Attach it is set, and the
    // destructor still detaches. Attach already calls the delegate and data source, before the
    // caller has a finished controller.
    const OSStatus status = browser && dataSource ? (fBrowser = browser, Attach()) : OSStatus(paramErr);
    if (out)
        *out = status;
}

DataBrowserTableController::~DataBrowserTableController() { Detach(); }

DataBrowserTableController* DataBrowserTableController::FromBrowser(ControlRef browser) {
    DataBrowserTableController* controller = nullptr;
    ByteCount size = 0;
    // The size check refuses a property that does not hold exactly one pointer.
    if (!browser || GetControlProperty(browser, kDataBrowserTableCreator, kDataBrowserTableTag, sizeof controller,
                                       &size, &controller) != noErr || size != sizeof controller)
        return nullptr;
    return controller;
}

OSStatus DataBrowserTableController::Attach() {
    // Retained before the first step that can fail, so Detach's release is matched however far
    // attaching got.
    CFRetain(fBrowser);
    DataBrowserTableController* self = this;
    // The property goes on before the callbacks are installed, since they find the controller
    // through it.
    if (OSStatus status = SetControlProperty(fBrowser, kDataBrowserTableCreator, kDataBrowserTableTag, sizeof self, &self))
        return status;
    DataBrowserCallbacks callbacks;
    if (OSStatus status = InitDataBrowserCallbacks(&callbacks))
        return status;
    callbacks.itemDataCallback = ItemDataProc;
    callbacks.itemCompareCallback = CompareProc;
    callbacks.itemNotificationCallback = NotificationProc;
    callbacks.addDragItemCallback = AddDragItemProc;
    if (OSStatus status = SetDataBrowserCallbacks(fBrowser, &callbacks))
        return status;
    if (fDelegate) {
        UInt32 columns = 0;
        if (OSStatus status = GetDataBrowserTableViewColumnCount(fBrowser, &columns))
            return status;
        for (UInt32 index = 0; index < columns; ++index) {
            DataBrowserPropertyID property = 0;
            if (OSStatus status = GetDataBrowserTableViewColumnProperty(fBrowser, index, &property))
                return status;
            UInt16 width = 0;
            if (fDelegate->GetColumnWidth(this, property, &width))
                if (OSStatus status = SetDataBrowserTableViewNamedColumnWidth(fBrowser, property, width))
                    return status;
            DataBrowserPropertyFlags flags = 0;
            if (OSStatus status = GetDataBrowserPropertyFlags(fBrowser, property, &flags))
                return status;
            // The mutable bit is set or cleared outright, whatever the control had;
            // AdjustColumnFlags then has the last word on all the flags.
            if (fDelegate->IsColumnEditable(this, property))
                flags |= kDataBrowserPropertyIsMutable;
            else
                flags &= ~DataBrowserPropertyFlags(kDataBrowserPropertyIsMutable);
            flags = fDelegate->AdjustColumnFlags(this, property, flags);
            if (OSStatus status = SetDataBrowserPropertyFlags(fBrowser, property, flags))
                return status;
        }
        DataBrowserSortOrder order = kDataBrowserOrderIncreasing;
        DataBrowserPropertyID sortProperty = 0;
        if (fDelegate->GetInitialSortOrder(this, &order, &sortProperty)) {
            if (OSStatus status = SetDataBrowserSortOrder(fBrowser, order))
                return status;
            if (OSStatus status = SetDataBrowserSortProperty(fBrowser, sortProperty))
                return status;
        }
    }
    static const EventTypeSpec kBoundsChanged[] = {{kEventClassControl, kEventControlBoundsChanged}};
    if (OSStatus status = InstallControlEventHandler(fBrowser, BoundsChanged, 1, kBoundsChanged, this, &fBoundsHandler))
        return status;
    // Comes after the delegate's widths and sort order, so that the user's saved choices replace
    // these defaults.
    RestoreUserState();
    ItemCount count = 0;
    const OSStatus status = GetDataBrowserItemCount(fBrowser, kDataBrowserNoItem, true, kDataBrowserItemAnyState, &count);
    // Only an empty control is filled here; items already present are left alone.
    if (status == noErr && count == 0)
        SyncRowCount();
    return status;
}

void DataBrowserTableController::Detach() {
    if (!fBrowser)
        return;
    // Saving reads the state through fBrowser, so it comes before the release below. It also calls
    // the delegate, which must still exist.
    if (fUserStateChanged)
        SaveUserState();
    // With the property gone FromBrowser returns null, so a callback that still arrives does
    // nothing.
    RemoveControlProperty(fBrowser, kDataBrowserTableCreator, kDataBrowserTableTag);
    DataBrowserCallbacks empty;
    InitDataBrowserCallbacks(&empty);
    SetDataBrowserCallbacks(fBrowser, &empty);
    // The handler was installed with this object's address as its data and must not outlive it.
    if (fBoundsHandler)
        RemoveEventHandler(fBoundsHandler);
    fBoundsHandler = nullptr;
    CFRelease(fBrowser);
    fBrowser = nullptr;
}

// --- Callbacks ---------------------------------------------------------------------------------------

OSStatus DataBrowserTableController::ItemDataProc(ControlRef browser, DataBrowserItemID item,
                                                  DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                                  Boolean setValue) {
    DataBrowserTableController* controller = FromBrowser(browser);
    // kDataBrowserNoItem is 0, which the default mapping would turn into row -1.
    if (!controller || item == kDataBrowserNoItem)
        return noErr;
    return setValue ? controller->SetItemData(item, property, itemData)
                    : controller->GetItemData(item, property, itemData);
}

Boolean DataBrowserTableController::CompareProc(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b,
                                                DataBrowserPropertyID sortProperty) {
    DataBrowserTableController* controller = FromBrowser(browser);
    return controller ? controller->CompareItems(a, b, sortProperty) : true;
}

void DataBrowserTableController::NotificationProc(ControlRef browser, DataBrowserItemID item,
                                                  DataBrowserItemNotification message) {
    if (DataBrowserTableController* controller = FromBrowser(browser))
        controller->ItemNotification(item, message);
}

Boolean DataBrowserTableController::AddDragItemProc(ControlRef browser, OpaqueDragRef* drag, DataBrowserItemID item,
                                                    UInt32* itemRef) {
    DataBrowserTableController* controller = FromBrowser(browser);
    return controller && controller->fDelegate &&
           controller->fDelegate->AddDragItem(controller, controller->RowForItemID(item), drag, itemRef);
}

OSStatus DataBrowserTableController::BoundsChanged(EventHandlerCallRef, EventRef, void* controller) {
    static_cast<DataBrowserTableController*>(controller)->AutoSizeColumn();
    return noErr;
}

OSStatus DataBrowserTableController::GetItemData(DataBrowserItemID item, DataBrowserPropertyID property,
                                                 DataBrowserItemDataRef itemData) {
    const int row = RowForItemID(item);
    switch (property) {
    case kDataBrowserItemIsActiveProperty:
    case kDataBrowserItemIsSelectableProperty:
    case kDataBrowserItemIsEditableProperty: {
        // Without a delegate the item data is left untouched and the call still reports success.
        if (!fDelegate)
            return noErr;
        const bool answer = property == kDataBrowserItemIsActiveProperty       ? fDelegate->IsItemActive(this, row)
                            : property == kDataBrowserItemIsSelectableProperty ? fDelegate->IsItemSelectable(this, row)
                                                                               : fDelegate->IsItemEditable(this, row);
        return SetDataBrowserItemDataBooleanValue(itemData, answer);
    }
    default:
        return fDataSource->GetItemData(this, row, item, property, itemData);
    }
}

OSStatus DataBrowserTableController::SetItemData(DataBrowserItemID item, DataBrowserPropertyID property,
                                                 DataBrowserItemDataRef itemData) {
    const OSStatus status = fDataSource->SetItemData(this, RowForItemID(item), item, property, itemData);
    // A refused edit leaves the display alone. After an accepted one the item is refreshed, and
    // since the new value may move it under the current sort, it is scrolled into view without
    // changing the selection.
    if (status == noErr) {
        UpdateDataBrowserItems(fBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty,
                               kDataBrowserItemNoProperty);
        RevealDataBrowserItem(fBrowser, item, kDataBrowserItemNoProperty,
                              kDataBrowserRevealOnly | kDataBrowserRevealWithoutSelecting);
    }
    return status;
}

bool DataBrowserTableController::CompareItems(DataBrowserItemID a, DataBrowserItemID b,
                                              DataBrowserPropertyID sortProperty) {
    const int rowA = RowForItemID(a), rowB = RowForItemID(b);
    // Without a sort property the rows keep their numeric order, and the data source is not asked.
    if (sortProperty == kDataBrowserItemNoProperty)
        return rowA < rowB;
    return fDataSource->CompareRows(this, rowA, a, rowB, b, sortProperty);
}

void DataBrowserTableController::ItemNotification(DataBrowserItemID item, DataBrowserItemNotification message) {
    // Handled before the delegate test, so the change is noted even without one. The flag is not
    // cleared again and makes Detach save.
    if (message == kDataBrowserUserStateChanged) {
        fUserStateChanged = true;
        return;
    }
    if (!fDelegate)
        return;
    switch (message) {
    case kDataBrowserItemSelected:
        fDelegate->ItemSelected(this, RowForItemID(item));
        break;
    case kDataBrowserItemDeselected:
        fDelegate->ItemDeselected(this, RowForItemID(item));
        break;
    case kDataBrowserItemDoubleClicked:
        fDelegate->ItemDoubleClicked(this, RowForItemID(item));
        break;
    case kDataBrowserSelectionSetChanged:
        fDelegate->SelectionChanged(this);
        break;
    default:
        break;
    }
}

// --- Columns ------------------------------------------------------------------------------------------

void DataBrowserTableController::SetAutoSizeColumn(SInt32 which) {
    // Setting the same choice again does not resize. Choosing kNoAutoSize only stops later
    // resizing; the column keeps its present width.
    if (which == fAutoSizeColumn)
        return;
    fAutoSizeColumn = which;
    AutoSizeColumn();
}

// Reads the whole header description, changes one limit and writes it back, so the title and the
// other limit keep their values. The title must live until the write, because the description
// still points to it.
OSStatus DataBrowserTableController::ChangeHeaderLimit(DataBrowserPropertyID property, UInt16 width, bool minimum) {
    DataBrowserListViewHeaderDesc desc;
    OSStatus status = GetDataBrowserListViewHeaderDesc(fBrowser, property, &desc);
    if (status != noErr)
        return status;
    ObjectRef<CFStringRef> title = Adopt(desc.titleString);  // released with the description
    (minimum ? desc.minimumWidth : desc.maximumWidth) = width;
    return SetDataBrowserListViewHeaderDesc(fBrowser, property, &desc);
}

OSStatus DataBrowserTableController::SetColumnMinWidth(DataBrowserPropertyID property, UInt16 width) {
    return ChangeHeaderLimit(property, width, true);
}

OSStatus DataBrowserTableController::SetColumnMaxWidth(DataBrowserPropertyID property, UInt16 width) {
    return ChangeHeaderLimit(property, width, false);
}

// Runs when the control's bounds change and when another column is chosen. Widths are only read
// until the final call, so a toolbox error on the way leaves the columns as they were.
void DataBrowserTableController::AutoSizeColumn() {
    if (fAutoSizeColumn == kNoAutoSize || !fBrowser)
        return;
    QDRect bounds, inset;
    UInt32 columns = 0;
    if (GetControlBounds(fBrowser, &bounds) != noErr || GetDataBrowserScrollBarInset(fBrowser, &inset) != noErr ||
        GetDataBrowserTableViewColumnCount(fBrowser, &columns) != noErr || columns == 0)
        return;
    // Any choice other than none and first counts as the last column. With a single column both
    // mean index 0.
    const UInt32 chosen = fAutoSizeColumn == kAutoSizeFirstColumn ? 0 : columns - 1;
    // For example, a control 400 wide with a right inset of 15 and a left inset of 0 leaves 400 -
    // 15 - 6 = 379. With other columns of 100 and 80 the chosen one gets 199, before its limits
    // apply.
    float free = float(bounds.right - bounds.left) - inset.right + inset.left - kAutoSizeSlack;
    DataBrowserPropertyID chosenProperty = 0;
    for (UInt32 index = 0; index < columns; ++index) {
        DataBrowserPropertyID property = 0;
        if (GetDataBrowserTableViewColumnProperty(fBrowser, index, &property) != noErr)
            return;
        if (index == chosen) {
            chosenProperty = property;
            continue;
        }
        UInt16 width = 0;
        if (GetDataBrowserTableViewNamedColumnWidth(fBrowser, property, &width) != noErr)
            return;
        free -= width;
    }
    DataBrowserListViewHeaderDesc desc;
    if (GetDataBrowserListViewHeaderDesc(fBrowser, chosenProperty, &desc) != noErr)
        return;
    ObjectRef<CFStringRef> title = Adopt(desc.titleString);
    // The free width is negative when the other columns are too wide; the minimum then takes over.
    // A maximum of 0 means no limit, and where the two limits conflict the maximum wins, being
    // applied last.
    float width = std::max(free, float(desc.minimumWidth));
    if (desc.maximumWidth != 0)
        width = std::min(width, float(desc.maximumWidth));
    // The clamp keeps the value within UInt16, as converting a float outside that range is
    // undefined.
    SetDataBrowserTableViewNamedColumnWidth(fBrowser, chosenProperty, UInt16(std::clamp(width, 0.0f, 65535.0f)));
}

// --- Rows ------------------------------------------------------------------------------------------------

void DataBrowserTableController::SyncRowCount() {
    // Compares counts only, so it relies on the control holding the items of rows 0 to items - 1.
    // Cells of rows that stay are not refreshed; UpdateRow and UpdateAllRows do that.
    const UInt32 rows = fDataSource->CountRows(this);
    ItemCount items = 0;
    if (GetDataBrowserItemCount(fBrowser, kDataBrowserNoItem, true, kDataBrowserItemAnyState, &items) != noErr)
        return;
    if (rows == items)
        return;
    std::vector<DataBrowserItemID> ids;
    // Only the difference is handled. With 5 rows and 3 items, rows 3 and 4 are added, as IDs 4
    // and 5 in the default mapping; with 3 rows and 5 items the same two are removed.
    const UInt32 from = UInt32(std::min<ItemCount>(rows, items)), to = UInt32(std::max<ItemCount>(rows, items));
    ids.reserve(to - from);
    for (UInt32 row = from; row < to; ++row)
        ids.push_back(ItemIDForRow(int(row)));
    if (rows > items)
        AddDataBrowserItems(fBrowser, kDataBrowserNoItem, ids.size(), ids.data(), kDataBrowserItemNoProperty);
    else
        RemoveDataBrowserItems(fBrowser, kDataBrowserNoItem, ids.size(), ids.data(), kDataBrowserItemNoProperty);
}

void DataBrowserTableController::UpdateAllRows() {
    UpdateDataBrowserItems(fBrowser, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty,
                           kDataBrowserItemNoProperty);
}

void DataBrowserTableController::UpdateRow(int row) {
    const DataBrowserItemID item = ItemIDForRow(row);
    UpdateDataBrowserItems(fBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty,
                           kDataBrowserItemNoProperty);
}

// Takes the item out of the control only; the data source is not told, and the other items keep
// their IDs. In the default mapping, removing row 1 drops item 2, and item 3 still stands for row
// 2.
void DataBrowserTableController::RemoveRow(int row) {
    const DataBrowserItemID item = ItemIDForRow(row);
    RemoveDataBrowserItems(fBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty);
}

void DataBrowserTableController::SelectRowEx(int row, bool addToSelection) {
    const DataBrowserItemID item = ItemIDForRow(row);
    // Assigning replaces the whole selection, while adding keeps what was selected before.
    SetDataBrowserSelectedItems(fBrowser, 1, &item, addToSelection ? kDataBrowserItemsAdd : kDataBrowserItemsAssign);
}

void DataBrowserTableController::DeselectRow(int row) {
    const DataBrowserItemID item = ItemIDForRow(row);
    SetDataBrowserSelectedItems(fBrowser, 1, &item, kDataBrowserItemsRemove);
}

bool DataBrowserTableController::IsRowSelected(int row) { return IsDataBrowserItemSelected(fBrowser, ItemIDForRow(row)); }

UInt32 DataBrowserTableController::CountSelectedRows() {
    ItemCount count = 0;
    // A caller cannot tell an error from an empty selection: both give 0.
    if (GetDataBrowserItemCount(fBrowser, kDataBrowserNoItem, true, kDataBrowserItemIsSelected, &count) != noErr)
        return 0;
    return UInt32(count);
}

OSStatus DataBrowserTableController::GetSelectedRows(RowList* out) {
    StHandle items(NewHandle(0));
    if (!items.get())
        return memFullErr;
    if (OSStatus status = GetDataBrowserItems(fBrowser, kDataBrowserNoItem, true, kDataBrowserItemIsSelected, items.get()))
        return status;
    // The handle holds packed 4-byte item IDs, so a size of 12 bytes means 3 selected items.
    const size_t count = size_t(GetHandleSize(items.get())) / sizeof(DataBrowserItemID);
    const auto* ids = reinterpret_cast<const DataBrowserItemID*>(*items.get());
    std::vector<int32_t> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i)
        rows.push_back(RowForItemID(ids[i]));
    // The result is written only here, after the steps that can fail. With nothing selected data()
    // may be null, which Assign takes as an empty list.
    out->Assign(rows.data(), uint32_t(rows.size()));
    return noErr;
}

void DataBrowserTableController::RevealRowEx(int row, DataBrowserRevealOptions options) {
    RevealDataBrowserItem(fBrowser, ItemIDForRow(row), kDataBrowserItemNoProperty, options);
}

// --- User state -------------------------------------------------------------------------------------------

void DataBrowserTableController::RestoreUserState() {
    // Nothing is restored unless a delegate supplies a key, SavesUserState agrees and the shared
    // preferences exist.
    CFStringRef key = fDelegate ? fDelegate->CopyUserStatePrefKey(this) : nullptr;
    if (!key || !fDelegate->SavesUserState(this) || !CPrefManager::Shared())
        return;
    OSErr err = noErr;
    ObjectRef<CFDictionaryRef> state = Adopt(CPrefManager::Shared()->CopyDictionary(key, &err));
    // When no dictionary can be read, the control keeps the settings it got earlier in Attach.
    if (state)
        SetDataBrowserUserState(fBrowser, state.Get());
}

void DataBrowserTableController::SaveUserState() {
    CFStringRef key = fDelegate ? fDelegate->CopyUserStatePrefKey(this) : nullptr;
    if (!key || !fDelegate->SavesUserState(this) || !CPrefManager::Shared())
        return;
    CFDictionaryRef read = nullptr;
    if (GetDataBrowserUserState(fBrowser, &read) != noErr || !read)
        return;
    // The control hands over a reference with the state, so it is adopted before the type test and
    // released whether or not it is stored.
    ObjectRef<CFDictionaryRef> state = Adopt(read);
    if (CFGetTypeID(read) == CFDictionaryGetTypeID())
        CPrefManager::Shared()->SetDictionary(key, read);
}
