// A module's smaller questions: escapes, completion ranges and contexts, and
// include files.

#include "languages/CPlugInLanguageModule.h"
#include "textengine/CTextStorage.h"

// Finds the run by index in the storage's run array. The index is checked at both ends, so with no
// storage or no run at the offset the caller gets the zeroed record and needs no error path.
XQLMRunRec CPlugInLanguageModule::RunAt(CTextStorage* storage, SInt32 offset) {
    XQLMRunRec run = {};
    if (!storage)
        return run;
    RunArray** runs = storage->GetRunArraySlot();
    SInt32 index = RunArrayFindRunAtOffset(runs, offset);
    if (index >= 0 && index < (*runs)->count())
        run = (*runs)->at(index);
    return run;
}

// The module answers with a length byte followed by that many MacRoman bytes. Null means it failed
// or wrote a zero length. Despite the name, the string is autoreleased, so the caller must not
// release it.
NSString* CPlugInLanguageModule::CopyEscapeForCharacter(UniChar character) {
    UInt8 output[32] = {};
    XQLMParamBlock block = NewBlock(kXQLMMessageEscapeCharacter);
    block.text = &character;
    block.textLength = 1;
    block.data.escapeCharacter.output = output;
    block.data.escapeCharacter.outputSize = sizeof output;
    if (Dispatch(&block) != noErr || output[0] == 0)
        return nullptr;
    // The length byte comes from the module, so it is capped at what the buffer holds after it: 40
    // becomes 31, while 5 stays 5.
    UInt8 length = output[0] < sizeof output ? output[0] : UInt8(sizeof output - 1);
    CFStringRef escape = CFStringCreateWithBytes(nullptr, output + 1, length, kCFStringEncodingMacRoman, false);
    return escape ? static_cast<NSString*>(const_cast<NSString*>(escape)->autorelease()) : nullptr;
}

OSErr CPlugInLanguageModule::GetCompletionRange(intptr_t passThrough, CTextStorage* storage, SInt32 selectionStart,
                                                intptr_t passThrough2, XQLMRangeRec range, XQLMRangeRec* replaced) {
    // Set before the early returns, so that on each failure, or without completion support, the
    // caller still holds the range it passed in.
    if (replaced)
        *replaced = range;
    if (!(fFeatures & kXQLMSupportsTextCompletion) || !storage)
        return noErr;
    ObjectRef<CFStringRef> text;
    // A start of -1 means there is no range yet. The module then gets an empty text, and the run
    // is looked up at selectionStart instead.
    if (range.start == -1) {
        text = CFSTR("");
    } else {
        OSStatus err = noErr;
        text = Adopt(storage->CopyTextRange(range.start, range.length, &err));
        if (err != noErr || !text)
            return OSErr(err != noErr ? err : paramErr);
    }
    XQLMParamBlock block = NewBlock(kXQLMMessageCompletionRange);
    FillText(&block, storage, true);
    block.data.completionRange.passThrough = passThrough;
    block.data.completionRange.rangeText = text.Get();
    block.data.completionRange.passThrough2 = passThrough2;
    block.data.completionRange.range = range;
    block.data.completionRange.run = RunAt(storage, range.start == -1 ? selectionStart : range.start);
    OSErr answer = Dispatch(&block);
    if (answer == noErr && replaced)
        *replaced = block.data.completionRange.replaced;
    return answer;
}

intptr_t CPlugInLanguageModule::AdjustCompletionContext(intptr_t passThrough, CTextStorage* storage, XQLMRangeRec range,
                                                        intptr_t passThrough2, intptr_t* value, UInt32* flags,
                                                        OSErr* err) {
    // Zero can also be a module's real answer, so err is what tells a failure from a result. On
    // failure value and flags keep what the caller put in them.
    if (err)
        *err = noErr;
    if (!(fFeatures & kXQLMSupportsTextCompletion) || !storage)
        return 0;
    XQLMParamBlock block = NewBlock(kXQLMMessageCompletionContext);
    FillText(&block, storage, true);
    block.data.completionContext.passThrough = passThrough;
    block.data.completionContext.passThrough2 = passThrough2;
    block.data.completionContext.range = range;
    block.data.completionContext.run = RunAt(storage, range.start);
    // The flags travel both ways: the caller's go in here, and the module's replace them after a
    // successful answer.
    block.data.completionContext.flags = flags ? *flags : 0;
    OSErr answer = Dispatch(&block);
    if (answer != noErr) {
        if (err)
            *err = answer;
        return 0;
    }
    if (value)
        *value = block.data.completionContext.result2;
    if (flags)
        *flags = block.data.completionContext.flags;
    return block.data.completionContext.result;
}

// The caller owns the URL returned. Null together with noErr is possible, for an empty name or a
// module that found nothing, so check the pointer as well as err.
CFURLRef CPlugInLanguageModule::CopyIncludeFileURL(CFURLRef documentURL, CFStringRef name, OSErr* err) {
    if (err)
        *err = noErr;
    if (!name || CFStringGetLength(name) == 0)
        return nullptr;
    XQLMParamBlock block = NewBlock(kXQLMMessageResolveIncludeFile);
    block.data.resolveIncludeFile.documentURL = documentURL;
    block.data.resolveIncludeFile.name = name;
    OSErr answer = Dispatch(&block);
    if (err)
        *err = answer;
    if (answer != noErr) {
        // A module may set a URL and still report an error. The caller sees only null then, so the
        // reference has to be given up here or it would leak.
        if (block.data.resolveIncludeFile.found)
            CFRelease(block.data.resolveIncludeFile.found);
        return nullptr;
    }
    return block.data.resolveIncludeFile.found;
}
