// The event dispatcher: one handler routine for every event, the target
// search, the requested type and the installed-handler table.

#include "scripting/AEDispatcher.h"

#include "AppleEvents/AERedaction.h"
#include "Memory/MacMemory.h"
#include "foundation/Backtrace.h"
#include "foundation/DebugLog.h"
#include "foundation/PreferenceQueries.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEFileParameter.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAppleEvent.h"
#include "scripting/TAEServerEvent.h"

#include <memory>

namespace {

// CommonEventCallback declines this event before a server event is made for it.
constexpr AEEventID kAEGetDynamicTerminology = 'gdut';

// One installation of the common handler: what the Apple Event Manager hands
// back to it as its reference value. Lives as long as the installed handler.
struct AEHandlerInfo {
    SInt32 handlerValue = 0;
    AEDispatcher* dispatcher = nullptr;
    AEEventHandlerUPP previousHandler = nullptr;  // remembered, never called
    SRefCon previousRefcon = nullptr;
};

// The installed-handler table: a count, then one entry per installation.
struct AEHandlerTableHeader {
    UInt16 count;
};
struct AEHandlerTableEntry {
    AEEventClass eventClass;
    AEEventID eventID;
    AEHandlerInfo* info;
};
// Entries start at the first offset that lies after the count and suits their alignment. With
// 8-byte pointers the count takes 2 bytes and the entries start at 8, so a table of one 16-byte
// entry needs 24 bytes.
constexpr Size kTableEntriesOffset = Size(alignof(AEHandlerTableEntry) > sizeof(AEHandlerTableHeader)
                                              ? alignof(AEHandlerTableEntry)
                                              : sizeof(AEHandlerTableHeader));

Handle gHandlerTable = nullptr;

Size TableSizeFor(UInt16 entries) { return kTableEntriesOffset + Size(entries) * Size(sizeof(AEHandlerTableEntry)); }

// Grows the table by one entry and writes the count last, so a failed allocation raises with the
// old count still in force. The first call allocates room for one entry, and its cleared count
// starts at 0.
void AppendToHandlerTable(AEEventClass eventClass, AEEventID eventID, AEHandlerInfo* info) {
    UInt16 index = 0;
    if (!gHandlerTable) {
        gHandlerTable = NewHandleClear(TableSizeFor(1));
        if (!gHandlerTable)
            RaiseOSErr(CODE_LOCATION, memFullErr);
    } else {
        index = reinterpret_cast<AEHandlerTableHeader*>(*gHandlerTable)->count;
        SetHandleSize(gHandlerTable, TableSizeFor(UInt16(index + 1)));
        if (OSErr err = MemError())
            RaiseOSErr(CODE_LOCATION, err);
    }
    // Resizing may move the block, so the handle is dereferenced again here and no earlier pointer
    // into the table is kept.
    auto* entries = reinterpret_cast<AEHandlerTableEntry*>(*gHandlerTable + kTableEntriesOffset);
    entries[index] = {eventClass, eventID, info};
    reinterpret_cast<AEHandlerTableHeader*>(*gHandlerTable)->count = UInt16(index + 1);
}

bool DebuggingAppleEvents() { return GetDiagnosticPreference(CFSTR("DebugAppleEvents")); }

void LogReceivedEvent(const AppleEvent& event) {
    DebugLogAppendUTF8(0, "Received event: ");
    DebugLogAppendUTF8(0, AEPrintRedactedDescToString(&event));
    DebugLogAppendUTF8(kDebugLogAtOnce, "");
}

bool IsPositionAroundObject(DescType position) {
    return position == kAEBefore || position == kAEAfter || position == kAEReplace;
}

// The descriptor resolved into the state through the object accessors; with
// kAEFlagQuiet a failure answers false instead of raising.
bool ResolveIntoState(const AEDesc& desc, AEResolveState& state, AEFlags flags) {
    if (!(flags & kAEFlagQuiet))
        return AEResolveSpecifierIntoState(desc, state);
    try {
        return AEResolveSpecifierIntoState(desc, state);
    } catch (const Exception&) {
        return false;
    }
}

// The value an object reference resolves to; empty when it does not.
SmartPtr<AEValue> ResolveToValue(const AEDesc& reference) {
    try {
        CAETempDesc token;
        if (!AEResolveObjectSpecifier(reference, token))
            return nullptr;
        AEAccessor* accessor = AEAccessor::ForToken(token.Ptr());
        return accessor ? accessor->ValueFromToken(token.Ptr(), true) : nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}

// No requested type means any type, one means that type, and several are answered with the keyword
// itself, as a sign that no single type was asked for.
DescType RequestedTypeOfEvent(const AppleEvent& event) {
    CAETempDesc types;
    CAppleEvent::Over(event).GetParamDesc(keyAERequestedType, types, typeAEList, kAEFlagQuiet);
    const long count = types.IsNull() ? 0 : CAEList::Over(types.fDesc).CountItems();
    if (count == 0)
        return typeWildCard;
    if (count > 1)
        return keyAERequestedType;
    DescType type = 0;
    CAEList::Over(types.fDesc).GetNthPtr(1, &type, sizeof type, typeType, nullptr, 0);
    return type;
}

}  // namespace

// ---------------------------------------------------------------------------
// Installation and the handler routine

void AEDispatcher::InstallHandler(AEEventClass eventClass, AEEventID eventID, SInt32 handlerValue) {
    // Held by a smart pointer until the installation succeeds, so the record is freed when the
    // table cannot grow or the handler is refused.
    auto info = std::make_unique<AEHandlerInfo>();
    info->handlerValue = handlerValue;
    info->dispatcher = this;
    AEEventHandlerUPP previous = nullptr;
    SRefCon previousRefcon = nullptr;
    if (AEGetEventHandler(eventClass, eventID, &previous, &previousRefcon, false) == noErr) {
        info->previousHandler = previous;
        info->previousRefcon = previousRefcon;
    }
    // The entry goes in before the handler does. If the installation then fails, the entry just
    // added is the last one, which is how it is found again to clear its pointer.
    AppendToHandlerTable(eventClass, eventID, info.get());
    if (OSErr err = AEInstallEventHandler(eventClass, eventID, AEValue::GetEventHandlerProc(), info.get(), false)) {
        // The table keeps its entry (it is never read back); the record goes.
        auto* entries = reinterpret_cast<AEHandlerTableEntry*>(*gHandlerTable + kTableEntriesOffset);
        entries[reinterpret_cast<AEHandlerTableHeader*>(*gHandlerTable)->count - 1].info = nullptr;
        RaiseOSErr(CODE_LOCATION, err);
    }
    info.release();  // now owned by the installed handler, for the life of the process
}

// Gets back to its dispatcher through the reference value. Exceptions from HandleEvent are turned
// into a result code by CatchAEErrors, because they must not unwind into the Apple Event Manager's
// frames.
OSErr AEDispatcher::CommonEventCallback(const AppleEvent* event, AppleEvent* reply, SRefCon handlerRecord) {
    auto* info = static_cast<AEHandlerInfo*>(handlerRecord);
    if (!event || !reply || !info || !info->dispatcher)
        return paramErr;
    AppleEvent eventCopy = *event;
    AppleEvent replyCopy = *reply;
    // An event whose ID cannot be read still goes on to the dispatcher; only a readable 'gdut' is
    // turned down here.
    AEEventID eventID = 0;
    if (AEGetAttributePtr(&eventCopy, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr) ==
            noErr &&
        eventID == kAEGetDynamicTerminology)
        return errAEEventNotHandled;
    AEDispatcher* dispatcher = info->dispatcher;
    const SInt32 handlerValue = info->handlerValue;
    // A null reply means the sender wants no answer, so there is nowhere to put error parameters
    // and only the result code is returned.
    OSErr result = Exception::CatchAEErrors(replyCopy.descriptorType != typeNull ? &replyCopy : nullptr,
                                            [&] { dispatcher->HandleEvent(eventCopy, replyCopy, handlerValue); });
    if (result == errAEEventNotHandled && GetDiagnosticPreference(CFSTR("BreakOnUnhandledAppleEvent")))
        BreakIntoDebugger("BreakOnUnhandledAppleEvent");
    return result;
}

// ---------------------------------------------------------------------------
// Serving

void AEDispatcher::HandleEvent(const AppleEvent& event, AppleEvent& reply, SInt32) {
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, reply, this);
    if (DebuggingAppleEvents())
        LogReceivedEvent(event);
    // Done runs after a success and after a failure. On a failure Fail gets the exception first,
    // and the rethrow lets CommonEventCallback make the result code from it; without that the
    // event would count as handled.
    try {
        Exception::CallWithArguments([&] { server->Serve(); });
        server->Done();
    } catch (const Exception& e) {
        server->Fail(e);
        server->Done();
        throw;
    }
}

