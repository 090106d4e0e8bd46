/*
 * Keeps the latest dictionary request and a running count in process-wide variables, which the two
 * getters read.
 */
#include "HIToolbox/DictionaryWindow.h"

#include "CoreFoundation/NSException.h"

namespace {
DictionaryWindowRequest gLast;
int gCount = 0;
}  // namespace

OSStatus HIDictionaryWindowShow(CFTypeRef, CFTypeRef textString, CFRange selectionRange, const NSFont* font,
                            CGPoint textOrigin, Boolean verticalText, const void*) {
    auto text = static_cast<CFStringRef>(textString);
    if (!text)
        NSException::raise(NSInvalidArgumentException, NSSTR("HIDictionaryWindowShow: no text"));
    // The record is reused, so the old text must go before the new units are appended. The check
    // for null comes first, so a refused request changes neither record nor count.
    gLast.text.clear();
    for (CFIndex i = 0; i < CFStringGetLength(text); ++i)
        gLast.text.push_back(char16_t(CFStringGetCharacterAtIndex(text, i)));
    gLast.selectionRange = selectionRange;
    gLast.textOrigin = textOrigin;
    gLast.verticalText = verticalText;
    gLast.hadFont = font != nullptr;
    ++gCount;
    return unimpErr;
}

const DictionaryWindowRequest& HIDictionaryWindowLastRequest() { return gLast; }

int HIDictionaryWindowRequestCount() { return gCount; }
