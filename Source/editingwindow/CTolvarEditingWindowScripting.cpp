// The editing window to scripts: its documents as elements (by index in the
// order last shown, by unique ID, by name without regard to case), making a
// document in it and moving one into it, its own properties, and selecting
// one of its documents.

#include "editingwindow/CTolvarEditingWindow.h"

#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "editingwindow/CEditingTextView.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "AppleEvents/AESend.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileParameter.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEProtoObject.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CViewManager.h"

namespace {

constexpr OSType kAnyClass = '****';
constexpr OSType kAnyTextDocumentClass = 'TxD*';
constexpr OSType kClassTextDocument = 'TxtD';
constexpr OSType kClassWorksheet = 'ShlD';
constexpr DescType kPropNavigationBar = 'NavB';
constexpr AEValueKind kWindowFlagInfo = 23;

// The wild card '****' is not among these, so GetElement has to admit it by a test of its own,
// while ResolveKeyForm leaves it to CTextWindow.
bool IsDocumentElementClass(DescType cls) {
    return cls == kClassWorksheet || cls == kAnyTextDocumentClass || cls == kClassTextDocument || cls == 'docu';
}

// Setting one of these stores nothing in the window: SetProperty broadcasts the code to the text
// views and does not read the value.
bool IsStatusItemProperty(DescType prop) {
    switch (prop) {
    case 'CntP': case 'Curs': case 'DDat': case 'DLck': case 'DNav': case 'DSta': case 'FcnP': case 'IncP':
    case 'Mgni': case 'MrkP': case 'SLBT': case 'STXS': case 'ShLn': case 'TxOp': case 'TxtE':
        return true;
    default:
        return false;
    }
}

// A code added here also needs a case in ApplyDisplayFlag and a branch in the conditional chain in
// SetProperty, whose last branch takes whatever is left as 'TabS'.
bool IsSpreadDisplayProperty(DescType prop) { return prop == 'Gttr' || prop == 'Lin#' || prop == 'PhBr' || prop == 'TabS'; }

// The window holds no value for these three. Reading, describing and setting them all go to the
// current document and raise errAENoSuchObject when there is none.
bool IsRemoteDocumentProperty(DescType prop) { return prop == 'FTP?' || prop == 'FTPp' || prop == DescType(0x465450A5); }

void ApplyDisplayFlag(CTextView* view, DescType prop, bool on) {
    switch (prop) {
    case 'Gttr': view->SetShowGutter(on); break;
    case 'Lin#': view->SetShowLineNumbers(on); break;
    case 'PhBr': view->SetShowPageGuide(on); break;
    case 'TabS': view->SetShowTabStops(on); break;
    default: break;
    }
}

}  // namespace

// --- Elements ------------------------------------------------------------------------------------

long CTolvarEditingWindow::HasDocumentOfClass(OSType docClass) {
    // The generic classes count every record without asking the documents. GetDocument must treat
    // the same three classes as generic, or a count of n would not mean that indexes 1 to n can be
    // found.
    if (docClass == kAnyClass || docClass == kAnyTextDocumentClass || docClass == 'docu')
        return long(fDocuments.size());
    long count = 0;
    for (const MDInfo& record : fDocuments)
        count += record.document->IsKindOfClass(docClass) ? 1 : 0;
    return count;
}

SmartPtr<MAEDocument> CTolvarEditingWindow::GetDocument(OSType docClass, long index) {
    // Index 0 raises, while a negative index or one past the end gives an empty reference, so
    // callers have to handle both outcomes.
    if (index == 0)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (index < 0)
        return {};
    const bool any = docClass == kAnyClass || docClass == kAnyTextDocumentClass || docClass == 'docu';
    // The && order matters: index is counted down only for a document of the class. Asked for
    // index 2 where only the second and third documents match, the loop leaves 2 at the first,
    // reaches 1 at the second and 0 at the third, which is returned.
    for (const MDInfo& record : fDocuments)
        if ((any || record.document->IsKindOfClass(docClass)) && --index == 0)
            return SmartPtr<MAEDocument>(record.document.Get());
    return {};
}

