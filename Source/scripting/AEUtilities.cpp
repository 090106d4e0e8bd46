// Apple-event utilities: events to self, targets, splitting specifiers.

#include "scripting/AEUtilities.h"

#include "AppleEvents/AEBuild.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextUtils.h"
#include "Dispatch/Dispatch.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

AEIdleUPP gIdleProc = nullptr;
AEFilterUPP gFilterProc = nullptr;

const AEAddressDesc& CachedAddress(DescType type, const void* data, Size size, dispatch_once_t& once,
                                   AEAddressDesc& address) {
    dispatch_once(&once, [&] { AECreateDesc(type, data, size, &address); });
    return address;
}

const AEAddressDesc& SelfAddress() {
    static dispatch_once_t once;
    static AEAddressDesc address{typeNull, nullptr};
    static const ProcessSerialNumber self{0, kCurrentProcess};
    return CachedAddress(typeProcessSerialNumber, &self, sizeof self, once, address);
}

const AEAddressDesc& PidAddress() {
    static dispatch_once_t once;
    static AEAddressDesc address{typeNull, nullptr};
    static const SInt32 pid = SInt32(getpid());
    return CachedAddress(typeKernelProcessID, &pid, sizeof pid, once, address);
}

OSErr SendQuickly(const AppleEvent* event, AppleEvent* reply, AESendMode mode) {
    return AESend(event, reply, mode, kAEHighPriority, kNoTimeOut, gIdleProc, gFilterProc);
}

bool IsObjectType(DescType type) {
    return type == typeObjectBeingExamined || type == typeNull || type == typeObjectSpecifier;
}

void ResetDesc(AEDesc* desc) {
    if (desc)
        CAEDesc::Over(*desc).Dispose();
}

// When source is one of the outputs, its descriptor moves into the holder and
// the holder stands for it.
const AEDesc& MoveAsideIfOutput(const AEDesc& source, CAETempDesc& holder, std::initializer_list<AEDesc*> outputs) {
    for (AEDesc* output : outputs)
        if (output == &source) {
            holder.Adopt(*output);
            return holder.fDesc;
        }
    return source;
}

}  // namespace

OSErr AEBuildSelfEvent(AppleEvent* out, AEEventClass eventClass, AEEventID eventID, const char* format, ...) {
    if (!format)
        return AECreateAppleEvent(eventClass, eventID, &SelfAddress(), kAutoGenerateReturnID, kAnyTransactionID,
                                  out);
    ProcessSerialNumber self{0, kCurrentProcess};
    va_list args;
    va_start(args, format);
    OSStatus err = vAEBuildAppleEvent(eventClass, eventID, typeProcessSerialNumber, &self, sizeof self,
                                      kAutoGenerateReturnID, kAnyTransactionID, out, nullptr, format, args);
    va_end(args);
    return OSErr(err);
}

OSErr AESendToSelf(AEEventClass eventClass, AEEventID eventID, AESendMode mode, AppleEvent* reply,
                   const char* format, ...) {
    CAETempDesc event;
    OSErr err;
    if (format) {
        ProcessSerialNumber self{0, kCurrentProcess};
        va_list args;
        va_start(args, format);
        err = OSErr(vAEBuildAppleEvent(eventClass, eventID, typeProcessSerialNumber, &self, sizeof self,
                                       kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, format, args));
        va_end(args);
    } else {
        err = AEBuildSelfEvent(event.Ptr(), eventClass, eventID, nullptr);
    }
    if (err)
        return err;
    if (reply)
        return SendQuickly(event.Ptr(), reply, mode | kAEWaitReply | kAECanSwitchLayer);
    CAETempDesc localReply;
    return SendQuickly(event.Ptr(), localReply.Ptr(), mode | kAENoReply | kAECanSwitchLayer);
}

