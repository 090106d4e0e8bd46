#pragma once
// Looking up the selection (or the word at the insertion point) in the
// system dictionary window. The text view's facts come through services the
// text view's layer installs (SetDictionaryTextServices); without them every
// lookup answers paramErr. Main thread only.

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGGeometry.h"

#include <functional>

class CTextView;

struct DictionaryTextServices {
    // The selection and how many ranges it has.
    std::function<void(CTextView* view, SInt32* start, SInt32* end, SInt32* rangeCount)> getSelection;
    // The text of a range (+1); null with the error when it cannot be had.
    std::function<CFStringRef(CTextView* view, SInt32 start, SInt32 end, OSStatus* err)> copyText;
    // The word at or around the insertion point (+1) with its range; null
    // with the error when there is none (the text storage's word finder, mode 1).
    std::function<CFStringRef(CTextView* view, SInt32 start, SInt32 end, SInt32* wordStart, SInt32* wordEnd,
                              OSStatus* err)>
        copyWordText;
    std::function<const NSFont*(CTextView* view)> font;
    // Where the first line of the range begins, in window coordinates.
    std::function<CGPoint(CTextView* view, SInt32 start, SInt32 end)> textOriginForRange;
};

void SetDictionaryTextServices(DictionaryTextServices services);

// paramErr without a view (or services), without text or for an empty range;
// the error of getting the text; otherwise asks for the dictionary window for
// the text (right single quotation marks read as apostrophes) and answers what
// the window's call answers (unimpErr here, where there is no dictionary
// panel), or 0 when the call raised (which is logged).
OSStatus ShowDictionaryForSelection(CTextView* view);
