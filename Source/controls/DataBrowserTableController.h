#pragma once
// DataBrowserTableController: binds a Data Browser control in list view to a
// data source that answers for rows 0 ... n - 1 (their count, each cell, the
// order of two rows) and an optional delegate that hears of selection
// changes and double clicks and decides what the user may do per row and
// column. Rows map to the control's item IDs through the data source (row +
// 1 by default). One column can be sized to fill the free width; the user's
// column widths and sort order are kept in the preferences under the
// delegate's key.
//
// Life: made by the window that owns the control, after its nib is loaded,
// and destroyed with it, before the window lets its controls go. While attached the controller retains the control
// and the control names the controller in its property 'dbTC'/'Inst' (the
// controller's address, pointer-sized); the data source and delegate are not
// owned and must outlive the controller.
//
// Failure: construction reports paramErr without a browser or a data source,
// else the first toolbox error of attaching; a failed controller must not be
// used. Callbacks for a control without the property do nothing; column
// sizing gives up silently on any toolbox error. Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/DataBrowser.h"
#include "HIToolbox/Drag.h"

#include <cstdint>
#include <vector>

class DataBrowserTableController;

class DataBrowserTableDataSource {
public:
    virtual ~DataBrowserTableDataSource() = default;
    virtual UInt32 CountRows(DataBrowserTableController* controller) = 0;
    // Fills the cell through the item-data setters.
    virtual OSStatus GetItemData(DataBrowserTableController* controller, int row, DataBrowserItemID item,
                                 DataBrowserPropertyID property, DataBrowserItemDataRef itemData) = 0;
    virtual OSStatus SetItemData(DataBrowserTableController*, int, DataBrowserItemID, DataBrowserPropertyID,
                                 DataBrowserItemDataRef) {
        return noErr;
    }
    // Whether row A sorts before row B by the property.
    virtual bool CompareRows(DataBrowserTableController*, int rowA, DataBrowserItemID, int rowB, DataBrowserItemID,
                             DataBrowserPropertyID) {
        return rowA < rowB;
    }
    virtual int RowForItemID(DataBrowserItemID item) { return int(item) - 1; }
    virtual DataBrowserItemID ItemIDForRow(int row) { return DataBrowserItemID(row + 1); }
};

class DataBrowserTableDelegate {
public:
    virtual ~DataBrowserTableDelegate() = default;
    virtual void ItemSelected(DataBrowserTableController*, int) {}
    virtual void ItemDeselected(DataBrowserTableController*, int) {}
    virtual void SelectionChanged(DataBrowserTableController*) {}
    virtual void ItemDoubleClicked(DataBrowserTableController*, int) {}
    virtual bool IsItemActive(DataBrowserTableController*, int) { return true; }
    virtual bool IsItemSelectable(DataBrowserTableController*, int) { return true; }
    virtual bool IsItemEditable(DataBrowserTableController*, int) { return true; }
    virtual bool AddDragItem(DataBrowserTableController*, int, DragRef, UInt32*) { return false; }
    virtual bool GetInitialSortOrder(DataBrowserTableController*, DataBrowserSortOrder*, DataBrowserPropertyID*) {
        return false;
    }
    virtual bool GetColumnWidth(DataBrowserTableController*, DataBrowserPropertyID, UInt16*) { return false; }
    virtual bool IsColumnEditable(DataBrowserTableController*, DataBrowserPropertyID) { return false; }
    virtual DataBrowserPropertyFlags AdjustColumnFlags(DataBrowserTableController*, DataBrowserPropertyID,
                                                       DataBrowserPropertyFlags flags) {
        return flags;
    }
    virtual bool SavesUserState(DataBrowserTableController*) { return false; }
    // The preference key of the user state; not released by the controller.
    virtual CFStringRef CopyUserStatePrefKey(DataBrowserTableController*) { return nullptr; }
};

