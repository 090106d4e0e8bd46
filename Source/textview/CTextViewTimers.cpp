// CTextView: the one dispatch of the view's timers, and opening the URL at
// the insertion point (the URL check after a command-click and the Open URL
// command).

#include "textview/CTextView.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "foundation/AppIdentity.h"
#include "foundation/Exception.h"

#include <vector>

namespace {

constexpr OSStatus kCouldNotMakeURLErr = -4960;

// The text up to its first line break; after it only what is neither white
// space nor a line break, up to the end or a NUL: a URL wrapped over lines.
CFStringRef CopyJoinedURLText(CFStringRef text) {
    const CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> chars(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
    CFCharacterSetRef newlines = CFCharacterSetGetPredefined(kCFCharacterSetNewline);
    CFCharacterSetRef spaces = CFCharacterSetGetPredefined(kCFCharacterSetWhitespace);
    std::vector<UniChar> joined;
    CFIndex i = 0;
    // Keeps spaces in the first line, while the second loop drops them. That loop starts on the
    // line break where this one stopped: "ab c", a break and " d e" become "ab cde".
    for (; i < length && !CFCharacterSetIsCharacterMember(newlines, chars[size_t(i)]); ++i)
        joined.push_back(chars[size_t(i)]);
    for (; i < length && chars[size_t(i)] != 0; ++i) {
        const UniChar c = chars[size_t(i)];
        if (!CFCharacterSetIsCharacterMember(newlines, c) && !CFCharacterSetIsCharacterMember(spaces, c))
            joined.push_back(c);
    }
    return CFStringCreateWithCharacters(nullptr, joined.data(), CFIndex(joined.size()));
}

CFURLRef CopyURLOf(CFStringRef text) {
    // Text that already forms a URL is taken unchanged; escaping is tried only on what was
    // refused. The caller owns the result.
    if (CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr))
        return url;
    auto escaped = Adopt(
        CFURLCreateStringByAddingPercentEscapes(nullptr, text, nullptr, nullptr, kCFStringEncodingUTF8));
    return escaped ? CFURLCreateWithString(nullptr, escaped.Get(), nullptr) : nullptr;
}

}  // namespace

// Empty text is no error and opens nothing, while null gives paramErr.
OSStatus OpenURLString(CFStringRef text, bool inBackground) {
    if (!text)
        return paramErr;
    if (CFStringGetLength(text) == 0)
        return noErr;
    auto joined = Adopt(CopyJoinedURLText(text));
    auto url = Adopt(joined ? CopyURLOf(joined.Get()) : nullptr);
    if (!url)
        return kCouldNotMakeURLErr;
    const void* item = url.Get();
    auto items = Adopt(CFArrayCreate(nullptr, &item, 1, &kCFTypeArrayCallBacks));
    LSLaunchURLSpec spec;
    spec.itemURLs = items.Get();
    // The extra flag keeps this application in front while the URL opens.
    spec.launchFlags = kLSLaunchDefaults | (inBackground ? LSLaunchFlags(kLSLaunchDontSwitch) : 0);
    return LSOpenFromURLSpec(&spec, nullptr);
}

// Works from the start of the selection alone, and selects the whole URL it finds before opening
// it. Without a URL there it does nothing; a failed open sounds the alert.
void CTextView::OpenURLAtSelection(bool inBackground) {
    SInt32 selectionStart = 0, selectionEnd = 0;
    GetSelection(&selectionStart, &selectionEnd);
    SInt32 start = 0, end = 0;
    CFStringRef scheme = nullptr;
    if (!fTextStorage->FindURLAt(selectionStart, &start, &end, &scheme))
        return;
    SetSelection(start, end, -1, false, true);
    OSStatus err = noErr;
    auto found = Adopt(fTextStorage->CopyTextRange(start, end - start, &err));
    if (!found || err != noErr)
        return;
    ObjectRef<CFStringRef> target;
    // A scheme is set when one must be put in front of the found text. mailto is joined by a colon
    // alone, other schemes by a colon and two slashes.
    if (!scheme)
        target = found;
    else if (CFStringCompare(scheme, CFSTR("mailto"), 0) == kCFCompareEqualTo)
        target = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@"), scheme, found.Get()));
    else
        target = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@://%@"), scheme, found.Get()));
    if (OpenURLString(target.Get(), inBackground) != noErr)
        PlayAlertSound();
}

// Finds the timer's owner by comparing pointers, and the first match wins. Except for the caret's,
// a matched timer is used up: its field is cleared and the timer deleted before any follow-on work
// runs, so that work may set a new one.
void CTextView::TimerFired(CTimer* timer, UInt32 message, void* data) {
    try {
        if (SpellingFollowUpFired(timer)) {
        } else if (timer == fCaretTimer) {
            if (IsActive() && fActivePEView != kNoViewIndex && fPEView[fActivePEView])
                PEBlinkCaret(fPEView[fActivePEView]);
        } else if (timer == fScrollBarTimer) {
            fScrollBarTimer = nullptr;
            delete timer;
            AdjustScrollBars(false);
        } else if (timer == fInstanceHighlightTimer) {
            fInstanceHighlightTimer = nullptr;
            delete timer;
            HighlightInstancesOfSelection();
        } else if (message == kTextViewURLCheckMessage && timer == fURLCheckTimer) {
            fURLCheckTimer = nullptr;
            delete timer;
            // A data pointer that is not null means open in the background.
            OpenURLAtSelection(data != nullptr);
        } else if (message == kTextViewBriefTimerMessage && timer == fBriefTimer && !fBriefInSequence) {
            // Not reached during a sequence, when the timer and the press count stay as they are.
            fBriefTimer = nullptr;
            fBriefPressCount = 0;
            delete timer;
        }
    } catch (const Exception& exception) {
        // Logged and dropped here, so an Exception does not pass into the code that fires timers.
        LogErrorAtLocation(CODE_LOCATION, exception.GetError());
    }
}
