/*
 * Runs a document window around one text view and answers scripting requests about that view's
 * settings. SetDocument builds the view on the document's storage, makes view and document
 * listeners of each other and hands the view to the view manager; until then the view pointer is
 * null, which the property methods test for. Reads of display settings go through a record that
 * the view fills, with small helpers sorting the codes by value type. What is not answered here
 * falls through to CWindow. Writes arrive as a record and are passed to the view, while the nested
 * view class gives the document its own interface to the same object.
 */
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"

#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"

#include <memory>

namespace {

constexpr int kUnspecifiedSize = -1;
constexpr AEValueKind kDisplaySettingInfo = 23;

AEValueKind Describe(DescType* outType, int* outSize, DescType type, int size) {
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = size;
    return kDisplaySettingInfo;
}

// The display settings that are booleans of the display-properties record.
bool IsBooleanDisplaySetting(DescType prop) {
    // GetPropertyInfo and GetPropertyData both ask this function, so a code added here is declared
    // and read as a boolean without further change. Its key must be in the record that
    // GetDisplayProperties fills; otherwise CWindow answers the read.
    switch (prop) {
    case 'AIbr': case 'AuEx': case 'AuIn': case 'Bal ': case 'Curs': case 'Gttr':
    case 'Lin#': case 'SfWr': case 'ShIn': case 'ShSp': case kDisplayCurlyQuotes:
        return true;
    default:
        return false;
    }
}

// Codes the record may carry that scripts read but the window does not
// declare as properties: the colouring and function-popup switches and the
// language name.
bool IsReadOnlyRecordSetting(DescType prop) { return prop == 'Colr' || prop == 'FcnP' || prop == 'SoLn'; }

bool IsShortDisplaySetting(DescType prop) { return prop == 'ChWd' || prop == 'TabW' || prop == 'ptps'; }

// The settings of a type of their own: the font descriptor, the font name,
// the style list and the magnification.
bool IsTypedDisplaySetting(DescType prop) {
    return prop == kDisplayFontData || prop == kDisplayFontName || prop == 'txst' || prop == 'ustl' ||
           prop == kDisplayMagnification;
}

DescType MissingValue(CAEDesc& out) { return out.SetFourCharCode(cMissingValue, typeType); }

// A boolean, short or enumeration of the record; a missing short is the
// missing value, a missing boolean or enumeration 0 (the window answers).
DescType GetScalarDisplaySetting(const CAERecord& record, DescType prop, CAEDesc& out) {
    const bool isBoolean = IsBooleanDisplaySetting(prop);
    if (!record.HasKey(prop))
        return isBoolean || prop == 'WrMd' ? 0 : MissingValue(out);
    if (isBoolean)
        return out.SetBoolean(record.GetBoolean(prop, false, kAEFlagQuiet));
    if (prop == 'WrMd')
        return out.SetFourCharCode(record.GetEnum(prop, 0, kAEFlagQuiet), typeEnumerated);
    return out.SetSInt16(record.GetSInt16(prop, 0, kAEFlagQuiet));
}

// The record's value under key as type into out; 0 when it has none.
DescType CopyRecordValue(const CAERecord& record, AEKeyword key, DescType type, CAEDesc& out) {
    // Holds the value until Adopt hands it to out. The 0 covers a missing key as well as a value
    // that cannot be turned into the wanted type.
    CAETempDesc value;
    if (AEGetKeyDesc(record.Ptr(), key, type, value.Ptr()) != noErr)
        return 0;
    return out.Adopt(value);
}

// One of those from the record: 'ustl' is read from 'txst', the
// magnification is a single-precision real; without a value the missing
// value, except the font descriptor (0: the window answers).
DescType GetTypedDisplaySetting(const CAERecord& record, DescType prop, CAEDesc& out) {
    if (prop == kDisplayMagnification) {
        if (!record.HasKey(prop))
            return MissingValue(out);
        // Narrowed first, because the four bytes copied must match the type given to SetData.
        const float magnification = record.GetDouble(prop, 1.0f, kAEFlagQuiet);
        return out.SetData(&magnification, sizeof magnification, typeIEEE32BitFloatingPoint);
    }
    // Returns even a 0, which sends GetPropertyData on to CWindow; the name and the lists fall to
    // the missing value instead.
    if (prop == kDisplayFontData)
        return CopyRecordValue(record, prop, typeData, out);
    if (prop == kDisplayFontName)
        if (DescType type = CopyRecordValue(record, prop, typeChar, out))
            return type;
    if (prop == 'txst' || prop == 'ustl')
        if (DescType type = CopyRecordValue(record, 'txst', typeAEList, out))
            return type;
    return MissingValue(out);
}

}  // namespace

