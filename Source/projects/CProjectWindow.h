#pragma once
// CProjectWindow: the window of a project (class 'GrpW'). It shows its
// project document and the text documents added to it ('TxtD' text documents
// and 'ShlD' worksheets) as one shared multi-document window: one of them is
// selected (the window's current document), the others stay in the window
// until they close or move away.
//
// A window whose project is unsaved (no file, not in folder mode) is the
// shared editing window: its window kind is the text window's, so it counts
// among the text windows, and new text documents may join it. When its last
// text document leaves, it closes (and its project with it).
//
// The project document is the last of the window's documents; it is attached
// by SetDocument like any other and detached when it closes.
//
// A saved project's window is titled with the project's name and lists, one
// row each, the top-level items of the project and its scratchpad and
// worksheet (CProjectRowsView).

#include "projects/CProjectDocument.h"
#include "windows/CWindow.h"

class CProjectRowsView;
class CDocumentTextView;

#include <vector>

constexpr OSType kClassProjectWindow = 'GrpW';
constexpr OSType kClassTextWindow = 'TxtW';

class CProjectWindow : public CWindow {
public:
    // A new project window (one counted reference) with its Carbon window; the
    // window-class factory of 'GrpW' (controllers are not used).
    static SmartPtr<CWindow> New(NSObject* controller);
    CProjectWindow();

    // What the window lists for a saved project, or null.
    const CProjectRowsView* GetProjectRows() const { return fProjectRows; }
    // The project shown, or empty.
    SmartPtr<CProjectDocument> GetProjectDocument() const { return fProjectDocument; }
    // Text documents and worksheets, when the window shows a project or has
    // been opened.
    bool AcceptsDocument(CDocument* document);
    bool AcceptsDocumentClass(OSType docClass);

    // --- Documents.
    // A project document becomes the window's project (paramErr when it has one);
    // any other document must be one it accepts by class (errAEWrongDataType), is added
    // when new to the window and becomes the selected one.
    void SetDocument(CDocument* document) override;
    // Selects a document the window holds; others are ignored.
    void SetSelectedDocument(void* document) override;
    void DocumentClosed(CDocument* document) override;
    // The text documents of the class, then the project document when it is
    // of the class.
    long CountDocumentsOfClass(OSType docClass) override;
    SmartPtr<MAEDocument> GetDocument(OSType docClass, long index) override;
    bool CanShowDocument(CDocument* document) override { return document != fProjectDocument.Get(); }

    // --- Kind.
    using CWindow::GetClass;
    DescType GetClass() override { return kClassProjectWindow; }
    using CWindow::GetWindowKind;
    OSType GetWindowKind() override;
    bool IsKindOfClass(DescType cls) override;

    // --- Openable object: a saved or folder project does not ask before
    // closing its documents.
    bool AsksBeforeClosingDocuments() override;
    void Finalize() override;

private:
    void SetProjectDocument(CProjectDocument* project);
    bool Holds(CDocument* document) const;
    // Makes the document the current one, and keeps listening to all of them.
    void Select(CDocument* document);
    void ListenToDocuments();
    // Shows the text document's text in the window's text view (none for
    // null or another kind of document).
    void ShowTextOf(CDocument* document);
    std::vector<CDocument*> DocumentsOfClass(OSType docClass);
    // The rows of a saved project (none for another), replacing those shown.
    void ShowProjectRows();

    SmartPtr<CProjectDocument> fProjectDocument;
    std::vector<SmartPtr<CDocument>> fDocuments;  // text documents, in the order added
    bool fLeavingWithoutProject = false;          // counting while the last text document leaves
    CDocumentTextView* fTextView = nullptr;       // owned by the view manager
    CDocument* fShownDocument = nullptr;          // the document fTextView shows
    CProjectRowsView* fProjectRows = nullptr;     // owned by the view manager
};