// An owned list of row numbers.
class RowList {
public:
    RowList() = default;
    RowList(const int32_t* rows, uint32_t count) { Assign(rows, count); }
    // A null array leaves the list empty.
    void Assign(const int32_t* rows, uint32_t count);
    uint32_t Count() const { return uint32_t(fRows.size()); }
    // 0 outside the list.
    int32_t RowAt(uint32_t index) const { return index < fRows.size() ? fRows[index] : 0; }
    void Sort();

private:
    std::vector<int32_t> fRows;
};

enum : OSType { kDataBrowserTableCreator = 'dbTC', kDataBrowserTableTag = 'Inst' };

class DataBrowserTableController {
public:
    enum AutoSize : SInt32 { kNoAutoSize = 0, kAutoSizeFirstColumn = 1, kAutoSizeLastColumn = 2 };

    DataBrowserTableController(ControlRef browser, DataBrowserTableDataSource* dataSource,
                               DataBrowserTableDelegate* delegate, OSStatus* out);
    virtual ~DataBrowserTableController();
    DataBrowserTableController(const DataBrowserTableController&) = delete;
    DataBrowserTableController& operator=(const DataBrowserTableController&) = delete;

    ControlRef GetBrowser() const { return fBrowser; }
    static DataBrowserTableController* FromBrowser(ControlRef browser);

    void SetAutoSizeColumn(SInt32 which);
    SInt32 GetAutoSizeColumn() const { return fAutoSizeColumn; }
    OSStatus SetColumnMinWidth(DataBrowserPropertyID property, UInt16 width);
    OSStatus SetColumnMaxWidth(DataBrowserPropertyID property, UInt16 width);

    void SyncRowCount();
    void UpdateAllRows();
    void UpdateRow(int row);
    void RemoveRow(int row);
    void SelectRow(int row) { SelectRowEx(row, false); }
    void SelectRowEx(int row, bool addToSelection);
    void DeselectRow(int row);
    bool IsRowSelected(int row);
    UInt32 CountSelectedRows();
    // The selected rows in the control's order; the list is left alone on error.
    OSStatus GetSelectedRows(RowList* out);
    void RevealRow(int row) { RevealRowEx(row, kDataBrowserRevealAndCenterInView | kDataBrowserRevealWithoutSelecting); }
    void RevealRowEx(int row, DataBrowserRevealOptions options);
    DataBrowserItemID ItemIDForRow(int row) { return fDataSource->ItemIDForRow(row); }
    int RowForItemID(DataBrowserItemID item) { return fDataSource->RowForItemID(item); }
    bool UserStateChanged() const { return fUserStateChanged; }

private:
    OSStatus Attach();
    void Detach();
    OSStatus GetItemData(DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef itemData);
    OSStatus SetItemData(DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef itemData);
    bool CompareItems(DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID sortProperty);
    void ItemNotification(DataBrowserItemID item, DataBrowserItemNotification message);
    void AutoSizeColumn();
    void RestoreUserState();
    void SaveUserState();
    OSStatus ChangeHeaderLimit(DataBrowserPropertyID property, UInt16 width, bool minimum);

    static OSStatus ItemDataProc(ControlRef, DataBrowserItemID, DataBrowserPropertyID, DataBrowserItemDataRef, Boolean);
    static Boolean CompareProc(ControlRef, DataBrowserItemID, DataBrowserItemID, DataBrowserPropertyID);
    static void NotificationProc(ControlRef, DataBrowserItemID, DataBrowserItemNotification);
    static Boolean AddDragItemProc(ControlRef, OpaqueDragRef*, DataBrowserItemID, UInt32*);
    static OSStatus BoundsChanged(EventHandlerCallRef, EventRef, void* controller);

    ControlRef fBrowser = nullptr;
    DataBrowserTableDataSource* fDataSource = nullptr;
    DataBrowserTableDelegate* fDelegate = nullptr;
    bool fUserStateChanged = false;
    SInt32 fAutoSizeColumn = kNoAutoSize;
    EventHandlerRef fBoundsHandler = nullptr;
};
