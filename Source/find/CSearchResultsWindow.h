#pragma once
// CSearchResultsWindow ('SRsl'): the results window of a search: its rows
// are search result rows (CSearchResultsListItem) and its panel carries the
// summary line of the search (CSearchResultsPanelView). Everything else is
// the results window's.
//
// CSearchResultsList: the results list whose rows are search result rows.
//
// Life: as CResultsWindow. Main thread.

#include "find/CResultsList.h"
#include "find/CResultsWindow.h"
#include "scripting/CAERecord.h"

class CSearchResultsList : public CResultsList {
public:
    CSearchResultsList(Rect bounds, BigListGraphicsDelegate* delegate, int flags, bool filesOnly);
    CHierListItem* NewListItem(CResultsNode* node) override;
    bool IsFilesOnly() const { return fFilesOnly; }

private:
    bool fFilesOnly;
};

class CSearchResultsWindow : public CResultsWindow {
public:
    // The open window of the identifier with its rows replaced, or a new one;
    // settings is the find settings record of the search.
    static SmartPtr<CResultsWindow> FindOrCreate(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                 CFStringRef title, CFStringRef identifier, int flags,
                                                 const AEDesc& settings, bool filesOnly);

    DescType GetClass() override { return 'SRsl'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'SRsl' || CResultsWindow::IsKindOfClass(cls); }

protected:
    CSearchResultsWindow(CFStringRef title, CFStringRef identifier, int flags, const AEDesc& settings,
                         bool filesOnly);

    CResultsPanelView* NewPanel() override;
    CResultsList* NewList(const Rect& bounds, BigListGraphicsDelegate* delegate) override;

private:
    CAERecord fSettings;
    bool fFilesOnly;
};
