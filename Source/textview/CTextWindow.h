#pragma once
// CTextWindow: the window ('TxtW') that shows one text document in one text
// view, made from the window "BasicDocumentWindow" of "BasicWindows". It is
// the base of the windows that show text documents; the plain form serves a
// single one. It makes its text view when it is given its document, answers
// that view as its focus view and the view of any document, reports the
// view's display settings as window properties, and keeps the view's
// modifiability in step with the document's lock state.
//
// Life: made by the window framework (one counted reference), then given
// its document once by SetDocument. The text view lives in the window's
// view tree, which deletes it with the window.
//
// Failure: SetDocument raises errAEWrongDataType for a document that is not
// a text document and the creation status when the view cannot be made;
// the window then keeps no text view.

#include "windows/CWindow.h"

class CTextView;

constexpr OSType kTextWindowClass = 'TxtW';

class CTextWindow : public CWindow {
public:
    // makeStandardTextView: whether SetDocument makes the view (subclasses
    // that make their own pass false).
    CTextWindow(bool makeStandardTextView, bool registerWithWindowManager);
    ~CTextWindow() override;

    // The text view the window's display settings are those of (a window
    // with several views answers its current one).
    virtual CTextView* GetTextView() const;

    using CWindow::GetClass;
    DescType GetClass() override { return kTextWindowClass; }
    bool IsKindOfClass(DescType cls) override;
    void SetDocument(CDocument* document) override;
    DocumentTextView* GetFocusTextView() override;
    using CWindow::GetFocusTextView;
    DocumentTextView* GetTextViewForDocument(CDocument* document) override;
    Rect GetDocumentAreaBounds() override { return GetContentBounds(); }
    void GetMinimumSize(short* width, short* height) override;
    void GetMaximumSize(short* width, short* height) override;
    using CWindow::GetMinimumSize;
    using CWindow::GetMaximumSize;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // The text view's display settings as window properties (the other
    // properties, and all of them without a text view, are the window's).
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    // 'sele' and 'pusl' are the view's selection: errAENoSuchObject without
    // a view, unless quiet.
    SmartPtr<AEValue> GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) override;
    // 'Stat' is taken and ignored; 'Encd' and 'ptxe' go to the document.
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    // A display setting set by script ({prop: value}): 'Curs' is ignored,
    // 'TabS' and 'PhBr' set the view's flags, the others go to the view's
    // SetDisplayProperties, whose failure is raised. errAENoSuchObject
    // without a text view.
    void SetTextViewProperty(DescType prop, const AERecord& record) override;

private:
    class View;

    View* fTextView = nullptr;  // owned by the view manager
    bool fMakeStandardTextView = true;
};
