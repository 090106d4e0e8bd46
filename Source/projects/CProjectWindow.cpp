#include "projects/CProjectWindow.h"
#include "documents/CTextDocument.h"
#include "projects/CDocumentTextView.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "projects/CProjectRowsView.h"
#include "windows/CViewManager.h"

#include <algorithm>

namespace {

constexpr OSType kAnyClass = '****';
constexpr OSType kClassTextDocument = 'TxtD';
constexpr OSType kClassWorksheet = 'ShlD';

bool MatchesClass(CDocument* document, OSType docClass) {
    return docClass == kAnyClass || document->IsKindOfClass(docClass);
}

// What a saved project's window lists: a heading, then its rows, per section.
std::vector<CProjectRowsView::Row> RowsOf(const CProjectDocument& project) {
    std::vector<CProjectRowsView::Row> rows{{"Project Items", true}};
    for (std::string& name : project.CopyListedItemNames())
        rows.push_back({std::move(name), false});
    rows.push_back({"Worksheet & Scratchpad", true});
    rows.push_back({"Unix Worksheet", false});
    rows.push_back({"Scratchpad", false});
    return rows;
}

}  // namespace

SmartPtr<CWindow> CProjectWindow::New(NSObject*) {
    SmartPtr<CWindow> window(new CProjectWindow);
    const QDRect bounds{80, 80, 560, 760};
    if (OSStatus status = window->Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds))
        RaiseOSErr(CODE_LOCATION, status);
    return window;
}

CProjectWindow::CProjectWindow() { SetSharedWindow(true); }

void CProjectWindow::Finalize() {
    ShowTextOf(nullptr);
    fDocuments.clear();
    SetProjectDocument(nullptr);
    CWindow::Finalize();
}

// --- What the window takes ---------------------------------------------------------------------

bool CProjectWindow::AcceptsDocumentClass(OSType docClass) {
    return docClass == kClassTextDocument || docClass == kClassWorksheet;
}

bool CProjectWindow::AcceptsDocument(CDocument* document) {
    if (!document || (!IsOpened() && !fProjectDocument))
        return false;
    return document->IsKindOfClass(kClassTextDocument) || document->IsKindOfClass(kClassWorksheet);
}

bool CProjectWindow::AsksBeforeClosingDocuments() {
    if (fProjectDocument && (fProjectDocument->IsFolderProject() || fProjectDocument->HasFile()))
        return false;
    return CWindow::AsksBeforeClosingDocuments();
}

// --- Kind ----------------------------------------------------------------------------------------

OSType CProjectWindow::GetWindowKind() {
    if (fProjectDocument && (fProjectDocument->IsFolderProject() || fProjectDocument->HasFile()))
        return kClassProjectWindow;
    return kClassTextWindow;
}

bool CProjectWindow::IsKindOfClass(DescType cls) {
    return cls == kClassProjectWindow || CWindow::IsKindOfClass(cls);
}

// --- Documents -----------------------------------------------------------------------------------

bool CProjectWindow::Holds(CDocument* document) const {
    return std::any_of(fDocuments.begin(), fDocuments.end(),
                       [document](const SmartPtr<CDocument>& held) { return held.Get() == document; });
}

void CProjectWindow::ListenToDocuments() {
    for (const SmartPtr<CDocument>& document : fDocuments)
        document->AddListener(this);
    if (fProjectDocument)
        fProjectDocument->AddListener(this);
}

void CProjectWindow::Select(CDocument* document) {
    SetCurrentDocument(document);
    ListenToDocuments();
    ShowTextOf(document);
}

void CProjectWindow::ShowTextOf(CDocument* document) {
    if (document == fShownDocument)
        return;
    if (fTextView)
        GetViewManager()->DeleteView(fTextView);
    fTextView = nullptr;
    fShownDocument = nullptr;
    auto* text = dynamic_cast<CTextDocument*>(document);
    if (!text || !text->GetTextStorage() || !GetWindowRef())
        return;
    fTextView = CDocumentTextView::Show(this, text);
    fShownDocument = document;
}