SmartPtr<AEValue> CTolvarEditingWindow::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    if (!IsDocumentElementClass(cls) && cls != kAnyClass)
        return CTextWindow::GetElement(index, cls, flags, containerClass);
    // Only positive indexes reach GetDocument, so its raise for 0 does not happen from here. Zero,
    // negative and too large indexes all end alike: an error, or an empty value under
    // kAEFlagQuiet.
    SmartPtr<MAEDocument> document = index > 0 ? GetDocument(cls, index) : SmartPtr<MAEDocument>();
    if (!document && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return SmartPtr<AEValue>(document.Get());
}

int CTolvarEditingWindow::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                         TAEServerEvent* event) {
    const DescType cls = state.key.desiredClass;
    const DescType form = state.key.keyForm;
    if (!IsDocumentElementClass(cls) || (form != formUniqueID && form != formName))
        return CTextWindow::ResolveKeyForm(state, flags, location, event);
    if (form == formUniqueID) {
        // The cast keeps the bits of a negative SInt32, so -1 is compared as 4294967295. The class
        // asked for plays no part in this search, unlike the search by name below.
        const UInt32 id = UInt32(state.key.KeyData().GetSInt32(typeUInt32, kAEFlagQuiet));
        for (const MDInfo& record : fDocuments)
            if (record.document->GetUniqueID() == id)
                return state.SetValue(record.document.Get(), kAEKindObject | kAEKindSingle);
        return kAEValueStatusNoSuchObject;
    }
    auto name = Adopt(state.key.KeyData().CopyCFString(kAEFlagQuiet));
    if (name)
        for (const MDInfo& record : fDocuments) {
            CDocument* document = record.document.Get();
            // A specific class filters the candidates before their names are compared. When
            // several documents share a name, the first in fDocuments wins.
            if (cls != 'docu' && cls != kAnyTextDocumentClass && !document->IsKindOfClass(cls))
                continue;
            auto shown = Adopt(document->CopyDisplayName());
            // The nonliteral option makes composed and decomposed spellings equal, so an accented
            // letter stored as one character matches the same letter followed by a combining
            // accent.
            if (shown && CFStringCompare(shown, name, kCFCompareCaseInsensitive | kCFCompareNonliteral) ==
                             kCFCompareEqualTo)
                return state.SetValue(document, kAEKindObject | kAEKindSingle);
        }
    return kAEValueStatusNoSuchObject;
}

// Documents leave a window by closing.
int CTolvarEditingWindow::Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event,
                                 AEResolveState* location) {
    const DescType cls = target.key.desiredClass;
    if (cls == kClassWorksheet || cls == kClassTextDocument || cls == 'docu')
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    return CTextWindow::Delete(target, flags, event, location);
}

// A new document of the class in this window (from the event's file, else
// untitled), shown and given the focus.
SmartPtr<CDocument> CTolvarEditingWindow::MakeDocumentHere(DescType cls, TAEServerEvent& event) {
    // The window's own specifier is written into the event before OpenDocument is handed that same
    // event. GetEvent gives a const reference, hence the cast; the caller's event stays changed
    // afterwards.
    CAEObjectSpecifier self;
    if (MakeSpecifier(self, 0, nullptr, nullptr))
        CAERecord::Over(const_cast<AppleEvent&>(event.GetEvent())).PutParamDesc('OpnI', self, 0);
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        TObject::NilObjectReference();
    AEFileRecord file;
    AEGetFileParameter(event.GetEvent(), file);
    // The generic 'docu' is made as a 'TxtD'; any other class is passed on as it came.
    const OSType made = cls == 'docu' ? kClassTextDocument : cls;
    // The earlier value is kept instead of assuming false, so a call made while the flag is
    // already set leaves it set. Both the normal path and the catch restore it; without the catch,
    // a failed open would leave the window adding quietly.
    const bool quietly = fAddingQuietly;
    fAddingQuietly = true;
    SmartPtr<CDocument> document;
    try {
        document = manager->OpenDocument(made, file.IsSet() ? &file : nullptr, this, &event, nullptr, nullptr, false);
    } catch (...) {
        fAddingQuietly = quietly;
        throw;
    }
    fAddingQuietly = quietly;
    // The one notice for the whole operation, sent once the flag is back to its old value. It also
    // goes out when OpenDocument returned no document, because the null check comes after it.
    NoteDocumentListChanged();
    if (!document)
        TObject::NilObjectReference();
    SetSelectedDocument(document.Get());
    if (CEditingTextView* view = GetEditingTextView(document.Get()))
        GetViewManager()->SetFocus(view, false);
    return document;
}

