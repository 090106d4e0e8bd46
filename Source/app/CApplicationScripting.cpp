// CApplication: the application's own share of the scripting object model:
// its selection and clipboards (the six clipboards are its elements), a list
// of text ranges of one document as one selection, the deletion of texts
// and the saving of an open file that reach it, and the edit commands that
// reach it, which the focus window's text carries out.

#include "app/CApplication.h"
#include "browser/OFBNController.h"
#include "app/ScriptPalettes.h"

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "editingwindow/NavigationPalettes.h"
#include "windows/CWindowListFloater.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEServerEvent.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/MAEDocManager.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "textview/CAEClipboard.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

namespace {

// A window a maker answered with +1, held: the maker's count is let go.
SmartPtr<CWindow> TakeMadeWindow(CWindow* made) {
    SmartPtr<CWindow> window(made);
    if (made)
        TObjectRelease(made);
    return window;
}

constexpr DescType kPropCurrentClipboard = 'ACli';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropSelection = 'sele';

constexpr OSStatus kSeveralRangesRefusedErr = 13203;

// A view takes several selected ranges unless it wraps its lines.
bool AcceptsSeveralRanges(DocumentTextView* view) {
    auto* textView = dynamic_cast<CTextView*>(view);
    return !textView || !textView->GetWrapInfo().softWrap;
}

// The text an item of a list of ranges names: an object specifier of a text
// range (errAENoSuchObject when it names nothing); null for anything else.
SmartPtr<CAEText> TextRangeItem(const CAEList& list, long index) {
    CAEDesc item;
    list.GetNthDesc(index, item, typeWildCard, 0);
    if (item.GetType() != typeObjectSpecifier)
        return {};
    SmartPtr<AEValue> value = AEValueFromSpecifier(*item.Ptr());
    if (!value)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return SmartPtr<CAEText>(dynamic_cast<CAEText*>(value.Get()));
}

// The file reference a save event's direct object holds ('alis', 'fsrf' or 'fss ').
bool DirectFileReference(const TAEServerEvent& event, FSRef* ref) {
    CAEDesc given;
    if (!CAERecord::Over(event.GetEvent()).GetParamDesc(keyDirectObject, given, typeWildCard, kAEFlagQuiet))
        return false;
    const DescType type = given.GetType();
    if (type != typeAlias && type != typeFSRef && type != typeFSS)
        return false;
    CAEDesc coerced;
    if (AECoerceDesc(given.Ptr(), typeFSRef, coerced.Ptr()) != noErr ||
        AEGetDescData(coerced.Ptr(), ref, sizeof *ref) != noErr)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    return true;
}

// The selection over the ranges the list's specifiers name; empty when an
// item is no text range or lies in another document.
SmartPtr<AEValue> MakeSelectionOfRanges(const AEDesc& items) {
    const CAEList& list = CAEList::Over(items);
    const long count = list.CountItems();
    CRangeList ranges;
    SmartPtr<CAEText> first;
    SmartPtr<AEValue> document;
    for (long index = 1; index <= count; ++index) {
        SmartPtr<CAEText> text = TextRangeItem(list, index);
        if (!text)
            return {};
        SmartPtr<AEValue> container = text->GetContainer(0);
        if (index == 1) {
            first = text;
            document = container;
        }
        if (!container || container.Get() != document.Get())
            return {};
        long start = 0, end = 0;
        text->GetRange(&start, &end);
        if (OSErr err = ranges.AddRange(SInt32(start), SInt32(end)))
            RaiseOSErr(CODE_LOCATION, err);
    }
    // The view the texts were found through, else the one showing the document.
    auto* textDocument = dynamic_cast<CTextDocument*>(document.Get());
    DocumentTextView* view = first ? first->GetView() : nullptr;
    if (!view && textDocument)
        view = textDocument->GetActiveView();
    if (!view)
        return {};
    if (count > 1 && !AcceptsSeveralRanges(view))
        RaiseOSErr(CODE_LOCATION, kSeveralRangesRefusedErr);
    return SmartPtr<AEValue>(new TAETextSelectionRange(1, view, &ranges, document.Get()));
}

bool IsEditCommand(const TAEServerEvent& event) {
    const DescType cls = event.GetEventClass();
    const DescType id = event.GetEventID();
    if (cls == 'misc')
        return id == 'PstC' || id == 'copy' || id == 'cut ' || id == 'past' || id == 'redo' || id == 'undo';
    return cls == 'Q*lt' && (id == 'ClrU' || id == 'ECpy');
}

}  // namespace

