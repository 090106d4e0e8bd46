/*
 * Routes scripting requests made of the application object to files, URLs, documents, windows and
 * properties. An open or print event enters at HandleEvent and passes to HandleOpenEvent, which
 * either parks it until launch is complete or turns its key data into a file for OpenFile or a URL
 * for OpenURL. ServeDeferredOpenEvents later sends the parked events down the same path. Element
 * lookups ask the installed document directory first, then the window directory, then the base
 * class. As the root of the object hierarchy, the application describes itself with an empty
 * specifier and has no container.
 */
#include "scripting/MAEApplication.h"

#include "AppKit/ProgressPanel.h"
#include "Runtime/PlatformRuntime.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"

#include <vector>

namespace {

constexpr DescType kClassApplication = 'capp';
constexpr DescType kClassDocument = 'docu';
constexpr DescType kPropContainer = 'ctnr';
constexpr DescType kPropClipboard = 'pcli';
constexpr DescType kPropInsertion = 'pins';
constexpr DescType kPropUserSelection = 'pusl';
constexpr DescType kPropSelection = 'sele';
constexpr DescType kPropFrontmost = 'pisf';
constexpr DescType kPropName = 'pnam';

// Borrowed pointers, stored and never deleted here. A directory must stay alive while installed;
// setting null takes it out, and each use below copes with null.
AEElementDirectory* gDocumentDirectory = nullptr;
AEElementDirectory* gWindowDirectory = nullptr;

// Resolves an FSRef through alias files (chains followed); errors raised.
void ResolveAliasInto(FSRef& ref, AEFileRecord& file) {
    Boolean isFolder = false;
    Boolean wasAliased = false;
    // The ref is rewritten in place, so file receives the final target and not the alias. A broken
    // alias raises here, before file is set.
    OSErr err = FSResolveAliasFile(&ref, true, &isFolder, &wasAliased);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    file.SetFSRef(&ref);
}

// Reads the bytes in the descriptor's own type, without coercion. The caller owns the returned URL
// and must release it; null means that neither encoding gave one.
CFURLRef CreateURLFromBytes(const CAEDesc& data) {
    Size size = 0;
    data.GetDataSize(&size, data.GetType(), kAEFlagNoCoercion);
    std::vector<UInt8> bytes(size_t(size > 0 ? size : 0));
    if (size > 0)
        data.GetDataBytes(bytes.data(), size);
    // UTF-8 goes first because it rejects malformed sequences, whereas MacRoman gives nearly every
    // byte a meaning and would hide the right reading. A lone byte 0x8E, for example, fails as
    // UTF-8 and is then read as MacRoman.
    CFURLRef url = CFURLCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8, nullptr);
    if (!url)
        url = CFURLCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingMacRoman, nullptr);
    return url;
}

}  // namespace

void SetApplicationDocumentDirectory(AEElementDirectory* directory) { gDocumentDirectory = directory; }
void SetApplicationWindowDirectory(AEElementDirectory* directory) { gWindowDirectory = directory; }
AEElementDirectory* GetApplicationDocumentDirectory() { return gDocumentDirectory; }
AEElementDirectory* GetApplicationWindowDirectory() { return gWindowDirectory; }

void MAEApplication::Initialize() {
    TObject::Initialize();
    // From here on AEValue::GetApplication can find this object; ApplicationHandlesSchemeOf
    // depends on it and answers false before.
    AEValue::SetApplication(this);
}

// Empty by default; a subclass that has a clipboard object overrides this, and the 'pcli' property
// follows without further changes.
SmartPtr<AEValue> MAEApplication::GetClipboard() { return {}; }

// --- Open events ----------------------------------------------------------------------

int MAEApplication::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                AEResolveState* location) {
    DescType eventClass = event.GetEventClass();
    DescType eventID = event.GetEventID();
    // All of these share the open path with print false; only 'pdoc' below sets it.
    if ((eventClass == 'aevt' && (eventID == 'oapp' || eventID == 'odoc' || eventID == 'rapp')) ||
        (eventClass == 'ascr' && eventID == 'noop'))
        return HandleOpenEvent(event, target, false);
    if (eventClass == 'aevt' && eventID == 'pdoc')
        return HandleOpenEvent(event, target, true);
    return MAEOpenableObject::HandleEvent(event, target, flags, location);
}

bool ApplicationHandlesSchemeOf(NSURL* url) {
    NSString* scheme = url ? url->scheme() : nullptr;
    // Keeps a reference for as long as the raw application pointer is used.
    SmartPtr<AEValue> held = AEValue::GetApplication();
    auto* application = dynamic_cast<MAEApplication*>(held.Get());
    return scheme && application && application->HandlesURLScheme(scheme);
}

bool AsksAlwaysToInteract(const TAEServerEvent& event) {
    SInt32 interaction = 0;
    if (AEGetAttributePtr(&event.GetEvent(), keyInteractLevelAttr, typeSInt32, nullptr, &interaction,
                          sizeof interaction, nullptr) != noErr)
        return false;
    // Compares the whole level, not a single bit: kAECanInteract (0x20) shares a bit with
    // kAEAlwaysInteract (0x30) and must not pass for it.
    return (interaction & kAEInteractionModeMask) == kAEAlwaysInteract;
}

