#pragma once
// MAEOpenableObject: the scriptable base of everything a user or a script can
// open, close, save, revert or select (the application, documents, windows
// and their ranges). The standard events become fixed chains of virtual
// operations (confirm, resolve the saving option, save, close) whose base
// answers are conservative; derived classes fill them with real work.
//
// Every instance gets a serial number at construction (`uniqueID`, from 1,
// never reused while the process runs); it names the object in the
// specifiers made for closing it and answers the 'ID  ' property.
//
// Saving options ('savo'): 0 save, 1 do not save, 2 ask. Confirmation
// answers: 0 do not save, 1 save (or revert), 2 cancel, 3 stop quietly.
// Event handlers answer the resolution statuses: 0 done, 9 cancelled
// quietly, 12 not aimed at this object.
//
// Questions are asked through the modal-answers layer: the save panel is a
// panel question (a sheet question when it hangs on a window) offering the
// default name in the default folder; the close sheet is a sheet question whose
// buttons are the commands 'ok  ' (save), 'othr' (do not save) and 'not!'
// (cancel).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Dialogs.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEValue.h"

class CWindow;
class NSView;
class MAEOpenableObject;

// Carries one openable object (counted) to the save panel, and the view shown
// in the panel for its save options. Subclasses add their controls and values.
class AESavePanelDelegate : public NSObject {
public:
    AESavePanelDelegate() = default;
    // Retains the object; answers the delegate.
    AESavePanelDelegate* initWithObject(MAEOpenableObject* object);
    const char* className() const override { return "AESavePanelDelegate"; }

    NSView* accessoryView() const { return _accessoryView; }
    void setAccessoryView(NSView* view) { _accessoryView = view; }
    MAEOpenableObject* object() const { return _object; }
    // Plain assignment: no counting.
    void setObject(MAEOpenableObject* object) { _object = object; }

protected:
    ~AESavePanelDelegate() override;

private:
    NSView* _accessoryView = nullptr;  // not retained
    MAEOpenableObject* _object = nullptr;
};

// The save panel while it is up: what it shows and the question it is asked as.
struct AESavePanel {
    AESavePanel() = default;
    AESavePanel(const AESavePanel&) = delete;
    AESavePanel& operator=(const AESavePanel&) = delete;
    // The folder and name chosen (+1), or null when either is missing.
    CFURLRef CopyURL() const;

    ModalQuestion question;
    ObjectRef<CFStringRef> nameFieldStringValue;
    ObjectRef<CFArrayRef> allowedFileTypes;
    bool allowsOtherFileTypes = true;
    bool extensionHidden = false;
    ObjectRef<CFURLRef> directoryURL;
    NSView* accessoryView = nullptr;
    AESavePanelDelegate* delegate = nullptr;  // retained by the panel's runner
};

// Asks where to save: in the desktop's save dialog, titled, when a person can
// answer; otherwise the panel's question goes to the modal responder (which
// may choose a path through it), or is cancelled where nobody can answer.
// The chosen file becomes the panel's folder and name. The index of the
// question's button the answer stands for.
int AskSavePanel(AESavePanel& panel, const std::string& title);

// Confirmation answers.
enum : int {
    kAEAnswerDontSave = 0,
    kAEAnswerSave = 1,
    kAEAnswerCancel = 2,
    kAEAnswerStopQuietly = 3,
};

// Saving options.
enum : int {
    kAESaveOptionSave = 0,
    kAESaveOptionDontSave = 1,
    kAESaveOptionAsk = 2,
};

// A second save panel for the same object.
constexpr OSStatus kAESavePanelBusyErr = 13252;

using AECloseCompletion = void (*)(int answer, MAEOpenableObject* context);
// The window layer's answer to "which window of the framework is this
// scriptable value" (null when it is none); installed once windows exist.
using AESheetWindowResolver = CWindow* (*)(AEValue* value);
void SetSheetWindowResolver(AESheetWindowResolver resolver);
using AESavePanelCompletion = void (*)(int answer, const AEFileRecord* file, const AERecord* options, void* context);

// The close sheet's commands.
enum : UInt32 {
    kAECloseSheetSaveCommand = 'ok  ',
    kAECloseSheetDontSaveCommand = 'othr',
    kAECloseSheetCancelCommand = 'not!',
};


class MAEOpenableObject : public AEValue {
public:
    void Finalize() override;

    // --- Identity.
    UInt32 GetUniqueID() const { return uniqueID; }
    // inout := the element of class GetClass() with key 'ID  ' uniqueID inside inout.
    virtual bool MakeUniqueIDSpecifier(CAEObjectSpecifier& inout);

