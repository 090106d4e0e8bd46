#pragma once
// MAEDocument: the scriptable side of every document: class 'docu', the
// 'imod' (modified) property, and the windows showing it as its elements.
//
// Windows are found through the window directory the window layer installs
// (SetDocumentWindowDirectory); until one is installed a document is shown in
// no window.

#include "scripting/MAEOpenableObject.h"

class MAEDocument;

// What the window layer tells about the windows showing a document, walked
// from the front: how many windows of a class show it (a window showing it
// twice counts twice), and the n-th of them (1-based, counted; empty when
// there are fewer).
struct DocumentWindowDirectory {
    long (*countWindows)(MAEDocument* document, OSType windowClass) = nullptr;
    SmartPtr<AEValue> (*getNthWindow)(MAEDocument* document, OSType windowClass, long n) = nullptr;
};
void SetDocumentWindowDirectory(const DocumentWindowDirectory& directory);

class MAEDocument : public MAEOpenableObject {
public:
    // Marks the document changed or not; answers the previous state. The base
    // keeps no state and answers false.
    virtual bool SetDirty(bool dirty);
    virtual long CountWindows(OSType windowClass);
    virtual SmartPtr<AEValue> GetNthWindow(OSType windowClass, long n);

    bool IsKindOfClass(DescType cls) override;
    bool HasElementsOfClass(DescType cls) override;
    DescType GetClass() override;
    bool IsObject() override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                           TAEServerEvent* event) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    bool IsDirty() override;

protected:
    MAEDocument() = default;
    ~MAEDocument() override = default;
};
