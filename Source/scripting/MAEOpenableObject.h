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
// panel question offering the default name in the default folder.

#include "scripting/AEFileRecord.h"
#include "scripting/AEValue.h"

class CWindow;
struct ModalQuestion;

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

class MAEOpenableObject;
using AECloseCompletion = void (*)(int answer, MAEOpenableObject* context);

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
    virtual void GetSaveOptions(AERecord& options);
    virtual void ApplySaveOptions(const AERecord& options);
    virtual void ChooseDefaultSaveFile(TAEServerEvent* event, AEFileRecord& out);

    // The save panel: 1 with the chosen file, 2 cancelled; raises 13252 when
    // a panel is up for this object already.
    int RunModalSavePanel(TAEServerEvent* event, AEFileRecord& file);
    bool IsSavePanelUp() const { return savePanel != nullptr; }
    // The window a sheet of this object would hang on (none yet: windows
    // answer themselves once they exist).
    virtual CWindow* GetSheetParentWindow();
    // Sends the application 'core'/'clos' for this object (choice 0 save, 1
    // do not save) from the main queue; failures are shown, not raised.
    void SendCloseEvent(int choice);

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
    const ModalQuestion* savePanel = nullptr;  // the panel question being asked
    UInt32 uniqueID = 0;
};
