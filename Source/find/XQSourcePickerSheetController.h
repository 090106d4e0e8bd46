#pragma once
// XQSourcePickerSheetController: the source picker, a sheet that shows every
// search source in an outline with check boxes (the tree of
// ItemsForAllSearchSources), checks the sources it is given (a file or
// folder found nowhere joins the user items, checked), adds files and
// folders chosen in an open panel the same way, and returns the checked
// leaves as records.
//
// The sheet: the outline fills it above three buttons, "Other…" (an open
// panel whose choices exclude what the tree holds), Cancel and OK. A click
// on a row's box, or Space on the selected row, checks it; a mixed box
// becomes checked, never mixed. Return is OK, Escape is Cancel. While the
// sheet is up the open-documents groups follow documents opening and
// closing (once per turn of the event loop, however many changed) and the
// recent-folders group follows the recent items.
//
// Life: the entry functions make the controller and let it go after the
// completion ran; the completion's array is valid only during the call and
// null means cancelled. A controller made directly (the tree and its checks
// without a sheet) is the caller's. Main thread.

#include "CoreFoundation/CFArray.h"
#include "find/SourcePickerItem.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <memory>

class CWindow;
class NSNotification;
class NSObject;
class NSOutlineView;
class NSWindow;

using SourcePickerCompletion = std::function<void(SourceNodeDataArray* result)>;

class XQSourcePickerSheetController {
public:
    XQSourcePickerSheetController();
    ~XQSourcePickerSheetController();
    XQSourcePickerSheetController(const XQSourcePickerSheetController&) = delete;
    XQSourcePickerSheetController& operator=(const XQSourcePickerSheetController&) = delete;

    const SourcePickerItems& Items() const { return fItems; }
    SourcePickerItem* UserItems() const { return fItems.empty() ? nullptr : fItems.front().get(); }

    // Checks the item of each record's location; locations in no item that
    // are file URLs become checked user items (records without location
    // are ignored).
    void ReconcileSourceList(const SourceNodeDataArray& sources);
    // The first item whose location equals the URL, depth first.
    SourcePickerItem* ItemMatchingLocation(CFURLRef url) const;
    bool ContainsLocation(CFURLRef url) const { return ItemMatchingLocation(url) != nullptr; }
    // The URLs an open panel gave: each a checked user item.
    void AddChosenLocations(CFArrayRef urls);
    // The checked leaves of every top item, in order.
    void CollectCheckedSources(SourceNodeDataArray& out) const;

    // --- The sheet -------------------------------------------------------------
    // Shows the sheet on the window with the sources checked; the completion
    // runs once when it ends. paramErr without a window or a completion.
    OSStatus RunModalForCWindow(CWindow* parent, const SourceNodeDataArray* sources,
                                SourcePickerCompletion completion);
    OSStatus RunModalForWindow(NSWindow* parent, const SourceNodeDataArray* sources,
                               SourcePickerCompletion completion);
    // The buttons' actions: OK ends with the checked sources, Cancel with
    // none; ChooseOther runs the open panel.
    void OK();
    void Cancel();
    void ChooseOther();
    // A row's box clicked (or Space on it): mixed and unchecked become
    // checked, checked becomes unchecked; an item that cannot be checked
    // stays as it is.
    void ToggleRow(long row);
    // The sheet's window and outline (null before a run).
    NSWindow* SheetWindow() const;
    NSOutlineView* Outline() const;
    // The item a row of the outline shows, or null.
    SourcePickerItem* ItemAtRow(long row) const;

private:
    class Sheet;
    void AddUserItems(std::vector<CFURLRef> locations);
    OSStatus Begin(const SourceNodeDataArray* sources, SourcePickerCompletion completion);
    void End(long returnCode);
    void Finished(long returnCode);
    void ReloadOutline(SourcePickerItem* expand);
    void InstallObservers();
    void RemoveObservers();
    void ScheduleDocumentReload();
    void RecentFolderChanged(NSNotification* notification, bool added);

    SourcePickerItems fItems;
    std::unique_ptr<Sheet> fSheet;
};

// Runs a new picker as a sheet on the window; the controller goes once the
// completion ran.
OSStatus RunSourcePickerSheetForCWindow(CWindow* parent, const SourceNodeDataArray* sources,
                                        SourcePickerCompletion completion);
OSStatus RunSourcePickerSheetForWindow(NSWindow* parent, const SourceNodeDataArray* sources,
                                       SourcePickerCompletion completion);
