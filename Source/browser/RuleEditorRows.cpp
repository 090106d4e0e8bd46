/*
 * Turns a filter dictionary into editable rows and back again. LoadTerms replaces the whole state,
 * the Set methods, InsertRow and RemoveRow change it one step at a time, and CopyFilterTerms
 * writes it out as it stands, so a caller that wants only valid filters asks FirstProblem first.
 * Rows hold plain pointers into the one rule tree that FieldRules keeps, which is why choices can
 * be compared by address. Two rules hold throughout: there is at least one row, and a row's
 * operator is a child of its field and its value a child of its operator.
 */
#include "browser/RuleEditorRows.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Seconds from 1970 to the reference date of CFAbsoluteTime (2001-01-01 UTC).
constexpr double kUnixToAbsolute = 978307200.0;

std::string UTF8Of(CFStringRef text) {
    if (!text)
        return {};
    // Reserves the worst case for UTF-8 plus one byte for the terminator that CFStringGetCString
    // writes.
    std::string out(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8)) + 1,
                    '\0');
    if (!CFStringGetCString(text, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8))
        return {};
    // Cuts the buffer back to the bytes written, because ReadDate compares size() with the number
    // of characters scanned.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// Goes by the stored code, not the displayed name, so operator titles can be reworded freely. The
// two codes must stay equal to those given in AddTextOperators.
bool IsGrepOperator(const XQRuleDescriptor* op) {
    CFTypeRef code = op ? op->ConversionValue() : nullptr;
    return code && (CFEqual(code, CFSTR("+Grp")) || CFEqual(code, CFSTR("-Grp")));
}

// Whether the grep service accepts the pattern; true when no service is installed.
bool GrepPatternCompiles(CFStringRef pattern) {
    FileFilterServices services = GetFileFilterServices();
    if (!services.compilePattern)
        return true;
    OSStatus status = noErr;
    void* compiled = services.compilePattern(pattern, &status);
    // Disposed of before the status is looked at, so a pattern object returned along with an error
    // is not leaked.
    if (compiled && services.disposePattern)
        services.disposePattern(compiled);
    return compiled != nullptr && status == noErr;
}

// Returns a +1 string, which FirstProblem adopts. Row 2 with the pattern "[a" gives: Rule 2: the
// grep pattern is not valid ("[a").
CFStringRef CopyRuleProblem(size_t row, CFStringRef what, CFStringRef text) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Rule %u: %@ (\"%@\")."), unsigned(row), what,
                                    text);
}

}  // namespace

RuleEditorRows::RuleEditorRows() : fName(CFSTR("")), fRows{DefaultRow()} {}

RuleEditorRow RuleEditorRows::DefaultRow() {
    RuleEditorRow row;
    // Each step starts from the one before, so the order matters. The default follows the order in
    // which BuildRules adds fields and operators: putting another field first there changes what
    // new rows and unknown terms show.
    row.field = XQRuleDescriptor::FieldRules().FirstChoice();
    row.op = row.field->FirstChoice();
    row.value = row.op->FirstChoice();
    row.text = CFSTR("");
    return row;
}

void RuleEditorRows::SetName(CFStringRef name) { fName = name ? name : CFSTR(""); }

// Needs row.op to be set already, since the value is looked up among that operator's children.
void RuleEditorRows::SetValueFromData(RuleEditorRow& row, CFTypeRef data) const {
    const XQRuleDescriptor* named =
        data && CFGetTypeID(data) == CFStringGetTypeID() ? row.op->ChildNamed(static_cast<CFStringRef>(data)) : nullptr;
    row.value = named ? named : row.op->FirstChoice();
    if (!row.value || !row.value->IsTypedValue())
        return;
    // A string is taken as it is, which also brings back a date that CopyTermData had to keep as
    // text. Under a date-only field a stored moment loses its time of day: 2024-03-05 14:30 shows
    // as 2024-03-05 and is saved again as local midnight. Data of another type leaves the text
    // alone.
    if (data && CFGetTypeID(data) == CFStringGetTypeID())
        row.text = static_cast<CFStringRef>(data);
    else if (data && CFGetTypeID(data) == CFDateGetTypeID())
        row.text = Adopt(CopyDateText(CFDateGetAbsoluteTime(static_cast<CFDateRef>(data)),
                                      row.value->GetKind() == XQRuleDescriptor::kDateAndTimeValue));
}

