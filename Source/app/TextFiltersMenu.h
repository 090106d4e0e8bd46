#pragma once
// The Text Filters menu (240, under Edit): the filters of the support
// folder's "Text Filters" folder (CHierFolderTree), rebuilt whenever the
// folder changes. Choosing one applies it to the front text view's selection
// (the whole text without one: CTextView::ApplyFilterFile): programs and "#!"
// scripts get the text on their standard input and their output replaces
// it, text factories apply their actions. With Option the filter opens as a
// document, with Shift its folder opens. The items are enabled only while
// the front window's text view can be changed; choosing one anyway answers
// kNoFrontTextViewErr.
//
// Listed: text files, programs and text factories; names beginning with "."
// never.
//
// InstallTextFiltersMenu makes the tree and the menu once the menu bar is
// built (again: the earlier ones end); RemoveTextFiltersMenu ends both. Main thread.

#include "HIToolbox/Menus.h"
#include "app/CHierFolderMenu.h"
#include "app/CHierFolderTree.h"

enum : SInt16 { kTextFiltersMenuID = 240 };
enum : UInt32 {
    kCommandTextFilterItem = 22702,
    kCommandToggleLocalTextFilters = 22701,
    kCommandOpenTextFiltersFolder = 'FMof',
};

class CTextFiltersFolderTree : public CHierFolderTree {
public:
    CTextFiltersFolderTree();
    // A front text view that can be changed.
    bool CanOpenItems() override;
    OSStatus OpenItem(CHierFolderTreeItem* item, UInt32 modifiers) override;
    bool ShouldIncludeFile(const std::string& path, const std::string& name) override;
};

void InstallTextFiltersMenu();
void RemoveTextFiltersMenu();
// The tree (made on first use) and the menu (null before InstallTextFiltersMenu).
CTextFiltersFolderTree* GetTextFiltersFolderTree();
CHierFolderMenu* GetTextFiltersMenu();
