/*
 * Holds the data of one navigation row and draws its two-line cell. The descriptor owns copies of
 * its strings and picks which of its two ranges stands for the row. The cell keeps a reference to
 * a descriptor and, on each draw, asks the descriptor's text view for the function name and the
 * line's text. Nothing is cached, so the stored view pointer must still be valid whenever a cell
 * draws.
 */
#include "editingwindow/XQNavigationPointDescriptor.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "foundation/NSString-XQExtensions.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

XQNavigationPointDescriptor::XQNavigationPointDescriptor(CTextView* view) : fTextView(view) {}

void XQNavigationPointDescriptor::setDisplayName(NSString* name) {
    fDisplayName = Adopt(name ? static_cast<NSString*>(name->copy()) : nullptr);
}

void XQNavigationPointDescriptor::setCompletionType(NSString* type) {
    fCompletionType = Adopt(type ? static_cast<NSString*>(type->copy()) : nullptr);
}

CFStringRef XQNavigationPointDescriptor::copyDescription() const {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("name: %@\nline: %i"),
                                    fDisplayName ? fDisplayName.Get() : CFSTR("(null)"), int(fLineNumber));
}

// A row with the data range {100, 40} stands for that range; one left at {kNavigationPointNoRange,
// 0} with the selection {120, 5} gives {120, 5}.
NSRange XQNavigationPointDescriptor::extent() const {
    return fDataRange.location == kNavigationPointNoRange ? fSelectionRange : fDataRange;
}

// ---------------------------------------------------------------------------

NSObject* XQNavigationPointCell::copy() const {
    // The copy is returned with +1 and points at the same descriptor, not at a duplicate, so a
    // later change to the descriptor shows in both cells.
    auto* made = new XQNavigationPointCell;
    made->setFont(font());
    made->setTextColor(textColor());
    made->setNavPoint(fNavPoint.Get());
    return made;
}

NSString* XQNavigationPointCell::lineDescription() const {
    return NSString::stringWithFormat(NSSTR("Line %u"), unsigned(fNavPoint ? fNavPoint->lineNumber() : 0));
}

NSString* XQNavigationPointCell::nearestFunctionDescription() const {
    CTextView* view = fNavPoint ? fNavPoint->textView() : nullptr;
    if (!view || fNavPoint->selectionRange().location == kNavigationPointNoRange || !view->GetTextStorage())
        return NSString::string();
    SInt32 err = 0;
    NSString* name =
        view->GetTextStorage()->CopyNameOfFunctionAt(SInt32(fNavPoint->selectionRange().location), &err);
    if (!name || name->length() == 0)
        return NSString::string();
    return NSString::stringWithFormat(NSSTR("in \u201C%@\u201D"), name);
}

NSString* XQNavigationPointCell::previewLine() const {
    CTextView* view = fNavPoint ? fNavPoint->textView() : nullptr;
    if (!view || !view->GetTextStorage())
        return NSString::string();
    const SInt32 at = SInt32(fNavPoint->selectionRange().location);
    const SInt32 start = view->GetLineStart(at), end = view->GetLineEnd(at);
    OSStatus err = noErr;
    auto text = Adopt(view->GetTextStorage()->CopyText(&err));
    // The offsets come from the view and the text from its storage, so they are checked against
    // the copied length before the substring is taken; a pair out of range gives an empty preview.
    if (!text || start < 0 || end < start || end > CFStringGetLength(text))
        return NSString::string();
    NSString* line = static_cast<const NSString*>(text.Get())->substringWithRange(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
    return XQExtensions::stringByCollapsingWhitespaceRunsWithOptions(line, XQExtensions::kCollapseTrimEnds);
}

void XQNavigationPointCell::drawWithFrame(NSRect frame, NSView*) {
    setLineBreakMode(NSLineBreakByTruncatingTail);
    NSString* heading = NSString::stringWithFormat(NSSTR("%@ %@"), lineDescription(), nearestFunctionDescription());
    drawTitleInRect(heading, frame);
    NSString* preview = previewLine();
    NSFont* previous = font();
    // Holds the font while an empty line switches to the system font: setFont could otherwise drop
    // the last reference before the font is put back.
    ObjectRef<NSFont*> kept(previous);
    if (preview->length() == 0) {
        preview = NSSTR("(empty line)");
        setFont(NSFont::systemFontOfSize(0));
    }
    ObjectRef<NSColor*> colour(textColor());
    setTextColor(NSColor::colorWithCalibratedWhite(0.5, 1));
    drawTitleInRect(preview, NSMakeRect(frame.origin.x + 12, frame.origin.y + frame.size.height / 2,
                                        frame.size.width - 12, frame.size.height / 2));
    setTextColor(colour.Get());
    setFont(kept.Get());
}