bool ToldFailureGoesOn(const TAEServerEvent& event, Exception& failure) {
    if (!AsksAlwaysToInteract(event))
        return false;
    failure.Display();
    // This program's own launch or Open panel: the next items still open.
    return AEEventIsFromOwnProcess(event);
}

int MAEApplication::HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print) {
    // The event names the application itself, not a file, so there is nothing to open.
    if (target.key.keyForm == formSelf)
        return kAEValueStatusDone;
    if (target.key.keyForm != formData)
        return MAEOpenableObject::HandleOpenEvent(event, target, print);
    // The vector's reference keeps the event alive after this handler returns, and suspending it
    // holds back the reply. Events from this process are let through, since launching may itself
    // open files that way.
    if (!launchComplete && !AEEventIsFromOwnProcess(event)) {
        deferredOpenEvents.push_back(SmartPtr<TAEServerEvent>(&event));
        event.Suspend();
        return kAEValueStatusDone;
    }
    AEFileRecord file;
    int fallback = ReadOpenedFile(event, target, file);
    // Tested before fallback, because a file URL comes back with both a file and
    // kAEValueStatusNoSuchObject. A URL passed to OpenURL leaves file unset and returns
    // kAEValueStatusDone, so it is not opened twice.
    if (file.IsSet()) {
        try {
            // A false result is raised inside the try so that it gets the same treatment as an
            // exception from OpenFile.
            if (!OpenFile(file, &event, print))
                RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        } catch (Exception& e) {
            if (!ToldFailureGoesOn(event, e))
                throw;
        }
        return kAEValueStatusDone;
    }
    if (fallback == kAEValueStatusNoSuchObject)
        return MAEOpenableObject::HandleOpenEvent(event, target, print);
    return fallback;
}

int MAEApplication::ReadOpenedFile(TAEServerEvent& event, AEResolveState& target, AEFileRecord& file) {
    event.CheckForMissedParams();
    CAETempDesc data(&target.key.keyData);
    switch (data.GetType()) {
        case typeChar:
        case typeUnicodeText: {
            FSRef ref;
            OSErr err = AEDescToFSRef(data, &ref, nullptr);
            if (err)
                RaiseOSErr(CODE_LOCATION, err);
            file.SetFSRef(&ref);
            return kAEValueStatusNoSuchObject;
        }
        case typeFileURL:
        case DescType('url '):
            return ReadOpenedURL(event, data, file);
        case typeObjectSpecifier:
            // Turns the specifier into a file reference first, so that the default case can read
            // it like any other.
            data.CoerceInPlace(typeFSRef, 0);
            [[fallthrough]];
        default: {
            FSRef ref;
            // Data that cannot become an FSRef leaves file unset without raising; HandleOpenEvent
            // then hands the target to the base class.
            if (data.GetData(&ref, sizeof ref, typeFSRef, nullptr, kAEFlagCoercionQuiet) == typeFSRef)
                ResolveAliasInto(ref, file);
            return kAEValueStatusNoSuchObject;
        }
    }
}

int MAEApplication::ReadOpenedURL(TAEServerEvent& event, const CAEDesc& data, AEFileRecord& file) {
    auto url = Adopt(CreateURLFromBytes(data));
    if (!url)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    auto scheme = Adopt(CFURLCopyScheme(url));
    if (!scheme)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    // Schemes are case-insensitive, so "FILE:" has to match too. File URLs become file references
    // and never reach HandlesURLScheme.
    if (CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
        FSRef ref;
        if (!CFURLGetFSRef(url, &ref))
            RaiseOSErr(CODE_LOCATION, fnfErr);
        ResolveAliasInto(ref, file);
        return kAEValueStatusNoSuchObject;
    }
    if (!HandlesURLScheme(scheme))
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    OSStatus err = OpenURL(&event, scheme, url, 0);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    return kAEValueStatusDone;
}

void MAEApplication::ServeDeferredOpenEvents() {
    if (launchComplete)
        return;
    // Set before serving: the events pass through HandleOpenEvent again and would otherwise be
    // suspended a second time.
    launchComplete = true;
    std::vector<SmartPtr<TAEServerEvent>> events;
    // The loop walks a local list, so the member is already empty and cannot change under it while
    // handlers run.
    events.swap(deferredOpenEvents);
    for (SmartPtr<TAEServerEvent>& event : events) {
        // Caught per event, so that one failed open does not keep the later ones from being
        // served.
        try {
            event->Serve();
            event->Finish();
        } catch (Exception& e) {
            // The sender waits for the reply: it gets the failure. A hand-over's
            // failure was shown already where it was raised.
            event->Fail(e);
            if (!AsksAlwaysToInteract(*event))
                e.Display();
        }
    }
}

int MAEApplication::HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) {
    // The application itself is not something to save; other targets go on to the base.
    if (target.IsSelfTarget(this))
        return kAEValueStatusNoSuchObject;
    return MAEOpenableObject::HandleSaveEvent(event, target);
}

