// The window as a scripting object: the properties it answers itself or
// hands to its current document and its text, its text and document
// elements, and how it names itself in object specifiers.

#include "windows/CWindow.h"

#include "AppleEvents/AESend.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/MAEDocManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEKeyForm.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/MAEWindowManager.h"
#include "windows/MWindowGeometry.h"

namespace {

// Answers script requests on a window: reading and setting properties, counting and resolving
// elements, naming the window in specifiers, and taking events. A request is matched here first,
// goes on to the current document or to a text object when it concerns them, and otherwise falls
// through to MAEWindow. Text objects are built on demand, from the focus text view or from a
// document's storage, and are not kept. The kQuiet flag decides in many places whether a missing
// object gives an empty result or raises an error. Applying a whole property record takes two
// passes, told apart by a file-wide flag.
constexpr AEFlags kQuiet = kAEFlagQuiet;
// Size reported for values without a fixed length, such as specifiers and text; GetPropertyInfo
// passes it out through outSize.
constexpr int kVariableSize = -1;

constexpr DescType kPropAllProperties = 'pALL';
constexpr DescType kPropBounds = 'pbnd';
constexpr DescType kPropZoomed = 'pzum';
constexpr DescType kPropContents = 'pcnt';
constexpr DescType kPropName = 'pnam';
constexpr DescType kPropModified = 'imod';
constexpr DescType kPropSelection = 'sele';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropData = 'data';
constexpr DescType kClassDocument = 'docu';
constexpr DescType kFormUserProperty = 'usrp';

// Document properties a window answers for its current document.
bool IsDocumentProperty(DescType prop) {
    switch (prop) {
        case 'asmo':
        case 'fcrt':
        case 'file':
        case 'mod?':
        case 'modd':
        case 'oDsk':
            return true;
        default:
            return false;
    }
}

// Display settings of the text view that a window's script may set.
bool IsTextViewProperty(DescType prop) {
    static constexpr DescType kProperties[] = {'AIbr', 'AuEx', 'AuIn', 'Bal ', 'ChWd', 'Curs', 'Gttr', 'Lin#',
                                               'NSTF', 'PhBr', 'SfWr', 'ShIn', 'ShSp', 'SoLn', 'SplP', 'TMAG',
                                               'TabS', 'TabW', 'WrMd', 'ptps', 'ptxf', 'txst', 'ustl',
                                               DescType(0xD2D3D4D5)};
    for (DescType known : kProperties)
        if (known == prop)
            return true;
    return false;
}

// The text classes whose every element and ranges the window's text resolves.
bool IsTextElementClass(DescType cls) {
    return cls == 'cha ' || cls == 'clin' || cls == 'cwor' || cls == 'dspL';
}

// With a document manager its answer is final; the two codes below count as document classes just
// when there is no manager.
bool IsDocumentClassCode(DescType cls) {
    if (MAEDocManager* manager = MAEDocManager::Get())
        return manager->IsDocumentClass(cls);
    return cls == kClassDocument || cls == 'GrpD';
}

// Unlike IsTextElementClass this also takes 'ctxt', the text as a whole. Counting, indexing and
// the every-element form therefore accept it, while ResolveRange leaves it to MAEWindow.
bool IsTextClass(DescType cls) {
    return cls == 'cha ' || cls == 'clin' || cls == 'cwor' || cls == 'dspL' || cls == 'ctxt';
}

// Fills in the outputs the caller asked for, either of which may be null, and hands info back
// unchanged so that a case can end in one return.
AEValueKind Answer(DescType* outType, int* outSize, DescType type, int size, AEValueKind info) {
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = size;
    return info;
}

// Set while a 'pALL' record is being applied to a window: the second round
// applies the record item by item.
bool gApplyingAllProperties = false;

// Sets the flag for one scope. The destructor puts back the earlier value and not plain false, so
// nested scopes work, and it also runs when an error is raised, so a failed record does not leave
// the flag set. Copying is ruled out because a second destructor would restore the flag at the
// wrong time.
class StApplyingAllProperties {
public:
    StApplyingAllProperties() : fPrevious(gApplyingAllProperties) { gApplyingAllProperties = true; }
    ~StApplyingAllProperties() { gApplyingAllProperties = fPrevious; }
    StApplyingAllProperties(const StApplyingAllProperties&) = delete;
    StApplyingAllProperties& operator=(const StApplyingAllProperties&) = delete;

private:
    bool fPrevious;
};

// The title of a Carbon window (+1), or null with *err.
CFStringRef CopyTitle(WindowRef window, OSStatus* err) {
    CFStringRef title = nullptr;
    *err = CopyWindowTitleAsCFString(window, &title);
    // A call that succeeds without giving a title also returns null here, with *err left at noErr;
    // callers have to tell that from a failure.
    return *err == noErr ? title : nullptr;
}

}  // namespace