    // --- Event handlers.
    virtual int HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print);
    virtual int HandleCloseEvent(TAEServerEvent& event, AEResolveState& target, bool quitting);
    virtual int HandleSaveEvent(TAEServerEvent& event, AEResolveState& target);
    virtual int HandleRevertEvent(TAEServerEvent& event, AEResolveState& target);
    virtual int HandleSelectEvent(TAEServerEvent& event, AEResolveState& target);

    // --- Operations (events may be null: calls from the user interface).
    virtual bool Open(TAEServerEvent* event);
    virtual bool Print(TAEServerEvent* event);
    virtual bool Close(int savingOption, TAEServerEvent* event);
    virtual bool Save(AEFileRecord* file, TAEServerEvent* event);
    virtual bool Revert(AEFileRecord* file, TAEServerEvent* event);
    virtual bool Select();
    virtual bool HasUnsavedChanges();
    virtual int ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event);
    virtual OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context);
    virtual int ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event);
    virtual int ConfirmRevert(int option, AEFileRecord* file, TAEServerEvent* event);
    virtual bool IsOpen();
    virtual bool IsDirty();
    virtual bool Reserved1() { return false; }
    virtual bool GetName(CAEDesc& out);
    // +1 or null.
    virtual CFStringRef CopyDisplayName();
    virtual CFStringRef CopySuggestedTitle();
    virtual bool SetNameFromDesc(const AEDesc& desc);
    virtual bool SetName(CFStringRef name);
    virtual SmartPtr<AEValue> GetSelection();
    virtual bool SetSelection(const AEDesc& value);
    virtual bool NeedsSaving();
    virtual bool SaveForClose(AEFileRecord* file, TAEServerEvent* event);
    virtual bool CloseAfterEvent(int savingOption, TAEServerEvent* event);
    virtual bool AsksBeforeClosingDocuments();
    virtual void CloseSheetAnswered(int answer);
    // +1 or null / nil.
    virtual CFStringRef CopyPreferredFilenameExtension();
    virtual CFArrayRef CopyAllowedFileTypes();
    virtual CFStringRef CopyDefaultSaveName();
    virtual CFURLRef CopyDefaultSaveDirectory();
    // A new delegate (+1) or null.
    virtual AESavePanelDelegate* CreateSavePanelDelegate();
    virtual void ConfigureSavePanelDelegate(AESavePanelDelegate* delegate, const AERecord& options);
    virtual void ReadSavePanelDelegate(AESavePanelDelegate* delegate, AERecord& options);
    virtual void GetSaveOptions(AERecord& options);
    virtual void ApplySaveOptions(const AERecord& options);
    virtual void ChooseDefaultSaveFile(TAEServerEvent* event, AEFileRecord& out);

    // The save panel: 1 with the chosen file, 2 cancelled; raises kAESavePanelBusyErr when
    // a panel is up for this object already.
    int RunModalSavePanel(TAEServerEvent* event, AEFileRecord& file);
    // The save panel as a sheet on the object's window: kAESavePanelBusyErr when a panel is
    // up, paramErr without a completion, else 0; the completion runs half a second
    // after the sheet ends, with (1, file, options) or (2, null, null).
    OSStatus RunSavePanel(AESavePanelCompletion completion, void* context);
    // The name (or the default save name) and the types the panel allows.
    void ConfigureSavePanel(CFStringRef name, AESavePanel* panel);
    bool IsSavePanelUp() const { return savePanel != nullptr; }
    const AESavePanel* GetSavePanel() const { return savePanel; }

    // The standard close sheet on the parent window: the completion receives
    // 1 (save), 0 (do not save) or 2 (cancel). paramErr without a parent.
    OSStatus ShowStandardCloseSheet(const AlertStdCFStringAlertParamRec* params, CFStringRef message,
                                    CFStringRef explanation, CWindow* parent, AECloseCompletion completion,
                                    MAEOpenableObject* context);
    // A command the close sheet received: 0 when it answered the sheet,
    // eventNotHandledErr when the sheet stays up (a command it does not know, or no sheet).
    OSStatus HandleCloseSheetCommand(UInt32 commandID);
    bool IsCloseSheetUp() const { return closeSheetHandler; }
    // The window a sheet of this object hangs on: a window is its own, a
    // document's is its first window of class 'cwin'; others have none.
    // Not counted; null until the window layer installs its resolver.
    CWindow* GetSheetParentWindow();
    // Sends the application 'core'/'clos' for this object (choice 0 save, 1
    // do not save) from the main queue; failures are shown, not raised.
    void SendCloseEvent(int choice);
    // Sends the application 'core'/'save' for this object, with the file
    // chosen in a save panel as 'kfil' and the panel's "save as stationery"
    // option ('SASt', false without options); no reply (a failure of the save
    // itself is shown by its handler). Raises when the event cannot be sent.
    void SendSaveEvent(const AEFileRecord& file, const AERecord* options);

    // --- AEValue.
    bool IsKindOfClass(DescType cls) override;
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested) override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    DescType ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // Read and reset by the documents so that their close script runs once per close.
    bool closeScriptRan = false;

protected:
    MAEOpenableObject();
    ~MAEOpenableObject() override;
    // Takes the next serial number; every subclass constructor runs it first.
    void InitIdentity();

private:
    // Fills the panel (delegate, options, name, types) and marks it up.
    AESavePanelDelegate* PrepareSavePanel(AESavePanel& panel);
    void ReadChosenFile(AESavePanel& panel, AEFileRecord& file, AERecord& options);
    void EndSavePanel();

    bool closeSheetHandler = false;  // the close sheet is up and takes commands
    AECloseCompletion closeSheetCompletion = nullptr;
    MAEOpenableObject* closeSheetContext = nullptr;  // not counted
    AESavePanel* savePanel = nullptr;  // the panel being asked; the busy mark
    UInt32 uniqueID = 0;
};
