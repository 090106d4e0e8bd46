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

void ReplaceString(CFStringRef& slot, CFStringRef value) {
    CFStringRef copy = value ? CFStringCreateCopy(nullptr, value) : nullptr;
    if (slot)
        CFRelease(slot);
    slot = copy;
}

void ReplaceBridge(ObjectBridge*& slot, ObjectBridge* value) {
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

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
    : fDocumentNodes(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(
        this, [this](NSNotification* note) { handleWillRemoveDocument(static_cast<TObject*>(NSNotificationZendrelBroadcastExtensions::broadcastParameter(note))); },
        const_cast<NSString*>(kMsgTolvarEditingWindowWillRemoveDocument), nullptr);
    center->addObserver(
        this, [this](NSNotification* note) { handleWindowRemovedLastDocument(NSNotificationZendrelBroadcastExtensions::broadcastObject(note)); },
        const_cast<NSString*>(kMsgWindowRemovedLastDocument), nullptr);
}

XQWindowDescription::~XQWindowDescription() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    ReplaceString(fWindowTitle, nullptr);
    ReplaceString(fDocumentTitle, nullptr);
    ReplaceBridge(fWindowPointer, nullptr);
    ReplaceBridge(fDocumentPointer, nullptr);
    CFRelease(fDocumentNodes);
}

void XQWindowDescription::setWindowTitle(CFStringRef title) { ReplaceString(fWindowTitle, title); }
void XQWindowDescription::setDocumentTitle(CFStringRef title) { ReplaceString(fDocumentTitle, title); }
void XQWindowDescription::setWindowPointer(ObjectBridge* bridge) { ReplaceBridge(fWindowPointer, bridge); }
void XQWindowDescription::setDocumentPointer(ObjectBridge* bridge) { ReplaceBridge(fDocumentPointer, bridge); }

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
    if (held && dynamic_cast<CWindow*>(object) == held)
        setWindowPointer(nullptr);
}

CFStringRef XQWindowDescription::copyDisplayName() const {
    if (fDocumentTitle) {
        CDocument* shown = document();
        ObjectRef<CFStringRef> suggested = AdoptString(shown ? shown->CopySuggestedTitle() : nullptr);
        if (suggested && CFStringGetLength(suggested) > 0)
            return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@ (%@)"), fItemMark, fDocumentTitle,
                                            suggested.Get());
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@"), fItemMark, fDocumentTitle);
    }
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%C\t%@"), fItemMark,
                                    fWindowTitle ? fWindowTitle : CFSTR(""));
}

CFStringRef XQWindowDescription::copyDescription() const {
    ObjectRef<CFStringRef> name = AdoptString(copyDisplayName());
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%c %p %@ (%i documents)\n  CDocument*: %p"),
                                    fCanHaveChildren ? '+' : '-', static_cast<void*>(window()), name.Get(),
                                    int(CFArrayGetCount(fDocumentNodes)), static_cast<void*>(document()));
}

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
    SmartPtr<CDocument> current(retained);
    if (retained)
        retained->Release();
    // One decision for the window and all its documents.
    bool usePaths = current && (WindowMenuShowsFullPaths() || !HasUniqueName(current.Get()));
    ObjectRef<CFStringRef> name;
    if (current && window->ListsDocumentInWindowMenu() && usePaths)
        name = AdoptString(current->CopyDisplayPath(0, nullptr));
    else
        name = AdoptString(window->CopyMenuTitle());
    if (window->IsDirty())
        node->setItemMark(kBullet);
    if (name) {
        node->setWindowPointer(ObjectBridge::bridgeWithObject(window));
        node->setDocumentPointer(ObjectBridge::bridgeWithObject(current.Get()));
        node->setWindowTitle(name);
        try {
            long count = window->CountDocumentsOfClass('TxD*');
            node->setCanHaveChildren(count != 1 && window->ListsDocumentsAsMenuChildren());
            for (long index = 1; index <= count; ++index) {
                auto* document = dynamic_cast<CDocument*>(window->GetDocument('TxD*', index).Get());
                if (!document || !window->CanShowDocument(document))
                    continue;
                XQWindowDescription* child = XQWindowDescription::windowDescription();
                child->setWindowPointer(node->windowPointer());
                ObjectRef<CFStringRef> title =
                    AdoptString(usePaths ? document->CopyDisplayPath(0, nullptr) : document->CopyDisplayName());
                child->setDocumentTitle(title);
                child->setIsForegroundDocument(document == current.Get());
                if (document->IsDirty()) {
                    child->setItemMark(kBullet);
                    node->setItemMark(kBullet);
                } else {
                    child->setItemMark(kEmSpace);
                }
                child->setDocumentPointer(ObjectBridge::bridgeWithObject(document));
                CFArrayAppendValue(node->mutableDocumentNodes(), child);
            }
        } catch (const Exception& exception) {
            ShowErrorAlertWithException(nullptr, exception.GetError(), &exception);
        }
    }
    CFArrayAppendValue(result, node);
}