// The window's own kind counts as a match beside whatever MAEWindow accepts, except for the two
// general classes handled first.
bool CWindow::IsKindOfClass(DescType cls) {
    // Whether a window is a 'cwin' or an 'FWin' is its floating flag's
    // business, also for a kind left at the default class.
    if (cls == 'cwin' || cls == 'FWin')
        return MAEWindow::IsKindOfClass(cls);
    return cls == GetWindowKind() || MAEWindow::IsKindOfClass(cls);
}

// Looks in three places in turn: the cases here, the current document, then MAEWindow. The output
// pointers may be null for the cases answered here.
AEValueKind CWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                     AEFlags flags, void* context) {
    switch (prop) {
        case 'ADoc':
            return Answer(outType, outSize, typeObjectSpecifier, kVariableSize, 7);
        case 'docu':
        case 'ctxt':
            return Answer(outType, outSize, typeObjectSpecifier, kVariableSize, 19);
        case 'QSBV':
        case kPropModified:
            return Answer(outType, outSize, typeBoolean, 1, 7);
        case kPropContents: {
            // The info for the contents depends on the current document: 23 when there is one and
            // it is an object, 7 otherwise.
            bool included = fCurrentDocument && fCurrentDocument->IsObject();
            return Answer(outType, outSize, 'TEXT', kVariableSize, included ? 23 : 7);
        }
        default:
            break;
    }
    // A missing document is no error in this query, and a document that answers 0 does not end it;
    // both go on to MAEWindow. GetPropertyData is stricter and raises or returns 0 without a
    // document.
    if (IsDocumentProperty(prop) && fCurrentDocument) {
        AEValueKind info = fCurrentDocument->GetPropertyInfo(prop, desired, outType, outSize, flags, context);
        if (info != 0)
            return info;
    }
    return MAEWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

// Returns the type of the data put in out, or 0 when there is none. Cases that break out of the
// switch reach MAEWindow unless the property belongs to the document.
DescType CWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                  AETypeList* requested) {
    switch (prop) {
        case 'ADoc':
        case 'docu':
            if (!fCurrentDocument) {
                if (flags & kQuiet)
                    return 0;
                RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
            }
            // The answer is an object specifier whatever type was desired, which matches the type
            // GetPropertyInfo reports.
            return fCurrentDocument->GetData(out, typeObjectSpecifier, flags, nullptr);
        case 'QSBV':
            // No window of this kind hosts a quick-find bar.
            return out.SetBoolean(false);
        case 'ctxt': {
            // kQuiet is added for the lookup so that a window with neither a focus view nor a
            // document text gives 0 here. The caller's own flags still go to GetData, and a text
            // that yields no specifier raises an error.
            SmartPtr<AEValue> text = GetTextObject(flags | kQuiet);
            if (!text)
                return 0;
            DescType type = text->GetData(out, typeObjectSpecifier, flags, nullptr);
            if (type == 0)
                RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
            return type;
        }
        case 'deft':
        case 'pbst':
        case 'pcls': {
            DescType cls = GetWindowKind();
            return out.SetFourCharCode(cls, typeType);
        }
        case kPropModified:
            return out.SetBoolean(IsDirty());
        case kPropBounds:
            // In full screen the bounds reported are the restore frame, not the area the window
            // covers at the moment. SetProperty refuses to change them in that state.
            if (IsFullScreen())
                return out.SetQDRect(GetFullScreenRestoreFrame());
            break;
        case kPropContents: {
            SmartPtr<AEValue> text = GetTextObject(flags);
            return text ? text->GetData(out, desired, flags, requested) : 0;
        }
        default:
            break;
    }
    if (IsDocumentProperty(prop)) {
        if (!fCurrentDocument) {
            if (flags & kQuiet)
                return 0;
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        }
        return fCurrentDocument->GetPropertyData(prop, out, desired, flags, context, requested);
    }
    return MAEWindow::GetPropertyData(prop, out, desired, flags, context, requested);
}

