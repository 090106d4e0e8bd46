#pragma once
// CSearchResultsPanelView: the panel of a search results window: the
// results panel with, under display flag 0x04, a summary line above the
// list: "12 matches of “foo” in 3 files", or for a window that lists files
// only "Files containing “foo”: 3". The first search results panel made in a
// run shows another line on the first of April.
//
// Life: as CResultsPanelView; it keeps a copy of the search settings record
// it was made with. Main thread.

#include "find/CResultsPanelView.h"
#include "scripting/CAERecord.h"

class CSearchResultsPanelView : public CResultsPanelView {
public:
    // settings: the find settings record of the search ('----' the search string).
    CSearchResultsPanelView(CWindow* window, int flags, const AEDesc& settings, bool filesOnly);

    // The summary text (+1 reference in the holder); null without a search string.
    ObjectRef<CFStringRef> CopySummary() const;
    void DrawSummary(CGContextRef context) override;
    bool IsFirstPanel() const { return fFirstPanel; }

    // For tests: whether today counts as the first of April (null: the clock decides).
    static void SetFirstOfAprilForTesting(const bool* firstOfApril);

private:
    CAERecord fSettings;
    bool fFilesOnly;
    bool fFirstPanel;
};
