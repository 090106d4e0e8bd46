/*
 * Builds the tree of choices behind the rule editor: fields at the top, operators below them,
 * values below those. BuildRules runs once, on the first call of FieldRules, and the tree is
 * handed out as const from then on, so rows can keep plain pointers to its nodes. Separators are
 * stored as ordinary children and therefore count in the indexes, but the three searches skip
 * them. The conversion values are what filter dictionaries store, so changing one cuts the link to
 * filters saved with it, while most titles are only for display.
 */
#include "browser/XQRuleDescriptor.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "files/FileFilterFormat.h"

namespace {

using Rule = std::unique_ptr<XQRuleDescriptor>;

Rule Make(XQRuleDescriptor::Kind kind, CFStringRef name, CFTypeRef value) {
    return std::make_unique<XQRuleDescriptor>(kind, name, value);
}

Rule Separator() { return Make(XQRuleDescriptor::kSeparator, CFSTR(""), nullptr); }

// Adds an operator whose single child is a typed value. That child carries no conversion value,
// because the data comes from the text of the row.
void AddOperator(XQRuleDescriptor* field, CFStringRef name, CFStringRef code, XQRuleDescriptor::Kind valueKind) {
    XQRuleDescriptor* op = field->AddChild(Make(XQRuleDescriptor::kOperator, name, code));
    op->AddChild(Make(valueKind, CFSTR(""), nullptr));
}

void AddTextOperators(XQRuleDescriptor* field) {
    struct Entry {
        CFStringRef name, code;
    };
    // The order here is the order of the operator indexes. The eight entries take 0 to 7, the
    // separator 8, the wildcard pair 9 and 10, the next separator 11 and the grep pair 12 and 13.
    const Entry groups[][4] = {
        {{CFSTR("Is"), CFSTR("+Equ")},
         {CFSTR("Is not"), CFSTR("-Equ")},
         {CFSTR("Contains"), CFSTR("+Cnt")},
         {CFSTR("Does not contain"), CFSTR("-Cnt")}},
        {{CFSTR("Starts with"), CFSTR("+Beg")},
         {CFSTR("Does not start with"), CFSTR("-Beg")},
         {CFSTR("Ends with"), CFSTR("+End")},
         {CFSTR("Does not end with"), CFSTR("-End")}},
    };
    for (const auto& group : groups)
        for (const auto& entry : group)
            AddOperator(field, entry.name, entry.code, XQRuleDescriptor::kTextValue);
    field->AddChild(Separator());
    AddOperator(field, CFSTR("Matches wildcard pattern"), CFSTR("+Wld"), XQRuleDescriptor::kTextValue);
    AddOperator(field, CFSTR("Does not match wildcard pattern"), CFSTR("-Wld"), XQRuleDescriptor::kTextValue);
    field->AddChild(Separator());
    AddOperator(field, CFSTR("Matches grep pattern"), CFSTR("+Grp"), XQRuleDescriptor::kTextValue);
    AddOperator(field, CFSTR("Does not match grep pattern"), CFSTR("-Grp"), XQRuleDescriptor::kTextValue);
}

void AddDateOperators(XQRuleDescriptor* field, XQRuleDescriptor::Kind valueKind) {
    AddOperator(field, CFSTR("Is equal to"), CFSTR("+Equ"), valueKind);
    AddOperator(field, CFSTR("Is not equal to"), CFSTR("-Equ"), valueKind);
    // The space at the end belongs to the code: matching is by CFEqual, so "+Lt" without it would
    // not be found.
    AddOperator(field, CFSTR("Is less than"), CFSTR("+Lt "), valueKind);
    AddOperator(field, CFSTR("Is less than or equal to"), CFSTR("+LEq"), valueKind);
    AddOperator(field, CFSTR("Is greater than"), CFSTR("+Gt "), valueKind);
    AddOperator(field, CFSTR("Is greater than or equal to"), CFSTR("+GEq"), valueKind);
}

// Each operator has one fixed child, so the operator alone decides the stored boolean: "is" gives
// true and "is not" gives false. Both children share the label, which lets SetOperator find the
// matching one by name.
void AddFlagOperators(XQRuleDescriptor* field, CFStringRef label) {
    XQRuleDescriptor* is = field->AddChild(Make(XQRuleDescriptor::kOperator, CFSTR("is"), CFSTR("+Equ")));
    is->AddChild(Make(XQRuleDescriptor::kStaticValue, label, kCFBooleanTrue));
    XQRuleDescriptor* isNot = field->AddChild(Make(XQRuleDescriptor::kOperator, CFSTR("is not"), CFSTR("-Equ")));
    isNot->AddChild(Make(XQRuleDescriptor::kStaticValue, label, kCFBooleanFalse));
}

// One choice a Finder label, in the system's order, with a separator after "no label".
void AddLabelOperators(XQRuleDescriptor* field) {
    CFArrayRef names = FileFilterLabelNames();
    const std::pair<CFStringRef, CFStringRef> operators[] = {{CFSTR("is"), CFSTR("+Equ")},
                                                             {CFSTR("is not"), CFSTR("-Equ")}};
    for (const auto& [name, code] : operators) {
        XQRuleDescriptor* op = field->AddChild(Make(XQRuleDescriptor::kOperator, name, code));
        for (CFIndex i = 0; names && i < CFArrayGetCount(names); ++i) {
            auto labelName = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i));
            // The name serves as the conversion value too, so a label is stored and found again by
            // its name. A renamed label in a saved filter no longer matches and falls back to the
            // first choice.
            op->AddChild(Make(XQRuleDescriptor::kLabelValue, labelName, labelName));
            // This moves later labels up by one: label 0 is child 0, the separator is child 1, and
            // label 1 is child 2.
            if (i == 0)
                op->AddChild(Separator());
        }
    }
}