// The class an insertion makes or moves: the key's, else a prototype's.
static DescType InsertedClass(AEResolveState& target, AEResolveState& location, AEFlags flags) {
    // Zero and the wild card name no class, so the prototype at the location is asked instead.
    // With no prototype either, the result is 0, which InsertAtLocation passes to CTextWindow.
    if (target.key.desiredClass && target.key.desiredClass != typeWildCard)
        return target.key.desiredClass;
    SmartPtr<AEValue> prototype = location.GetValue(flags | kAEFlagQuiet, true);
    return dynamic_cast<TAEProtoObject*>(prototype.Get()) ? prototype->GetClass() : DescType(0);
}

// The operation bits tell the cases apart: insert alone makes a document, insert with delete moves
// an existing one, and anything without insert is left to CTextWindow. So is a call without an
// event, which MakeDocumentHere needs.
int CTolvarEditingWindow::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                           TAEServerEvent* event) {
    const DescType cls = InsertedClass(target, location, flags);
    if (!(cls == kClassWorksheet || cls == kClassTextDocument || cls == 'docu') || !event)
        return CTextWindow::InsertAtLocation(target, location, flags, event);
    const bool moving = target.operations & kAEOperationDelete;
    if (!(target.operations & kAEOperationInsert))
        return CTextWindow::InsertAtLocation(target, location, flags, event);
    SmartPtr<CDocument> document;
    if (moving) {
        // A value that is missing or is no document becomes null in the cast, and the error is
        // raised before the window has changed.
        SmartPtr<AEValue> value(target.GetValue(kAEFlagQuiet, true));
        document = SmartPtr<CDocument>(dynamic_cast<CDocument*>(value.Get()));
        if (!document || !document->IsKindOfClass(kAnyTextDocumentClass))
            RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
        // A document already in this window is not shown a second time; moving it here only
        // selects it.
        if (IndexOfDocument(document.Get()) < 0)
            ShowDocument(document.Get(), false);
        SetSelectedDocument(document.Get());
    } else {
        document = MakeDocumentHere(cls, *event);
    }
    // Both bits are cleared because the work is done. Left set, the target would still ask for an
    // insertion and, after a move, for a deletion.
    target.operations &= ~UInt32(kAEOperationInsert | kAEOperationDelete);
    return target.SetValue(document.Get(), kAEKindObject | kAEKindSingle);
}

// --- Events --------------------------------------------------------------------------------------

int CTolvarEditingWindow::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                      AEResolveState* location) {
    // Only a document that this window holds is selected here; otherwise the event falls through
    // to the tests below and in the end to CTextWindow.
    if (event.GetEventClass() == 'misc' && event.GetEventID() == 'slct' && target.container.Get() == this) {
        auto* document = dynamic_cast<CDocument*>(target.resolved.Get());
        if (document && IndexOfDocument(document) >= 0) {
            SetSelectedDocument(document);
            Select();
            return kAEValueStatusDone;
        }
    }
    // Making a document at the window: it joins the window.
    if (event.GetEventClass() == 'core' && event.GetEventID() == 'crel' && target.container.Get() == this &&
        !target.resolved && IsDocumentElementClass(target.key.desiredClass)) {
        // The document is made before the target is touched, so a failure leaves the target as it
        // was. Afterwards the target is filled in as if it had been resolved to the new document,
        // and the same status is both stored and returned.
        SmartPtr<CDocument> document = MakeDocumentHere(target.key.desiredClass, event);
        target.resolved = SmartPtr<AEValue>(document.Get());
        target.kind = kAEKindObject | kAEKindSingle;
        target.key.keyForm = kAEInside;
        target.status = kAEValueStatusResolveKey;
        return kAEValueStatusResolveKey;
    }
    if (event.GetEventClass() == 'Q*lt' && event.GetEventID() == 'F&Mk') {
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        if (!current)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return current->HandleEvent(event, target, flags, location);
    }
    return CTextWindow::HandleEvent(event, target, flags, location);
}

