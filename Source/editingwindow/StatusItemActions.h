#pragma once
// The panels the bars' items open, which live above them: the file
// information (from the statistics item and the document icon), the reveal
// of a file in the file browser (Command-click on the icon) and the go-to-line
// panel (from the cursor position). The application installs them; without
// one an item's click does nothing (the icon plays the alert sound for a
// reveal it cannot do). Main thread only.

#include "HIToolbox/HIGeometry.h"

#include <functional>
#include <string>

class CTextView;

// view: the view the item belongs to; path: the document's file (UTF-8,
// "" without one); where: the point of the view the panel points at.
using DocumentFileAction = std::function<void(CTextView* view, const char* path, HIPoint where)>;
using GoToLinePresenter = std::function<void(CTextView* view, HIPoint where)>;
// The info panel also hears which page the opener prefers (the file info
// popover's tab preference: 1 the text statistics, 2 the file's info).
using DocumentInfoPresenterAction =
    std::function<void(CTextView* view, const char* path, HIPoint where, UInt32 tabPreference)>;

void SetDocumentInfoPresenter(DocumentInfoPresenterAction presenter);
void SetDocumentFileRevealer(DocumentFileAction revealer);
void SetGoToLinePresenter(GoToLinePresenter presenter);

const DocumentInfoPresenterAction& DocumentInfoPresenter();
const DocumentFileAction& DocumentFileRevealer();
const GoToLinePresenter& GoToLinePanelPresenter();

// The document's file path of the view (UTF-8), or "".
std::string DocumentFilePath(CTextView* view);
