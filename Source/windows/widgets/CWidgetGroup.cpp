/*
 * Keeps an ordered list of widget pointers and a tree of groups, and passes broadcasts such as
 * show, draw and delete through ForEachWidget, which works on a copy. The lookups walk the live
 * list instead: the hit test goes on to the last match, the cursor search stops at the first
 * cursor it gets. CEditGroup adds a focus pointer kept apart from the entries and tells widgets
 * when they lose or take it.
 */
#include "windows/widgets/CWidgetGroup.h"

#include "windows/widgets/CWidget.h"

#include <algorithm>

CWidgetGroup::CWidgetGroup(CWidgetGroup* parent) : fParent(parent) {
    if (fParent)
        fParent->fChildren.push_back(this);
}

CWidgetGroup::~CWidgetGroup() {
    fEntries.clear();
    // The child's destructor erases it from fChildren, so front() is another child on the next
    // pass. A range-for would walk a vector that shrinks under it.
    while (!fChildren.empty())
        delete fChildren.front();  // unlinks itself
    if (fParent) {
        auto& siblings = fParent->fChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void CWidgetGroup::AddWidget(CWidget* widget) { fEntries.push_back(widget); }

void CWidgetGroup::ForEachWidget(const std::function<void(CWidget*)>& block) const {
    // AddWidget or RemoveWidget called from the block would invalidate iterators into fEntries. An
    // entry removed midway is still visited.
    const std::vector<CWidget*> entries = fEntries;
    for (CWidget* widget : entries)
        block(widget);
}

bool CWidgetGroup::ContainsWidget(const CWidget* widget) const {
    return std::find(fEntries.begin(), fEntries.end(), widget) != fEntries.end();
}

void CWidgetGroup::RemoveWidget(const CWidget* widget) {
    auto found = std::find(fEntries.begin(), fEntries.end(), widget);
    if (found != fEntries.end())
        fEntries.erase(found);
}

CWidget* CWidgetGroup::GetFirstWidget() const { return fEntries.empty() ? nullptr : fEntries.front(); }

CWidget* CWidgetGroup::GetWidgetAfter(const CWidget* widget) const {
    auto found = std::find(fEntries.begin(), fEntries.end(), widget);
    // The end test comes first because std::next must not be applied to end().
    if (found == fEntries.end() || std::next(found) == fEntries.end())
        return nullptr;
    return *std::next(found);
}

void CWidgetGroup::ShowAll() {
    ForEachWidget([](CWidget* w) { w->Show(); });
}
void CWidgetGroup::HideAll() {
    ForEachWidget([](CWidget* w) { w->Hide(); });
}
void CWidgetGroup::ActivateAll() {
    ForEachWidget([](CWidget* w) { w->Activate(); });
}
void CWidgetGroup::DeactivateAll() {
    ForEachWidget([](CWidget* w) { w->Deactivate(); });
}
void CWidgetGroup::DrawAll(HIShapeRef update, CGContextRef context) {
    ForEachWidget([&](CWidget* w) { w->Draw(update, context); });
}
void CWidgetGroup::DeleteAll() {
    ForEachWidget([](CWidget* w) { delete w; });
}

CWidget* CWidgetGroup::FindWidgetAt(FloatPoint point, bool anyWidget) const {
    CWidget* found = nullptr;
    for (CWidget* widget : fEntries) {
        if (!widget->IsVisible())
            continue;
        if (!anyWidget && (!widget->IsEnabled() || !widget->IsClickable()))
            continue;
        if (widget->ContainsPoint(point.v, point.h))
            found = widget;
    }
    return found;
}

NSCursor* CWidgetGroup::CopyCursorAt(FloatPoint point, UInt32 modifiers) const {
    for (CWidget* widget : fEntries)
        if (widget->IsEnabled() && widget->ContainsPoint(point.v, point.h))
            if (NSCursor* cursor = widget->CopyCursorAt(point, modifiers))
                return cursor;
    return nullptr;
}

void CEditGroup::ClearFocus() {
    if (!fFocus)
        return;
    CWidget* old = fFocus;
    // Cleared before the call, so a LoseFocus that comes back to ClearFocus finds no focus and
    // returns at once.
    fFocus = nullptr;
    old->LoseFocus();
}

void CEditGroup::SetFocus(CWidget* widget) {
    if (widget == fFocus)
        return;
    CWidget* old = fFocus;
    // Stored before the old widget is told, so GetFocus already answers the new one during
    // LoseFocus.
    fFocus = widget;
    if (old)
        old->LoseFocus();
    if (fFocus)
        fFocus->TakeFocus();
}
