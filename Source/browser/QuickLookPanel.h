#pragma once
// The preview panel: a floating panel that shows the items a data source
// offers, one at a time: a text file's first lines (at most 40 lines of the
// first 16 KB), an image, or for anything else its name and size. Space in
// a disk browser's list toggles it; while it is open it follows the list's
// selection (UpdateQuickLookPanel); without an item it is empty.
//
// Life: one panel for the process, made on first use. The data source is
// not retained: its owner calls ForgetQuickLookDataSource before it goes.
// Main thread only.

#include "CoreFoundation/CFURL.h"

#include <string>
#include <vector>

// What a window offers to preview.
class QLDataSource {
public:
    virtual ~QLDataSource() = default;
    // At least 1 when there is anything to show.
    virtual long CountPreviewItems() = 0;
    // The index-th item (+1), a file URL, or null.
    virtual CFURLRef CopyPreviewItem(long index) = 0;
};

void ToggleQuickLookPanel(QLDataSource* source);
void UpdateQuickLookPanel(QLDataSource* source);
bool QuickLookPanelIsVisible();
void ForgetQuickLookDataSource(QLDataSource* source);
// What the panel shows now: the lines of a text, "image W×H", or "name, N bytes"; empty for nothing.
std::vector<std::string> QuickLookPanelContents();
