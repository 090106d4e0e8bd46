/*
 * Takes in a line command's text at the start and sends its results out at the end. Inside a body
 * run by RunLineCommand, a LineCommandTarget copies the characters, the options and patterns are
 * read, RunLineCommandTask lets an engine work on the copy, and the output helpers deliver the
 * result. The helpers raise their failures, which skips the remaining steps, and RunLineCommand
 * turns them into a status. A null fObject marks plain text, which has no window name and cannot
 * be replaced or opened in a new document.
 */
#include "transforms/LineCommandTarget.h"

#include "CoreFoundation/CFBundle.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/LineBreakUtilities.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/CClipboardManager.h"
#include "textview/CTextView.h"
#include "transforms/NewTextDocument.h"
#include "transforms/TextCommandEvents.h"
#include "transforms/TextCommandTask.h"
#include "windows/CWindow.h"

namespace {

constexpr SInt16 kLineCommandMessages = 2020;
constexpr SInt16 kNoSuchSavedPatternItem = 3;

// The name of the window that shows the text object's view; null without one.
ObjectRef<CFStringRef> CopyWindowName(CAEText* text) {
    auto* view = dynamic_cast<CTextView*>(text->GetView());
    CWindow* window = view ? static_cast<CView*>(view)->GetWindow() : nullptr;
    return window ? Adopt(window->CopyDisplayName()) : ObjectRef<CFStringRef>();
}

}  // namespace

LineCommandTarget::LineCommandTarget(const AppleEvent& event, CAEText* given)
    : fObject(given ? SmartPtr<CAEText>(given) : GetTargetTextObject(event, nullptr)) {
    OSErr err = noErr;
    ObjectRef<CFStringRef> text;
    if (fObject) {
        fWindowName = CopyWindowName(fObject.Get());
        text = Adopt(fObject->CopyText(&err));
    } else {
        fLineBreakStyle = 1;
        text = Adopt(CFStringCreateWithAERecordConvertingLineBreaks(nullptr, &event, keyDirectObject,
                                                                    &fLineBreakStyle, &err));
    }
    // A missing string is a failure even when err is 0, and errAEDescNotFound then stands in so
    // that a real error is raised. An empty text is a string of length 0 and passes.
    if (!text)
        RaiseOSErr(CODE_LOCATION, err ? err : OSErr(errAEDescNotFound));
    try {
        fCharacters = CFStringGetU16(text.Get());
    } catch (const std::bad_alloc&) {
        // Raised with a location like the other failures, since RunLineCommand puts a message into
        // the reply only for an Exception and not for a bare bad_alloc.
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

ObjectRef<CFStringRef> LineCommandTarget::InOwnLineBreaks(CFStringRef text) const {
    // Text from a text object stays in line feeds, and so does plain text whose style is negative,
    // as there is then no style to convert to.
    if (fObject || fLineBreakStyle < 0)
        return ObjectRef<CFStringRef>(text);
    return ObjectRef<CFStringRef>(
        (CFStringRef)NSStringLineBreaks::stringByConvertingInternalFormToLineBreaks((NSString*)text, fLineBreakStyle));
}

// TextObject() must not be null: fObject is used directly, and plain text has no contents to
// replace.
void LineCommandTarget::Replace(CFStringRef undoName, CFStringRef text) const {
    if (OSErr err = fObject->ReplaceText(undoName, text))
        RaiseOSErr(CODE_LOCATION, err);
}

void LineCommandTarget::OpenInNewWindow(CFStringRef text, CFStringRef titleFormatKey) const {
    if (!fObject)
        RaiseOSErr(CODE_LOCATION, kNilObjectReferenceErr);
    const ObjectRef<CFStringRef> format =
        Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), titleFormatKey, CFSTR(""), nullptr));
    OSErr err = noErr;
    SmartPtr<CDocument> document = NewTextDocumentWithTitleMode(text, kTitleFormatWithName, fWindowName.Get(), format.Get(), &err);
    // Only err decides, because an empty text gives no document and yet is no failure.
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

void PutLineCommandResultOnClipboard(CFStringRef text) {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!clipboards)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (OSErr err = clipboards->PutText(false, text))
        RaiseOSErr(CODE_LOCATION, err);
}

LineCommandPatterns ReadLineCommandPatterns(const CAERecord& options, AEKeyword savedKey, AEKeyword searchKey,
                                            AEKeyword replaceKey) {
    LineCommandPatterns patterns;
    // The quiet read lets a record without a saved name fall through to the explicit keys.
    if (const ObjectRef<CFStringRef> saved = Adopt(options.CopyCFString(savedKey, kAEFlagQuiet))) {
        const XQGrepPatternManager& manager = XQGrepPatternManager::Shared();
        const size_t index = manager.IndexOfPatternWithName(saved.Get());
        if (index == XQGrepPatternManager::kNotFound)
            RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kLineCommandMessages,
                                            kNoSuchSavedPatternItem);
        CFStringRef name = nullptr, search = nullptr, replace = nullptr;
        if (OSStatus err = manager.GetPatternAtIndex(index, &name, &search, &replace))
            RaiseOSErr(CODE_LOCATION, err);
        patterns.search = search;
        patterns.replace = replace;
    }
    // Each explicit key overrides its own half. A saved pattern with search A and replacement B,
    // plus a searchKey of C, gives C with B. Presence is what counts, so an empty string given
    // under a key also takes the place of the saved one.
    if (options.HasKey(searchKey))
        patterns.search = Adopt(options.CopyCFString(searchKey, 0));
    if (options.HasKey(replaceKey))
        patterns.replace = Adopt(options.CopyCFString(replaceKey, 0));
    return patterns;
}

bool ReadLineCommandRecord(const CAERecord& parameters, AEKeyword key, CAEDesc& out) {
    // The type is checked as well as the read, so that a caller treats out as a record only when
    // it holds one.
    return parameters.GetParamDesc(key, out, typeAERecord, kAEFlagQuiet) && out.GetType() == typeAERecord;
}

void RunLineCommandTask(SInt16 titleList, SInt16 titleIndex, const LineCommandEngine& engine) {
    const ObjectRef<CFStringRef> title = Adopt(CFStringCreateFromStringListResource(nullptr, titleList, titleIndex));
    // A cancel is raised like any other status, which keeps the body from reaching its output
    // steps.
    if (OSStatus err = RunTextCommandTask(title.Get(), 0, engine))
        RaiseOSErr(CODE_LOCATION, err);
}

// Only Exception and bad_alloc are turned into statuses here, so a body, and the engine it runs,
// must report failures in one of these forms or as a returned status.
OSErr RunLineCommand(AppleEvent& reply, const std::function<void()>& body) {
    try {
        body();
        return noErr;
    } catch (const Exception& error) {
        error.PutErrorString(&reply);
        return error.GetOSErr();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
