/*
 * Carries out the open, print, close, save, revert and select Apple events for scriptable objects,
 * and runs the save panel and close sheet they may need. HandleEvent picks a handler by event
 * class and ID; the handler checks that the event targets this object, then calls virtual
 * operations, many of whose base versions do nothing or refuse. An object has at most one save
 * panel and one close sheet up, tracked by savePanel and closeSheetHandler, which must be cleared
 * before the next can start. SendCloseEvent and SendSaveEvent build events that address the object
 * by its unique ID.
 */
#include "scripting/MAEOpenableObject.h"

#include "AppKit/SavePanel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/CTempAppleEvent.h"
#include "scripting/MAEApplication.h"
#include "scripting/MAEDocument.h"
#include "scripting/StSaveQuestion.h"
#include "scripting/TAEServerEvent.h"

#include <filesystem>
#include <memory>

namespace {

constexpr DescType kClassOpenable = 'coob';
constexpr DescType kClassDocument = 'docu';
constexpr DescType kPropID = 'ID  ';
constexpr DescType kPropName = 'pnam';
constexpr DescType kPropContainer = 'ctnr';
constexpr DescType kPropSelection = 'sele';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropModified = 'imod';
constexpr SInt16 kCloseSheetStrings = 202;  // 1: the question about a name, 2: the explanation

// Last ID handed out, shared by all openable objects in the process; InitIdentity adds one before
// use, so the first object gets 1.
UInt32 gLastUniqueID = 0;
// Turns a window's scripting object into the CWindow a sheet hangs on. While it is null,
// GetSheetParentWindow finds no window and ConfirmCloseAsync answers paramErr when it would have
// to ask.
AESheetWindowResolver gSheetWindowResolver = nullptr;

const AERecord& ServedEventRecord(TAEServerEvent* event) { return event->GetEvent(); }

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

bool ApplicationIsQuitting() {
    auto* application = dynamic_cast<MAEApplication*>(AEValue::GetApplication(0).Get());
    return application && application->IsQuitting();
}

}  // namespace

void SetSheetWindowResolver(AESheetWindowResolver resolver) { gSheetWindowResolver = resolver; }

MAEOpenableObject::MAEOpenableObject() { InitIdentity(); }

MAEOpenableObject::~MAEOpenableObject() = default;

void MAEOpenableObject::InitIdentity() {
    uniqueID = ++gLastUniqueID;
    closeScriptRan = false;
}

// Drops the sheet state before the base finalizes, so a command arriving later finds
// closeSheetHandler false and gets eventNotHandledErr instead of reaching a stale completion.
void MAEOpenableObject::Finalize() {
    closeSheetHandler = false;
    closeSheetCompletion = nullptr;
    closeSheetContext = nullptr;
    TObject::Finalize();
}

// Sets only the class and ID key; the event senders below put the container into the specifier
// first with MakeContainerSpecifier.
bool MAEOpenableObject::MakeUniqueIDSpecifier(CAEObjectSpecifier& inout) {
    inout.SetKeyLong(GetClass(), formUniqueID, long(uniqueID));
    return true;
}

// --- Event handlers -------------------------------------------------------------

int MAEOpenableObject::HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    event.CheckForMissedParams();
    event.SetReplyType(typeObjectSpecifier, 0x8000);
    bool done = print ? Print(&event) : Open(&event);
    // Open and Print report failure by returning false, which the script sees as errAEEventFailed.
    // The base Print returns false, so printing fails until a subclass overrides it.
    if (!done)
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    return kAEValueStatusDone;
}