// --- Properties ----------------------------------------------------------------------------------

bool CTolvarEditingWindow::IsNavigationBarVisible() const { return fNavigationBarVisible; }

void CTolvarEditingWindow::SetNavigationBarVisible(bool visible) {
    // The flag is set first so that the layout runs with the new value.
    fNavigationBarVisible = visible;
    LayoutViews();
}

AEValueKind CTolvarEditingWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                                  AEFlags flags, void* context) {
    if (prop == kPropNavigationBar) {
        // Either output pointer may be null when the caller does not want that answer.
        if (outType)
            *outType = typeBoolean;
        if (outSize)
            *outSize = 1;
        return kWindowFlagInfo;
    }
    if (IsRemoteDocumentProperty(prop)) {
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        if (!current)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return current->GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    }
    return CTextWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType CTolvarEditingWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                               void* context, AETypeList* requested) {
    if (prop == kPropNavigationBar)
        return out.SetBoolean(IsNavigationBarVisible());
    if (IsRemoteDocumentProperty(prop)) {
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        if (!current)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return current->GetPropertyData(prop, out, desired, flags, context, requested);
    }
    return CTextWindow::GetPropertyData(prop, out, desired, flags, context, requested);
}

void CTolvarEditingWindow::BroadcastStatusItemVisibility(DescType prop) {
    // The data is the address of this method's own parameter, so a listener must read the code
    // during the broadcast and not keep the pointer.
    for (const MDInfo& record : fDocuments)
        record.textView->BroadcastMessageWithTransientData(CFSTR("StatusBarVisibilityPropertyChange"), this, &prop);
}

// The current view took the setting; the window's flags follow it and every other view gets it too.
void CTolvarEditingWindow::SpreadDisplayProperty(DescType prop, const AEDesc& value) {
    // This must run after CTextWindow::SetProperty has succeeded, because the flags are copied
    // from the current view and not from the value. All four are read again, whichever one was
    // set.
    if (CTextView* current = GetTextView()) {
        fShowLineNumbers = current->ShowsLineNumbers();
        fShowGutter = current->ShowsGutter();
        fShowTabStops = current->GetShowTabStops();
        fShowPageGuide = current->GetShowPageGuide();
    }
    const bool on = CAEDesc::Over(value).GetBoolean();
    // With three documents and 'Lin#' turned on, the current view already has its line numbers and
    // the other two get them here.
    for (const MDInfo& record : fDocuments)
        if (record.textView != GetTextView())
            ApplyDisplayFlag(record.textView, prop, on);
}

bool CTolvarEditingWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (IsStatusItemProperty(prop)) {
        BroadcastStatusItemVisibility(prop);
        return true;
    }
    if (prop == kPropNavigationBar) {
        const bool visible = CAEDesc::Over(value).GetBoolean();
        // Setting the value the bar already has causes no new layout.
        if (visible != IsNavigationBarVisible())
            SetNavigationBarVisible(visible);
        return true;
    }
    if (IsRemoteDocumentProperty(prop)) {
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        if (!current)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return current->SetProperty(prop, value, flags, context);
    }
    if (IsSpreadDisplayProperty(prop)) {
        // The conditional chain below yields the member itself, so one assignment sets just the
        // chosen flag: 'PhBr' with true changes fShowPageGuide and leaves the other three alone.
        if (!GetTextView()) {
            // Without a current view the flag is the window's, for the views to come.
            const bool on = CAEDesc::Over(value).GetBoolean();
            (prop == 'Gttr' ? fShowGutter : prop == 'Lin#' ? fShowLineNumbers : prop == 'PhBr' ? fShowPageGuide
                                                                                              : fShowTabStops) = on;
            return true;
        }
        // The current view takes the setting first. If it is refused, nothing is spread and the
        // other views keep their settings.
        if (!CTextWindow::SetProperty(prop, value, flags, context))
            return false;
        SpreadDisplayProperty(prop, value);
        return true;
    }
    return CTextWindow::SetProperty(prop, value, flags, context);
}