CWindow* CApplication::GetFocusWindow() {
    WindowRef window = IsInBackground() ? GetFrontWindowOfClass(kDocumentWindowClass, true) : GetUserFocusWindow();
    return window ? GetCWindowFromWindowRef(window) : nullptr;
}

SmartPtr<AEValue> CApplication::GetSelection() {
    CWindow* window = GetFocusWindow();
    return window ? window->GetSelection() : SmartPtr<AEValue>();
}

SmartPtr<AEValue> CApplication::GetClipboard() { return SmartPtr<AEValue>(new CAEClipboard()); }

int CApplication::ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) {
    if (prop == kPropCurrentClipboard)
        return state.SetValue(GetClipboard().Get(), 23);
    if (prop == kPropUserSelection || prop == kPropSelection) {
        SmartPtr<AEValue> selection = GetSelection();
        return state.SetValue(selection ? selection.Get() : GetClipboard().Get(), 23);
    }
    // The navigation palettes and the character inspector, made on first use.
    if (SmartPtr<CWindow> palette = GetPaletteFloater(prop))
        return state.SetValue(palette.Get(), 23);
    // The Scripts and Text Filters palettes, made on first use.
    if (SmartPtr<CWindow> palette = GetScriptPaletteForProperty(prop))
        return state.SetValue(palette.Get(), 23);
    // The windows palette and the Open File by Name window, made on first use.
    if (prop == 'Wlst')
        return state.SetValue(TakeMadeWindow(GetWindowListFloater()).Get(), 23);
    if (prop == 'OFBN')
        return state.SetValue(TakeMadeWindow(GetOpenFileByNameWindow()).Get(), 23);
    if (IsWindowProperty(prop) || prop == '!Qlt')
        return ResolveWindowProperty(prop, state, flags);
    return MAEApplication::ResolvePropertyKey(prop, state, flags);
}

DescType CApplication::FindTarget(TAEServerEvent& event, AEResolveState& target, AEFlags flags) {
    const DescType keyword = AEDispatcher::FindTarget(event, target, flags);
    if (keyword != keyDirectObject || target.GetDataKeyType() != typeAEList || target.container.Get() != this)
        return keyword;
    SmartPtr<AEValue> selection = MakeSelectionOfRanges(target.key.keyData);
    if (!selection)
        return keyword;  // each item on its own
    // The selection is the target, as an object named by a specifier would be.
    target.Reset();
    target.container = selection;
    target.key.SetSelfForm();
    return keyword;
}

int CApplication::Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) {
    const int status = DeleteNamedText(target, flags, event, location);
    return status != kAEValueStatusNotHandled ? status : MAEApplication::Delete(target, flags, event, location);
}

int CApplication::HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) {
    FSRef file;
    if (DirectFileReference(event, &file)) {
        AEValue* document = nullptr;
        if (!FindOpenDocumentByFSRef(&file, &document) || !document)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        SmartPtr<AEValue> held(document);
        TObjectRelease(document);
        target.SetValue(document, kAEKindObject | kAEKindSingle);
        return kAEValueStatusDeliver;
    }
    return MAEApplication::HandleSaveEvent(event, target);
}

int CApplication::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                  TAEServerEvent* event) {
    if (state.key.desiredClass == CAEClipboard::kClass) {
        SmartPtr<AEValue> clipboard(new CAEClipboard(index));  // -1728 outside 1-6
        return state.SetValue(clipboard.Get(), kAEKindObject | kAEKindSingle);
    }
    return MAEApplication::ResolveIndexKey(index, state, flags, location, event);
}

int CApplication::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                     TAEServerEvent* event) {
    if (state.key.desiredClass == CAEClipboard::kClass)
        return state.SetValue(CAEClipboard::MakeAllClipboardsList().Get(), kAEKindObject | kAEKindList);
    return MAEApplication::ResolveAllElements(state, flags, location, event);
}

int CApplication::HandleEditCommandEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                         AEResolveState* location) {
    if (!IsEditCommand(event) || !target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    CWindow* window = GetCWindowFromWindowRef(GetUserFocusWindow());
    if (!window)
        return kAEValueStatusNotHandled;
    SmartPtr<AEValue> text = window->GetTextObject(kAEFlagQuiet);
    return text ? text->HandleEvent(event, target, flags, location) : kAEValueStatusNotHandled;
}
