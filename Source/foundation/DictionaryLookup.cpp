/*
 * Turns the selection, or the word at the insertion point, into text, a range and a window point,
 * and asks for the dictionary window. All knowledge of the text view comes from the function table
 * gServices, so SetDictionaryTextServices has to run before a lookup can succeed. LookupText picks
 * the text and may widen the range, and the final range then decides where the window is anchored.
 */
#include "foundation/DictionaryLookup.h"

#include "CoreFoundation/NSException.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/DictionaryWindow.h"
#include "foundation/AppIdentity.h"
#include "foundation/ObjectRef.h"

namespace {

DictionaryTextServices gServices;

bool HaveServices() {
    return gServices.getSelection && gServices.copyText && gServices.copyWordText && gServices.font &&
           gServices.textOriginForRange;
}

// The text to look up and its range; null with *err when there is none.
ObjectRef<CFStringRef> LookupText(CTextView* view, SInt32* start, SInt32* end, OSStatus* err) {
    SInt32 rangeCount = 0;
    gServices.getSelection(view, start, end, &rangeCount);
    *err = noErr;
    if (*start != *end)
        return Adopt(gServices.copyText(view, *start, *end, err));
    // Several ranges give no single insertion point. Null goes back with noErr, which the caller
    // turns into paramErr.
    if (rangeCount > 1)
        return nullptr;
    SInt32 wordStart = 0, wordEnd = 0;
    auto word = Adopt(gServices.copyWordText(view, *start, *end, &wordStart, &wordEnd, err));
    if (word) {
        *start = wordStart;
        *end = wordEnd;
    }
    return word;
}

// The text with every U+2019 turned into an apostrophe (+1).
CFStringRef CopyWithApostrophes(CFStringRef text) {
    static const UniChar kRightSingleQuote = 0x2019;
    auto quote = Adopt(CFStringCreateWithCharacters(nullptr, &kRightSingleQuote, 1));
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    // One unit replaces one unit, so the text keeps its length.
    CFStringFindAndReplace(copy, quote.Get(), CFSTR("'"), CFRangeMake(0, CFStringGetLength(copy)), 0);
    return copy;
}

}  // namespace

void SetDictionaryTextServices(DictionaryTextServices services) { gServices = std::move(services); }

OSStatus ShowDictionaryForSelection(CTextView* view) {
    if (!view || !HaveServices())
        return paramErr;
    SInt32 start = 0, end = 0;
    OSStatus err = noErr;
    auto found = LookupText(view, &start, &end, &err);
    // Tested before the null check, so that a service's own error is not reported as paramErr.
    if (err != noErr)
        return err;
    if (!found || start == end)
        return paramErr;
    auto text = Adopt(CopyWithApostrophes(found.Get()));
    const CFIndex length = CFStringGetLength(text.Get());
    // From 0x1090 on an empty range at the middle is passed, {4, 0} for 9 units; before that the
    // whole text, {0, 9}.
    const CFRange range = GetOSVersion() >= 0x1090 ? CFRangeMake(length / 2, 0) : CFRangeMake(0, length);
    const CGPoint origin = gServices.textOriginForRange(view, start, end);
    try {
        return HIDictionaryWindowShow(nullptr, text.Get(), range, gServices.font(view), origin, false, nullptr);
    } catch (NSException* exception) {
        NSLog(NSSTR("Exception from HIDictionaryWindowShow: %@"), exception);
    }
    return noErr;
}