SmartPtr<AEValue> AEDispatcher::GetDefaultTarget(TAEServerEvent&) {
    return AEValue::GetDefaultTarget(errAENoSuchObject);
}

// ---------------------------------------------------------------------------
// The target

namespace {

// The default target as container; the direct parameter, when there is one, as data.
DescType UseDefaultTarget(AEDispatcher& dispatcher, TAEServerEvent& event, AEResolveState& target) {
    target.container = dispatcher.GetDefaultTarget(event);
    CAETempDesc direct;
    if (!CAppleEvent::Over(event.GetEvent()).GetParamDesc(keyDirectObject, direct, typeWildCard, kAEFlagQuiet)) {
        target.key.SetSelfForm();
        return 0;
    }
    // A list of three items sets the count to 3; for a single descriptor the count is left as
    // SetData made it.
    const bool isList = direct.GetType() == typeAEList;
    const long items = isList ? CAEList::Over(direct.fDesc).CountItems() : -1;
    target.key.SetData(direct.fDesc, true);
    if (isList)
        target.key.count = items;
    return keyDirectObject;
}

// An insertion location: the object the position is relative to, resolved.
bool ResolveInsertionTarget(AEDispatcher& dispatcher, TAEServerEvent& event, const CAEDesc& location,
                            DescType makeClass, AEResolveState& target, AEFlags flags) {
    DescType position = kAEEnd;
    if (location.IsNull()) {
        // A create-element event without a location: the end of the default target.
        target.container = dispatcher.GetDefaultTarget(event);
    } else {
        CAETempDesc container;
        CAETempDesc reference;
        if (OSErr err = AESplitInsertionLocation(location, container.Ptr(), &position, reference.Ptr(), nullptr))
            RaiseOSErr(CODE_LOCATION, err);
        // Before, after and replace need the element itself. For the other positions the container
        // is resolved instead, and its resolved value is promoted, since the key set below names a
        // place inside that value.
        if (IsPositionAroundObject(position)) {
            if (!ResolveIntoState(reference, target, flags))
                return false;
        } else {
            if (!ResolveIntoState(container, target, flags))
                return false;
            if (target.resolved)
                target.PromoteResolvedValue();
        }
    }
    target.key.SetForm(position, makeClass);
    return true;
}

}  // namespace

