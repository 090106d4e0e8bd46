#pragma once
// MAEApplication: the scripting side of the application object. It is the
// root of every object specifier (its own specifier is the null descriptor),
// the container of documents and windows, and the receiver of the open,
// reopen, print and run events whose direct object is a list of files or
// URLs. Open events from other processes that arrive before launch has
// finished are suspended and served once the application says it is ready.
//
// Documents and windows are the business of their managers, which install
// themselves as the application's element directories when they are made.

#include "scripting/MAEOpenableObject.h"

#include <vector>

class Exception;

// What a manager of application elements (the document manager, the window
// manager) answers for the application.
class AEElementDirectory {
public:
    virtual ~AEElementDirectory() = default;
    // True for the classes of the elements this directory keeps.
    virtual bool IsElementClass(OSType cls) = 0;
    // Resolves the state's key among its elements; 8 when the key is not its business.
    virtual int ResolveElements(AEResolveState& state) = 0;
};
// The document and window directories (null: none installed).
void SetApplicationDocumentDirectory(AEElementDirectory* directory);
void SetApplicationWindowDirectory(AEElementDirectory* directory);
AEElementDirectory* GetApplicationDocumentDirectory();
AEElementDirectory* GetApplicationWindowDirectory();

class MAEApplication : public MAEOpenableObject {
public:
    // Registers this object as the global application.
    void Initialize() override;

    virtual bool OpenFile(AEFileRecord& file, TAEServerEvent* event, bool print) = 0;
    virtual SmartPtr<AEValue> GetClipboard();
    virtual bool HandlesURLScheme(CFStringRef scheme) = 0;
    virtual OSStatus OpenURL(TAEServerEvent* event, CFStringRef scheme, CFURLRef url, UInt32 flags) = 0;
    // True while the application quits (or closes all its windows); false here.
    virtual bool IsQuitting() const { return false; }

    // Serves, in arrival order, the open events kept while launching; once only.
    void ServeDeferredOpenEvents();
    bool IsLaunchComplete() const { return launchComplete; }
    size_t CountDeferredOpenEvents() const { return deferredOpenEvents.size(); }

    // --- AEValue.
    bool IsKindOfClass(DescType cls) override;
    bool HasElementsOfClass(DescType cls) override;
    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    bool MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    int ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // --- MAEOpenableObject.
    int HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print) override;
    int HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) override;
    bool Open(TAEServerEvent* event) override;
    bool GetName(CAEDesc& out) override;
    SmartPtr<AEValue> GetSelection() override;

protected:
    MAEApplication() = default;
    ~MAEApplication() override = default;

private:
    // The file named by the key data of an open event; the fallback status
    // (8: not a file, let the base have it; 0: dealt with) when there is none.
    int ReadOpenedFile(TAEServerEvent& event, AEResolveState& target, AEFileRecord& file);
    int ReadOpenedURL(TAEServerEvent& event, const CAEDesc& data, AEFileRecord& file);

    bool launchComplete = false;
    std::vector<SmartPtr<TAEServerEvent>> deferredOpenEvents;
};

// Whether the application object, when there is one, opens URLs of the URL's
// scheme; false for a null URL or one without a scheme.
bool ApplicationHandlesSchemeOf(NSURL* url);

// Whether the sender asks the application always to interact with the user
// for the event: the files of a launch, of the Open panel, or of a second
// start of the program handing them over. Each file or URL that cannot be
// opened is then told in an alert where it fails; the program's own request
// goes on with the next one, another process reads the failure in the reply.
bool AsksAlwaysToInteract(const TAEServerEvent& event);

// The failure of one file or URL of the event, in its catch block: told in an
// alert when the event asks always to interact. True when the program's own
// request then goes on with the next item; false: the caller raises it again.
bool ToldFailureGoesOn(const TAEServerEvent& event, Exception& failure);
