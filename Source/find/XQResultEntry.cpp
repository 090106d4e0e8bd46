/*
 * Holds the fields of one finding behind a mutex and turns them into text for display, export and
 * debugging. The factories make an autoreleased entry and then fill it through the ordinary
 * setters. The text methods read through the getters and take no lock of their own, because a
 * std::mutex must not be locked twice by one thread. The entry text is built on the export path,
 * which in turn falls back to the display name.
 */
#include "find/XQResultEntry.h"

#include "documents/CDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/CFStringUtilities.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// A null text gives an empty reference instead of reaching CFStringCreateCopy. Copying also means
// that a mutable string handed in can change later without changing the entry.
ObjectRef<CFStringRef> CopiedString(CFStringRef text) {
    return Adopt(text ? CFStringCreateCopy(kCFAllocatorDefault, text) : nullptr);
}

}  // namespace

XQResultEntry* XQResultEntry::resultEntryWithKind(long kind) {
    auto* entry = new XQResultEntry;
    // Written without the lock: no other thread can know of the entry before it is returned.
    entry->kind_ = kind;
    // The reference from new goes to the autorelease pool, so a caller that keeps the entry must
    // retain it.
    return static_cast<XQResultEntry*>(entry->autorelease());
}

XQResultEntry* XQResultEntry::resultEntryWithKindAndLocation(long kind, CFURLRef location, long line, long column,
                                                             long selStart, long selEnd, CFStringRef message,
                                                             OSType signature, CFTypeRef userData) {
    XQResultEntry* entry = resultEntryWithKind(kind);
    entry->setLocator(location);
    entry->setLineNumber(line);
    entry->setColumnNumber(column);
    // The end offset becomes a length: selStart 10 and selEnd 14 give {10, 4}. With selStart -1
    // the end is ignored and the range is {-1, 0}.
    entry->setSelectionRange(selStart < 0 ? ResultRange{static_cast<SInt32>(selStart), 0}
                                          : ResultRange{static_cast<SInt32>(selStart),
                                                        static_cast<SInt32>(selEnd - selStart)});
    entry->setMessageString(message);
    entry->setUserDataSignature(signature);
    entry->setUserData(userData);
    return entry;
}

XQResultEntry* XQResultEntry::resultEntryFromNavPointFields(long line, long location, long length,
                                                            CFStringRef name) {
    XQResultEntry* entry = resultEntryWithKind(kResultNavigationPoint);
    entry->setLineNumber(line);
    // The marker for no location is turned into the -1 that ResultRange uses, while the length is
    // kept: (0x7FFFFFFF, 3) becomes {-1, 3}, and (20, 3) stays {20, 3}.
    entry->setSelectionRange(location == kResultNavPointNoLocation
                                 ? ResultRange{-1, static_cast<SInt32>(length)}
                                 : ResultRange{static_cast<SInt32>(location), static_cast<SInt32>(length)});
    entry->setMessageString(name);
    return entry;
}

long XQResultEntry::resultKind() const { Lock held(lock_); return kind_; }
void XQResultEntry::setResultKind(long kind) { Lock held(lock_); kind_ = kind; }
NSURL* XQResultEntry::locator() const {
    Lock held(lock_);
    return const_cast<NSURL*>(static_cast<const NSURL*>(locator_.Get()));
}
void XQResultEntry::setLocator(CFURLRef locator) {
    Lock held(lock_);
    locator_ = ObjectRef<CFURLRef>(locator);
}
long XQResultEntry::lineNumber() const { Lock held(lock_); return line_; }
void XQResultEntry::setLineNumber(long line) { Lock held(lock_); line_ = line; }
long XQResultEntry::columnNumber() const { Lock held(lock_); return column_; }
void XQResultEntry::setColumnNumber(long column) { Lock held(lock_); column_ = column; }
ResultRange XQResultEntry::selectionRange() const { Lock held(lock_); return range_; }
void XQResultEntry::setSelectionRange(ResultRange range) { Lock held(lock_); range_ = range; }
CFStringRef XQResultEntry::messageString() const { Lock held(lock_); return message_.Get(); }
void XQResultEntry::setMessageString(CFStringRef message) {
    // The copy is made before the lock is taken, so other threads wait only for the assignment.
    auto copy = CopiedString(message);
    Lock held(lock_);
    message_ = std::move(copy);
}
CFStringRef XQResultEntry::matchString() const { Lock held(lock_); return match_.Get(); }
void XQResultEntry::setMatchString(CFStringRef match) {
    auto copy = CopiedString(match);
    Lock held(lock_);
    match_ = std::move(copy);
}
OSType XQResultEntry::userDataSignature() const { Lock held(lock_); return signature_; }
void XQResultEntry::setUserDataSignature(OSType signature) { Lock held(lock_); signature_ = signature; }
CFTypeRef XQResultEntry::userData() const { Lock held(lock_); return userData_.Get(); }
void XQResultEntry::setUserData(CFTypeRef data) {
    Lock held(lock_);
    // Retained but not copied, so the producer and the entry share one object.
    userData_ = ObjectRef<CFTypeRef>(data);
}
bool XQResultEntry::isSelected() const { Lock held(lock_); return selected_; }
void XQResultEntry::setIsSelected(bool selected) { Lock held(lock_); selected_ = selected; }
bool XQResultEntry::isExpanded() const { Lock held(lock_); return expanded_; }
void XQResultEntry::setIsExpanded(bool expanded) { Lock held(lock_); expanded_ = expanded; }

