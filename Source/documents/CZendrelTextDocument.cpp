/*
 * Makes text documents that are sure to have a text storage, and routes the find-and-mark Apple
 * event to that storage while the inherited handler gets the other events. The handler reads its
 * options, rejects leftover parameters, and only then changes markers and marks the document
 * dirty.
 */
#include "documents/CZendrelTextDocument.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"

#include <new>

SmartPtr<CZendrelTextDocument> CZendrelTextDocument::New() {
    CZendrelTextDocument* document = new (std::nothrow) CZendrelTextDocument();
    if (!document)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CZendrelTextDocument> held(document);
    // The handler below uses the storage without testing it, so a document lacking one must not
    // leave here.
    if (!held->GetTextStorage())
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return held;
}

int CZendrelTextDocument::HandleFindAndMarkEvent(TAEServerEvent& event, AEResolveState& target) {
    if (!target.IsSelfTarget(this))
        return kAEValueStatusNotHandled;
    CAETempRecord options;
    CAERecord::Over(event.GetEvent()).GetParamDesc('FMKo', options, typeAERecord, 0);
    auto search = Adopt(CAERecord::Over(options).CopyCFString(keyDirectObject, 0));
    // The name is optional: without 'Repl' the pointer is null and an empty string is passed on.
    auto name = Adopt(CAERecord::Over(options).CopyCFString('Repl', kAEFlagQuiet));
    bool clearFirst = CAERecord::Over(options).GetBoolean('ClMk', false, kAEFlagQuiet);
    event.CheckForMissedParams();
    OSErr err = noErr;
    bool marked = GetTextStorage()->FindAndMark(search, name ? name.Get() : CFSTR(""), clearFirst, &err);
    // A failure that left err at noErr is still raised, as errAEEventFailed.
    if (!marked)
        RaiseOSErr(CODE_LOCATION, err ? err : OSErr(errAEEventFailed));
    SetDirty(true);
    return kAEValueStatusDone;
}

int CZendrelTextDocument::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                      AEResolveState* location) {
    if (event.GetEventClass() == 'Q*lt' && event.GetEventID() == 'F&Mk')
        return HandleFindAndMarkEvent(event, target);
    return CTextDocument::HandleEvent(event, target, flags, location);
}