OSErr AESendToSelfAsync(AEEventClass eventClass, AEEventID eventID, AESendMode mode, const char* format, ...) {
    auto event = std::make_shared<CAETempDesc>();
    OSErr err;
    if (format) {
        SInt32 pid = SInt32(getpid());
        va_list args;
        va_start(args, format);
        err = OSErr(vAEBuildAppleEvent(eventClass, eventID, typeKernelProcessID, &pid, sizeof pid,
                                       kAutoGenerateReturnID, kAnyTransactionID, event->Ptr(), nullptr, format, args));
        va_end(args);
    } else {
        err = AECreateAppleEvent(eventClass, eventID, &PidAddress(), kAutoGenerateReturnID, kAnyTransactionID,
                                 event->Ptr());
    }
    if (err)
        return err;
    dispatch_async(dispatch_get_main_queue(), [event, mode] {
        CAETempDesc reply;
        SendQuickly(event->Ptr(), reply.Ptr(), mode | kAENoReply | kAECanSwitchLayer);
        event->Dispose();
    });
    return noErr;
}

OSErr AECreateSelfEvent(AEEventClass eventClass, AEEventID eventID, AppleEvent* out, const AEDesc* directObject) {
    OSErr err = AECreateAppleEvent(eventClass, eventID, &SelfAddress(), kAutoGenerateReturnID, kAnyTransactionID, out);
    if (err == noErr && directObject)
        err = AEPutParamDesc(out, keyDirectObject, directObject);
    return err;
}

OSErr AERecordScriptComment(SInt16 stringListID, SInt16 index) {
    unsigned char pascal[256] = {0};
    GetIndString(pascal, stringListID, index);
    char text[256];
    std::memcpy(text, pascal + 1, pascal[0]);
    text[pascal[0]] = 0;
    return AERecordScriptCommentCString(text);
}

OSErr AERecordScriptCommentCString(const char* text) {
    CAETempDesc comment;
    OSErr err = AECreateDesc(typeChar, text, Size(std::strlen(text)), comment.Ptr());
    if (err)
        return err;
    return AESendToSelf(FourCharCodeFromText("ascr"), FourCharCodeFromText("cmnt"), kAEDontExecute, nullptr,
                        "'----':@", comment.Ptr());
}

AEIdleUPP AEGetSendIdleProc() { return gIdleProc; }
AEFilterUPP AEGetSendFilterProc() { return gFilterProc; }

// --- Taking events apart.

namespace {

bool IsTargetType(const AEDesc& desc) {
    DescType type = desc.descriptorType;
    if (IsObjectType(type) || type == typeInsertionLoc)
        return true;
    return type == typeAEList && AEGetCommonItemType(desc, typeObjectSpecifier) != 0;
}

struct Candidate {
    AEKeyword key;
    bool attribute;
};

}  // namespace

OSErr AEGetEventTarget(const AppleEvent& event, AEDesc* out, DescType* classOut, UInt32 flags,
                       AEKeyword* keywordOut) {
    if (classOut)
        *classOut = 0;
    CAETempDesc local;
    AEDesc* target = out ? out : local.Ptr();
    CAEDesc& holder = CAEDesc::Over(*target);

    std::vector<Candidate> candidates;
    candidates.push_back({keyAEDispatchTarget, true});
    if (flags & kAETargetSubjectFirst)
        candidates.push_back({keySubjectAttr, true});
    if (flags & kAETargetDirectObjectFirst)
        candidates.push_back({keyDirectObject, false});
    candidates.push_back({keyAEInsertHere, false});
    candidates.push_back({keyDirectObject, false});
    candidates.push_back({keySubjectAttr, true});

    OSErr err = noErr;
    AEKeyword found = 0;
    bool lastMissing = false;
    for (size_t i = 0; i < candidates.size() && !found; ++i) {
        const Candidate& c = candidates[i];
        holder.Dispose();
        err = c.attribute ? AEGetAttributeDesc(&event, c.key, typeWildCard, target)
                          : AEGetParamDesc(&event, c.key, typeWildCard, target);
        lastMissing = err == errAEDescNotFound;
        if (lastMissing) {
            err = noErr;
            continue;
        }
        if (err)
            break;
        if (i == 0 || IsTargetType(*target))
            found = c.key;
    }
    if (err == noErr && (found == keySubjectAttr || found == 0)) {
        if (!found)
            holder.Dispose();
        OSType eventClass = 0, eventID = 0;
        AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
        AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
        if (eventClass == kAECoreSuite && eventID == kAECreateElement)
            found = keyAEInsertHere;
        else if (!found && lastMissing)
            err = errAEDescNotFound;
    }
    if (err == noErr && found == keyAEInsertHere) {
        DescType makeClass = 0;
        OSErr classErr = AEGetParamPtr(&event, keyAEObjectClass, typeType, nullptr, &makeClass, sizeof makeClass,
                                       nullptr);
        if (classErr == errAEDescNotFound) {
            makeClass = 0;
            CAETempDesc direct;
            if (AEGetParamDesc(&event, keyDirectObject, typeWildCard, direct.Ptr()) == noErr &&
                direct.GetType() == typeObjectSpecifier) {
                DescType wanted = 0;
                AESplitObjectSpecifier(direct, &wanted, nullptr, nullptr, nullptr);
                makeClass = wanted;
            }
        } else if (classErr) {
            err = classErr == errAENotAnObjSpec ? errAEDescNotFound : classErr;
        }
        if (classOut)
            *classOut = err ? 0 : makeClass;
    }
    if (keywordOut)
        *keywordOut = err ? 0 : found;
    return err;
}

