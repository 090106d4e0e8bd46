#pragma once
// The Data Browser control in list view: rows of items (by item ID) shown in
// columns (by property ID), drawn by the toolkit's tree widget and driven by
// the input that reaches the view the way all input does. The program
// answers for the cells through the item-data callback and for the order
// through the compare callback; it hears of selection changes, double
// clicks and changes of the user state (column widths, sort column and
// order) through the notification callback.
//
// Input: a click on a row selects it alone (Shift extends, Command toggles),
// a double click also notifies kDataBrowserItemDoubleClicked; a click on a
// column header sorts by that column (again: reverses the order); a drag of
// a header's right edge resizes the column within its limits.
//
// Life: made by CreateDataBrowserControl (+1, owned by the window once
// embedded); the callbacks' targets must outlive the control or be cleared
// by installing an empty callback record. Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "Memory/MacMemory.h"

using DataBrowserItemID = UInt32;
using DataBrowserPropertyID = UInt32;
using DataBrowserPropertyType = OSType;
using DataBrowserPropertyFlags = UInt32;
using DataBrowserItemState = UInt32;
using DataBrowserSortOrder = UInt16;
using DataBrowserSetOption = UInt32;
using DataBrowserRevealOptions = UInt8;
using DataBrowserItemNotification = UInt32;
using DataBrowserViewStyle = OSType;
using DataBrowserTableViewColumnIndex = UInt32;

enum : DataBrowserItemID { kDataBrowserNoItem = 0 };
enum : DataBrowserPropertyID {
    kDataBrowserItemNoProperty = 0,
    kDataBrowserItemIsActiveProperty = 1,
    kDataBrowserItemIsSelectableProperty = 2,
    kDataBrowserItemIsEditableProperty = 3,
};
enum : DataBrowserPropertyType {
    kDataBrowserTextType = 'text',
    kDataBrowserCheckboxType = 'chbx',
};
enum : DataBrowserPropertyFlags {
    kDataBrowserPropertyIsMutable = 1u << 0,
    kDataBrowserListViewSelectionColumn = 1u << 16,
    kDataBrowserListViewSortableColumn = 1u << 17,
};
enum : DataBrowserItemState {
    kDataBrowserItemAnyState = 0xFFFFFFFFu,
    kDataBrowserItemNoState = 0,
    kDataBrowserItemIsSelected = 1u << 0,
};
enum : DataBrowserSortOrder {
    kDataBrowserOrderUndefined = 0,
    kDataBrowserOrderIncreasing = 1,
    kDataBrowserOrderDecreasing = 2,
};
enum : DataBrowserSetOption {
    kDataBrowserItemsAdd = 0,
    kDataBrowserItemsAssign = 1,
    kDataBrowserItemsToggle = 2,
    kDataBrowserItemsRemove = 3,
};
enum : DataBrowserRevealOptions {
    kDataBrowserRevealOnly = 0,
    kDataBrowserRevealAndCenterInView = 1u << 0,
    kDataBrowserRevealWithoutSelecting = 1u << 1,
};
enum : DataBrowserItemNotification {
    kDataBrowserItemAdded = 1,
    kDataBrowserItemRemoved = 2,
    kDataBrowserItemSelected = 5,
    kDataBrowserItemDeselected = 6,
    kDataBrowserItemDoubleClicked = 7,
    kDataBrowserUserStateChanged = 13,
    kDataBrowserSelectionSetChanged = 14,
};
enum : DataBrowserViewStyle { kDataBrowserListView = 'lstv' };
enum : OSStatus {
    errDataBrowserNotConfigured = -4970,
    errDataBrowserItemNotFound = -4971,
    errDataBrowserPropertyNotFound = -4972,
    errDataBrowserInvalidPropertyPart = -4973,
};

// The cell being asked for or set: its property and its value.
struct OpaqueDataBrowserItemDataRef;
using DataBrowserItemDataRef = OpaqueDataBrowserItemDataRef*;
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text);
// A new (+1) copy of the text set or being set.
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* outText);
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean value);
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* outValue);
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* outProperty);

using DataBrowserItemDataProcPtr = OSStatus (*)(ControlRef browser, DataBrowserItemID item,
                                                DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                                Boolean setValue);
using DataBrowserItemCompareProcPtr = Boolean (*)(ControlRef browser, DataBrowserItemID itemOne,
                                                  DataBrowserItemID itemTwo, DataBrowserPropertyID sortProperty);
