/*
 * Builds the nodes that stand for a window and its documents, and composes the text a row shows
 * for them. BuildWindowDescription asks the window for its title, dirty state and documents, fills
 * a parent node with a child for each document it can show, and appends the parent to the caller's
 * array. From then on a node looks after itself: it observes two broadcasts and clears a bridge
 * when one of them concerns its window or document. Callers must expect window() and document() to
 * turn null later.
 */
#include "windows/XQWindowDescription.h"

#include "Foundation/NSNotification.h"
#include "controls/NSNotification-ZendrelBroadcastExtensions.h"
#include "documents/CDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/MAEDocument.h"
#include "windows/CWindow.h"
#include "windows/WindowMenu.h"

namespace {

constexpr UniChar kBullet = 0x2022;
constexpr UniChar kEmSpace = 0x2003;

// Compares addresses only and does not dereference the parameter. A broadcast carries an untyped
// pointer, and a CDocument's address can differ from that of its TObject base, so either one
// counts as a match.
bool Names(const void* parameter, CDocument* document) {
    return document && (parameter == document || parameter == static_cast<TObject*>(document));
}

}  // namespace

XQWindowDescription* XQWindowDescription::windowDescription() {
    auto* node = new XQWindowDescription;
    node->autorelease();
    return node;
}

XQWindowDescription::XQWindowDescription()
    : fDocumentNodes(Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks))) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Both blocks capture the bare this pointer, so neither registration may outlive the node; the
    // destructor removes the two at once by naming the node as observer.
    center->addObserver(
        this, [this](NSNotification* note) { handleWillRemoveDocument(static_cast<TObject*>(NSNotificationZendrelBroadcastExtensions::broadcastParameter(note))); },
        const_cast<NSString*>(kMsgTolvarEditingWindowWillRemoveDocument), nullptr);
    center->addObserver(
        this, [this](NSNotification* note) { handleWindowRemovedLastDocument(NSNotificationZendrelBroadcastExtensions::broadcastObject(note)); },
        const_cast<NSString*>(kMsgWindowRemovedLastDocument), nullptr);
}

XQWindowDescription::~XQWindowDescription() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void XQWindowDescription::setWindowTitle(CFStringRef title) { fWindowTitle = Adopt(CFCreateCopyIfNotNull(title)); }
void XQWindowDescription::setDocumentTitle(CFStringRef title) { fDocumentTitle = Adopt(CFCreateCopyIfNotNull(title)); }
void XQWindowDescription::setWindowPointer(ObjectBridge* bridge) { fWindowPointer = bridge; }
void XQWindowDescription::setDocumentPointer(ObjectBridge* bridge) { fDocumentPointer = bridge; }

CWindow* XQWindowDescription::window() const {
    return fWindowPointer ? dynamic_cast<CWindow*>(fWindowPointer->object()) : nullptr;
}

CDocument* XQWindowDescription::document() const {
    return fDocumentPointer ? dynamic_cast<CDocument*>(fDocumentPointer->object()) : nullptr;
}

void XQWindowDescription::handleWillRemoveDocument(TObject* parameter) {
    if (Names(parameter, document()))
        setDocumentPointer(nullptr);
}

void XQWindowDescription::handleWindowRemovedLastDocument(TObject* object) {
    CWindow* held = window();
    // The test of held comes first: with no window held, a sender that is not a CWindow would cast
    // to null and compare equal.
    if (held && dynamic_cast<CWindow*>(object) == held)
        setWindowPointer(nullptr);
}

