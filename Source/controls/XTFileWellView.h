#pragma once
// XTFileWellView: a small framed box that shows one chosen file or folder as
// its path ("com.orvane.XTFileWellView", kind 'Q*lt'/'FilW'). The user
// drops a file (or, when allowed, a folder) onto it; its listener is told of
// every change. A path too long for the box is truncated in the middle and
// its help tag shows the whole path.
//
// Life: made by the toolbox from a nib or with HIObjectCreate once the class
// is registered; the object lives as long as its HIView. The listener is not
// owned and must outlive the view (or be cleared).
//
// Failure: a chosen item that cannot become a file reference leaves the
// well unchanged; an unacceptable drag (several items, no file, the wrong kind)
// gets no highlight and dragNotAcceptedErr; a path that cannot be made shows
// as empty text.

#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "controls/XTHIView.h"
#include "foundation/ObjectRef.h"

#define kXTFileWellViewClassID CFSTR("com.orvane.XTFileWellView")

enum : OSType { kFileWellKind = 'FilW' };

class XTFileWellView;

class XTFileWellListener {
public:
    virtual ~XTFileWellListener() = default;
    // The item changed (a cleared reference when the well was emptied).
    virtual void ItemChanged(XTFileWellView* well, const FSRef* item) = 0;
};

class XTFileWellView : public XTHIView {
public:
    explicit XTFileWellView(HIViewRef view);
    ~XTFileWellView() override;

    static OSStatus RegisterClass();
    static CFStringRef GetClassID() { return kXTFileWellViewClassID; }
    static XTFileWellView* FromHIView(HIViewRef view);

    virtual bool GetItem(FSRef* out) const;
    virtual void SetItem(const FSRef* item);
    // The one file of the drag, when it is of a kind the well accepts.
    virtual bool GetDroppedItem(DragRef drag, FSRef* out);
    // A new URL of the item, or null.
    virtual CFURLRef CopyItemURL() const;

    void ClearItem();
    void SetPlaceholder(CFStringRef placeholder);
    void SetDisplayName(CFStringRef name);
    // The display name, else the placeholder, else "" (not retained).
    CFStringRef CopyDisplayText() const;
    void SetAcceptsFiles(bool accepts) { fAcceptsFiles = accepts; }
    void SetAcceptsFolders(bool accepts) { fAcceptsFolders = accepts; }
    void SetAbbreviatesPath(bool abbreviates) { fAbbreviatesPath = abbreviates; }
    void SetListener(XTFileWellListener* listener) { fListener = listener; }
    bool IsDropHilited() const { return fDropHilite; }
    bool TextWasTruncated() const { return fTextTruncated; }
    // Runs an open panel as a sheet on the view's window for one file
    // (folders false) or one folder, starting at the item; the item chosen
    // becomes the well's. The view is kept alive until the panel ends.
    void ChooseFile() { ChooseItem(false); }
    void ChooseFolder() { ChooseItem(true); }
    void ChooseItem(bool folders);
    // How many lines of the small system font fit in the height.
    static int CountTextLines(float height);

    ControlKind GetKind() override { return {'Q*lt', kFileWellKind}; }
    UInt32 GetControlFeatures() override;
    HIShapeRef CopyPartShape(ControlPartCode part, OSStatus* error) override;
    void Draw(HIShapeRef dirty, CGContextRef context) override;
    bool DragEnter(DragRef drag) override;
    void DragLeave(DragRef drag) override;
    OSStatus DragReceive(DragRef drag) override;
    bool CopyHelpTagContent(HIPoint where, CFStringRef* main, CFStringRef* extended, Rect* hotRect,
                            HMTagDisplaySide* side) override;

private:

    bool fDropHilite = false;
    bool fAcceptsFiles = true;
    bool fAcceptsFolders = false;
    bool fHasItem = false;
    FSRef fItem = {};
    ObjectRef<CFStringRef> fPlaceholder;
    ObjectRef<CFStringRef> fDisplayName;
    bool fTextTruncated = false;
    bool fAbbreviatesPath = true;
    XTFileWellListener* fListener = nullptr;
};
