#pragma once
// CDocumentTextView: the text view a document window shows its current text
// document in. It fills the window's content and follows it as the window
// is resized; everything else is the text view's own.

#include "textview/CTextView.h"

class CDocumentTextView : public CTextView {
public:
    // A view over the document's text, added to the window's views and given
    // the focus; the window's view manager owns it.
    static CDocumentTextView* Show(CWindow* window, CTextDocument* document);

    void Layout() override;

private:
    using CTextView::CTextView;
};
