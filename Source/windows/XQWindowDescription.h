#pragma once
// XQWindowDescription: one node of the windows palette's tree, a window with
// its documents as child nodes. A node holds its window and document through
// bridges and drops them when the window loses its last document or the
// document is about to leave its window, so a node that outlives either
// answers null.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ObjectRef.h"

class CDocument;
class CWindow;

class XQWindowDescription : public NSObject {
public:
    // A new autoreleased node.
    static XQWindowDescription* windowDescription();
    XQWindowDescription();
    const char* className() const override { return "XQWindowDescription"; }
    NSObject* copy() const override;
    CFStringRef copyDescription() const override;

    CFStringRef windowTitle() const { return fWindowTitle; }
    void setWindowTitle(CFStringRef title);
    CFStringRef documentTitle() const { return fDocumentTitle; }
    void setDocumentTitle(CFStringRef title);
    UniChar itemMark() const { return fItemMark; }
    void setItemMark(UniChar mark) { fItemMark = mark; }
    ObjectBridge* windowPointer() const { return fWindowPointer; }
    void setWindowPointer(ObjectBridge* bridge);
    ObjectBridge* documentPointer() const { return fDocumentPointer; }
    void setDocumentPointer(ObjectBridge* bridge);
    CFMutableArrayRef mutableDocumentNodes() const { return fDocumentNodes; }
    bool canHaveChildren() const { return fCanHaveChildren; }
    void setCanHaveChildren(bool can) { fCanHaveChildren = can; }
    bool isForegroundDocument() const { return fIsForegroundDocument; }
    void setIsForegroundDocument(bool foreground) { fIsForegroundDocument = foreground; }

    // The window and document held (not retained), or null.
    CWindow* window() const;
    CDocument* document() const;
    bool hasMultipleDocuments() const { return CFArrayGetCount(fDocumentNodes) > 1; }
    // "<mark>\t<title>" with the document's suggested title in parentheses (+1).
    CFStringRef copyDisplayName() const;

    void handleWillRemoveDocument(TObject* document);
    void handleWindowRemovedLastDocument(TObject* window);

protected:
    ~XQWindowDescription() override;

private:
    ObjectRef<CFStringRef> fWindowTitle;  // private copies
    ObjectRef<CFStringRef> fDocumentTitle;
    UniChar fItemMark = 0;
    ObjectRef<ObjectBridge*> fWindowPointer;
    ObjectRef<ObjectBridge*> fDocumentPointer;
    ObjectRef<CFMutableArrayRef> fDocumentNodes;
    bool fCanHaveChildren = false;
    bool fIsForegroundDocument = false;
};

// Appends the node of the entry's window (with its document nodes) to the result.
void BuildWindowDescription(CWindow* window, CFMutableArrayRef result);