bool MAEApplication::Open(TAEServerEvent*) { return true; }

bool MAEApplication::GetName(CAEDesc& out) {
    auto name = Adopt(CopyApplicationName());
    if (!name)
        return false;
    out.SetCFString(name);
    return true;
}

SmartPtr<AEValue> MAEApplication::GetSelection() { return {}; }

// --- AEValue ----------------------------------------------------------------------------

bool MAEApplication::IsKindOfClass(DescType cls) {
    // typeNull counts as well, because the null descriptor is the application's specifier.
    return cls == kClassApplication || cls == typeNull || MAEOpenableObject::IsKindOfClass(cls);
}

bool MAEApplication::HasElementsOfClass(DescType cls) {
    // With no document directory installed, 'docu' is still accepted as an element class. Windows
    // have no such default and are known only through their directory.
    if (gDocumentDirectory ? gDocumentDirectory->IsElementClass(cls) : cls == kClassDocument)
        return true;
    if (gWindowDirectory && gWindowDirectory->IsElementClass(cls))
        return true;
    return AEValue::HasElementsOfClass(cls);
}

DescType MAEApplication::GetClass() { return kClassApplication; }

SmartPtr<AEValue> MAEApplication::GetContainer(OSErr errIfNone) {
    // A caller that cannot do without a container passes an error to raise; with 0 it gets an
    // empty pointer.
    if (errIfNone)
        RaiseOSErr(CODE_LOCATION, errIfNone);
    return {};
}

AEValueKind MAEApplication::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                            AEFlags flags, void* context) {
    AEValueKind kind = 0;
    switch (prop) {
        case kPropClipboard:
            // This number and the 19 below must agree with those that ResolvePropertyKey gives to
            // SetValue.
            kind = 23;
            break;
        case kPropInsertion:
        case kPropUserSelection:
        case kPropSelection:
            kind = 19;
            break;
        default:
            return MAEOpenableObject::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    }
    if (outType)
        *outType = DescType('cobj');
    if (outSize)
        *outSize = -1;
    return kind;
}

DescType MAEApplication::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                         void* context, AETypeList* requested) {
    switch (prop) {
        case kPropContainer:
            out.Dispose();
            return typeNull;
        // Answers with a specifier for the clipboard object, not its contents. out is left alone
        // until that specifier exists, so a return of 0 does not disturb it.
        case kPropClipboard: {
            AEResolveState state;
            if (ResolvePropertyKey(kPropClipboard, state, flags) == kAEValueStatusNoSuchObject || !state.resolved)
                return 0;
            CAEObjectSpecifier specifier;
            if (!state.resolved->MakeSpecifier(specifier, flags, context, nullptr))
                return 0;
            out.Dispose();
            out.Adopt(specifier);
            return out.GetType();
        }
        case kPropFrontmost:
            return out.SetBoolean(PlatformApplicationIsActive());
        default:
            return MAEOpenableObject::GetPropertyData(prop, out, desired, flags, context, requested);
    }
}

bool MAEApplication::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    // Both can be read but not set, so they are refused before the base sees the value.
    if (prop == kPropName || prop == kPropFrontmost)
        RaiseForObject(prop, flags, errAENotModifiable);
    return AEValue::SetProperty(prop, value, flags, context);
}

bool MAEApplication::MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) {
    // The disposed, empty descriptor is the finished specifier, and true reports success; the
    // specifiers of contained objects end at it.
    out.Dispose();
    return true;
}

bool MAEApplication::MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) {
    out.Dispose();
    return true;
}

bool MAEApplication::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    // Drops whatever was built so far: a key has no meaning for an object that lies in no
    // container.
    inout.Dispose();
    return true;
}

int MAEApplication::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                   TAEServerEvent* event) {
    // The first directory to answer anything but kAEValueStatusNoSuchObject settles the key, even
    // with an error status, so documents take precedence over windows.
    int status = gDocumentDirectory ? gDocumentDirectory->ResolveElements(state) : kAEValueStatusNoSuchObject;
    if (status != kAEValueStatusNoSuchObject)
        return status;
    status = gWindowDirectory ? gWindowDirectory->ResolveElements(state) : kAEValueStatusNoSuchObject;
    if (status != kAEValueStatusNoSuchObject)
        return status;
    // Neither directory wanted the key. One that carries typed data is accepted as it stands,
    // without asking the base; HandleOpenEvent reads the data of formData keys itself.
    if (state.GetDataKeyType() != 0)
        return kAEValueStatusDone;
    return AEValue::ResolveKeyForm(state, flags, location, event);
}

int MAEApplication::ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) {
    switch (prop) {
        case kPropClipboard:
            // The temporary pointer lives only until SetValue returns, so the state needs its own
            // reference to keep the object.
            return state.SetValue(GetClipboard().Get(), 23);
        case kPropInsertion:
        case kPropUserSelection:
            return state.SetValue(GetSelection().Get(), 19);
        default:
            return AEValue::ResolvePropertyKey(prop, state, flags);
    }
}