// Closes in three steps: ConfirmClose decides whether to go on, a needed save runs next, and
// CloseAfterEvent comes last. A failed or cancelled save leaves this method before the closing
// step.
int MAEOpenableObject::HandleCloseEvent(TAEServerEvent& event, AEResolveState& target, bool /*quitting*/) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    AEFileRecord file;
    int option = AEGetFileParameter(event.GetEvent(), file);
    AEFileRecord* fileOrNull = file.IsSet() ? &file : nullptr;
    bool saving = false;
    switch (ConfirmClose(option, fileOrNull, &event)) {
        case kAEAnswerDontSave:
            option = kAESaveOptionDontSave;
            break;
        case kAEAnswerSave:
            saving = NeedsSaving();
            break;
        case kAEAnswerCancel:
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        // Unlike Cancel, which raises userCanceledErr, this answer ends the close with a status
        // and no error.
        case kAEAnswerStopQuietly:
            return kAEValueStatusCancelled;
        default:
            break;
    }
    event.CheckForMissedParams();
    if (saving) {
        int resolved = ResolveSaveOption(option, fileOrNull, &event);
        if (resolved == kAEAnswerStopQuietly)
            return kAEValueStatusCancelled;
        if (resolved == kAEAnswerCancel)
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        if (resolved != kAEAnswerDontSave && !SaveForClose(fileOrNull, &event))
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        // The save question is settled by now, either way. Passing the don't-save option makes the
        // base Close return true at once instead of resolving the option and saving a second time.
        option = kAESaveOptionDontSave;
    }
    if (!CloseAfterEvent(option, &event))
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    return kAEValueStatusDone;
}

int MAEOpenableObject::HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    AEFileRecord file;
    AEGetFileParameter(event.GetEvent(), file);
    int answer = kAEAnswerSave;
    // A missing file is filled in two stages: a subclass may supply one in ChooseDefaultSaveFile,
    // and the panel runs only if that leaves the record unset.
    if (!file.IsSet()) {
        ChooseDefaultSaveFile(&event, file);
        if (!file.IsSet())
            answer = RunModalSavePanel(&event, file);
    }
    if (answer != kAEAnswerSave)
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    try {
        if (!Save(&file, &event))
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    } catch (Exception& e) {
        // A save this program asked for without waiting (Save As, the window
        // list) has nobody to read the failure: the user is told here.
        if (event.GetReply().descriptorType == typeNull && AEEventIsFromOwnProcess(event))
            e.Display();
        throw;
    }
    return kAEValueStatusDone;
}

int MAEOpenableObject::HandleRevertEvent(TAEServerEvent& event, AEResolveState& target) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    // 0 means revert without asking and is also what an event without 'revo' gets; 2 means 'ask '.
    // The base ConfirmRevert goes ahead on 0 and answers Cancel on 2.
    int option = 0;
    const CAERecord& params = CAERecord::Over(ServedEventRecord(&event));
    if (params.HasKey('revo')) {
        OSType value = params.GetEnum('revo', 0, kAEFlagQuiet | kAEFlagCoercionQuiet);
        if (value == 'ask ')
            option = 2;
        else if (value != 'yes ')
            RaiseOffendingKeywordError(CODE_LOCATION, 'revo', errAEEventFailed);
    }
    AEFileRecord file;
    // The answer codes are shared with saving: here Save means go ahead and revert, DontSave means
    // keep the current contents, which still counts as a completed event, and Cancel raises an
    // error to the sender.
    switch (ConfirmRevert(option, &file, &event)) {
        case kAEAnswerDontSave:
            return kAEValueStatusDone;
        case kAEAnswerSave:
            if (!Revert(&file, &event))
                RaiseOSErr(CODE_LOCATION, errAEEventFailed);
            return kAEValueStatusDone;
        case kAEAnswerCancel:
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        default:
            return kAEValueStatusNotHandled;
    }
}

int MAEOpenableObject::HandleSelectEvent(TAEServerEvent& /*event*/, AEResolveState& target) {
    // Compares the resolved object directly where the other handlers call IsSelfTarget, so only a
    // specifier resolved to this very object is accepted.
    if (target.resolved.Get() != this)
        return kAEValueStatusNotHandled;
    if (!Select())
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    return kAEValueStatusDone;
}

// --- Operations ---------------------------------------------------------------------

bool MAEOpenableObject::Open(TAEServerEvent* event) {
    if (!event)
        return true;
    CAETempDesc properties;
    const CAERecord& params = CAERecord::Over(ServedEventRecord(event));
    // The open event may carry a record of properties, applied together through pAll. A missing or
    // null record is no error, and Open still answers true.
    if (params.GetParamDesc(keyAEPropData, properties, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet) &&
        !properties.IsNull())
        SetProperty(pAll, properties, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr);
    return true;
}

bool MAEOpenableObject::Print(TAEServerEvent*) { return false; }