CFStringRef XQWindowDescription::copyDisplayName() const {
    if (fDocumentTitle) {
        CDocument* shown = document();
        ObjectRef<CFStringRef> suggested = Adopt(shown ? shown->CopySuggestedTitle() : nullptr);
        // With a bullet as mark, the title "Notes" and the suggestion "Draft", the text is bullet,
        // tab, "Notes (Draft)". A null or empty suggestion drops the parentheses.
        if (suggested && CFStringGetLength(suggested) > 0)
            return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@ (%@)"), fItemMark, fDocumentTitle.Get(),
                                            suggested.Get());
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@"), fItemMark, fDocumentTitle.Get());
    }
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@"), fItemMark,
                                    fWindowTitle ? fWindowTitle.Get() : CFSTR(""));
}

CFStringRef XQWindowDescription::copyDescription() const {
    ObjectRef<CFStringRef> name = Adopt(copyDisplayName());
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%c %p %@ (%i documents)\n  CDocument*: %p"),
                                    fCanHaveChildren ? '+' : '-', static_cast<void*>(window()), name.Get(),
                                    int(CFArrayGetCount(fDocumentNodes)), static_cast<void*>(document()));
}

// The caller owns the result. It shares the bridges and copies the titles, but starts with no
// child nodes and with both flags false.
NSObject* XQWindowDescription::copy() const {
    auto* node = new XQWindowDescription;
    node->setWindowTitle(fWindowTitle);
    node->setDocumentTitle(fDocumentTitle);
    node->setWindowPointer(fWindowPointer);
    node->setDocumentPointer(fDocumentPointer);
    node->setItemMark(fItemMark);
    return node;
}

void BuildWindowDescription(CWindow* window, CFMutableArrayRef result) {
    XQWindowDescription* node = XQWindowDescription::windowDescription();
    CDocument* retained = window->GetCurrentDocument();
    // GetCurrentDocument hands over a reference, so the SmartPtr takes its own before that one is
    // released. The document then stays alive to the end of the function.
    SmartPtr<CDocument> current(retained);
    if (retained)
        retained->Release();
    // One decision for the window and all its documents.
    bool usePaths = current && (WindowMenuShowsFullPaths() || !HasUniqueName(current.Get()));
    ObjectRef<CFStringRef> name;
    if (current && window->ListsDocumentInWindowMenu() && usePaths)
        name = Adopt(current->CopyDisplayPath(0, nullptr));
    else
        name = Adopt(window->CopyMenuTitle());
    if (window->IsDirty())
        node->setItemMark(kBullet);
    if (name) {
        node->setWindowPointer(ObjectBridge::bridgeWithObject(window));
        node->setDocumentPointer(ObjectBridge::bridgeWithObject(current.Get()));
        node->setWindowTitle(name);
        try {
            long count = window->CountDocumentsOfClass('TxD*');
            // A single document gets no row of its own, as the window's row stands for it. Its
            // child node is still made below; only this flag keeps the row from being expandable.
            node->setCanHaveChildren(count != 1 && window->ListsDocumentsAsMenuChildren());
            for (long index = 1; index <= count; ++index) {
                auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxD*', index).Get());
                if (!document || !window->CanShowDocument(document))
                    continue;
                XQWindowDescription* child = XQWindowDescription::windowDescription();
                child->setWindowPointer(node->windowPointer());
                ObjectRef<CFStringRef> title =
                    Adopt(usePaths ? document->CopyDisplayPath(0, nullptr) : document->CopyDisplayName());
                child->setDocumentTitle(title);
                child->setIsForegroundDocument(document == current.Get());
                if (document->IsDirty()) {
                    child->setItemMark(kBullet);
                    // One dirty document marks the window's row too, even if the window itself did
                    // not report being dirty.
                    node->setItemMark(kBullet);
                } else {
                    child->setItemMark(kEmSpace);
                }
                child->setDocumentPointer(ObjectBridge::bridgeWithObject(document));
                CFArrayAppendValue(node->mutableDocumentNodes(), child);
            }
        } catch (const Exception& exception) {
            // The children made before the failure stay, and the node is still appended below.
            ShowErrorAlertWithException(nullptr, exception.GetError(), &exception);
        }
    }
    CFArrayAppendValue(result, node);
}
