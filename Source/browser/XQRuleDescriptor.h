#pragma once
// XQRuleDescriptor: one choice in a row of the filter rule editor. The
// choices form a fixed tree three levels deep: the field rules (File name,
// Creation date, Label, ...), under each its operators (Contains, Is less
// than, is ...), under each operator its value choices (a text field, a
// date, a date and time, one Finder label, or a fixed value). A choice's
// name is what the row shows, its conversion value what the filter stores:
// exactly the field keys, operator codes and flag values of the filter
// dictionary (files/FileFilterFormat.h). Separators sit between groups.
//
// The tree is built once (FieldRules) and never changes. Main thread.

#include "foundation/ObjectRef.h"

#include <memory>
#include <vector>

class XQRuleDescriptor {
public:
    enum Kind {
        // Field rules.
        kTextField,
        kDateField,
        kDateAndTimeField,
        kLabelField,
        kFlagField,
        // Operator rules.
        kOperator,
        // Value choices.
        kTextValue,         // a text field
        kDateValue,         // a date, "YYYY-MM-DD"
        kDateAndTimeValue,  // a date and time, "YYYY-MM-DD HH:MM"
        kLabelValue,        // one Finder label, by name
        kStaticValue,       // a fixed value (the flags' true or false)
        kSeparator,
    };

    XQRuleDescriptor(Kind kind, CFStringRef name, CFTypeRef conversionValue);
    XQRuleDescriptor* AddChild(std::unique_ptr<XQRuleDescriptor> child);

    Kind GetKind() const { return fKind; }
    CFStringRef Name() const { return fName; }
    CFTypeRef ConversionValue() const { return fConversionValue; }
    size_t NumberOfChildren() const { return fChildren.size(); }
    const XQRuleDescriptor* ChildAtIndex(size_t index) const { return fChildren.at(index).get(); }
    bool IsSeparator() const { return fKind == kSeparator; }
    // Whether the value is typed into a field (text, date, date and time).
    bool IsTypedValue() const { return fKind == kTextValue || fKind == kDateValue || fKind == kDateAndTimeValue; }

    // The child whose conversion value equals the value (CFEqual), and the
    // child whose name does; null when none. Separators never match.
    const XQRuleDescriptor* ChildWithConversionValue(CFTypeRef value, size_t* index = nullptr) const;
    const XQRuleDescriptor* ChildNamed(CFStringRef name, size_t* index = nullptr) const;
    // The first child that is no separator; null when none.
    const XQRuleDescriptor* FirstChoice(size_t* index = nullptr) const;

    // The field rules in the editor's order, with the separators between groups.
    static const XQRuleDescriptor& FieldRules();

private:
    Kind fKind;
    ObjectRef<CFStringRef> fName;
    ObjectRef<CFTypeRef> fConversionValue;
    std::vector<std::unique_ptr<XQRuleDescriptor>> fChildren;
};