// Returns true when the object may close and false when the save failed; the base tears nothing
// down. Its ResolveSaveOption turns the ask option into Cancel, so Close then raises
// userCanceledErr unless a subclass overrides that.
bool MAEOpenableObject::Close(int savingOption, TAEServerEvent* event) {
    if (savingOption == kAESaveOptionDontSave)
        return true;
    AEFileRecord file;
    switch (ResolveSaveOption(savingOption, &file, event)) {
        case kAEAnswerSave:
            return Save(&file, event);
        case kAEAnswerCancel:
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        default:
            return true;
    }
}

bool MAEOpenableObject::Save(AEFileRecord*, TAEServerEvent*) { return false; }
bool MAEOpenableObject::Revert(AEFileRecord*, TAEServerEvent*) { return false; }
bool MAEOpenableObject::Select() { return false; }

// With fewer than two documents inside, the object's own IsDirty answers. With two or more the
// answer is true without looking at them, unless the application is quitting or
// AsksBeforeClosingDocuments is false; then each document's 'imod' is read until one is true.
bool MAEOpenableObject::HasUnsavedChanges() {
    long count = CountElements(kClassDocument, 0, 0);
    if (count < 2)
        return IsDirty();
    if (!ApplicationIsQuitting() && AsksBeforeClosingDocuments())
        return true;
    for (long index = 1; index <= count; ++index) {
        SmartPtr<AEValue> document = GetElement(index, kClassDocument, 0);
        if (!document)
            TObject::NilObjectReference();
        if (document->GetBooleanProperty(kPropModified, 0, false))
            return true;
    }
    return false;
}

int MAEOpenableObject::ConfirmClose(int savingOption, AEFileRecord*, TAEServerEvent*) {
    return savingOption == kAESaveOptionDontSave ? kAEAnswerDontSave : kAEAnswerSave;
}

// Reports the decision through completion, which is called before this method returns. A status
// other than noErr means that it was not called and the caller has no answer.
OSStatus MAEOpenableObject::ConfirmCloseAsync(int savingOption, AECloseCompletion completion,
                                              MAEOpenableObject* context) {
    // An unchanged object has nothing to ask about, so even the ask option becomes don't-save and
    // no sheet is shown.
    if (!IsDirty())
        savingOption = kAESaveOptionDontSave;
    if (!context || !completion) {
        closeScriptRan = false;
        return paramErr;
    }
    SmartPtr<MAEOpenableObject> held(context);
    if (savingOption != kAESaveOptionAsk) {
        completion(savingOption == kAESaveOptionSave ? kAEAnswerSave : kAEAnswerDontSave, context);
        return noErr;
    }
    auto name = Adopt(CopyDisplayName());
    if (!name)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    OSStatus result = paramErr;
    // The close sheet hangs on the object's window; an object without one
    // cannot be asked this way.
    if (CWindow* window = GetSheetParentWindow()) {
        auto format = Adopt(CFStringCreateFromStringListResource(nullptr, kCloseSheetStrings, 1));
        auto explanation = Adopt(CFStringCreateFromStringListResource(nullptr, kCloseSheetStrings, 2));
        // String 1 is a format that takes the object's name; if no message can be made from it,
        // the sheet shows the bare name.
        auto message = Adopt(format ? CFStringCreateWithFormat(nullptr, nullptr, format, name.Get()) : nullptr);
        result = ShowStandardCloseSheet(nullptr, message ? message : name, explanation, window, completion, context);
    }
    if (result != noErr)
        closeScriptRan = false;
    return result;
}

// The base asks nobody, so the ask option, like an unknown one, resolves to Cancel. A subclass has
// to override this before asking can lead to a save.
int MAEOpenableObject::ResolveSaveOption(int savingOption, AEFileRecord*, TAEServerEvent*) {
    switch (savingOption) {
        case kAESaveOptionSave:
            return kAEAnswerSave;
        case kAESaveOptionDontSave:
            return kAEAnswerDontSave;
        default:
            return kAEAnswerCancel;
    }
}

int MAEOpenableObject::ConfirmRevert(int option, AEFileRecord*, TAEServerEvent*) {
    return option != 0 ? kAEAnswerCancel : kAEAnswerSave;
}

bool MAEOpenableObject::IsOpen() { return true; }
bool MAEOpenableObject::IsDirty() { return false; }

