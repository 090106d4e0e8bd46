/*
 * Gives reference windows a quick-find bar by registering a function that makes one. Each
 * ReferenceQuickFind acts as host to a QuickFindView that lives in the window's view tree, and
 * tells it which text view to search.
 */
#include "app/ReferenceWindowQuickFind.h"

#include "editingwindow/MQuickFindViewHost.h"
#include "editingwindow/QuickFindView.h"
#include "languages/builtin/PerlReferenceWindow.h"
#include "windows/CViewManager.h"

namespace {

// The bar in the window's view tree (which owns its view), searching one text view.
class ReferenceQuickFind : public MReferenceQuickFind, public MQuickFindViewHost {
public:
    ReferenceQuickFind(CWindow* window, CTextView* searched) : fSearched(searched) {
        auto* bar = new QuickFindView(this, window);
        window->GetViewManager()->AddView(bar, nullptr, nullptr, false);
        AttachQuickFindView(bar);
    }
    // Detaches the view without deleting it, since the view tree owns it and a delete here would
    // free it twice.
    ~ReferenceQuickFind() override { AttachQuickFindView(nullptr); }

    bool IsVisible() override { return GetQuickFindView() && GetQuickFindView()->IsOwnVisible(); }
    void Show(bool show) override { ShowQuickFind(show); }
    CTextView* GetSearchTextView() override { return fSearched; }

private:
    // Not owned; the text view has to outlive the searches made through this object.
    CTextView* fSearched;
};

std::unique_ptr<MReferenceQuickFind> MakeQuickFind(CWindow* window, CTextView* searched) {
    return std::make_unique<ReferenceQuickFind>(window, searched);
}

}  // namespace

void InstallReferenceWindowQuickFind() { SetReferenceQuickFindMaker(MakeQuickFind); }
