#pragma once
// RuleEditorRows: what the filter rule editor shows, apart from its
// controls: the filter's name, whether all rules must match, and the rows,
// each a path through the rule tree (XQRuleDescriptor: field, operator,
// value choice) with the text typed for a typed value.
//
// Loading a filter dictionary makes one row a term: its field and operator
// are found by conversion value; the value choice is the operator's child
// named by the term's data (a label by name) or else its first choice, and
// typed values take the data as text (a date in the local time zone). A
// term whose field or operator is unknown becomes the default row (File
// name, Is, empty). A filter without terms shows one default row.
//
// The filter of the rows: {"Name", "Mode" ("&&" for all, else "||"),
// "FilterTerms"}, one term a row in order; a fixed value stores its
// conversion value (the flags' true or false), a label its name, a date its
// moment, a text its text.
//
// Problems (FirstProblem): an empty name; a grep rule whose pattern does not
// compile (with the grep service of files/CFileFilter.h installed); a date
// that does not read. Each is named with its row (counted from 1).
//
// Main thread.

#include "browser/XQRuleDescriptor.h"
#include "CoreFoundation/CFDictionary.h"

#include <optional>
#include <vector>

struct RuleEditorRow {
    const XQRuleDescriptor* field = nullptr;
    const XQRuleDescriptor* op = nullptr;
    const XQRuleDescriptor* value = nullptr;
    ObjectRef<CFStringRef> text;  // what a typed value holds ("" by default)
};

class RuleEditorRows {
public:
    RuleEditorRows();

    void LoadTerms(CFDictionaryRef filter);
    // The filter dictionary of the rows (+1), without an ID.
    CFDictionaryRef CopyFilterTerms() const;

    CFStringRef Name() const { return fName; }
    void SetName(CFStringRef name);
    bool MatchesAll() const { return fAll; }
    void SetMatchesAll(bool all) { fAll = all; }

    size_t Count() const { return fRows.size(); }
    const RuleEditorRow& Row(size_t row) const { return fRows.at(row); }
    // The choice at the index of the field rules (a separator is ignored);
    // the operator and value become the new field's first ones, the text stays.
    void SetField(size_t row, size_t fieldIndex);
    void SetOperator(size_t row, size_t operatorIndex);
    void SetValueChoice(size_t row, size_t valueIndex);
    void SetText(size_t row, CFStringRef text);
    // A default row after the row (at the end when past the last).
    void InsertRow(size_t after);
    // The last row stays (false).
    bool RemoveRow(size_t row);

    struct Problem {
        size_t row;  // counted from 1; 0 for the name
        ObjectRef<CFStringRef> message;
    };
    std::optional<Problem> FirstProblem() const;

    // A date value's text and back (local time zone); false when it does not read.
    static bool ReadDate(CFStringRef text, bool withTime, CFAbsoluteTime* out);
    static CFStringRef CopyDateText(CFAbsoluteTime at, bool withTime);

private:
    static RuleEditorRow DefaultRow();
    void SetValueFromData(RuleEditorRow& row, CFTypeRef data) const;
    CFTypeRef CopyTermData(const RuleEditorRow& row) const;

    ObjectRef<CFStringRef> fName;
    bool fAll = false;
    std::vector<RuleEditorRow> fRows;
};