bool MAEOpenableObject::GetName(CAEDesc& out) {
    auto name = Adopt(CopyDisplayName());
    if (!name)
        return false;
    out.SetCFString(name);
    return true;
}

CFStringRef MAEOpenableObject::CopyDisplayName() { return nullptr; }
CFStringRef MAEOpenableObject::CopySuggestedTitle() { return nullptr; }

bool MAEOpenableObject::SetNameFromDesc(const AEDesc& desc) {
    // If the conversion fails without giving a reason, err is still noErr; the general Core
    // Foundation error is raised then, so the failure does not go out as code 0.
    OSErr err = noErr;
    auto name = Adopt(CFStringCreateWithAEDesc(nullptr, &desc, &err));
    if (!name)
        RaiseOSErr(CODE_LOCATION, err ? err : coreFoundationUnknownErr);
    return SetName(name);
}

bool MAEOpenableObject::SetName(CFStringRef) { return false; }
SmartPtr<AEValue> MAEOpenableObject::GetSelection() { return {}; }
bool MAEOpenableObject::SetSelection(const AEDesc&) { return false; }
// A scripted close goes through NeedsSaving, SaveForClose and CloseAfterEvent, so a subclass can
// change how it behaves without changing IsDirty, Save or Close.
bool MAEOpenableObject::NeedsSaving() { return IsDirty(); }
bool MAEOpenableObject::SaveForClose(AEFileRecord* file, TAEServerEvent* event) { return Save(file, event); }
bool MAEOpenableObject::CloseAfterEvent(int savingOption, TAEServerEvent* event) {
    return Close(savingOption, event);
}
bool MAEOpenableObject::AsksBeforeClosingDocuments() { return true; }
void MAEOpenableObject::CloseSheetAnswered(int) {}
CFStringRef MAEOpenableObject::CopyPreferredFilenameExtension() { return nullptr; }
CFArrayRef MAEOpenableObject::CopyAllowedFileTypes() { return nullptr; }
CFStringRef MAEOpenableObject::CopyDefaultSaveName() { return nullptr; }
CFURLRef MAEOpenableObject::CopyDefaultSaveDirectory() { return nullptr; }
void MAEOpenableObject::GetSaveOptions(AERecord&) {}
void MAEOpenableObject::ApplySaveOptions(const AERecord&) {}
void MAEOpenableObject::ChooseDefaultSaveFile(TAEServerEvent*, AEFileRecord&) {}
// A window object is resolved directly and a document by its first window, which the directory
// counts from the front. Another kind of object, or a document shown in no window, gives null.
CWindow* MAEOpenableObject::GetSheetParentWindow() {
    if (!gSheetWindowResolver)
        return nullptr;
    if (IsKindOfClass('cwin'))
        return gSheetWindowResolver(this);
    if (auto* document = dynamic_cast<MAEDocument*>(this); document && IsKindOfClass(kClassDocument)) {
        SmartPtr<AEValue> window = document->GetNthWindow('cwin', 1);
        return window ? gSheetWindowResolver(window.Get()) : nullptr;
    }
    return nullptr;
}

// --- The save panel -----------------------------------------------------------------

AESavePanelDelegate* AESavePanelDelegate::initWithObject(MAEOpenableObject* object) {
    // The delegate keeps its object alive; this Retain is balanced by the Release in the
    // destructor, so call it once per delegate.
    _object = object;
    if (_object)
        _object->Retain();
    return this;
}

AESavePanelDelegate::~AESavePanelDelegate() {
    if (_object)
        _object->Release();
}

namespace {

bool HasPrefix(CFStringRef text, CFStringRef prefix) {
    CFIndex length = CFStringGetLength(prefix);
    if (CFStringGetLength(text) < length)
        return false;
    auto head = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length)));
    return head && CFStringCompare(head, prefix, 0) == kCFCompareEqualTo;
}

