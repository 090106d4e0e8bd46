/*
 * Builds a text view over a document's text, sets it up in the window with the focus and the
 * selection at the start, and refits it at layout.
 */
#include "projects/CDocumentTextView.h"

#include "documents/CTextDocument.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

CDocumentTextView* CDocumentTextView::Show(CWindow* window, CTextDocument* document) {
    auto* view = new CDocumentTextView(window, document->GetTextStorage(), document, true, true);
    view->SetFrame(window->GetContentBounds());
    view->InitPEView();
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    window->GetViewManager()->EnsureFocus();
    view->SetSelection(0, 0, -1, false, true);
    return view;
}

void CDocumentTextView::Layout() {
    const Rect content = CView::GetWindow()->GetContentBounds();
    // The frame is set only when it differs, before the text is laid out in it.
    if (!(content == GetFrame()))
        SetFrame(content);
    CTextView::Layout();
}
