/*
 * Connects a window's view tree to the manager of its bar items: drawing, layout, clicks and
 * activation arrive as view calls and are passed to the item manager. GetItemVisibility decides
 * which items show, looking up the current text view afresh at each call, so the answer follows
 * the focused document and its preferences.
 */
#include "editingwindow/CNavbarView.h"

#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <utility>

namespace {

// The switch each item's code is shown by, read for the current view's language.
const std::pair<OSType, CFStringRef> kItemSwitches[] = {
    {'DNav', CFSTR("NavbarShowDocumentNavigation")}, {'FcnP', CFSTR("NavbarShowFunctionMenu")},
    {'MrkP', CFSTR("NavbarShowMarkerMenu")},         {'CntP', CFSTR("NavbarShowCounterpartButton")},
    {'IncP', CFSTR("NavbarShowIncludedFilesMenu")},  {'DSta', CFSTR("NavbarShowDocumentIcon")},
    {'TxOp', CFSTR("ToolbarShowTextOptionsMenu")},
};

constexpr UInt32 kBottomSide = 0x4;

}  // namespace

CNavbarView::CNavbarView(CWindow* window) : CView(window) {}

CNavbarView::~CNavbarView() = default;

CTextView* CNavbarView::GetCurrentTextView() {
    CWindow* window = GetWindow();
    // A missing focus view, or one that is not a CTextView, gives null.
    return window ? dynamic_cast<CTextView*>(window->GetFocusTextView()) : nullptr;
}

bool CNavbarView::GetItemVisibility(OSType code) {
    CTextView* view = GetCurrentTextView();
    CTextDocument* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return false;
    // Worksheets hide these two items whatever their switches say, so this test comes before the
    // table.
    if ((code == 'CntP' || code == 'IncP') && document->IsKindOfClass(kShellWorksheetDocumentKind))
        return false;
    // A code absent from the table is reported as hidden, so a new item needs an entry here.
    for (const auto& [itemCode, key] : kItemSwitches)
        if (itemCode == code)
            return view->GetBooleanPreference(key);
    return false;
}

UInt32 CNavbarView::GetBarBorderSides() { return kBottomSide; }

void CNavbarView::Draw(CGContextRef context) { DrawItems(context); }

void CNavbarView::Layout() { LayoutItems(true, nullptr); }

bool CNavbarView::MouseDown(const FloatPoint* where, UInt32 modifiers, double) {
    // A click without a position is reported as not handled.
    return where && HandleClick(*where, modifiers);
}

void CNavbarView::ActiveStateChanged(bool active) { SetActiveState(active ? 1 : 0); }
