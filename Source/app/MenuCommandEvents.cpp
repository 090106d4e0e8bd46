// The fallback of CMenuManager::ExecuteCommand: a command that neither a
// window nor the manager carried out becomes an Apple event to the
// application itself, from the palette records or from the command events
// of the resources (MenuBarResource.h), so that a script recorder sees it.

#include "app/CMenuManager.h"

#include "AppleEvents/AEBuild.h"
#include "HIToolbox/MacWindows.h"
#include "app/MenuBarResource.h"
#include "documents/CDocument.h"
#include "foundation/SmartPtr.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/AEUtilities.h"
#include "windows/CWindow.h"

namespace {

constexpr AESendMode kCommandEventSendMode = kAEWaitReply | kAECanInteract;  // 0x23

// The window's object specifier into out; false when it has none.
bool MakeWindowSpecifier(CWindow* window, CAEDesc& out) {
    CAEObjectSpecifier specifier;
    // Short-circuit order matters here: the null test must come before the MakeSpecifier call, and
    // out is left untouched when either test fails.
    if (!window || !window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        return false;
    specifier.ApplyCoercion();
    out.Adopt(specifier);
    return true;
}

// 'core'/'odoc' and 'core'/'pdoc': their send errors were shown already.
bool IsOpenOrPrintEvent(const AEDesc& event) {
    // Both attributes must be readable before the comparison counts; an event lacking its class or
    // ID is treated as neither open nor print.
    DescType type = 0;
    Size size = 0;
    OSType eventClass = 0, eventID = 0;
    return AEGetAttributePtr(&event, keyEventClassAttr, typeType, &type, &eventClass, sizeof eventClass, &size) ==
               noErr &&
           AEGetAttributePtr(&event, keyEventIDAttr, typeType, &type, &eventID, sizeof eventID, &size) == noErr &&
           eventClass == kCoreEventClass && (eventID == kAEPrintDocuments || eventID == kAEOpenDocuments);
}

// The entry's parameters into the event. They are constants: a text that
// asks for arguments ("@") is refused, since none are given.
OSStatus AddEntryParameters(AppleEvent* event, const std::string& parameters) {
    if (parameters.find('@') != std::string::npos)
        return errAEBuildSyntaxError;
    AEBuildError syntax{};
    return AEBuildParameters(event, &syntax, parameters.c_str());
}

}  // namespace

void CMenuManager::AppendBuiltInMenuRecords() {
    fBuiltInMenuRecords.push_back({kCommandScriptsPalette, kScriptsPaletteKey, true});
    fBuiltInMenuRecords.push_back({kCommandWindowListPalette, 'Wlst', true});
}

// The result points at the element inside fBuiltInMenuRecords, not at a copy, and is null for a
// command that has no palette. The first record with the command wins.
const BuiltInMenuRecord* CMenuManager::FindBuiltInMenuRecord(UInt32 command) const {
    for (const BuiltInMenuRecord& record : fBuiltInMenuRecords)
        if (record.command == command)
            return &record;
    return nullptr;
}

bool CMenuManager::IsPaletteVisible(OSType paletteKey) {
    // The false argument makes the walk include hidden windows. The first window with the key
    // decides: a palette that exists but is hidden gives false, just as one that was never created
    // does.
    for (WindowRef w = GetFrontWindowOfClass(kFloatingWindowClass, false); w;
         w = GetNextWindowOfClass(w, kFloatingWindowClass, false))
        if (CWindow* window = GetCWindowFromWindowRef(w); window && window->GetPositionKey() == paletteKey)
            return IsWindowVisible(w);
    return false;
}

// True means that an event belongs to the command, even if building or sending it failed; the
// outcome is then in *status. On false, *status is not written, so a caller must look at the
// return value first.
bool CMenuManager::SendCommandEvent(UInt32 command, OSStatus* status, CWindow* target) {
    CAETempDesc event;
    bool send = true;
    OSStatus err = noErr;
    // The palette records go first, and the resource table is searched only for a command they do
    // not know. An entry in the table for a palette's command is therefore not reached.
    if (!BuildPaletteCommandEvent(command, event, &err) &&
        !BuildCommandEventFromResources(command, target, event, &send, &err))
        return false;
    // With send false nothing goes out, yet the command still counts as handled and err is passed
    // on as the builder left it.
    if (err == noErr && send) {
        CAETempDesc reply;
        err = AESend(event.Ptr(), &static_cast<AEDesc&>(reply), kCommandEventSendMode, kAENormalPriority,
                     kAEDefaultTimeout, AEGetSendIdleProc(), AEGetSendFilterProc());
        // A timeout only means that no reply came in time, so it is not reported as a failure.
        // Only errors of AESend are dropped here; an open event that could not be built keeps its
        // error.
        if (err == errAETimeout || IsOpenOrPrintEvent(event))
            err = noErr;
    }
    *status = err;
    return true;
}

// The command toggles the palette. If it is visible, the event is a close from the core suite; if
// it is hidden or absent, an open-documents event. Both have the same direct object: the
// application's property (container null) whose four-character code is the palette key, filled in
// at the "@".
bool CMenuManager::BuildPaletteCommandEvent(UInt32 command, CAEDesc& event, OSStatus* status) {
    const BuiltInMenuRecord* record = FindBuiltInMenuRecord(command);
    if (!record)
        return false;
    const bool visible = IsPaletteVisible(record->paletteKey);
    const OSType key = record->paletteKey;
    *status = AEBuildSelfEvent(&static_cast<AEDesc&>(event), visible ? kAECoreSuite : kCoreEventClass,
                               visible ? AEEventID('clos') : kAEOpenDocuments,
                               "'----':obj {form:prop, want:type(prop), seld:type(@), from:'null'()}",
                               Size(sizeof key), &key);
    return true;
}

// The first table entry with the command settles the matter and later ones are ignored. False
// means that no entry has it; a failure while building still returns true, with the error in
// *status.
bool CMenuManager::BuildCommandEventFromResources(UInt32 command, CWindow* target, CAEDesc& event, bool* send,
                                                  OSStatus* status) {
    CAETempDesc targetSpecifier;
    const bool hasTarget = MakeWindowSpecifier(target, targetSpecifier);
    for (const auto& resource : GetCommandEventTable())
        for (const CommandEventEntry& entry : resource) {
            if (entry.command != command)
                continue;
            AppleEvent& built = event;
            OSStatus err = AECreateSelfEvent(entry.eventClass, entry.eventID, &built, nullptr);
            // An entry's own parameters take precedence: the target window becomes the direct
            // object only when the entry has none.
            if (err == noErr && !entry.parameters.empty())
                err = AddEntryParameters(&built, entry.parameters);
            else if (err == noErr && hasTarget)
                err = AEPutParamDesc(&built, keyDirectObject, targetSpecifier.Ptr());
            *send = true;
            // This step can add a parameter, report an error or call the sending off, so it must
            // run before the front window is looked up.
            if (err == noErr && (entry.flags & kCommandEventAdjustedByManager))
                *send = HandleDocumentCommand(entry, &err, &built);
            // Runs last because putting the same keyword again replaces it: the front window
            // overrides a direct object set from the target or the parameters. Without a front
            // window specifier, the earlier one stays.
            if (err == noErr && *send && (entry.flags & kCommandEventFrontWindowTarget)) {
                CAETempDesc front;
                if (MakeWindowSpecifier(GetFrontCommandWindow(), front))
                    err = AEPutParamDesc(&built, keyDirectObject, front.Ptr());
            }
            *status = err;
            return true;
        }
    return false;
}

// Returns whether the event should be sent. A command flagged for adjustment but without a case
// here ends as userCanceledErr and is not sent, so a new flagged entry in the resources needs a
// case too.
bool CMenuManager::HandleDocumentCommand(const CommandEventEntry& entry, OSStatus* status, AppleEvent* event) {
    switch (entry.command) {
    case kCommandNewDocument:
        return true;
    case kCommandRevert: {
        CWindow* front = GetFrontCommandWindow();
        CDocument* document = front ? front->GetCurrentDocument() : nullptr;
        // The smart pointer has to be made before the release below, since the document is still
        // asked about reverting afterwards.
        SmartPtr<CDocument> kept(document);
        if (document)
            TObjectRelease(document);
        // Option counts only when the command was not matched from a key press; otherwise a
        // shortcut that itself contains Option would skip the question each time.
        const bool optionFromMenu =
            (GetCurrentKeyModifiers() & optionKey) && !(fCurrentMenuContext & kMenuContextKeyMatching);
        // The two conditions are alternatives: Option chosen from the menu gives 'yes ' even
        // without a front document, while no document and no Option gives 'ask '.
        const OSType answer = (kept && kept->RevertsWithoutAsking()) || optionFromMenu ? OSType('yes ') : OSType('ask ');
        *status = AEPutParamPtr(event, 'revo', typeEnumerated, &answer, sizeof answer);
        return *status == noErr;
    }
    default:
        *status = userCanceledErr;
        return false;
    }
}
