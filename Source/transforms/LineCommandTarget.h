#pragma once
// What the line commands' event handlers (Sort Lines, Process Duplicate
// Lines, Process Lines Containing) share: the text a command works on and
// where its results go.
//
// The target is the text object that received the event, else the text
// object the direct object names (GetTargetTextObject), else the direct object
// as plain text, whose line breaks are made line feeds for the engine and put
// back in its results.
//
// Life: a stack value of one handler; it holds the text object (counted) and a
// copy of the characters, which stay unchanged while a task reads them. Main
// thread.
//
// Failure: everything here raises (StdException): errAECoercionFail for a
// direct object that is no text, errAENoSuchObject for a specifier that names
// nothing, kNilObjectReferenceErr for a new window asked of plain text, the
// statuses of reading, replacing, the clipboard and the new document.

#include "CoreFoundation/CFString.h"
#include "AppleEvents/AEDataModel.h"
#include "foundation/ObjectRef.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/SmartPtr.h"

#include <atomic>
#include <functional>
#include <string>

class CAERecord;
class CAEText;

class LineCommandTarget {
public:
    LineCommandTarget(const AppleEvent& event, CAEText* given);

    CAEText* TextObject() const { return fObject.Get(); }
    const UniChar* Characters() const { return reinterpret_cast<const UniChar*>(fCharacters.data()); }
    UInt32 Length() const { return UInt32(fCharacters.size()); }

    // The engine's text (line feeds) as the target's results carry it: in the
    // plain text's own line breaks, else unchanged.
    ObjectRef<CFStringRef> InOwnLineBreaks(CFStringRef text) const;
    // The text object's contents replaced as one undoable change.
    void Replace(CFStringRef undoName, CFStringRef text) const;
    // A new document with the text, titled by the localised format (one
    // argument: the name the text object's window had when the command
    // began); nothing for an empty text.
    void OpenInNewWindow(CFStringRef text, CFStringRef titleFormatKey) const;

private:
    SmartPtr<CAEText> fObject;
    std::u16string fCharacters;
    int fLineBreakStyle = -1;  // plain text: the style it came with
    ObjectRef<CFStringRef> fWindowName;  // null without a window
};

// The text on the current clipboard, not appended.
void PutLineCommandResultOnClipboard(CFStringRef text);

// The search and replacement patterns of a line command's options record:
// those of the saved pattern named under savedKey (-1708 with item 3 of the
// string list 2020 when there is none), then searchKey and replaceKey over them.
struct LineCommandPatterns {
    ObjectRef<CFStringRef> search;
    ObjectRef<CFStringRef> replace;
};
LineCommandPatterns ReadLineCommandPatterns(const CAERecord& options, AEKeyword savedKey, AEKeyword searchKey,
                                            AEKeyword replaceKey);

// The options record of the key into out: whether it is there (out stays
// empty otherwise, and its quiet reads answer their defaults).
class CAEDesc;
bool ReadLineCommandRecord(const CAERecord& parameters, AEKeyword key, CAEDesc& out);

// Runs a line command's engine on its task under a progress sheet titled
// with the string-list item (TextCommandTask.h); raises the engine's status,
// or that of making the task (userCanceledErr after a cancel: nothing changed).
using LineCommandEngine = std::function<OSStatus(MPQueueID progress, const std::atomic<bool>& cancel)>;
void RunLineCommandTask(SInt16 titleList, SInt16 titleIndex, const LineCommandEngine& engine);

// Runs a handler's body: 0, or the status of what it raised, whose message
// goes into the reply (so a script reads why).
OSErr RunLineCommand(AppleEvent& reply, const std::function<void()>& body);
