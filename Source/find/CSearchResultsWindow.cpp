/*
 * Supplies the search variants of the results window's parts. The window keeps the search settings
 * and the files-only choice, and hands them on when NewPanel and NewList are called to build its
 * panel and list; the list in turn passes the choice to each row it makes.
 * XTResultsList::ShowSearchResultsWindow is the way in: it has FindOrCreate reuse or make the
 * window and PresentResultsWindow show it.
 */
#include "find/CSearchResultsWindow.h"

#include "find/CResultsListItem.h"
#include "find/CSearchResultsPanelView.h"

CSearchResultsList::CSearchResultsList(Rect bounds, BigListGraphicsDelegate* delegate, int flags, bool filesOnly)
    : CResultsList(bounds, delegate, flags), fFilesOnly(filesOnly) {}

CHierListItem* CSearchResultsList::NewListItem(CResultsNode* node) {
    return new CSearchResultsListItem(this, node, fFilesOnly);
}

CSearchResultsWindow::CSearchResultsWindow(CFStringRef title, CFStringRef identifier, int flags,
                                           const AEDesc& settings, bool filesOnly)
    : CResultsWindow(title, identifier, flags), fFilesOnly(filesOnly) {
    // A failed copy leaves an empty record, so NewPanel always has a valid one to pass on.
    if (AEDuplicateDesc(&settings, fSettings.Ptr()) != noErr)
        fSettings.InitList(CAEList::kInitRecord);
}

SmartPtr<CResultsWindow> CSearchResultsWindow::FindOrCreate(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                            CFStringRef title, CFStringRef identifier, int flags,
                                                            const AEDesc& settings, bool filesOnly) {
    // The identifier may belong to a results window of another kind, which has neither search rows
    // nor a summary; in that case a new window is made.
    if (CResultsWindow* existing = FindByIdentifier(identifier); existing && existing->IsKindOfClass('SRsl')) {
        existing->SetEntries(entries, flags);
        return SmartPtr<CResultsWindow>(existing);
    }
    // The holder takes the new object at once, so returning early for want of a window reference
    // also lets the object go.
    SmartPtr<CResultsWindow> window(new CSearchResultsWindow(title, identifier, flags, settings, filesOnly));
    if (!window->GetWindowRef())
        return {};
    window->SetEntries(entries, flags);
    return window;
}

CResultsPanelView* CSearchResultsWindow::NewPanel() {
    return new CSearchResultsPanelView(this, GetFlags(), fSettings, fFilesOnly);
}

CResultsList* CSearchResultsWindow::NewList(const Rect& bounds, BigListGraphicsDelegate* delegate) {
    return new CSearchResultsList(bounds, delegate, GetFlags(), fFilesOnly);
}

OSErr XTResultsList::ShowSearchResultsWindow(int flags, CFStringRef title, CFStringRef identifier,
                                             const AEDesc& settings, bool filesOnly) {
    // A search without results opens no window and counts as success.
    if (Entries().empty())
        return noErr;
    return PresentResultsWindow([&] {
        return CSearchResultsWindow::FindOrCreate(Entries(), title, identifier, DisplayFlags(flags), settings,
                                                  filesOnly);
    });
}
