#pragma once
// XQResultEntry: one finding shown in a results browser (a checker message,
// a search match, an error): its kind, where it points (a file, remote,
// archive or window-or-document URL), line, column, character range, message
// and match text, and the producer's own data.
//
// Life: made autoreleased by the factories, retained by whoever keeps it.
// Its object fields are retained or copied. Every field is read and written
// under the entry's own lock, so an entry built on a worker may be read on
// the main thread once handed over.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <mutex>

enum ResultKind : long {
    kResultNote = 0,
    kResultWarning = 1,
    kResultError = 2,
    kResultNavigationPoint = 5,
};

// A navigation point's range location meaning "no range".
constexpr long kResultNavPointNoLocation = 0x7FFFFFFF;

// A character range; location -1 means none.
struct ResultRange {
    SInt32 location = -1;
    SInt32 length = 0;
};

class XQResultEntry : public NSObject {
public:
    static XQResultEntry* errorEntry() { return resultEntryWithKind(kResultError); }
    static XQResultEntry* warningEntry() { return resultEntryWithKind(kResultWarning); }
    static XQResultEntry* noteEntry() { return resultEntryWithKind(kResultNote); }
    static XQResultEntry* resultEntryWithKind(long kind);
    // The range is {selStart, selEnd - selStart}, or {selStart, 0} for a negative selStart.
    static XQResultEntry* resultEntryWithKindAndLocation(long kind, CFURLRef location, long line, long column,
                                                         long selStart, long selEnd, CFStringRef message,
                                                         OSType signature, CFTypeRef userData);
    // A navigation point as an entry of kind kResultNavigationPoint: no
    // locator, the point's line, its selection range (a location of
    // kResultNavPointNoLocation meaning none) and its display name as the
    // message. Any point answering lineNumber(), selectionRange() (with
    // location and length) and displayName() will do.
    template <class NavPoint>
    static XQResultEntry* resultEntryFromNavPoint(const NavPoint& point) {
        const auto range = point.selectionRange();
        return resultEntryFromNavPointFields(point.lineNumber(), static_cast<long>(range.location),
                                             static_cast<long>(range.length), point.displayName());
    }

    long resultKind() const;
    void setResultKind(long kind);
    NSURL* locator() const;  // not retained for the caller
    CFURLRef locatorAsCFURL() const { return locator(); }
    void setLocator(CFURLRef locator);
    long lineNumber() const;
    void setLineNumber(long line);
    long columnNumber() const;
    void setColumnNumber(long column);
    ResultRange selectionRange() const;
    void setSelectionRange(ResultRange range);
    CFStringRef messageString() const;
    void setMessageString(CFStringRef message);
    CFStringRef matchString() const;
    void setMatchString(CFStringRef match);
    OSType userDataSignature() const;
    void setUserDataSignature(OSType signature);
    CFTypeRef userData() const;
    void setUserData(CFTypeRef data);
    bool isSelected() const;
    void setIsSelected(bool selected);
    bool isExpanded() const;
    void setIsExpanded(bool expanded);

    // The name to show for the entry's file: an open document's or window's
    // display name, else the locator's last path component (+1 or null).
    CFStringRef copyFileNameForDisplay() const;
    // The locator's path with percent escapes removed and the home folder as "~" (+1 or null).
    CFStringRef copyPathStringForExport() const;
    // "path:line: message" (with a line) or "path: message" (+1); null with
    // coreFoundationUnknownErr in *err when it cannot be made.
    CFStringRef createCFStringForEntryText(OSStatus* err) const;

    const char* className() const override { return "XQResultEntry"; }
    // Class, address and every field but the flags, one per line (+1).
    CFStringRef copyDescription() const override;

private:
    static XQResultEntry* resultEntryFromNavPointFields(long line, long location, long length, CFStringRef name);

    mutable std::mutex lock_;
    long kind_ = kResultNote;
    ObjectRef<CFURLRef> locator_;
    long line_ = -1, column_ = -1;
    ResultRange range_;
    ObjectRef<CFStringRef> message_, match_;
    OSType signature_ = 0;
    ObjectRef<CFTypeRef> userData_;
    bool selected_ = false, expanded_ = false;
};