// Tries the target that AEGetEventTarget picks and falls back to the default target when there is
// none, when it is really data, or when a quiet resolution fails. The fallback answers '----' or
// 0, so a failed 'subj' can come back as '----'.
DescType AEDispatcher::FindTarget(TAEServerEvent& event, AEResolveState& target, AEFlags flags) {
    target.Reset();
    CAETempDesc found;
    DescType makeClass = 0;
    AEKeyword keyword = 0;
    OSErr err = AEGetEventTarget(event.GetEvent(), found.Ptr(), &makeClass, 0, &keyword);
    if (err == errAEDescNotFound || (err == noErr && keyword == 0))
        return UseDefaultTarget(*this, event, target);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    if (keyword == keyAEInsertHere) {
        if (ResolveInsertionTarget(*this, event, found, makeClass, target, flags))
            return keyAEInsertHere;
        // A failed attempt may have left part of its result in the state, so it is emptied before
        // the default target is filled in.
        target.Reset();
        return UseDefaultTarget(*this, event, target);
    }
    // A list as direct parameter is data for the default target, for example a list of files to
    // open. Under another keyword only a null descriptor skips the resolution.
    const bool dataInstead = keyword == keyDirectObject ? found.GetType() == typeAEList : found.IsNull();
    if (!dataInstead && ResolveIntoState(found, target, flags))
        return keyword;
    target.Reset();
    return UseDefaultTarget(*this, event, target);
}