// Text view settings are sorted out before the switch, so they do not reach MAEWindow from here.
// Returns whether the property was set; many refusals are raised as errors instead.
bool CWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (IsTextViewProperty(prop)) {
        CAETempDesc data;
        const AEDesc* given = &value;
        // A script may give a reference to another object as the value. Its data is fetched first,
        // in whatever type it comes, so that the text view receives a value and not a specifier.
        if (value.descriptorType == typeObjectSpecifier) {
            SmartPtr<AEValue> object = AEValueFromSpecifier(value);
            if (!object || object->GetData(data, typeWildCard, flags, nullptr) == 0)
                RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
            given = data.Ptr();
        }
        // SetTextViewProperty takes a record, so the single value is wrapped in a record with one
        // entry, keyed by the property's own code.
        CAETempDesc record;
        OSErr err = AECreateList(nullptr, 0, true, record.Ptr());
        if (!err)
            err = AEPutKeyDesc(record.Ptr(), prop, given);
        if (err)
            RaiseOSErr(CODE_LOCATION, err);
        SetTextViewProperty(prop, *record.Ptr());
        return true;
    }
    switch (prop) {
        case 'QSBV':
            return true;  // no quick-find bar to show or hide
        case 'fcrt':
        case kPropName:
            // The document gets both properties when there is one. Without it the name can still
            // be set on the window itself, but 'fcrt' has nothing to apply to and raises an error.
            if (fCurrentDocument)
                return fCurrentDocument->SetProperty(prop, value, flags, context);
            if (prop == 'fcrt')
                RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
            return MAEWindow::SetProperty(prop, value, flags, context);
        case kPropAllProperties:
            return SetAllPropertiesRecord(value, flags, context);
        case kPropBounds:
        case kPropZoomed: {
            // Neither the bounds nor the zoomed state can be set while the window is in full
            // screen.
            if (IsFullScreen())
                RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
            bool done = MAEWindow::SetProperty(prop, value, flags, context);
            // A change of bounds or zoom that succeeded marks the current document as modified; a
            // refused one leaves it as it was.
            if (done && fCurrentDocument)
                fCurrentDocument->SetModified(true);
            return done;
        }
        case kPropContents: {
            // Clearing kQuiet makes GetTextObject raise an error instead of returning null, which
            // is why the next line can use the result without a test. SetData still gets the
            // caller's flags.
            SmartPtr<AEValue> text = GetTextObject(flags & ~kQuiet);
            return text->SetData(value, flags);
        }
        default:
            return MAEWindow::SetProperty(prop, value, flags, context);
    }
}

// Works in two passes. The first applies a font setting and then calls SetProperty with what is
// left; that call comes back here with the flag set and goes on to MAEWindow. With a record of
// 'NSTF', 'TabS' and 'pnam', 'NSTF' is set and removed first, and the other two are passed on. A
// value that is not a record goes straight to MAEWindow.
bool CWindow::SetAllPropertiesRecord(const AEDesc& value, AEFlags flags, void* context) {
    if (gApplyingAllProperties || value.descriptorType != typeAERecord)
        return MAEWindow::SetProperty(kPropAllProperties, value, flags, context);
    CAETempDesc rest;
    // Works on a copy because applied keys are deleted from it, and the caller's record must stay
    // as it is.
    OSErr err = AEDuplicateDesc(&value, rest.Ptr());
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    // The font settings go first: the other settings are measured in them.
    for (DescType first : {DescType('NSTF'), DescType('ptxf')}) {
        CAETempDesc item;
        if (AEGetKeyDesc(rest.Ptr(), first, typeWildCard, item.Ptr()) != noErr)
            continue;
        SetProperty(first, *item.Ptr(), flags, context);
        AEDeleteKeyDesc(rest.Ptr(), first);
        // One font key is applied ahead of the rest. If the record holds both, 'NSTF' is taken
        // here and 'ptxf' stays in the copy for the second pass.
        break;
    }
    long remaining = 0;
    AECountItems(rest.Ptr(), &remaining);
    // A record that held nothing but the one font key is finished, and an empty one succeeds
    // without a second pass.
    if (remaining == 0)
        return true;
    // The flag must be set before the call below. Without it the same record would come back to
    // the first pass again and again, since no key is left there to remove.
    StApplyingAllProperties applying;
    return SetProperty(kPropAllProperties, *rest.Ptr(), flags, context);
}

