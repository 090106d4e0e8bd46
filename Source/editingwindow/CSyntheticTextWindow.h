#pragma once
// CSyntheticTextWindow: a text window that is never shown, holding a text
// storage of its own (without a document) and one text view over it. The
// scripting commands on text that need a view's selection, undo and editing
// operations run on it: the caller copies the text in, runs the command on
// the view, reads the text back and releases the window.
//
// Life: a counted window; the first reference runs FinishCreate (which makes
// the storage and the view, raising memFullErr without a storage and the
// view's error when it cannot be made), the last release deletes the view
// before the window's own disposal, so no view outlives the window. The view
// is owned by the window's view manager; the storage by the window and the
// view. Main thread only.

#include "foundation/SmartPtr.h"
#include "windows/CWindow.h"

class CTextStorage;
class CTextView;

class CSyntheticTextWindow : public CWindow {
public:
    CSyntheticTextWindow();
    ~CSyntheticTextWindow() override;
    // A new window, counted (the text views' SyntheticTextWindowMaker).
    static SmartPtr<CWindow> Make();

    void FinishCreate() override;
    void Finalize() override;
    DocumentTextView* GetFocusTextView() override;
    using CWindow::GetFocusTextView;
    // There is no document: always null.
    DocumentTextView* GetTextViewForDocument(CDocument*) override { return nullptr; }

    CTextStorage* GetTextStorage() const { return fStorage.Get(); }
    CTextView* GetTextView() const { return fTextView; }

private:
    SmartPtr<CTextStorage> fStorage;
    CTextView* fTextView = nullptr;  // owned by the view manager
};