void RuleEditorRows::LoadTerms(CFDictionaryRef filter) {
    fRows.clear();
    fAll = false;
    fName = CFSTR("");
    CFTypeRef name = filter ? CFDictionaryGetValue(filter, kFilterNameKey) : nullptr;
    if (name && CFGetTypeID(name) == CFStringGetTypeID())
        fName = static_cast<CFStringRef>(name);
    CFTypeRef mode = filter ? CFDictionaryGetValue(filter, kFilterModeKey) : nullptr;
    fAll = mode && CFEqual(mode, kFilterModeAllValue);
    CFTypeRef terms = filter ? CFDictionaryGetValue(filter, kFilterTermsKey) : nullptr;
    if (terms && CFGetTypeID(terms) == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(terms);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef term = CFArrayGetValueAtIndex(array, i);
            // Starts from a complete row, so a term that is not a dictionary or is not recognised
            // still takes its place and the later rows keep their numbers.
            RuleEditorRow row = DefaultRow();
            if (term && CFGetTypeID(term) == CFDictionaryGetTypeID()) {
                auto dictionary = static_cast<CFDictionaryRef>(term);
                // A missing key gives null here, and ChildWithConversionValue answers null with
                // null, so no separate test is needed.
                const XQRuleDescriptor* field = XQRuleDescriptor::FieldRules().ChildWithConversionValue(
                    CFDictionaryGetValue(dictionary, kFilterTermFieldKey));
                const XQRuleDescriptor* op =
                    field ? field->ChildWithConversionValue(CFDictionaryGetValue(dictionary, kFilterTermOperatorKey))
                          : nullptr;
                // Both or neither: a known field with an unknown operator is not kept, as the row
                // would then mix two paths of the tree.
                if (field && op) {
                    row.field = field;
                    row.op = op;
                    SetValueFromData(row, CFDictionaryGetValue(dictionary, kFilterTermDataKey));
                }
            }
            fRows.push_back(std::move(row));
        }
    }
    // Keeps the rule of at least one row for a null filter, a missing term list and an empty one.
    if (fRows.empty())
        fRows.push_back(DefaultRow());
}

// Each branch returns a +1 reference, by create or by retain, so that CopyFilterTerms can adopt
// the result whatever the kind.
CFTypeRef RuleEditorRows::CopyTermData(const RuleEditorRow& row) const {
    switch (row.value->GetKind()) {
        case XQRuleDescriptor::kDateValue:
        case XQRuleDescriptor::kDateAndTimeValue: {
            CFAbsoluteTime at = 0;
            if (ReadDate(row.text, row.value->GetKind() == XQRuleDescriptor::kDateAndTimeValue, &at))
                return CFDateCreate(nullptr, at);
            return CFRetain(row.text.Get());  // a date that does not read is kept as its text
        }
        case XQRuleDescriptor::kTextValue:
            return CFRetain(row.text.Get());
        case XQRuleDescriptor::kLabelValue:
            return CFRetain(row.value->Name());
        default:
            return CFRetain(row.value->ConversionValue());
    }
}