// Display settings belong to the text view in front; the text views of this
// class show text without settings of their own, so those that a subclass's
// view does not take are refused.
void CWindow::SetTextViewProperty(DescType prop, const AERecord&) {
    if (!GetFocusTextView())
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // This setting is accepted without any effect, while the others are refused with an error.
    if (prop == 'Curs')
        return;
    RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
}

// The rectangle is that of the content area, without the title bar, in global coordinates. Returns
// false when there is no Carbon window or the system refuses the frame.
bool CWindow::SetBounds(const Rect& bounds) {
    if (!windowRef)
        return false;
    CGRect frame = bounds.ToCGRect();
    return HIWindowSetBounds(windowRef, kWindowContentRgn, kHICoordSpace72DPIGlobal, &frame) == noErr;
}

// The whole text counts as one element without a check that there is one. Smaller text units are
// counted by the text object, and documents give 0 or 1 because a window has a single current
// document.
long CWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (cls == 'ctxt')
        return 1;
    if (IsTextClass(cls)) {
        SmartPtr<AEValue> text = GetTextObject(flags);
        return text ? text->CountElements(cls, flags, 'ctxt') : 0;
    }
    if (IsDocumentClassCode(cls))
        return HasDocumentOfClass(cls);
    return MAEWindow::CountElements(cls, flags, containerClass);
}

// Index 1 is the sole valid document index, so -1 for the last one is refused too. A current
// document of another class than the one asked for gives a null result without an error, even when
// kQuiet is not set. Text classes are not built here but in ResolveIndexKey.
SmartPtr<AEValue> CWindow::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    if (!IsDocumentClassCode(cls))
        return MAEWindow::GetElement(index, cls, flags, containerClass);
    if (!fCurrentDocument || index != 1) {
        if (flags & kQuiet)
            return {};
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return HasDocumentOfClass(cls) ? SmartPtr<AEValue>(fCurrentDocument) : SmartPtr<AEValue>();
}

int CWindow::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                             TAEServerEvent* event) {
    DescType cls = state.key.desiredClass;
    // Text elements are built for the index on the spot. Of the document classes 'docu' alone is
    // taken here; others, such as 'GrpD', go to MAEWindow.
    if (IsTextClass(cls))
        return state.SetValue(MakeTextObject(cls, index, flags).Get(), kAEKindObject | kAEKindSingle);
    if (cls == 'docu')
        return state.SetValue(GetElement(index, cls, flags).Get(), kAEKindObject | kAEKindSingle);
    return MAEWindow::ResolveIndexKey(index, state, flags, location, event);
}

// What the window does not handle itself acts on its selection, when the
// event names it, or else on its text.
int CWindow::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) {
    // MAEWindow has the first go. The selection and the text are tried for the one status that
    // says nobody took the event; any other status is final.
    int status = MAEWindow::HandleEvent(event, target, flags, location);
    if (status != kAEValueStatusNotHandled)
        return status;
    const DescType prop = AEKeyForm::GetPropertyCode(target.key.keyForm, target.key.keyData);
    if (prop == kPropSelection || prop == kPropUserSelection) {
        SmartPtr<AEValue> selection = GetSelection();
        if (!selection)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        // A text selection is handed the event with this window as its container; other kinds of
        // selection see the container unchanged.
        if (dynamic_cast<CAEText*>(selection.Get()))
            target.container = this;
        return selection->HandleEvent(event, target, flags, location);
    }
    // A target that already resolved to a text is used as it is, so an event on one word does not
    // spread to the whole text. Otherwise the window's text is looked up quietly, and when there
    // is none the first status stands.
    SmartPtr<AEValue> text(dynamic_cast<CAEText*>(target.resolved.Get()));
    if (!text)
        text = GetTextObject(kQuiet);
    if (!text)
        return status;
    return text->HandleEvent(event, target, flags, location);
}

