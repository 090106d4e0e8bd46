#pragma once
// Apple-event utilities: events to this process (at once or queued on the main
// queue), comments for a script recorder, finding the target of a received
// event, splitting insertion locations and object specifiers into their
// fields, file references from descriptors, and the coercion handlers the
// application installs once at start-up.

#include "AppleEvents/AESend.h"
#include "foundation/AEMergeRecords.h"
#include "scripting/AEObjectModelCodes.h"

class Exception;
struct FSRef;

// Events to this process; the status of the build or the send is answered.
OSErr AEBuildSelfEvent(AppleEvent* out, AEEventClass eventClass, AEEventID eventID, const char* format, ...);
OSErr AESendToSelf(AEEventClass eventClass, AEEventID eventID, AESendMode mode, AppleEvent* reply,
                   const char* format, ...);
// Built on the caller's thread, sent from the main queue; answers 0 once queued.
OSErr AESendToSelfAsync(AEEventClass eventClass, AEEventID eventID, AESendMode mode, const char* format, ...);
OSErr AECreateSelfEvent(AEEventClass eventClass, AEEventID eventID, AppleEvent* out, const AEDesc* directObject);
// A comment for a script recorder; nothing is executed.
OSErr AERecordScriptComment(SInt16 stringListID, SInt16 index);
OSErr AERecordScriptCommentCString(const char* text);

AEIdleUPP AEGetSendIdleProc();
AEFilterUPP AEGetSendFilterProc();

// Flags of AEGetEventTarget.
enum : UInt32 {
    kAETargetSubjectFirst = 0x20000000,      // 'subj' before everything but 'disp'
    kAETargetDirectObjectFirst = 0x00020000,  // '----' before 'insh'
};
// The target of an event into out; for a create-element event the keyword
// 'insh' and the class to make.
OSErr AEGetEventTarget(const AppleEvent& event, AEDesc* out, DescType* classOut, UInt32 flags,
                       AEKeyword* keywordOut);
OSErr AESplitInsertionLocation(const AEDesc& location, AEDesc* containerOut, DescType* positionOut,
                               AEDesc* objectOut, DescType* classOut);
OSErr AESplitObjectSpecifier(const AEDesc& spec, DescType* classOut, AEDesc* containerOut, DescType* formOut,
                             AEDesc* keyDataOut);
// 'exmn', 'null', 'obj ' (also a list of specifiers only), or 0.
DescType AEGetSpecifierKind(const AEDesc& desc);
// The one type of every item (nested lists walked), '****' for any, 0 when they differ.
DescType AEGetCommonItemType(const AEDescList& list, DescType start);

OSErr AEDescToFSRef(const AEDesc& desc, FSRef* out, bool* isFolderOut);
OSErr AEGetFSRefParam(const AERecord& record, AEKeyword key, FSRef* out, bool* isFolderOut);

void ShowErrorAlertForException(const Exception& exception);
void ShowErrorAlertForStatus(OSStatus status, const Exception* exception);

// The type coercions of the object model, installed once; every call answers
// the status of the first.
OSErr AEInstallTypeCoercions();
// 'obj ' -> 'insl': an object where a location is expected is a place inside it.
OSErr AEInstallInsertionLocationCoercion();
OSErr AEInstallCoercionsOnce(AEIdleUPP idleProc, AEFilterUPP filterProc);