// Adds the field and the operators that follow from its kind, and returns it so that the caller
// can add more.
XQRuleDescriptor* AddField(XQRuleDescriptor* root, XQRuleDescriptor::Kind kind, CFStringRef name, CFStringRef key) {
    XQRuleDescriptor* field = root->AddChild(Make(kind, name, key));
    switch (kind) {
        case XQRuleDescriptor::kTextField:
            AddTextOperators(field);
            break;
        case XQRuleDescriptor::kDateField:
            AddDateOperators(field, XQRuleDescriptor::kDateValue);
            break;
        case XQRuleDescriptor::kDateAndTimeField:
            AddDateOperators(field, XQRuleDescriptor::kDateAndTimeValue);
            break;
        case XQRuleDescriptor::kLabelField:
            AddLabelOperators(field);
            break;
        // Flag fields end up here without operators, because their label differs from field to
        // field; BuildRules passes the returned field to AddFlagOperators.
        default:
            break;
    }
    return field;
}

std::unique_ptr<XQRuleDescriptor> BuildRules() {
    using K = XQRuleDescriptor;
    // The root is only a container. Its own kind is not looked at by the searches, which test
    // children, so being a separator does no harm.
    auto root = Make(K::kSeparator, CFSTR(""), nullptr);
    // The first field added is the one a new row starts with. Adding or moving entries shifts the
    // indexes SetField takes, but not saved filters, which go by the key.
    AddField(root.get(), K::kTextField, CFSTR("File name"), CFSTR("FileName"));
    AddField(root.get(), K::kTextField, CFSTR("File name root"), CFSTR("FileNameRoot"));
    AddField(root.get(), K::kTextField, CFSTR("File name extension"), CFSTR("FileNameExtension"));
    AddField(root.get(), K::kTextField, CFSTR("Parent folder name"), CFSTR("ParentFolderName"));
    AddField(root.get(), K::kTextField, CFSTR("File path"), CFSTR("FilePath"));
    root->AddChild(Separator());
    AddField(root.get(), K::kTextField, CFSTR("File type"), CFSTR("FileTypeCode"));
    AddField(root.get(), K::kTextField, CFSTR("File creator"), CFSTR("FileCreatorCode"));
    root->AddChild(Separator());
    AddField(root.get(), K::kDateField, CFSTR("Creation date"), CFSTR("FileCreationDate"));
    AddField(root.get(), K::kDateAndTimeField, CFSTR("Creation date and time"), CFSTR("FileCreationDateAndTime"));
    AddField(root.get(), K::kDateField, CFSTR("Modification date"), CFSTR("FileModificationDate"));
    AddField(root.get(), K::kDateAndTimeField, CFSTR("Modification date and time"),
             CFSTR("FileModificationDateAndTime"));
    root->AddChild(Separator());
    AddField(root.get(), K::kLabelField, CFSTR("Label"), CFSTR("FileLabel"));
    AddFlagOperators(AddField(root.get(), K::kFlagField, CFSTR("Visibility"), CFSTR("FileVisibility")),
                     CFSTR("visible"));
    AddFlagOperators(AddField(root.get(), K::kFlagField, CFSTR("Lock state"), CFSTR("FileLockState")),
                     CFSTR("locked"));
    root->AddChild(Separator());
    AddField(root.get(), K::kTextField, CFSTR("Language"), CFSTR("FileLanguageCode"));
    root->AddChild(Separator());
    AddField(root.get(), K::kTextField, CFSTR("File content"), CFSTR("FileContents"));
    return root;
}

}  // namespace