// Returns a count, 0 or 1, so callers can use it as a number of elements or as a yes or no.
long CWindow::HasDocumentOfClass(OSType docClass) {
    return fCurrentDocument && fCurrentDocument->IsKindOfClass(docClass) ? 1 : 0;
}

// The focus text view comes first, so the text where the user is working wins over that of the
// current document. The flags matter just for the fallback: once a view exists, a text that cannot
// be made raises an error even with kQuiet.
SmartPtr<AEValue> CWindow::GetTextObject(AEFlags flags) {
    DocumentTextView* view = GetFocusTextView();
    if (!view)
        return MakeTextObject(kAETextClassText, 1, flags);
    SmartPtr<CAEText> text = CAEText::Create(view->GetTextStorage(), view, kAETextClassText, 1);
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return SmartPtr<AEValue>(text.Get());
}

SmartPtr<AEValue> CWindow::MakeTextObject(DescType cls, long index, AEFlags flags) {
    return MakeTextObjectForDocument(fCurrentDocument, cls, index, flags);
}

// A class that is not a text class raises an error even with kQuiet. For the rest, kQuiet decides
// between a null result and an error when the text or the element cannot be made.
SmartPtr<AEValue> CWindow::MakeTextObjectForDocument(CDocument* document, DescType cls, long index, AEFlags flags) {
    if (!IsTextClass(cls))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    DocumentTextView* view = GetTextViewForDocument(document);
    // The storage of the document's view comes first and the document's own is used when it has no
    // view. With neither, storage stays null and no text is made.
    CTextStorage* storage = view ? view->GetTextStorage() : document ? document->GetTextStorage() : nullptr;
    SmartPtr<CAEText> text;
    if (storage && (cls != kAETextClassText || index == 1)) {
        text = CAEText::Create(storage, view, kAETextClassText, 1);
        if (text && cls != kAETextClassText)
            text = CAEText::CreateRelative(text.Get(), cls, index);
    }
    if (!text && !(flags & kQuiet))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return SmartPtr<AEValue>(text.Get());
}

// Tries the forms in a fixed order: a position property of the application, index 1 for the first
// window of its class, MAEWindow's own form, and last the unique ID. The ID is for windows whose
// title is shared. If a front window is called "Notes" and one behind it "notes", the one behind
// is named by ID.
bool CWindow::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                               AEValue* via) {
    if (OSType positionKey = GetPositionKey()) {
        CAEObjectSpecifier application;
        application.SetProperty(positionKey);
        // The old descriptor has to be disposed of first, because AEDuplicateDesc overwrites its
        // result without freeing it.
        AEDisposeDesc(inout.Ptr());
        return AEDuplicateDesc(application.Ptr(), inout.Ptr()) == noErr;
    }
    if (IsFirstWindowOfItsClass()) {
        inout.SetKeyLong(GetClass(), formAbsolutePosition, 1);
        return true;
    }
    OSStatus err = noErr;
    if (!HasTitleOfAnotherDocumentWindow(&err))
        return MAEWindow::MakeKeySpecifier(inout, key, flags, context, via);
    // A true answer can also mean that a title could not be read. With an error code that is
    // raised here; without one the window is named by its ID.
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    return MakeUniqueIDSpecifier(inout);
}

// Asks the window manager when there is one. Otherwise it walks the window list from the front,
// where the first window of the class settles the answer.
bool CWindow::IsFirstWindowOfItsClass() {
    DescType cls = GetClass();
    if (MAEWindowManager* manager = MAEWindowManager::Get())
        return manager->GetNthWindow(1, cls).Get() == this;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        CWindow* object = GetCWindowFromWindowRef(window);
        if (object && object->IsKindOfClass(cls))
            return object == this;
    }
    return false;
}