OSErr AESplitInsertionLocation(const AEDesc& location, AEDesc* containerOut, DescType* positionOut,
                               AEDesc* objectOut, DescType* classOut) {
    CAETempDesc moved;
    const AEDesc& source = MoveAsideIfOutput(location, moved, {containerOut, objectOut});
    ResetDesc(containerOut);
    ResetDesc(objectOut);
    if (positionOut)
        *positionOut = 0;
    if (classOut)
        *classOut = 0;
    DescType type = source.descriptorType;
    if (IsObjectType(type) || type == typeAEList) {
        if (containerOut)
            CAEDesc::AssignCopy(source, *containerOut);
        if (positionOut)
            *positionOut = kAEInside;
        return noErr;
    }
    if (type != typeInsertionLoc && type != typeAERecord)
        return errAENotAnObjSpec;
    CAETempDesc record;
    OSErr err = type == typeAERecord ? AEDuplicateDesc(&source, record.Ptr())
                                     : AECoerceDesc(&source, typeAERecord, record.Ptr());
    if (err)
        return err;
    DescType position = 0;
    CAETempDesc reference;
    if (AEGetParamPtr(record.Ptr(), keyAEPosition, typeEnumerated, nullptr, &position, sizeof position, nullptr) ||
        AEGetParamDesc(record.Ptr(), keyAEObject, typeWildCard, reference.Ptr()))
        return errAENotAnObjSpec;
    if (positionOut)
        *positionOut = position;
    switch (position) {
    case kAEBefore:
    case kAEAfter:
    case kAEReplace:
        if (classOut || containerOut)
            AESplitObjectSpecifier(reference, classOut, containerOut, nullptr, nullptr);
        if (objectOut)
            CAEDesc::Over(*objectOut).Adopt(reference);
        return noErr;
    case kAEBeginning:
    case kAEEnd:
    case kAEInside:
        if (containerOut)
            CAEDesc::Over(*containerOut).Adopt(reference);
        return noErr;
    default:
        return errAEWrongDataType;
    }
}

OSErr AESplitObjectSpecifier(const AEDesc& spec, DescType* classOut, AEDesc* containerOut, DescType* formOut,
                             AEDesc* keyDataOut) {
    if (spec.descriptorType == typeInsertionLoc)
        return AESplitInsertionLocation(spec, containerOut, formOut, keyDataOut, classOut);
    CAETempDesc moved;
    const AEDesc& source = MoveAsideIfOutput(spec, moved, {containerOut, keyDataOut});
    ResetDesc(containerOut);
    ResetDesc(keyDataOut);
    if (classOut)
        *classOut = 0;
    if (formOut)
        *formOut = 0;
    DescType type = source.descriptorType;
    if (type == typeObjectBeingExamined || type == typeAEList || type == typeNull) {
        if (formOut)
            *formOut = formSelf;
        if (keyDataOut)
            CAEDesc::AssignCopy(source, *keyDataOut);
        return noErr;
    }
    CAETempDesc record;
    if (type == typeObjectSpecifier) {
        if (OSErr err = AECoerceDesc(&source, typeAERecord, record.Ptr()))
            return err;
    } else if (type == typeAERecord) {
        CAEDesc::AssignCopy(source, record.fDesc);
    } else {
        return errAENotAnObjSpec;
    }
    OSErr first = noErr;
    auto note = [&first](OSErr err) {
        if (first == noErr && err)
            first = err == errAEDescNotFound ? errAENotAnObjSpec : err;
    };
    if (classOut)
        note(AEGetParamPtr(record.Ptr(), keyAEDesiredClass, typeType, nullptr, classOut, sizeof *classOut, nullptr));
    if (containerOut)
        note(AEGetParamDesc(record.Ptr(), keyAEContainer, typeWildCard, containerOut));
    if (formOut)
        note(AEGetParamPtr(record.Ptr(), keyAEKeyForm, typeEnumerated, nullptr, formOut, sizeof *formOut, nullptr));
    if (keyDataOut)
        note(AEGetParamDesc(record.Ptr(), keyAEKeyData, typeWildCard, keyDataOut));
    return first;
}

