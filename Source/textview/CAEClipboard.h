#pragma once
// CAEClipboard: one of the application's six clipboards as a script sees it
// (class 'pcli', an element of the application). It holds only the
// clipboard's one-based index; every read and write goes to the clipboard
// manager's entry of that index, so the clipboard it stands for changes under
// it. Reading the current clipboard first takes in what another program put on
// the system clipboard.
//
// Life: reference-counted (SmartPtr<AEValue>), held as long as a scripting
// reference holds it. Failure: scripting errors are raised (RaiseOSErr):
// errAENoSuchObject (-1728) for making a clipboard outside 1-6 or reading its
// contents, errAEIllegalIndex (-1719) for selecting or writing one, paramErr
// for contents that are not text, errAECantSupplyType for a record that cannot
// be built.

#include "scripting/AEValue.h"

class CAEClipboard : public AEValue {
public:
    static constexpr DescType kClass = 'pcli';

    // Raises errAENoSuchObject for an index outside 1-6.
    explicit CAEClipboard(long index);
    // The current clipboard.
    CAEClipboard();
    CAEClipboard(const CAEClipboard& other);

    // A target list of class 'pcli' in the application holding clipboards 1-6.
    static SmartPtr<AEValue> MakeAllClipboardsList();

    long GetIndex() const { return fIndex; }

    void Initialize() override {}
    // Empty: room for subclasses.
    virtual void ClipboardExtension() {}

    // --- AEValue.
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    SmartPtr<AEValue> NewElement(AEFlags flags, AEValue* container, const AEObjectSpec* key) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;
    int HandleSetData(TAEServerEvent& event, AEResolveState& target) override;

private:
    // The manager's entry of this clipboard (the current one brought up to
    // date first); false outside 1-6 or without a manager.
    bool ReadEntry(CFStringRef* text, OSType* language);

    long fIndex = 1;
};