CFDictionaryRef RuleEditorRows::CopyFilterTerms() const {
    auto terms = Adopt(CFArrayCreateMutable(nullptr, CFIndex(fRows.size()), &kCFTypeArrayCallBacks));
    for (const RuleEditorRow& row : fRows) {
        // Must live until the term dictionary is made; the dictionary then holds its own
        // reference, as the array does for the term.
        auto data = Adopt(CopyTermData(row));
        const void* keys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
        const void* values[] = {row.field->ConversionValue(), row.op->ConversionValue(), data.Get()};
        auto term = Adopt(
            CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(terms, term.Get());
    }
    const void* keys[] = {kFilterNameKey, kFilterModeKey, kFilterTermsKey};
    const void* values[] = {fName.Get(), fAll ? kFilterModeAllValue : kFilterModeAnyValue, terms.Get()};
    return CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

void RuleEditorRows::SetField(size_t row, size_t fieldIndex) {
    const XQRuleDescriptor& fields = XQRuleDescriptor::FieldRules();
    // Indexes count separators too, as the tree stores them: 5 is the separator after "File path"
    // and is ignored, 9 is "Creation date".
    if (row >= fRows.size() || fieldIndex >= fields.NumberOfChildren() ||
        fields.ChildAtIndex(fieldIndex)->IsSeparator())
        return;
    RuleEditorRow& r = fRows[row];
    // Choosing the current field again must not reset the operator and value already picked.
    if (r.field == fields.ChildAtIndex(fieldIndex))
        return;
    r.field = fields.ChildAtIndex(fieldIndex);
    r.op = r.field->FirstChoice();
    r.value = r.op->FirstChoice();
}

void RuleEditorRows::SetOperator(size_t row, size_t operatorIndex) {
    if (row >= fRows.size())
        return;
    RuleEditorRow& r = fRows[row];
    if (operatorIndex >= r.field->NumberOfChildren() || r.field->ChildAtIndex(operatorIndex)->IsSeparator())
        return;
    const XQRuleDescriptor* op = r.field->ChildAtIndex(operatorIndex);
    if (op == r.op)
        return;
    // A label keeps its choice across "is" and "is not".
    const XQRuleDescriptor* same = r.value ? op->ChildNamed(r.value->Name()) : nullptr;
    // Even when the name is the same, the value has to be the new operator's own child. Going from
    // "is" to "is not" on Visibility keeps "visible" but moves from the child holding true to the
    // one holding false.
    r.op = op;
    r.value = same ? same : op->FirstChoice();
}

void RuleEditorRows::SetValueChoice(size_t row, size_t valueIndex) {
    if (row >= fRows.size())
        return;
    RuleEditorRow& r = fRows[row];
    if (valueIndex < r.op->NumberOfChildren() && !r.op->ChildAtIndex(valueIndex)->IsSeparator())
        r.value = r.op->ChildAtIndex(valueIndex);
}

void RuleEditorRows::SetText(size_t row, CFStringRef text) {
    if (row < fRows.size())
        fRows[row].text = text ? text : CFSTR("");
}

void RuleEditorRows::InsertRow(size_t after) {
    // Compared before adding one, so the largest size_t cannot wrap to 0. With three rows, 0
    // inserts at index 1 and 7 inserts at index 3.
    size_t at = after < fRows.size() ? after + 1 : fRows.size();
    fRows.insert(fRows.begin() + std::ptrdiff_t(at), DefaultRow());
}

bool RuleEditorRows::RemoveRow(size_t row) {
    if (fRows.size() <= 1 || row >= fRows.size())
        return false;
    fRows.erase(fRows.begin() + std::ptrdiff_t(row));
    return true;
}

// The name is checked first, then the rows from the top, and the first failure ends the search. In
// a row the grep test comes before the date test.
std::optional<RuleEditorRows::Problem> RuleEditorRows::FirstProblem() const {
    if (CFStringGetLength(fName) == 0)
        return Problem{0, CFSTR("Give the filter a name.")};
    for (size_t i = 0; i < fRows.size(); ++i) {
        const RuleEditorRow& row = fRows[i];
        const XQRuleDescriptor::Kind kind = row.value->GetKind();
        if (IsGrepOperator(row.op) && !GrepPatternCompiles(row.text))
            return Problem{i + 1, Adopt(CopyRuleProblem(i + 1, CFSTR("the grep pattern is not valid"), row.text))};
        CFAbsoluteTime at = 0;
        if ((kind == XQRuleDescriptor::kDateValue || kind == XQRuleDescriptor::kDateAndTimeValue) &&
            !ReadDate(row.text, kind == XQRuleDescriptor::kDateAndTimeValue, &at))
            return Problem{i + 1, Adopt(CopyRuleProblem(i + 1,
                                                        kind == XQRuleDescriptor::kDateValue
                                                            ? CFSTR("write the date as YYYY-MM-DD")
                                                            : CFSTR("write the date and time as YYYY-MM-DD HH:MM"),
                                                        row.text))};
    }
    return std::nullopt;
}

bool RuleEditorRows::ReadDate(CFStringRef text, bool withTime, CFAbsoluteTime* out) {
    const std::string input = UTF8Of(text);
    std::tm parts = {};
    int consumed = 0;
    // %n stores how many characters were read and does not add to the returned count, hence 5 and
    // 3 below. "2024-03-05x" matches three numbers but stops at 10 of 11 characters and is
    // refused, while "2024-3-5" is read whole and accepted.
    int matched = withTime ? std::sscanf(input.c_str(), "%4d-%2d-%2d %2d:%2d%n", &parts.tm_year, &parts.tm_mon,
                                         &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &consumed)
                           : std::sscanf(input.c_str(), "%4d-%2d-%2d%n", &parts.tm_year, &parts.tm_mon,
                                         &parts.tm_mday, &consumed);
    if (matched != (withTime ? 5 : 3) || size_t(consumed) != input.size())
        return false;
    // Copied before mktime, which rewrites the fields in place; the check after it needs the typed
    // values.
    const int year = parts.tm_year, month = parts.tm_mon, day = parts.tm_mday;
    const int hour = parts.tm_hour, minute = parts.tm_min;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || year < 1900)
        return false;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // Lets mktime work out whether daylight saving time applies on that day.
    parts.tm_isdst = -1;
    // For 2023-02-30 the fields come back as 2 March, so the day is 2 instead of 30 and the text
    // is refused.
    std::time_t seconds = std::mktime(&parts);
    // mktime moves a day past the month's end into the next month: not a date then.
    if (seconds == std::time_t(-1) || parts.tm_mday != day || parts.tm_mon != month - 1)
        return false;
    *out = double(seconds) - kUnixToAbsolute;
    return true;
}

CFStringRef RuleEditorRows::CopyDateText(CFAbsoluteTime at, bool withTime) {
    // Undoes the shift made in ReadDate: 0 becomes 978307200, the start of 2001 in UTC. Both
    // directions use local time, so the text reads back to the same day, or with the time to the
    // same minute; seconds are dropped.
    std::time_t seconds = std::time_t(at + kUnixToAbsolute);
    std::tm parts = {};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, withTime ? "%Y-%m-%d %H:%M" : "%Y-%m-%d", &parts);
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}