// Returns true for a shared title and also when a title cannot be read, so the caller has to look
// at *err as well. Without a Carbon window it returns false. The comparison ignores case.
bool CWindow::HasTitleOfAnotherDocumentWindow(OSStatus* err) {
    *err = noErr;
    if (!windowRef)
        return false;
    auto own = Adopt(CopyTitle(windowRef, err));
    if (!own)
        return true;
    bool duplicate = false;
    for (WindowRef window = GetWindowList(); window && !duplicate; window = GetNextWindow(window)) {
        WindowClass windowClass = 0;
        // Skips this window itself, windows without a CWindow, those whose class cannot be read,
        // and those that are not document windows.
        if (window == windowRef || !GetCWindowFromWindowRef(window) || GetWindowClass(window, &windowClass) ||
            windowClass != kDocumentWindowClass)
            continue;
        auto other = Adopt(CopyTitle(window, err));
        if (!other) {
            // An unreadable title might be the same as this one, so the search stops and reports a
            // match.
            duplicate = true;
            break;
        }
        duplicate = CFStringCompare(own, other, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    }
    return duplicate;
}

// ---------------------------------------------------------------------------
// Properties as objects, the rest of the element protocol, and the events a
// window takes itself.

SmartPtr<AEValue> CWindow::GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) {
    // The counterpart of GetPropertyData that gives objects instead of data, with the same rule
    // for a missing document. A missing selection raises nothing here and is left to MAEWindow.
    switch (prop) {
        case 'ADoc':
        case 'docu':
            if (!fCurrentDocument) {
                if (flags & kQuiet)
                    return {};
                RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
            }
            return SmartPtr<AEValue>(fCurrentDocument);
        case 'ctxt':
            return GetTextObject(flags);
        case kPropSelection:
        case kPropUserSelection:
            if (SmartPtr<AEValue> selection = GetSelection())
                return selection;
            break;
        default:
            break;
    }
    return MAEWindow::GetProperty(prop, flags, context, requested);
}

bool CWindow::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                             void* context) {
    return SetPropertyPtrViaDesc(prop, data, size, type, flags, context);
}

// The result may be null: HandleEvent raises an error then, and GetProperty falls back to
// MAEWindow.
SmartPtr<AEValue> CWindow::GetSelection() { return fViewManager.CopyFocusSelectionObject(); }

int CWindow::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                TAEServerEvent* event) {
    const DescType cls = state.key.desiredClass;
    if (IsTextClass(cls)) {
        SmartPtr<AEValue> text = GetTextObject(flags);
        return text ? text->ResolveAllElements(state, flags, location, event) : kAEValueStatusNoSuchObject;
    }
    if (IsDocumentClassCode(cls)) {
        // The list is handed over even when it is empty, so asking for every document of a window
        // without one still yields a list.
        SmartPtr<TAETargetList> documents = TAETargetList::New(cls, this);
        const long count = HasDocumentOfClass(cls);
        for (long index = 1; index <= count; ++index) {
            SmartPtr<MAEDocument> document = GetDocument(cls, index);
            if (document)
                documents->SetValueAt(-1, document.Get());
        }
        return state.SetValue(documents.Get(), kAEKindObject | kAEKindList);
    }
    return MAEWindow::ResolveAllElements(state, flags, location, event);
}

int CWindow::ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                          AEFlags flags, AEResolveState* location, TAEServerEvent* event) {
    if (IsTextElementClass(state.key.desiredClass)) {
        SmartPtr<AEValue> text = GetTextObject(flags);
        return text ? text->ResolveRange(start, stop, state, flags, location, event) : kAEValueStatusNoSuchObject;
    }
    return MAEWindow::ResolveRange(start, stop, state, flags, location, event);
}

int CWindow::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                              TAEServerEvent* event) {
    // 'dspL' is not among the classes inserted through the text, although it can be counted and
    // resolved; it goes to MAEWindow.
    const DescType cls = target.key.desiredClass;
    if (cls == 'cha ' || cls == 'clin' || cls == 'cwor') {
        SmartPtr<AEValue> text = GetTextObject(flags);
        return text ? text->InsertAtLocation(target, location, flags, event) : kAEValueStatusNotHandled;
    }
    return MAEWindow::InsertAtLocation(target, location, flags, event);
}

