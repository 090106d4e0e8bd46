#pragma once
// XQNavigationPointDescriptor: one place in a text, a row of the navigation
// panels (jump points, markers, functions): the name shown and filtered on,
// the 1-based line, the entry's whole extent and the range selected when
// the row is chosen. The text view is not retained: the panels drop their
// rows when the view goes away ("TextViewGoingAway").
//
// XQNavigationPointCell: the jump points panel's cell, drawing "Line N in
// “function”" over the text of the line the place is on.

#include "AppKit/NSCell.h"
#include "Foundation/NSString.h"
#include "foundation/ObjectRef.h"

class CTextView;

// A dataRange location meaning "no extent".
constexpr NSUInteger kNavigationPointNoRange = 0x7FFFFFFF;

class XQNavigationPointDescriptor : public NSObject {
public:
    // initWithTextView: (+1): dataRange {kNavigationPointNoRange, 0}, the rest 0 or nil.
    explicit XQNavigationPointDescriptor(CTextView* view);
    const char* className() const override { return "XQNavigationPointDescriptor"; }

    NSString* displayName() const { return fDisplayName.Get(); }
    void setDisplayName(NSString* name);
    SInt32 startOffset() const { return fStartOffset; }
    void setStartOffset(SInt32 offset) { fStartOffset = offset; }
    SInt32 lineNumber() const { return fLineNumber; }
    void setLineNumber(SInt32 line) { fLineNumber = line; }
    NSRange dataRange() const { return fDataRange; }
    void setDataRange(NSRange range) { fDataRange = range; }
    NSRange selectionRange() const { return fSelectionRange; }
    void setSelectionRange(NSRange range) { fSelectionRange = range; }
    CTextView* textView() const { return fTextView; }
    void setTextView(CTextView* view) { fTextView = view; }
    NSString* completionType() const { return fCompletionType.Get(); }
    void setCompletionType(NSString* type);

    // "name: %@\nline: %i" (+1).
    CFStringRef copyDescription() const override;
    // The range that stands for the row: dataRange, or selectionRange without one.
    NSRange extent() const;

protected:
    ~XQNavigationPointDescriptor() override = default;

private:
    ObjectRef<NSString*> fDisplayName;
    SInt32 fStartOffset = 0;
    SInt32 fLineNumber = 0;
    NSRange fDataRange = {kNavigationPointNoRange, 0};
    NSRange fSelectionRange = {0, 0};
    CTextView* fTextView;
    ObjectRef<NSString*> fCompletionType;
};

class XQNavigationPointCell : public NSTextFieldCell {
public:
    const char* className() const override { return "XQNavigationPointCell"; }
    XQNavigationPointDescriptor* navPoint() const { return fNavPoint.Get(); }
    void setNavPoint(XQNavigationPointDescriptor* point) { fNavPoint = point; }
    NSObject* copy() const override;

    // "Line %u".
    NSString* lineDescription() const;
    // "in “%@”" with the function holding the place; empty without one.
    NSString* nearestFunctionDescription() const;
    // The place's display line with its white-space runs collapsed; empty without a view.
    NSString* previewLine() const;

    void drawWithFrame(NSRect frame, NSView* controlView) override;

private:
    ObjectRef<XQNavigationPointDescriptor*> fNavPoint;
};