// The chosen file becomes the panel's folder and name.
bool ChoosePanelPath(AESavePanel& panel, const std::string& path) {
    // Splits an absolute path into the panel's two fields: /tmp/notes.txt gives folder /tmp and
    // name notes.txt. A relative path, or one ending in a slash and so without a file name, is
    // refused before the panel is touched.
    const std::filesystem::path chosen(path);
    if (!chosen.is_absolute() || !chosen.has_filename())
        return false;
    const std::string folder = chosen.parent_path().string();
    panel.directoryURL = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(folder.data()), CFIndex(folder.size()), true));
    panel.nameFieldStringValue = Adopt(CFStringCreateWithUTF8(chosen.filename().string()));
    return panel.directoryURL && panel.nameFieldStringValue;
}

}  // namespace

// Returns a button index, 0 for Save and 1 for Cancel as PrepareSavePanel numbers them. With a
// responder installed, or a display that cannot answer, the question goes to AskModalQuestion;
// otherwise the file panel runs, and a dismissed panel or unusable path counts as Cancel.
int AskSavePanel(AESavePanel& panel, const std::string& title) {
    panel.question.directory = _CFURLGetFileSystemPath(panel.directoryURL);
    // The callback refers to the panel that stores it, so the panel must not be copied or
    // destroyed while the question can still be answered.
    panel.question.choosePath = [&panel](const std::string& path) { return ChoosePanelPath(panel, path); };
    if (ModalResponderInstalled() || !DisplayCanAnswerModalQuestions())
        return AskModalQuestion(panel.question);
    SavePanelChoice choice;
    if (!RunFileSavePanel(panel.question.directory, UTF8(panel.nameFieldStringValue), &choice, title) ||
        !ChoosePanelPath(panel, choice.path))
        return panel.question.cancelButton;
    return panel.question.defaultButton;
}

CFURLRef AESavePanel::CopyURL() const {
    // The null result makes ReadChosenFile leave its record unset, which both panel runners treat
    // as a cancel.
    if (!directoryURL || !nameFieldStringValue || CFStringGetLength(nameFieldStringValue) == 0)
        return nullptr;
    return CFURLCreateCopyAppendingPathComponent(nullptr, directoryURL, nameFieldStringValue, false);
}

AESavePanelDelegate* MAEOpenableObject::CreateSavePanelDelegate() { return nullptr; }
void MAEOpenableObject::ConfigureSavePanelDelegate(AESavePanelDelegate*, const AERecord&) {}
void MAEOpenableObject::ReadSavePanelDelegate(AESavePanelDelegate*, AERecord&) {}

void MAEOpenableObject::ConfigureSavePanel(CFStringRef name, AESavePanel* panel) {
    auto chosen = name ? ObjectRef<CFStringRef>(name) : Adopt(CopyDefaultSaveName());
    if (!chosen || !panel)
        return;
    panel->nameFieldStringValue = chosen;
    auto types = Adopt(CopyAllowedFileTypes());
    // The user is held to the listed type only when there is exactly one and it has this prefix;
    // with two types, or one with another prefix, other file types are allowed.
    bool restricted = types && CFArrayGetCount(types) == 1 &&
                      HasPrefix(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, 0)), CFSTR("com.orvane."));
    panel->allowedFileTypes = restricted ? types : nullptr;
    panel->allowsOtherFileTypes = !restricted;
    panel->extensionHidden = false;
}

// Fills the panel from the subclass hooks and returns the delegate, or null if the subclass has
// none. The caller sets question.kind itself and must call EndSavePanel afterwards, which releases
// the delegate.
AESavePanelDelegate* MAEOpenableObject::PrepareSavePanel(AESavePanel& panel) {
    AESavePanelDelegate* delegate = CreateSavePanelDelegate();
    if (delegate) {
        panel.accessoryView = delegate->accessoryView();
        CAETempRecord options;
        GetSaveOptions(options);
        ConfigureSavePanelDelegate(delegate, options);
        panel.delegate = delegate;
    }
    panel.directoryURL = Adopt(CopyDefaultSaveDirectory());
    // Runs before the question is built, because the informative text below is the name this call
    // puts into the panel.
    ConfigureSavePanel(nullptr, &panel);
    panel.question.title = "Save As:";
    panel.question.informativeText = UTF8(panel.nameFieldStringValue);
    panel.question.buttons = {"Save", "Cancel"};
    panel.question.defaultButton = 0;
    panel.question.cancelButton = 1;
    // From here the object counts as busy. The panel lives in the caller's stack frame, so this
    // pointer must be cleared before that frame ends.
    savePanel = &panel;
    return delegate;
}