XQRuleDescriptor::XQRuleDescriptor(Kind kind, CFStringRef name, CFTypeRef conversionValue)
    : fKind(kind), fName(name), fConversionValue(conversionValue) {}

// Takes over the child and returns a borrowed pointer. Each child is allocated on its own, so the
// pointer stays good when the vector grows.
XQRuleDescriptor* XQRuleDescriptor::AddChild(std::unique_ptr<XQRuleDescriptor> child) {
    fChildren.push_back(std::move(child));
    return fChildren.back().get();
}

const XQRuleDescriptor* XQRuleDescriptor::ChildWithConversionValue(CFTypeRef value, size_t* index) const {
    // A null value ends the loop at once, and children without a conversion value are passed over,
    // so CFEqual is not given a null. The first match wins, and index is written only on a match.
    for (size_t i = 0; value && i < fChildren.size(); ++i) {
        CFTypeRef own = fChildren[i]->fConversionValue;
        if (!fChildren[i]->IsSeparator() && own && CFEqual(own, value)) {
            if (index)
                *index = i;
            return fChildren[i].get();
        }
    }
    return nullptr;
}

const XQRuleDescriptor* XQRuleDescriptor::ChildNamed(CFStringRef name, size_t* index) const {
    // Exact comparison, upper and lower case included: "Is" does not find "is".
    for (size_t i = 0; name && i < fChildren.size(); ++i)
        if (!fChildren[i]->IsSeparator() && CFEqual(fChildren[i]->fName.Get(), name)) {
            if (index)
                *index = i;
            return fChildren[i].get();
        }
    return nullptr;
}

// Gives null when there are no children or only separators, and leaves index untouched then.
const XQRuleDescriptor* XQRuleDescriptor::FirstChoice(size_t* index) const {
    for (size_t i = 0; i < fChildren.size(); ++i)
        if (!fChildren[i]->IsSeparator()) {
            if (index)
                *index = i;
            return fChildren[i].get();
        }
    return nullptr;
}

const XQRuleDescriptor& XQRuleDescriptor::FieldRules() {
    // Made on first use and kept until the program ends, so pointers into the tree do not go stale
    // while rows use them.
    static const std::unique_ptr<XQRuleDescriptor> rules = BuildRules();
    return *rules;
}