CFStringRef XQResultEntry::copyFileNameForDisplay() const {
    CFURLRef url = locatorAsCFURL();
    if (!url)
        return nullptr;
    if (URLIsWindowOrDocumentURL(url)) {
        CWindow* window = nullptr;
        CDocument* document = nullptr;
        // Only a document supplies a name here. A URL that resolves to a window without a
        // document, or a document that gives no name, falls through to the last path component.
        if (ResolveWindowOrDocumentURL(url, &window, &document) == noErr && document)
            if (CFStringRef name = document->CopyDisplayName())
                return name;
    }
    return CFURLCopyLastPathComponent(url);
}

CFStringRef XQResultEntry::copyPathStringForExport() const {
    CFURLRef url = locatorAsCFURL();
    if (url && !URLIsWindowOrDocumentURL(url)) {
        // CFURLCopyPath returns the path with its escapes still in it, so they are removed before
        // the home folder is shortened: /Users/me/My%20File.c becomes ~/My File.c. When a step
        // yields null, the display name is returned instead, as it is for window and document
        // URLs.
        auto path = Adopt(CFURLCopyPath(url));
        auto unescaped = Adopt(path ? CFURLCreateStringByReplacingPercentEscapes(kCFAllocatorDefault, path,
                                                                                CFSTR(""))
                                    : nullptr);
        if (CFStringRef abbreviated = unescaped ? CFStringCreateByAbbreviatingWithTildeInPath(kCFAllocatorDefault,
                                                                                               unescaped)
                                                : nullptr)
            return abbreviated;
    }
    return copyFileNameForDisplay();
}

CFStringRef XQResultEntry::createCFStringForEntryText(OSStatus* err) const {
    *err = noErr;
    auto path = Adopt(copyPathStringForExport());
    CFStringRef message = messageString();
    const long line = lineNumber();
    CFStringRef text = line > 0 ? CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@:%ld: %@"),
                                                           path ? path.Get() : CFSTR(""), line,
                                                           message ? message : CFSTR(""))
                                : CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@: %@"),
                                                           path ? path.Get() : CFSTR(""),
                                                           message ? message : CFSTR(""));
    if (!text)
        *err = coreFoundationUnknownErr;
    return text;
}

CFStringRef XQResultEntry::copyDescription() const {
    // The range is printed as start and end, not start and length, so {10, 4} appears as {10, 14}.
    // The sum is made in long after widening the location.
    const ResultRange range = selectionRange();
    auto signature = Adopt(CFStringCreateWithOSType(kCFAllocatorDefault, userDataSignature()));
    auto name = Adopt(CFStringCreateWithCString(kCFAllocatorDefault, className(), kCFStringEncodingUTF8));
    return CFStringCreateWithFormat(
        kCFAllocatorDefault, nullptr,
        CFSTR("%@ @ %p:\n\tlocator: %@\n\tkind: %d\n\tline: %d\n\tcolumn: %d\n\trange: {%ld, %ld}\n"
              "\tmessage: %@\n\tmatchString: %@\n\tuserDataSignature: %@\n\tuserData: %@\n"),
        name.Get(), static_cast<const void*>(this), locatorAsCFURL(), static_cast<int>(resultKind()),
        static_cast<int>(lineNumber()), static_cast<int>(columnNumber()), static_cast<long>(range.location),
        static_cast<long>(range.location) + range.length, messageString(), matchString(), signature.Get(),
        userData());
}