void MAEOpenableObject::ReadChosenFile(AESavePanel& panel, AEFileRecord& file, AERecord& options) {
    auto chosen = Adopt(panel.CopyURL());
    if (!chosen)
        return;
    // The record becomes set here, which tells the callers that a file was chosen. Options are
    // read and applied only past this point, so a cancelled panel changes none.
    file.SetURL(const_cast<NSURL*>(chosen.Get()));
    ReadSavePanelDelegate(panel.delegate, options);
    ApplySaveOptions(options);
}

void MAEOpenableObject::EndSavePanel() {
    if (savePanel && savePanel->delegate) {
        savePanel->delegate->release();
        savePanel->delegate = nullptr;
    }
    savePanel = nullptr;
}

int MAEOpenableObject::RunModalSavePanel(TAEServerEvent* event, AEFileRecord& file) {
    if (savePanel)
        RaiseOSErr(CODE_LOCATION, kAESavePanelBusyErr);
    AESavePanel panel;
    panel.question.kind = ModalQuestion::Kind::panel;
    int answer = kAEAnswerCancel;
    try {
        PrepareSavePanel(panel);
        if (AskSavePanel(panel, "Save As") == 0) {
            CAETempRecord options;
            ReadChosenFile(panel, file, options);
            if (file.IsSet()) {
                // The panel's options are added to the event itself, so the Save that
                // HandleSaveEvent calls next can read them there with the script's own parameters.
                if (event)
                    CAERecord::Over(const_cast<AppleEvent&>(event->GetEvent())).MergeParams(options, false);
                answer = kAEAnswerSave;
            }
        }
    } catch (...) {
        EndSavePanel();
        throw;
    }
    EndSavePanel();
    return answer;
}

// Asks for a file and reports through completion later, on the main queue. After noErr a
// completion is due: a cancelled panel, or an exception already shown to the user, arrives as
// kAEAnswerCancel with null file and options. A refused call returns an error and does not call
// it.
OSStatus MAEOpenableObject::RunSavePanel(AESavePanelCompletion completion, void* context) {
    if (savePanel)
        return kAESavePanelBusyErr;
    if (!completion)
        return paramErr;
    // The object holds itself while the sheet is up; the deferred completion
    // holds it again until it has run.
    SmartPtr<MAEOpenableObject> self(this);
    AESavePanel panel;
    panel.question.kind = ModalQuestion::Kind::sheet;
    // Shared ownership keeps file and options alive until the queued block has run; the completion
    // gets raw pointers that it must not keep.
    auto file = std::make_shared<AEFileRecord>();
    auto options = std::make_shared<CAETempRecord>();
    bool chosen = false;
    try {
        PrepareSavePanel(panel);
        if (AskSavePanel(panel, "Save As") == 0) {
            ReadChosenFile(panel, *file, *options);
            chosen = file->IsSet();
        }
    } catch (Exception& e) {
        e.Display();
    }
    EndSavePanel();
    // The delay of 500 milliseconds on the main queue keeps the completion out of the caller's own
    // call. EndSavePanel has already run by then, so the completion can start another panel.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 500 * int64_t(NSEC_PER_MSEC)), dispatch_get_main_queue(),
                   [self, file, options, chosen, completion, context]() {
                       try {
                           if (chosen)
                               completion(kAEAnswerSave, file.get(), options->Ptr(), context);
                           else
                               completion(kAEAnswerCancel, nullptr, nullptr, context);
                       } catch (Exception& e) {
                           e.Display();
                       }
                   });
    return noErr;
}

// --- The close sheet --------------------------------------------------------------------