// The window's text view: fills the window's content, and is the view the
// document and its scripting objects see.
class CTextWindow::View : public CZendrelTextView, public DocumentTextView {
public:
    View(CTextWindow* window, CTextDocument* document)
        : CZendrelTextView(window, document->GetTextStorage(), document, true, true) {}

    void Layout() override {
        const Rect content = CView::GetWindow()->GetContentBounds();
        // Takes up the window's current content bounds, so Layout is enough after a resize; an
        // unchanged frame is not set again.
        if (!(content == GetFrame()))
            SetFrame(content);
        CTextView::Layout();
    }
    // The CTextView:: prefix is needed here and in the next method: without it each would call
    // itself without end.
    bool CanModifyText() override { return CTextView::CanModifyText(); }
    CTextStorage* GetTextStorage() override { return CTextView::GetTextStorage(); }
    OSErr CopySelectionRanges(CRangeList& out) override {
        CRangeList* ranges = nullptr;
        const OSErr err = PECopySelectionRanges(GetActivePEView(), &ranges);
        // Owns the copied ranges before the error is looked at, so they are freed on both paths.
        std::unique_ptr<CRangeList> held(ranges);
        if (err == noErr && held)
            for (SInt32 i = 0; i < held->GetCount(); ++i) {
                SInt32 start = 0, end = 0;
                held->GetRange(i, &start, &end);
                out.AddRange(start, end);
            }
        return err;
    }
    // The view reads the settings of the document's location itself.
    void ApplyDocumentState(CFDictionaryRef state, const AERecord*, CFArrayRef selectionRanges,
                            CFArrayRef foldRanges) override {
        if (OSErr err = CTextView::ApplyDocumentState(state, selectionRanges, foldRanges))
            LogErrorAtLocation(CODE_LOCATION, err);
    }
    CFDictionaryRef CopyDocumentState() override { return CTextView::CopyDocumentState(false, nullptr); }
};

CTextWindow::CTextWindow(bool makeStandardTextView, bool registerWithWindowManager)
    : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), registerWithWindowManager, nullptr),
      fMakeStandardTextView(makeStandardTextView) {
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->AddListener(this);
}

CTextWindow::~CTextWindow() = default;

CTextView* CTextWindow::GetTextView() const { return fTextView; }

bool CTextWindow::IsKindOfClass(DescType cls) {
    return cls == kTextWindowClass || cls == 'TxW*' || CWindow::IsKindOfClass(cls);
}

void CTextWindow::SetDocument(CDocument* document) {
    auto* text = dynamic_cast<CTextDocument*>(document);
    // Both checks come before the view exists, so a wrong document raises with the window as it
    // was.
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    SmartPtr<CTextStorage> storage(text->GetTextStorage());
    if (!storage)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    // Held by the unique_ptr while it is set up, so an exception in SetFrame or InitPEView frees
    // it; afterwards the plain pointer is handed to the view manager.
    auto view = std::make_unique<View>(this, text);
    view->SetFrame(GetContentBounds());
    view->InitPEView();
    text->AddListener(view.get());
    view->AddListener(text);
    fTextView = view.release();
    GetViewManager()->AddView(fTextView, nullptr, nullptr, true);
    GetViewManager()->EnsureFocus();
    // The lock's state at this moment; ListenToMessage follows later changes.
    fTextView->SetModifiable(text->IsUnlocked());
    fTextView->Layout();
    ShowDocument(document, false);
}

DocumentTextView* CTextWindow::GetFocusTextView() { return fTextView; }

// The window has one text view, so the document asked for does not matter.
DocumentTextView* CTextWindow::GetTextViewForDocument(CDocument*) { return fTextView; }

void CTextWindow::GetMinimumSize(short* width, short* height) {
    CWindow::GetMinimumSize(width, height);
    // Adds room for the line numbers and the gutter to the base's width: 200 with 40 and 12 gives
    // 252. The height stays as CWindow set it.
    if (GetTextView() && width)
        *width = short(*width + GetTextView()->GetLineNumberBarWidth() + GetTextView()->GetGutterWidth());
}

void CTextWindow::GetMaximumSize(short* width, short* height) {
    if (width)
        *width = 32767;
    if (height)
        *height = 32767;
}

void CTextWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // A lock change counts only for this view's own document. SetModifiable also drops the undo
    // steps when the document became locked. The message goes on to CWindow in either case.
    if (message && CFStringCompare(message, kMsgDocumentLockChanged, 0) == kCFCompareEqualTo && fTextView)
        if (auto* document = dynamic_cast<CDocument*>(object); document && document == fTextView->GetDocument())
            fTextView->SetModifiable(document->IsUnlocked());
    CWindow::ListenToMessage(message, object, param);
}

