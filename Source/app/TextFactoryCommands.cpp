/*
 * Connects text factory files to the application: a factory is read from its file on each call,
 * then applied to a piece of text or run over files. Both routes turn failures into a status, with
 * a message as well for text.
 */
#include "app/TextFactoryCommands.h"

#include "find/XQResultEntry.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "pipeline/CTextFactory.h"
#include "pipeline/CTextFactoryStatusWindow.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TextFactoryEngines.h"
#include "pipeline/TextFactoryRun.h"
#include "textview/CTextView.h"

namespace {

// The message of the first error entry (+1), or null.
CFStringRef CopyFirstErrorMessage(CFArrayRef results) {
    auto entries = Adopt(CopyResultEntries(results));
    for (CFIndex index = 0; entries && index < CFArrayGetCount(entries); ++index) {
        auto* entry = static_cast<XQResultEntry*>(const_cast<void*>(CFArrayGetValueAtIndex(entries, index)));
        if (entry->resultKind() == 2 && entry->messageString())
            return CFStringCreateCopy(nullptr, entry->messageString());
    }
    return nullptr;
}

}  // namespace

void InstallTextFactoryHooks(bool install) {
    if (install)
        RegisterTextFactoryActions();
    // Removing takes away the applier only; the registered actions stay.
    CTextView::SetTextFactoryApplier(install ? ApplyTextFactoryFileToText : nullptr);
}

OSStatus ApplyTextFactoryFileToText(CFURLRef file, CFStringRef text, CFStringRef* result, CFStringRef* message) {
    *result = nullptr;
    *message = nullptr;
    CTextFactory factory;
    if (OSStatus err = factory.Read(file))
        return err;
    // Collects what the stages report; it is searched for a message only when no text comes back.
    auto results = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    OSStatus err = noErr;
    *result = CreateTextByApplyingTextFactory(factory.Actions(), text, results, &err);
    // An empty text is still a result; only null counts as failure.
    if (!*result)
        *message = CopyFirstErrorMessage(results);
    return *result ? OSStatus(noErr) : err;
}

OSStatus RunTextFactoryFile(CFURLRef file, const std::vector<std::string>& items) {
    CTextFactory factory;
    if (OSStatus err = factory.Read(file))
        return err;
    try {
        // Failures arrive as exceptions here and must not leave this function, whose callers
        // expect a status.
        RunTextFactoryOverItems(factory, items.empty() ? factory.Sources() : items, nullptr);
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}
