/*
 * Turns a command's output into a new document through a maker function installed from outside,
 * and composes the document's title from two strings. The maker sits in an atomic pointer shared
 * by all calls and must be set before text can become a document. The title-mode call builds a
 * title and hands it with the text to NewTextDocumentWithText, which calls the maker and settles
 * the error status.
 */
#include "transforms/NewTextDocument.h"

#include "documents/CDocument.h"
#include "foundation/ObjectRef.h"

#include <atomic>

namespace {

std::atomic<NewTextDocumentMaker> gMaker{nullptr};

bool IsEmpty(CFStringRef string) { return !string || CFStringGetLength(string) == 0; }

CFStringRef Concatenated(CFStringRef first, CFStringRef second) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"), first ? first : CFSTR(""),
                                    second ? second : CFSTR(""));
}

}  // namespace

void SetNewTextDocumentMaker(NewTextDocumentMaker maker) { gMaker.store(maker); }

SmartPtr<CDocument> NewTextDocumentWithText(CFStringRef text, CFStringRef title, OSErr* err) {
    if (err)
        *err = noErr;
    // Comes before the maker is looked up, so an empty text gives null with noErr even when no
    // maker is installed.
    if (IsEmpty(text))
        return {};
    NewTextDocumentMaker maker = gMaker.load();
    if (!maker) {
        if (err)
            *err = errAEEventNotHandled;
        return {};
    }
    OSErr made = noErr;
    SmartPtr<CDocument> document = maker(text, title, &made);
    // A document counts as success whatever status came with it, and null without a status becomes
    // memFullErr, so a caller can tell a failed maker from an empty text.
    if (err)
        *err = document ? noErr : (made ? made : OSErr(memFullErr));
    return document;
}

// With name "a.txt", mode 0 and other "Copy of " give "Copy of a.txt"; mode 1 and other " copy"
// give "a.txt copy".
CFStringRef CopyNewDocumentTitle(int titleMode, CFStringRef name, CFStringRef other) {
    switch (titleMode) {
    case kTitleOtherThenName:
        return IsEmpty(name) ? nullptr : Concatenated(other, name);
    case kTitleNameThenOther:
        return IsEmpty(other) ? nullptr : Concatenated(name, other);
    case kTitleFormatWithName:
        // The format is the program's own localised string, never outside text.
        return IsEmpty(other) ? nullptr : CFStringCreateWithFormat(nullptr, nullptr, other, name ? name : CFSTR(""));
    case kTitleOther:
        return other ? CFStringCreateCopy(nullptr, other) : nullptr;
    default:
        return IsEmpty(name) ? nullptr : CFStringCreateCopy(nullptr, name);
    }
}

SmartPtr<CDocument> NewTextDocumentWithTitleMode(CFStringRef text, int titleMode, CFStringRef name, CFStringRef other,
                                                 OSErr* err) {
    // Owns the +1 title until the maker has returned; null is passed on as no title.
    const ObjectRef<CFStringRef> title = Adopt(CopyNewDocumentTitle(titleMode, name, other));
    return NewTextDocumentWithText(text, title.Get(), err);
}