AEValueKind CTextWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                         AEFlags flags, void* context) {
    if (IsBooleanDisplaySetting(prop) || prop == 'PhBr' || prop == 'TabS' || prop == 'SSta' || prop == 'Stat')
        return Describe(outType, outSize, typeBoolean, 1);
    if (IsShortDisplaySetting(prop))
        return Describe(outType, outSize, typeSInt16, 2);
    if (prop == 'WrMd')
        return Describe(outType, outSize, typeEnumerated, 4);
    if (prop == kDisplayFontData)
        return Describe(outType, outSize, typeData, kUnspecifiedSize);
    if (prop == kDisplayFontName)
        return Describe(outType, outSize, typeChar, kUnspecifiedSize);
    if (prop == 'txst' || prop == 'ustl')
        return Describe(outType, outSize, typeAEList, kUnspecifiedSize);
    if (prop == 'pusl' || prop == 'sele') {
        // Objects that GetProperty makes, not display values, so the kind differs from the one
        // Describe returns.
        Describe(outType, outSize, 'ctxt', kUnspecifiedSize);
        return kAEKindSingle;
    }
    if (IsReadOnlyRecordSetting(prop))
        return kAEKindNone;  // not a property of the window, though its data can be read
    return CWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType CTextWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                      AETypeList* requested) {
    // Answered with false whatever the window's state; SetProperty likewise accepts 'Stat' and
    // changes nothing.
    if (prop == 'SSta' || prop == 'Stat')
        return out.SetBoolean(false);
    if (prop == 'PhBr' || prop == 'TabS')
        return out.SetBoolean(GetTextView() && (prop == 'PhBr' ? GetTextView()->GetShowPageGuide() : GetTextView()->GetShowTabStops()));
    // 'SplP' is in none of the helper sets, so GetScalarDisplaySetting reads it as a short and
    // gives the missing value when the record lacks it.
    const bool displaySetting = IsBooleanDisplaySetting(prop) || IsShortDisplaySetting(prop) ||
                                IsTypedDisplaySetting(prop) || prop == 'SplP' || prop == 'WrMd';
    if (GetTextView() && IsReadOnlyRecordSetting(prop)) {
        CAETempRecord record;
        GetTextView()->GetDisplayProperties(&record);
        if (DescType type = CopyRecordValue(record, prop, prop == 'SoLn' ? typeChar : typeBoolean, out))
            return type;
    }
    if (GetTextView() && displaySetting) {
        CAETempRecord record;
        GetTextView()->GetDisplayProperties(&record);
        const DescType type = IsTypedDisplaySetting(prop) ? GetTypedDisplaySetting(record, prop, out)
                                                          : GetScalarDisplaySetting(record, prop, out);
        // A 0 means no value, for instance a boolean missing from the record, and lets CWindow
        // answer.
        if (type)
            return type;
    }
    return CWindow::GetPropertyData(prop, out, desired, flags, context, requested);
}

SmartPtr<AEValue> CTextWindow::GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) {
    if (prop == 'pcnt')
        return MakeTextObject('ctxt', 1, flags);
    if (prop == 'sele' || prop == 'pusl') {
        SmartPtr<AEValue> selection = GetTextView() ? GetTextView()->CopySelectionObject() : SmartPtr<AEValue>();
        // With the quiet flag a missing selection comes back as null; without it the caller gets
        // errAENoSuchObject.
        if (!selection && !(flags & kAEFlagQuiet))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return selection;
    }
    return CWindow::GetProperty(prop, flags, context, requested);
}

bool CTextWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop == 'Stat')
        return true;
    // These two are passed to the document, and go to CWindow while there is none.
    if ((prop == 'Encd' || prop == 'ptxe') && GetCurrentDocument())
        return GetCurrentDocument()->SetProperty(prop, value, flags, context);
    return CWindow::SetProperty(prop, value, flags, context);
}

void CTextWindow::SetTextViewProperty(DescType prop, const AERecord& record) {
    CTextView* view = GetTextView();
    if (!view)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // Accepted without effect, but only once a view is there: without one the call raises for
    // every property.
    if (prop == 'Curs')
        return;
    const CAETempRecord values(record);
    // These two switches are set on the view directly, with false as the default for a key missing
    // from the record. For other properties the whole record goes to SetDisplayProperties, which
    // is not told prop.
    if (prop == kDisplayTabStops)
        view->SetShowTabStops(values.GetBoolean(prop, false, kAEFlagQuiet));
    else if (prop == kDisplayPageGuide)
        view->SetShowPageGuide(values.GetBoolean(prop, false, kAEFlagQuiet));
    else if (OSErr err = view->SetDisplayProperties(&values))
        RaiseOSErr(CODE_LOCATION, err);
}