OSStatus MAEOpenableObject::ShowStandardCloseSheet(const AlertStdCFStringAlertParamRec* params, CFStringRef message,
                                                   CFStringRef explanation, CWindow* parent,
                                                   AECloseCompletion completion, MAEOpenableObject* context) {
    if (!parent || !completion)
        return paramErr;
    // This object may already have a sheet up, or the parent window may be showing a save question
    // for another object; either one refuses the call.
    if (closeSheetHandler || StSaveQuestion::IsUp(parent))
        return kAESavePanelBusyErr;
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.title = UTF8(message);
    question.informativeText = UTF8(explanation);
    auto text = [](CFStringRef given, const char* standard) { return given ? UTF8(given) : std::string(standard); };
    // The buttons of every save question of the program, in its one order.
    question.buttons = {text(params ? params->defaultText : nullptr, "Save"),
                        text(params ? params->otherText : nullptr, "Don\u2019t Save"),
                        text(params ? params->cancelText : nullptr, "Cancel")};
    question.defaultButton = 0;
    question.cancelButton = 2;
    question.caution = true;
    // Stored before the question is asked, because HandleCloseSheetCommand takes the completion
    // and context from these fields and does nothing while the flag is false.
    closeSheetCompletion = completion;
    closeSheetContext = context;
    closeSheetHandler = true;
    SmartPtr<MAEOpenableObject> self(this);
    int button = -1;
    {
        // The inner scope ends this object's lifetime before the answer is delivered, so a
        // completion can put another question on the same window.
        StSaveQuestion asking(parent);
        button = AskModalQuestion(question);
    }
    // In the same order as the buttons above: 0 is Save, 1 is Don't Save and 2 is Cancel. Change
    // both lists together.
    static const UInt32 kCommands[] = {kAECloseSheetSaveCommand, kAECloseSheetDontSaveCommand,
                                       kAECloseSheetCancelCommand};
    // A sheet dismissed without a button is cancelled.
    HandleCloseSheetCommand(button >= 0 && button < 3 ? kCommands[button] : kAECloseSheetCancelCommand);
    return noErr;
}

OSStatus MAEOpenableObject::HandleCloseSheetCommand(UInt32 commandID) {
    if (!closeSheetHandler)
        return eventNotHandledErr;
    // StopQuietly also marks an unknown command: CloseSheetAnswered still hears of it, but the
    // sheet state stays and the completion is not called.
    int answer = kAEAnswerStopQuietly;
    switch (commandID) {
        case kAECloseSheetCancelCommand:
            answer = kAEAnswerCancel;
            break;
        case kAECloseSheetDontSaveCommand:
            answer = kAEAnswerDontSave;
            break;
        case kAECloseSheetSaveCommand:
            answer = kAEAnswerSave;
            break;
        default:
            break;
    }
    CloseSheetAnswered(answer);
    if (answer == kAEAnswerStopQuietly)
        return eventNotHandledErr;
    closeSheetHandler = false;
    // The fields are copied and cleared before the call, so the completion can open a new close
    // sheet on this object without its state being wiped afterwards.
    AECloseCompletion completion = closeSheetCompletion;
    MAEOpenableObject* context = closeSheetContext;
    closeSheetCompletion = nullptr;
    closeSheetContext = nullptr;
    completion(answer, context);
    return noErr;
}

// Asks for the close by an Apple event, with saving for choice 0 and without for any other value.
// Failures are shown to the user here, whereas SendSaveEvent raises them to its caller.
void MAEOpenableObject::SendCloseEvent(int choice) {
    try {
        CAEObjectSpecifier specifier;
        MakeContainerSpecifier(specifier, 0, nullptr, nullptr);
        MakeUniqueIDSpecifier(specifier);
        OSType option = choice == 0 ? OSType('yes ') : OSType('no  ');
        OSErr err = AESendToSelfAsync('core', 'clos', kAEDontRecord, "'----':@, 'savo':enum(@)", specifier.Ptr(),
                                      Size(sizeof option), &option);
        if (err)
            RaiseOSErr(CODE_LOCATION, err);
    } catch (Exception& e) {
        e.Display();
    }
}

void MAEOpenableObject::SendSaveEvent(const AEFileRecord& file, const AERecord* options) {
    CAEObjectSpecifier specifier;
    MakeContainerSpecifier(specifier, 0, nullptr, nullptr);
    MakeUniqueIDSpecifier(specifier);
    OSErr err = noErr;
    CTempAppleEvent save('core', 'save', &err);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    save.BuildParameters("'----':@", specifier.Ptr());
    if (OSErr put = file.PutAsFileURLParam(save.Ptr(), 'kfil'))
        RaiseOSErr(CODE_LOCATION, put);
    // Stays false when options is null or has no usable 'SASt' entry, as the result of the lookup
    // is not needed; the save event carries the parameter either way.
    Boolean stationery = false;
    DescType type = 0;
    Size size = 0;
    if (options)
        AEGetKeyPtr(options, 'SASt', typeBoolean, &type, &stationery, sizeof stationery, &size);
    AEPutParamPtr(save.Ptr(), 'SASt', typeBoolean, &stationery, sizeof stationery);
    // No reply is requested, so the sender cannot read a failure of the save itself;
    // HandleSaveEvent displays it when the event came from this program.
    save.SendDiscardingReply(kAENoReply);
}