DescType AEGetSpecifierKind(const AEDesc& desc) {
    DescType type = desc.descriptorType;
    if (IsObjectType(type))
        return type;
    if (type == typeAEList)
        return AEGetCommonItemType(desc, typeObjectSpecifier) == typeObjectSpecifier ? DescType(typeObjectSpecifier) : DescType(0);
    return 0;
}

namespace {

// The common type so far (0: any); false when two items differ or the list cannot be read.
bool WalkItemTypes(const AEDescList& list, DescType& type) {
    long count = 0;
    if (AECountItems(&list, &count))
        return false;
    for (long i = 1; i <= count; ++i) {
        CAETempDesc item;
        AEKeyword key = 0;
        if (AEGetNthDesc(&list, i, typeWildCard, &key, item.Ptr()))
            return false;
        if (item.GetType() == typeAEList) {
            if (!WalkItemTypes(item, type))
                return false;
        } else if (type != 0 && item.GetType() != type) {
            return false;
        } else {
            type = item.GetType();
        }
    }
    return true;
}

}  // namespace

DescType AEGetCommonItemType(const AEDescList& list, DescType start) {
    DescType type = (start == 1 || IsWildcardType(start)) ? 0 : start;
    if (!WalkItemTypes(list, type))
        return 0;
    return type ? type : typeWildCard;
}

// --- Files.

OSErr AEDescToFSRef(const AEDesc& desc, FSRef* out, bool* isFolderOut) {
    CAETempDesc coerced;
    if (AECoerceDesc(&desc, typeFSRef, coerced.Ptr()) == noErr && AEGetDescDataSize(coerced.Ptr()) == sizeof(FSRef)) {
        AEGetDescData(coerced.Ptr(), out, sizeof(FSRef));
    } else {
        OSErr err = noErr;
        auto path = Adopt(CFStringCreateWithAEDesc(kCFAllocatorDefault, &desc, &err));
        if (err)
            return err;
        if (!path)
            return coreFoundationUnknownErr;
        bool found = false;
        for (Boolean isDirectory : {false, true}) {
            auto url =
                Adopt(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, isDirectory));
            if (!url)
                return coreFoundationUnknownErr;
            found = CFURLGetFSRef(url, out);
            if (found)
                break;
        }
        if (!found)
            return fnfErr;
    }
    if (isFolderOut)
        *isFolderOut = FSRefIsFolder(out);
    return noErr;
}

OSErr AEGetFSRefParam(const AERecord& record, AEKeyword key, FSRef* out, bool* isFolderOut) {
    CAETempDesc param;
    if (OSErr err = AEGetParamDesc(&record, key, typeWildCard, param.Ptr()))
        return err;
    return AEDescToFSRef(param, out, isFolderOut);
}

void ShowErrorAlertForException(const Exception& exception) {
    ShowErrorAlertWithException(nullptr, exception.GetError(), &exception);
}

void ShowErrorAlertForStatus(OSStatus status, const Exception* exception) {
    ShowErrorAlertWithException(nullptr, status, exception);
}

// --- Coercions, installed once.

OSErr AEInstallCoercionsOnce(AEIdleUPP idleProc, AEFilterUPP filterProc) {
    static dispatch_once_t once;
    static OSErr status = noErr;
    dispatch_once(&once, [&] {
        gIdleProc = idleProc;
        gFilterProc = filterProc;
        status = AEInstallTypeCoercions();
        if (status == noErr)
            status = AEInstallInsertionLocationCoercion();
    });
    return status;
}