void CProjectWindow::SetProjectDocument(CProjectDocument* project) {
    if (project && fProjectDocument)
        RaiseOSErr(CODE_LOCATION, paramErr);
    if (fProjectDocument) {
        fProjectDocument->RemoveListener(this);
        if (fProjectDocument->GetProjectWindow() == this)
            fProjectDocument->SetProjectWindow(nullptr);
        fProjectDocument = nullptr;
        ShowProjectRows();  // none without a project
    }
    if (!project)
        return;
    fProjectDocument = SmartPtr<CProjectDocument>(project);
    project->SetProjectWindow(this);
    project->AddListener(this);
    // A saved or folder project stays open when its last document leaves.
    SetClosesWithLastDocument(!project->IsFolderProject() && !project->HasFile());
    ShowProjectRows();
}

void CProjectWindow::ShowProjectRows() {
    if (fProjectRows)
        GetViewManager()->DeleteView(fProjectRows);
    fProjectRows = nullptr;
    if (!fProjectDocument || !fProjectDocument->HasFile() || !GetWindowRef())
        return;
    if (auto name = Adopt(fProjectDocument->CopyDisplayName()))
        SetName(name);
    fProjectRows = new CProjectRowsView(this, RowsOf(*fProjectDocument));
    fProjectRows->SetFrame(GetContentBounds());
    GetViewManager()->AddView(fProjectRows, nullptr, nullptr, false);
}

void CProjectWindow::SetDocument(CDocument* document) {
    if (!document)
        TObject::NilObjectReference();
    if (auto* project = dynamic_cast<CProjectDocument*>(document)) {
        SetProjectDocument(project);
        return;
    }
    if (!document->IsKindOfClass(kClassTextDocument) && !document->IsKindOfClass(kClassWorksheet))
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    if (!Holds(document))
        fDocuments.push_back(SmartPtr<CDocument>(document));
    Select(document);
}

void CProjectWindow::SetSelectedDocument(void* document) {
    auto* selected = static_cast<CDocument*>(document);
    if (!selected || Holds(selected))
        Select(selected);
}

void CProjectWindow::DocumentClosed(CDocument* document) {
    if (!document)
        return;
    if (document == fProjectDocument.Get()) {
        SetProjectDocument(nullptr);
        BroadcastMessage(kMsgWindowRemovedLastDocument, this, nullptr, 0);
        if (!IsClosing() && IsOpened())
            SendCloseEvent(kAESaveOptionDontSave);
        return;
    }
    SmartPtr<CDocument> leaving(document);
    if (document == fShownDocument)
        ShowTextOf(nullptr);
    auto held = std::find_if(fDocuments.begin(), fDocuments.end(),
                             [document](const SmartPtr<CDocument>& d) { return d.Get() == document; });
    if (held == fDocuments.end())
        return;
    fDocuments.erase(held);
    document->RemoveListener(this);
    if (!fDocuments.empty()) {
        if (CDocument* current = GetCurrentDocument()) {
            const bool wasCurrent = current == document;
            TObjectRelease(current);
            if (wasCurrent)
                Select(fDocuments.back().Get());
        }
        return;
    }
    // The last text document: the window goes as a one-document window would.
    fLeavingWithoutProject = true;
    try {
        CWindow::DocumentClosed(document);
    } catch (...) {
        fLeavingWithoutProject = false;
        throw;
    }
    fLeavingWithoutProject = false;
}

std::vector<CDocument*> CProjectWindow::DocumentsOfClass(OSType docClass) {
    std::vector<CDocument*> documents;
    for (const SmartPtr<CDocument>& document : fDocuments)
        if (MatchesClass(document.Get(), docClass))
            documents.push_back(document.Get());
    if (fProjectDocument && !fLeavingWithoutProject && MatchesClass(fProjectDocument.Get(), docClass))
        documents.push_back(fProjectDocument.Get());
    return documents;
}

long CProjectWindow::CountDocumentsOfClass(OSType docClass) { return long(DocumentsOfClass(docClass).size()); }

SmartPtr<MAEDocument> CProjectWindow::GetDocument(OSType docClass, long index) {
    std::vector<CDocument*> documents = DocumentsOfClass(docClass);
    const long count = long(documents.size());
    if (index < 0)
        index += count + 1;
    if (index < 1 || index > count)
        return {};
    return SmartPtr<MAEDocument>(documents[size_t(index - 1)]);
}