using DataBrowserItemNotificationProcPtr = void (*)(ControlRef browser, DataBrowserItemID item,
                                                    DataBrowserItemNotification message);
struct OpaqueDragRef;
using DataBrowserAddDragItemProcPtr = Boolean (*)(ControlRef browser, OpaqueDragRef* drag, DataBrowserItemID item,
                                                  UInt32* itemRef);

struct DataBrowserCallbacks {
    UInt32 version = 0;
    DataBrowserItemDataProcPtr itemDataCallback = nullptr;
    DataBrowserItemCompareProcPtr itemCompareCallback = nullptr;
    DataBrowserItemNotificationProcPtr itemNotificationCallback = nullptr;
    DataBrowserAddDragItemProcPtr addDragItemCallback = nullptr;
};
// Clears the record and sets its version; paramErr for null.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);

struct DataBrowserListViewHeaderDesc {
    UInt32 version = 0;
    UInt16 minimumWidth = 0;
    UInt16 maximumWidth = 0;  // 0: no limit
    SInt16 titleOffset = 0;
    CFStringRef titleString = nullptr;  // get: a new (+1) copy, or null
    DataBrowserSortOrder initialOrder = kDataBrowserOrderIncreasing;
};
struct DataBrowserTableViewColumnDesc {
    DataBrowserPropertyID propertyID = 0;
    DataBrowserPropertyType propertyType = kDataBrowserTextType;
    DataBrowserPropertyFlags propertyFlags = 0;
};
struct DataBrowserListViewColumnDesc {
    DataBrowserTableViewColumnDesc propertyDesc;
    DataBrowserListViewHeaderDesc headerBtnDesc;
};

// A new list-view browser (+1) in the window's content view, with a vertical
// scroll bar; paramErr without a window or for another style.
OSStatus CreateDataBrowserControl(WindowRef window, const QDRect* bounds, DataBrowserViewStyle style,
                                  ControlRef* outControl);
// Adds a column at the position (past the end: last); paramErr for a
// property already shown.
OSStatus AddDataBrowserListViewColumn(ControlRef browser, const DataBrowserListViewColumnDesc* column,
                                      DataBrowserTableViewColumnIndex position);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* outCount);
OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser, DataBrowserTableViewColumnIndex column,
                                               DataBrowserPropertyID* outProperty);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, UInt16 width);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, UInt16* outWidth);
OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property,
                                     DataBrowserPropertyFlags* outFlags);
OSStatus SetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags flags);
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserPropertyID column,
                                          DataBrowserListViewHeaderDesc* desc);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserPropertyID column,
                                          const DataBrowserListViewHeaderDesc* desc);
OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* outOrder);
OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property);
OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* outProperty);
// The space the scroll bars take from the content (top, left, bottom, right).
OSStatus GetDataBrowserScrollBarInset(ControlRef browser, QDRect* outInset);

// The container of the item calls: kDataBrowserNoItem is the top level,
// which holds every item of a list view; an item holds none (items are never
// containers here), so counting and listing in it find nothing, removing and
// updating in it change nothing, and adding into it is refused (paramErr);
// any other ID is errDataBrowserItemNotFound. Recurse changes nothing, the
// list being flat.
//
// Items of the container.
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, ItemCount* outCount);
// The IDs of the items in that state, in display order, into the handle
// (resized to count * sizeof(DataBrowserItemID)).
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                             DataBrowserItemState state, Handle items);
// IDs already there are left alone; kDataBrowserNoItem is refused.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
                             const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
// Count 0 removes every item.
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
// Asks for the items' cells again (count 0: every item) and re-sorts.
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty,
                                DataBrowserPropertyID propertyID);
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount count, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
// Scrolls the item into view (centred with the option); selects it alone
// unless kDataBrowserRevealWithoutSelecting is given.
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                               DataBrowserRevealOptions options);
// The first item row shown (ours, for tests and drawing).
UInt32 GetDataBrowserFirstVisibleRow(ControlRef browser);

// The user state: column widths, sort column and order, as a dictionary
// (get: a new +1 one). Set applies what it finds and ignores the rest.
OSStatus GetDataBrowserUserState(ControlRef browser, CFDictionaryRef* outState);
OSStatus SetDataBrowserUserState(ControlRef browser, CFDictionaryRef state);

// Ours: the geometry input uses, in the browser's own coordinates.
enum : UInt16 { kDataBrowserRowHeight = 18, kDataBrowserHeaderHeight = 17, kDataBrowserScrollBarWidth = 15 };