// Answers the value the key data refers to and makes the key name that value itself. Other data
// gives no value; the key then becomes a data key with the type the event asked for.
SmartPtr<AEValue> AEDispatcher::GetRequestedType(TAEServerEvent& event, AEObjectSpec& key) {
    const CAEDesc& data = key.KeyData();
    if (AEGetSpecifierKind(data) != 0) {
        if (SmartPtr<AEValue> value = ResolveToValue(data)) {
            // An object specifier states its class, so that one is used; for other kinds of
            // reference the value is asked for its class.
            DescType desiredClass = 0;
            if (data.GetType() == typeObjectSpecifier)
                AESplitObjectSpecifier(data, &desiredClass, nullptr, nullptr, nullptr);
            else
                desiredClass = value->GetClass();
            key.desiredClass = desiredClass;
            key.SetSelfForm();
            key.count = -1;
            return value;
        }
    }
    key.keyForm = formData;
    key.desiredClass = RequestedTypeOfEvent(event.GetEvent());
    key.count = -1;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Transactions (main thread only)

namespace {

SInt32 gNextTransactionID = 0;
SInt32 gCurrentTransactionID = 0;
SInt32 gTransactionNesting = 0;

}  // namespace

SInt32 AETransaction::NewID() {
    if (gNextTransactionID == 0)
        gNextTransactionID = 1;
    const SInt32 id = gNextTransactionID;
    // Signed overflow would be undefined, hence the detour through UInt32. 2147483647 is followed
    // by -2147483648, and after -1 comes 0, which the next call turns into 1.
    gNextTransactionID = SInt32(UInt32(id) + 1);  // wraps; 0 is skipped next time
    return id;
}

// True for 0 while no transaction is open, so Begin and End need their own checks for that case.
bool AETransaction::IsCurrent(SInt32 id) { return id == gCurrentTransactionID; }

// Begins a transaction or nests deeper into the same one; each success needs its own End. After
// Begin(5) twice, Begin(6) answers false until End(5) has been called twice.
bool AETransaction::Begin(SInt32 id) {
    if (id == 0)  // no transaction: never handed out by NewID
        return false;
    if (IsCurrent(id)) {
        ++gTransactionNesting;
        return true;
    }
    if (gCurrentTransactionID != 0 || gTransactionNesting != 0)
        return false;
    gCurrentTransactionID = id;
    gTransactionNesting = 1;
    return true;
}

// Answers false for an ID that is not current and, by the nesting check, for 0 while nothing is
// open. The last End makes room for another ID.
bool AETransaction::End(SInt32 id) {
    if (!IsCurrent(id) || gTransactionNesting == 0)
        return false;
    if (--gTransactionNesting == 0)
        gCurrentTransactionID = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Parameters

int AEParseSaveOption(const AppleEvent& event) {
    const OSType option = CAERecord::Over(event).GetEnum('savo', 'ask ', kAEFlagQuiet);
    switch (option) {
    case 'ask ':
        return 2;
    case 'no  ':
        return 1;
    case 'yes ':
        return 0;
    default:
        RaiseOSErrWithErrorParam(CODE_LOCATION, errAEEventFailed, 'savo', 0, nullptr, 0);
        return 2;  // not reached
    }
}

namespace {

constexpr AEKeyword keyAEFile = 'kfil';
constexpr AEKeyword keyAEFileType = 'fltp';

// Whether the record is an event that came from this process ('esrc' 1 or 2).
// Anything else (another process, or no source at all) counts as outside.
bool IsFromOwnProcess(const AppleEvent& event) {
    SInt16 source = kAEUnknownSource;
    if (AEGetAttributePtr(&event, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr) != noErr)
        return false;
    return source == kAEDirectCall || source == kAESameProcess;
}

bool IsTextType(DescType type) { return type == typeChar || type == typeUnicodeText || type == typeUTF8Text; }

// The 'kfil' descriptor in a form that names a file: a file URL, a path text
// or (from this process) a file reference; other descriptors (aliases, file
// specifiers) coerced to one of these. 'null' when it has none of them.
void FileDescriptorOf(const CAEDesc& given, bool fromOutside, CAEDesc& out) {
    const DescType type = given.GetType();
    // A file reference is copied whatever its source, so the caller must turn away outside ones
    // beforehand, as AEGetFileParameter does.
    if (type == typeFileURL || IsTextType(type) || type == typeFSRef) {
        CAEDesc::AssignCopy(given, out);
        return;
    }
    // Tried in this order, and the first coercion that works wins. The file reference stands last
    // so that the loop can stop before it for an event from outside.
    const DescType candidates[] = {typeFileURL, typeUnicodeText, typeFSRef};
    for (DescType wanted : candidates) {
        if (wanted == typeFSRef && fromOutside)
            break;
        if (CAEDesc::AssignCoerced(out, given, wanted, kAEFlagQuiet | kAEFlagCoercionQuiet) != 0)
            return;
    }
    out.Dispose();
}

// Rebuilds the URL from its standardized path, so that /Users/a/../b.txt becomes /Users/b.txt. A
// missing URL or one without a path raises instead of answering null.
NSURL* StandardizedFileURL(NSURL* url) {
    NSString* path = url ? url->path() : nullptr;
    NSString* standardized = path ? path->stringByStandardizingPath() : nullptr;
    NSURL* result = standardized ? NSURL::fileURLWithPath(standardized) : nullptr;
    if (!result)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return result;
}

}  // namespace

// Reads the file, then its type, then the save option. Without 'kfil' the file's URL is left as
// the caller had it, while the type is set in any case; a bad 'savo' raises only after the record
// has been filled.
int AEGetFileParameter(const AppleEvent& event, AEFileRecord& file) {
    const CAERecord& record = CAERecord::Over(event);
    CAETempDesc given;
    if (record.GetParamDesc(keyAEFile, given, typeWildCard, kAEFlagQuiet)) {
        const bool fromOutside = !IsFromOwnProcess(event);
        // Checked on the type as received, before FileDescriptorOf could copy a file reference
        // through. The error carries the 'kfil' keyword as the offending object.
        if (fromOutside && (given.GetType() == typeFSRef || given.GetType() == typeFSS))
            RaiseOSErrWithErrorParam(CODE_LOCATION, errAEWrongDataType, kAEErrorOffendingObject, typeKeyword,
                                     &keyAEFile, sizeof keyAEFile);
        CAETempDesc named;
        FileDescriptorOf(given, fromOutside, named);
        AEFileRecord found;
        OSErr err = named.IsNull() ? errAEWrongDataType : AEFileRecordFromDesc(named, fromOutside, &found);
        if (err == errAECoercionFail)
            err = coreFoundationUnknownErr;
        if (err)
            RaiseOSErrWithErrorParam(CODE_LOCATION, err, kAEErrorOffendingObject, typeKeyword, &keyAEFile,
                                     sizeof keyAEFile);
        file.SetURL(StandardizedFileURL(found.GetURL()));
    }
    // The wildcard stands when the event has no 'fltp'.
    OSType fileType = typeWildCard;
    record.GetParamPtr(keyAEFileType, &fileType, sizeof fileType, typeType, nullptr, kAEFlagQuiet);
    file.SetFileType(fileType);
    return AEParseSaveOption(event);
}