// Text goes by itself; what it leaves, and everything else, as for any value.
int CWindow::Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) {
    const int status = DeleteNamedText(target, flags, event, location);
    return status != kAEValueStatusNotHandled ? status : MAEWindow::Delete(target, flags, event, location);
}

// The window is the target when the event names it, also when the
// application hands it the event before the delivery.
bool CWindow::IsTargetOfSetData(const AEResolveState& target) {
    if (target.IsSelfTarget(this))
        return true;
    // With a property form the event names a property of the window and not the window itself.
    // Taking it as the target would replace the text instead of setting that property.
    const DescType form = target.key.keyForm;
    return target.resolved.Get() == this && form != formPropertyID && form != kFormUserProperty;
}

// Setting the data of a window replaces its contents: the value goes through SetProperty to the
// text object. Other targets are left to MAEWindow.
int CWindow::HandleSetData(TAEServerEvent& event, AEResolveState& target) {
    if (!IsTargetOfSetData(target))
        return MAEWindow::HandleSetData(event, target);
    CAETempDesc data;
    CAERecord::Over(event.GetEvent()).GetParamDesc(kPropData, data, typeWildCard, 0);
    // The check for parameters nobody has read comes after the data is fetched, so that the data
    // does not count as missed, and before the text is changed.
    event.CheckForMissedParams();
    if (!SetProperty(kPropContents, data, kAEFlagFromScript, nullptr))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    return kAEValueStatusDone;
}

namespace {

// The message for saving or reverting a window that shows several documents.
constexpr SInt16 kWindowErrorStrings = 207;
constexpr SInt16 kSeveralDocumentsMessage = 5;

}  // namespace

int CWindow::HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) {
    // An event that does not name the window itself is reported as not handled, so the caller can
    // try elsewhere. HandleRevertEvent does the same.
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    if (HasDocumentOfClass(kClassDocument) >= 2)
        RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kWindowErrorStrings, kSeveralDocumentsMessage);
    return MAEWindow::HandleSaveEvent(event, target);
}

void CWindow::ChooseDefaultSaveFile(TAEServerEvent* event, AEFileRecord& out) {
    if (CDocument* document = GetCurrentDocument()) {
        document->ChooseDefaultSaveFile(event, out);
        // Gives back the reference that GetCurrentDocument returned. Without a document, out is
        // left untouched.
        document->Release();
    }
}

int CWindow::HandleRevertEvent(TAEServerEvent& event, AEResolveState& target) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    if (HasDocumentOfClass(kClassDocument) >= 2)
        RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kWindowErrorStrings, kSeveralDocumentsMessage);
    if (!fCurrentDocument)
        return MAEWindow::HandleRevertEvent(event, target);
    // The document reverts, as if the event had named it.
    SmartPtr<CDocument> document(fCurrentDocument);
    // The target is rewritten before the document sees it. If the window was the container, the
    // application takes its place, because the document is now addressed directly and not as part
    // of this window.
    target.resolved = document.Get();
    if (target.container.Get() == this)
        target.container = AEValue::GetApplication(0);
    return document->HandleEvent(event, target, event.GetResolutionFlags(), nullptr);
}

// Takes over the properties of another value by applying its record through SetProperty. A value
// that gives no record changes no property.
void CWindow::SetAllPropertiesFrom(AEValue* value) {
    if (value) {
        CAETempDesc record;
        value->GetAllProperties(record, kQuiet, nullptr, 0);
        if (record.Ptr()->descriptorType == typeAERecord)
            SetProperty(kPropAllProperties, *record.Ptr(), 0, nullptr);
    }
    DocumentTextView* view = GetFocusTextView();
    CTextStorage* storage = view ? view->GetTextStorage() : fCurrentDocument ? fCurrentDocument->GetTextStorage()
                                                                             : nullptr;
    // The undo history is cleared even when value is null or gave no record. The storage is that
    // of the focus view or, without a view, of the current document.
    if (storage)
        storage->ClearUndo();
}