// --- AEValue ---------------------------------------------------------------------------

bool MAEOpenableObject::IsKindOfClass(DescType cls) {
    return cls == kClassOpenable || AEValue::IsKindOfClass(cls);
}

AEValueKind MAEOpenableObject::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindSingle; }

DescType MAEOpenableObject::ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested) {
    // A caller with no type preference gets a reference to the object, not its contents.
    if (desired == typeWildCard)
        return typeObjectSpecifier;
    return AEValue::ResolveRequestedType(desired, flags, requested);
}

SmartPtr<AEValue> MAEOpenableObject::GetContainer(OSErr errIfNone) { return AEValue::GetApplication(errIfNone); }

DescType MAEOpenableObject::ResolvePropertyType(DescType prop, DescType desired, AEFlags flags,
                                                AETypeList* requested) {
    switch (prop) {
        case kPropID:
            return typeSInt32;
        case kPropName:
            return typeUnicodeText;
        case kPropUserSelection:
        case kPropSelection:
            return typeObjectSpecifier;
        default:
            return AEValue::ResolvePropertyType(prop, desired, flags, requested);
    }
}

AEValueKind MAEOpenableObject::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                               AEFlags flags, void* context) {
    auto answer = [&](DescType type, int size, AEValueKind kind) {
        if (outType)
            *outType = type;
        if (outSize)
            *outSize = size;
        return kind;
    };
    if (prop == kPropContainer)
        return answer(typeObjectSpecifier, -1, 1);
    // The ID is delivered as a 32-bit integer, hence the fixed size of 4 bytes; keep this in step
    // with GetPropertyData.
    if (prop == kPropID)
        return answer(typeSInt32, 4, 7);
    return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType MAEOpenableObject::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                            void* context, AETypeList* requested) {
    // A returned type of 0 means no data, which is the answer for an object without a name or a
    // selection, as in the base class.
    switch (prop) {
        case kPropID:
            return out.SetSInt32(SInt32(uniqueID), typeSInt32);
        case kPropName:
            return GetName(out) ? out.GetType() : 0;
        case kPropUserSelection:
        case kPropSelection: {
            SmartPtr<AEValue> selection = GetSelection();
            return selection ? selection->GetData(out, desired, flags, requested) : 0;
        }
        default:
            return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
    }
}

bool MAEOpenableObject::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*,
                                         AEValue*) {
    CAETempDesc name;
    GetName(name);
    // inout is both the container going in and the finished specifier coming out, so the container
    // must be in it before the call.
    CAEObjectSpecifier::Create(inout, GetClass(), formName, name, inout);
    return true;
}

// Maps event codes to handlers. Print shares the open path with print set, and quit is handled as
// a close of this object. The handlers themselves answer not handled for another target; events
// not listed here go to AEValue.
int MAEOpenableObject::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                   AEResolveState* location) {
    DescType eventClass = event.GetEventClass();
    DescType eventID = event.GetEventID();
    if (eventClass == 'aevt' && eventID == 'odoc')
        return HandleOpenEvent(event, target, false);
    if (eventClass == 'aevt' && eventID == 'pdoc')
        return HandleOpenEvent(event, target, true);
    if (eventClass == 'aevt' && eventID == 'quit')
        return HandleCloseEvent(event, target, true);
    if (eventClass == 'core' && eventID == 'clos')
        return HandleCloseEvent(event, target, false);
    if (eventClass == 'core' && eventID == 'save')
        return HandleSaveEvent(event, target);
    if (eventClass == 'misc' && eventID == 'rvrt')
        return HandleRevertEvent(event, target);
    if (eventClass == 'misc' && eventID == 'slct')
        return HandleSelectEvent(event, target);
    return AEValue::HandleEvent(event, target, flags, location);
}
