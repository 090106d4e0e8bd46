#pragma once
// The system dictionary window for a word. Linux has no system dictionary
// panel, so nothing can be shown: a request answers unimpErr. The last
// request is kept so that the caller's choice of text, range and place can be
// seen (and tested).

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGGeometry.h"

#include <string>

struct DictionaryWindowRequest {
    std::u16string text;
    CFRange selectionRange = {0, 0};
    CGPoint textOrigin = {0, 0};
    bool verticalText = false;
    bool hadFont = false;
};

// Takes the request and answers unimpErr (nothing appears). The dictionary
// and the transform are not used.
OSStatus HIDictionaryWindowShow(CFTypeRef dictionary, CFTypeRef textString, CFRange selectionRange, const NSFont* font,
                            CGPoint textOrigin, Boolean verticalText, const void* viewTransform);
// The last request, and how many were made in this process.
const DictionaryWindowRequest& HIDictionaryWindowLastRequest();
int HIDictionaryWindowRequestCount();
