/*
 * Carries the line commands (sort, process duplicates, lines containing, number lines, prefix and
 * suffix) from a menu command to an Apple event. ObeyLineCommand opens a dialog or, for the
 * "again" commands, reads the saved preferences; both ways give a settings dictionary that is
 * turned into options or strings and sent to the view. Settings have an outside form, used for
 * preferences and events, and an inside form that suits the dialog's controls, and the controllers
 * convert between the two. After a dialog the choice is saved first and the event sent second.
 * RunLineCommandOptionsSheet uses the same dialogs just to collect settings.
 */
#include "transforms/LineCommandDialogs.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "find/CFindManager.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"
#include "transforms/LineCommandSenders.h"
#include "transforms/LineKeyTable.h"
#include "transforms/PrefixSuffix.h"
#include "transforms/TextCommandEvents.h"
#include "transforms/TextTransformDialogController.h"
#include "windows/CWindow.h"

#include <memory>
#include <string>
#include <utility>

namespace ts = transformsettings;
using Binding = TextTransformDialogController::Binding;
using ControlBinding = TextTransformDialogController::ControlBinding;

namespace {

// Raises paramErr when there is no shared manager, so the callers can use the reference without a
// test.
CPrefManager& Prefs() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        RaiseOSErr(CODE_LOCATION, paramErr);
    return *prefs;
}

// --- Preferences and settings -----------------------------------------------

const CFStringRef kSubPatternTypes[] = {CFSTR("EntireSearchPattern"), CFSTR("AllSubPatterns"),
                                        CFSTR("UseSubPattern")};

// How a setting is stored: a flag as a boolean, text as a string that may be absent, and a
// sub-pattern type as a number from 1 to 3, although the settings dictionary holds it as one of
// the kSubPatternTypes strings.
enum class PrefKind { flag, text, subPatternType };
// One row serves both directions: CreateSettingsFromPrefs reads preference into setting, and
// SaveSettingsToPrefs writes it back. A row added to a table is therefore loaded and saved without
// further code.
struct PrefMapping {
    CFStringRef preference;
    CFStringRef setting;
    PrefKind kind;
};

// The sub-pattern choice as stored (1, 2, 3) from its settings string, and back.
SInt16 StoredSubPatternType(CFStringRef name) {
    // Starts at 1 because entry 0 needs no test: it shares the result 1 with a null or unknown
    // name. AllSubPatterns matches at i = 1 and gives 2, UseSubPattern at i = 2 gives 3.
    for (SInt16 i = 1; i < 3; ++i)
        if (name && CFStringCompare(name, kSubPatternTypes[i], 0) == kCFCompareEqualTo)
            return SInt16(i + 1);
    return 1;
}
// A number outside 1 to 3, such as 0, reads as the entire pattern, so the result can always be
// found in kSubPatternTypes.
CFStringRef SubPatternTypeName(SInt16 stored) { return kSubPatternTypes[stored == 3 ? 2 : stored == 2 ? 1 : 0]; }
// The engine's mode (1-3) of a settings string; 0 for anything else.
SInt16 SubPatternModeOfName(CFStringRef name) {
    // Starts at 0, unlike StoredSubPatternType, so that an unknown or missing name can be told
    // from EntireSearchPattern: the first gives 0, the second 1.
    for (SInt16 i = 0; i < 3; ++i)
        if (name && CFStringCompare(name, kSubPatternTypes[i], 0) == kCFCompareEqualTo)
            return SInt16(i + 1);
    return 0;
}

// Builds the outside form of the settings by walking the table. The caller owns the dictionary
// that comes back.
CFDictionaryRef CreateSettingsFromPrefs(const std::vector<PrefMapping>& table) {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    for (const PrefMapping& entry : table)
        switch (entry.kind) {
        case PrefKind::flag: ts::SetBool(settings.Get(), entry.setting, prefs.GetBoolean(entry.preference)); break;
        case PrefKind::text: {
            // A preference that was never stored leaves its setting out of the dictionary, so
            // later code meets a missing string and not an empty one.
            auto text = Adopt(prefs.HasPref(entry.preference) ? prefs.CopyString(entry.preference, nullptr) : nullptr);
            if (text)
                ts::SetString(settings.Get(), entry.setting, text.Get());
            break;
        }
        case PrefKind::subPatternType:
            ts::SetString(settings.Get(), entry.setting, SubPatternTypeName(prefs.GetShort(entry.preference)));
            break;
        }
    // The caller gets an immutable copy; the mutable dictionary is released when settings goes out
    // of scope.
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

// Expects the outside form, with the sub-pattern type as a string. Inside a dialog the same key
// holds a number, so settings must go through CreateExternalized before they come here.
void SaveSettingsToPrefs(const std::vector<PrefMapping>& table, CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    for (const PrefMapping& entry : table)
        switch (entry.kind) {
        case PrefKind::flag: prefs.SetBoolean(entry.preference, ts::GetBool(settings, entry.setting)); break;
        case PrefKind::text:
            // The counterpart of loading: a missing text removes the preference, so an old pattern
            // does not come back the next time. ObeyLineCommand relies on this when it asks
            // whether a search pattern is stored.
            if (CFStringRef text = ts::GetString(settings, entry.setting))
                prefs.SetCFString(entry.preference, text);
            else
                prefs.RemovePref(entry.preference);
            break;
        case PrefKind::subPatternType:
            prefs.SetShort(entry.preference, StoredSubPatternType(ts::GetString(settings, entry.setting)));
            break;
        }
}

// The second column must match the keys that SortLinesController binds and
// SortLinesOptionsFromSettings reads, since nothing checks the spelling: a name that differs is
// loaded and saved but has no effect. The first column is what lies in the user's preferences, so
// changing a name there loses the stored value. The table is built at the first call.
const std::vector<PrefMapping>& SortLinesPrefs() {
    static const std::vector<PrefMapping> table = {
        {CFSTR("SortLines_SortNumbersNumerically"), CFSTR("SortNumerically"), PrefKind::flag},
        {CFSTR("SortLines_IgnoreLeadingWhiteSpace"), CFSTR("SortIgnoreLeadingWhiteSpace"), PrefKind::flag},
        {CFSTR("SortLines_ReverseSort"), CFSTR("SortReverseOrder"), PrefKind::flag},
        {CFSTR("SortLines_SortUsingPattern"), CFSTR("SortUsingPattern"), PrefKind::flag},
        {CFSTR("SortLines_SearchPattern"), CFSTR("SortPattern"), PrefKind::text},
        {CFSTR("SortLines_CaseSensitive"), CFSTR("SortCaseSensitive"), PrefKind::flag},
        {CFSTR("SortLines_SortUsingType"), CFSTR("SortSubPatternType"), PrefKind::subPatternType},
        {CFSTR("SortLines_SortSubPattern"), CFSTR("SortSubPattern"), PrefKind::text},
        {CFSTR("SortLines_SortedLinesOnClipboard"), CFSTR("SortLines_SortedLinesOnClipboard"), PrefKind::flag},
        {CFSTR("SortLines_SortedLinesInNewWindow"), CFSTR("SortLines_SortedLinesInNewWindow"), PrefKind::flag},
        {CFSTR("SortLines_SortedLinesReplaceSelection"), CFSTR("SortLines_SortedLinesReplaceSelection"),
         PrefKind::flag},
    };
    return table;
}

// Same layout as SortLinesPrefs. The matching settings have shorter names than their preferences,
// while the outputs use one name for both, the one listed in kDuplicateOutputs.
const std::vector<PrefMapping>& ProcessDuplicatesPrefs() {
    static const std::vector<PrefMapping> table = {
        {CFSTR("ProcessDuplicateLines_ProcessAllMatches"), CFSTR("ProcessAllMatches"), PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_SortNumbersNumerically"), CFSTR("MatchNumerically"), PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_IgnoreLeadingWhiteSpace"), CFSTR("MatchIgnoreLeadingWhiteSpace"),
         PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_MatchUsingPattern"), CFSTR("MatchUsingPattern"), PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_SearchPattern"), CFSTR("MatchPattern"), PrefKind::text},
        {CFSTR("ProcessDuplicateLines_CaseSensitive"), CFSTR("MatchCaseSensitive"), PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_SortUsingType"), CFSTR("MatchSubPatternType"), PrefKind::subPatternType},
        {CFSTR("ProcessDuplicateLines_SortSubPattern"), CFSTR("MatchSubPattern"), PrefKind::text},
        {CFSTR("ProcessDuplicateLines_MatchesOnClipboard"), CFSTR("ProcessDuplicateLines_MatchesOnClipboard"),
         PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_MatchesInNewWindow"), CFSTR("ProcessDuplicateLines_MatchesInNewWindow"),
         PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_ResultsReplaceSelection"),
         CFSTR("ProcessDuplicateLines_ResultsReplaceSelection"), PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_RemainderInNewWindow"), CFSTR("ProcessDuplicateLines_RemainderInNewWindow"),
         PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_RemainderOnClipboard"), CFSTR("ProcessDuplicateLines_RemainderOnClipboard"),
         PrefKind::flag},
        {CFSTR("ProcessDuplicateLines_DeleteDuplicateLines"), CFSTR("ProcessDuplicateLines_DeleteDuplicateLines"),
         PrefKind::flag},
    };
    return table;
}

// The setting ExcludeMatches is stored as DeleteMatchedLines and reaches the options as
// deleteMatchedLines; the three names stand for one checkbox.
const std::vector<PrefMapping>& LinesContainingPrefs() {
    static const std::vector<PrefMapping> table = {
        {CFSTR("ProcessLinesContaining_SearchPattern"), CFSTR("SearchString"), PrefKind::text},
        {CFSTR("ProcessLinesContaining_UseGrep"), CFSTR("UseGrep"), PrefKind::flag},
        {CFSTR("ProcessLinesContaining_CaseSensitive"), CFSTR("CaseSensitive"), PrefKind::flag},
        {CFSTR("ProcessLinesContaining_DeleteMatchedLines"), CFSTR("ExcludeMatches"), PrefKind::flag},
        {CFSTR("ProcessLinesContaining_CopyToClipboard"), CFSTR("ProcessLinesContaining_CopyToClipboard"),
         PrefKind::flag},
        {CFSTR("ProcessLinesContaining_CopyToNewWindow"), CFSTR("ProcessLinesContaining_CopyToNewWindow"),
         PrefKind::flag},
        {CFSTR("ProcessLinesContaining_ReportResults"), CFSTR("ProcessLinesContaining_ReportResults"),
         PrefKind::flag},
    };
    return table;
}

// Stored as 1 for adding and 2 for removing, not as a boolean, which is why the number settings
// have their own load and save functions instead of a PrefMapping table.
const CFStringRef kNumberAdding = CFSTR("NumberLines_AddingOrRemoving");
const CFStringRef kNumberStart = CFSTR("NumberLines_StartingLineNumber");
const CFStringRef kNumberIncrement = CFSTR("NumberLines_LineNumberIncrement");
const CFStringRef kNumberSpace = CFSTR("NumberLines_InsertSpaceAfterNumber");
const CFStringRef kNumberJustified = CFSTR("NumberLines_KeepTextJustified");
// Uses the same 1 for adding and 2 for removing as kNumberAdding.
const CFStringRef kPrefixAdding = CFSTR("PrefixLines_AddingOrRemoving");
const CFStringRef kPrefixString = CFSTR("PrefixLines_PrefixString");
const CFStringRef kSuffixString = CFSTR("PrefixLines_SuffixString");
const CFStringRef kPrefixHistory = CFSTR("PrefixLines_PrefixHistory");
const CFStringRef kSuffixHistory = CFSTR("PrefixLines_SuffixHistory");
// Shared by both histories: 0 empties a history when an entry is added, a negative number sets no
// limit, and a positive one is the greatest number of entries.
const CFStringRef kHistoryLimit = CFSTR("PrefixLines_PrefixLinesHistoryLimit");

// --- The dialogs ------------------------------------------------------------

const std::vector<CFStringRef> kSubPatternItems = {CFSTR("Entire Search Pattern"), CFSTR("All Sub-patterns"),
                                                   CFSTR("Replace Pattern")};
// The order matters for the flag bound to this pop-up: Add is the first item and stands for false,
// Remove is the second and stands for true. CreateWithFlagNegated turns the stored meaning round
// to fit.
const std::vector<CFStringRef> kAddRemoveItems = {CFSTR("Add"), CFSTR("Remove")};

// A pop-up of choices: a title item, then one item per choice; choosing one
// hands its index to the dialog and shows the title again.
struct ChoicePopup {
    SInt32 id;
    CFStringRef title;
};

// Builds the menu for a pop-up whose first item is a title and not a choice, so items[0] is menu
// item 2. TakeChoice undoes this shift, and the two must change together. The caller keeps its own
// list in the same order as items, because just an index comes back.
void FillChoicePopup(XTNibDialog* dialog, SInt32 id, CFStringRef title, const std::vector<ObjectRef<CFStringRef>>& items,
                     CFStringRef emptyItem) {
    ControlRef control = dialog->GetControl(TextTransformDialogController::kSignature, id);
    MenuRef menu = nullptr;
    // A nib without this control, or a failed menu, leaves the pop-up unfilled and the dialog
    // still opens; the function reports nothing.
    if (!control || CreateNewMenu(0, 0, &menu) != noErr)
        return;
    // The attribute makes the menu take the text as it is. Patterns and search strings can hold
    // characters that would otherwise have a meaning in menu item text.
    AppendMenuItemTextWithCFString(menu, title, kMenuItemAttrIgnoreMeta, 0, nullptr);
    for (const auto& item : items)
        AppendMenuItemTextWithCFString(menu, item.Get(), kMenuItemAttrIgnoreMeta, 0, nullptr);
    if (items.empty()) {
        AppendMenuItemTextWithCFString(menu, emptyItem, kMenuItemAttrIgnoreMeta | kMenuItemAttrDisabled, 0, nullptr);
    }
    SetControlData(control, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    // Nothing below needs the menu itself, so the reference from CreateNewMenu is given up here.
    ReleaseMenu(menu);
    // One more than the number of items because of the title: three items give a maximum of 4.
    // With none it is 1, so the disabled line that tells of the empty list can be seen but is not
    // a value of the control.
    SetControl32BitMaximum(control, SInt32(items.size()) + 1);
    SetControl32BitValue(control, 1);
    UInt32 command = 0;
    // A command ID set in the nib is kept; just a control without one is given the bound-control
    // command.
    if (GetControlCommandID(control, &command) != noErr || command == 0)
        SetControlCommandID(control, kXTNibBoundControlCommand);
}

// The chosen entry (from 0) of a choice pop-up, which shows its title again; -1 for none.
SInt32 TakeChoice(ControlRef control) {
    // The value must be read before the title is put back. Item 1 is the title and gives -1, item
    // 2 gives 0 and item 4 gives 2, which is the index in the list passed to FillChoicePopup.
    const SInt32 value = GetControl32BitValue(control);
    SetControl32BitValue(control, 1);
    return value >= 2 ? value - 2 : -1;
}

// Holds references to both strings, so an entry stays valid while the dialog is up, whatever
// happens to the manager's list in the meantime.
struct SavedPattern {
    ObjectRef<CFStringRef> title, search;
};

std::vector<SavedPattern> CopySavedPatterns() {
    std::vector<SavedPattern> patterns;
    XQGrepPatternManager& manager = XQGrepPatternManager::Shared();
    for (size_t i = 0; i < manager.NumberOfPatterns(); ++i) {
        CFStringRef name = nullptr, search = nullptr, replace = nullptr;
        // Patterns that cannot be read, or lack a name or search string, are passed over. An index
        // in the result can therefore differ from the manager's index, so a choice must be looked
        // up in this list.
        if (manager.GetPatternAtIndex(i, &name, &search, &replace) == noErr && name && search)
            patterns.push_back({ObjectRef<CFStringRef>(name), ObjectRef<CFStringRef>(search)});
    }
    return patterns;
}

// The dialogs with a pattern: its grep-patterns pop-up fills the pattern
// key and turns its flag on.
class PatternDialog : public TextTransformDialogController {
public:
    // The subclass names the two settings that a saved pattern fills in. Both keys must also be
    // among the bindings, or ShowSettings has no control in which to show the new values.
    PatternDialog(CFStringRef nib, std::vector<ControlBinding> bindings, CFStringRef patternKey, CFStringRef flagKey)
        : TextTransformDialogController(nib, std::move(bindings)), fPatternKey(patternKey), fFlagKey(flagKey) {}

protected:
    // Left out of the subclasses' bindings, since this pop-up holds no setting of its own;
    // OtherControlHit deals with it.
    enum : SInt32 { kGrepPatternsID = 18 };
    OSStatus PrepareDialog(XTNibDialog* dialog) override {
        fPatterns = CopySavedPatterns();
        std::vector<ObjectRef<CFStringRef>> titles;
        // The titles keep the order of fPatterns, which makes the index from TakeChoice valid for
        // both lists.
        for (const SavedPattern& pattern : fPatterns)
            titles.push_back(pattern.title);
        FillChoicePopup(dialog, kGrepPatternsID, CFSTR("Grep Patterns"), titles, CFSTR("No saved patterns"));
        return noErr;
    }
    void OtherControlHit(SInt32 id, ControlRef control) override {
        if (id != kGrepPatternsID)
            return;
        const SInt32 chosen = TakeChoice(control);
        // TakeChoice gives -1 when the title itself was picked, and then the settings stay as they
        // are.
        if (chosen < 0 || chosen >= SInt32(fPatterns.size()))
            return;
        ts::SetString(Settings(), fPatternKey, fPatterns[size_t(chosen)].search.Get());
        // A saved pattern is meant as a pattern, so its flag goes on as well; with the flag off
        // the text would be ignored by a sort, or searched for literally by the lines-containing
        // command.
        ts::SetBool(Settings(), fFlagKey, true);
        ShowSettings();
    }
    // The sub-pattern choice: a string outside, its index inside.
    static CFMutableDictionaryRef InternalizeSubPattern(CFDictionaryRef external, CFStringRef key) {
        CFMutableDictionaryRef internal = ts::CreateMutableCopy(external);
        // The engine's mode counts from 1 and the pop-up index from 0: AllSubPatterns is mode 2
        // and becomes index 1. An unknown or missing name has mode 0 and shows the first item.
        const SInt16 mode = SubPatternModeOfName(ts::GetString(external, key));
        ts::SetInt(internal, key, mode > 0 ? mode - 1 : 0);
        return internal;
    }
    static CFDictionaryRef ExternalizeSubPattern(CFDictionaryRef internal, CFStringRef key) {
        CFMutableDictionaryRef external = ts::CreateMutableCopy(internal);
        // The way back: index 2 becomes UseSubPattern. An index outside 0 to 2 falls back to
        // EntireSearchPattern, so the array is not read out of bounds.
        const SInt32 index = ts::GetInt(internal, key, 0);
        ts::SetString(external, key, kSubPatternTypes[index >= 0 && index < 3 ? index : 0]);
        return external;
    }
    // The pattern rule: with the pattern on, it and (for the replace-pattern choice) the sub-pattern must be there.
    bool PatternIsComplete(CFStringRef useKey, CFStringRef typeKey, CFStringRef subKey) {
        CFDictionaryRef s = Settings();
        if (!ts::GetBool(s, useKey))
            return true;
        // The 2 is the pop-up index of the replace-pattern choice, as Settings() holds the inside
        // form. A search pattern alone is enough for index 0 or 1, while index 2 also needs text
        // under subKey.
        return ts::HasText(s, fPatternKey) && (ts::GetInt(s, typeKey, 0) != 2 || ts::HasText(s, subKey));
    }

private:
    // Held as plain references without ownership; the subclasses here pass constant strings, which
    // live as long as the program.
    CFStringRef fPatternKey, fFlagKey;
    // Filled by PrepareDialog and indexed by the pop-up's choice, so it must not change while the
    // dialog is up.
    std::vector<SavedPattern> fPatterns;
};

// The sort dialog. It adds to PatternDialog the rule that there must be somewhere to put the
// sorted lines, and converts SortSubPatternType on the way in and out.
class SortLinesController : public PatternDialog {
public:
    // The numbers are control IDs in the nib, and the strings are the settings names from
    // SortLinesPrefs. ID 18 is missing here because it is the grep-patterns pop-up. The last two
    // arguments name what that pop-up fills in.
    SortLinesController()
        : PatternDialog(CFSTR("SortLines"),
                        {{10, CFSTR("SortNumerically"), Binding::checkbox, {}},
                         {11, CFSTR("SortIgnoreLeadingWhiteSpace"), Binding::checkbox, {}},
                         {12, CFSTR("SortReverseOrder"), Binding::checkbox, {}},
                         {13, CFSTR("SortCaseSensitive"), Binding::checkbox, {}},
                         {14, CFSTR("SortUsingPattern"), Binding::checkbox, {}},
                         {15, CFSTR("SortPattern"), Binding::text, {}},
                         {16, CFSTR("SortSubPatternType"), Binding::popupIndex, kSubPatternItems},
                         {17, CFSTR("SortSubPattern"), Binding::text, {}},
                         {20, CFSTR("SortLines_SortedLinesReplaceSelection"), Binding::checkbox, {}},
                         {21, CFSTR("SortLines_SortedLinesOnClipboard"), Binding::checkbox, {}},
                         {22, CFSTR("SortLines_SortedLinesInNewWindow"), Binding::checkbox, {}}},
                        CFSTR("SortPattern"), CFSTR("SortUsingPattern")) {}

protected:
    bool ShouldEnableOKButton() override {
        if (!PatternIsComplete(CFSTR("SortUsingPattern"), CFSTR("SortSubPatternType"), CFSTR("SortSubPattern")))
            return false;
        // The result has three states: true, false and no answer. Just a definite true asks for an
        // output; in the other two cases a complete pattern is enough for OK.
        if (UserInteractionAllowed() != std::optional<bool>(true))
            return true;
        CFDictionaryRef s = Settings();
        return ts::GetBool(s, CFSTR("SortLines_SortedLinesOnClipboard")) ||
               ts::GetBool(s, CFSTR("SortLines_SortedLinesInNewWindow")) ||
               ts::GetBool(s, CFSTR("SortLines_SortedLinesReplaceSelection"));
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        return InternalizeSubPattern(external, CFSTR("SortSubPatternType"));
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return ExternalizeSubPattern(internal, CFSTR("SortSubPatternType"));
    }
};

// The position in this array has a meaning: the constructor below, the clipboard test and
// DuplicateLinesOptionsFromSettings pick entries by number. Add new keys at the end, because
// reordering would silently connect checkboxes to other outputs.
const CFStringRef kDuplicateOutputs[] = {
    CFSTR("ProcessDuplicateLines_MatchesOnClipboard"),    CFSTR("ProcessDuplicateLines_MatchesInNewWindow"),
    CFSTR("ProcessDuplicateLines_ResultsReplaceSelection"), CFSTR("ProcessDuplicateLines_RemainderInNewWindow"),
    CFSTR("ProcessDuplicateLines_RemainderOnClipboard"),  CFSTR("ProcessDuplicateLines_DeleteDuplicateLines")};

// The duplicates dialog. It has the same pattern controls as the sort dialog, under IDs 14 to 18,
// but its own output rule, in which two outputs exclude each other.
class ProcessDuplicatesController : public PatternDialog {
public:
    // IDs 20 to 25 follow the layout of the nib, not the order of kDuplicateOutputs, so the
    // indexes run 5, 2, 0, 1, 4, 3.
    ProcessDuplicatesController()
        : PatternDialog(CFSTR("ProcessDuplicateLines"),
                        {{10, CFSTR("ProcessAllMatches"), Binding::checkbox, {}},
                         {11, CFSTR("MatchNumerically"), Binding::checkbox, {}},
                         {12, CFSTR("MatchIgnoreLeadingWhiteSpace"), Binding::checkbox, {}},
                         {13, CFSTR("MatchCaseSensitive"), Binding::checkbox, {}},
                         {14, CFSTR("MatchUsingPattern"), Binding::checkbox, {}},
                         {15, CFSTR("MatchPattern"), Binding::text, {}},
                         {16, CFSTR("MatchSubPatternType"), Binding::popupIndex, kSubPatternItems},
                         {17, CFSTR("MatchSubPattern"), Binding::text, {}},
                         {20, kDuplicateOutputs[5], Binding::checkbox, {}},
                         {21, kDuplicateOutputs[2], Binding::checkbox, {}},
                         {22, kDuplicateOutputs[0], Binding::checkbox, {}},
                         {23, kDuplicateOutputs[1], Binding::checkbox, {}},
                         {24, kDuplicateOutputs[4], Binding::checkbox, {}},
                         {25, kDuplicateOutputs[3], Binding::checkbox, {}}},
                        CFSTR("MatchPattern"), CFSTR("MatchUsingPattern")) {}

protected:
    bool ShouldEnableOKButton() override {
        if (!PatternIsComplete(CFSTR("MatchUsingPattern"), CFSTR("MatchSubPatternType"), CFSTR("MatchSubPattern")))
            return false;
        if (UserInteractionAllowed() != std::optional<bool>(true))
            return true;
        CFDictionaryRef s = Settings();
        // Both halves on the one clipboard cannot be.
        if (ts::GetBool(s, kDuplicateOutputs[4]) && ts::GetBool(s, kDuplicateOutputs[0]))
            return false;
        // One output that is switched on is enough. The clash on the clipboard has been ruled out
        // above, so the order of this loop does not matter.
        for (CFStringRef key : kDuplicateOutputs)
            if (ts::GetBool(s, key))
                return true;
        return false;
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        return InternalizeSubPattern(external, CFSTR("MatchSubPatternType"));
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return ExternalizeSubPattern(internal, CFSTR("MatchSubPatternType"));
    }
};

// The lines-containing dialog. It has no sub-pattern choice, so it converts nothing between the
// two forms, but it offers a second pop-up with earlier searches.
class ProcessLinesContainingController : public PatternDialog {
public:
    ProcessLinesContainingController()
        : PatternDialog(CFSTR("ProcessLinesContaining"),
                        {{10, CFSTR("SearchString"), Binding::text, {}},
                         {11, CFSTR("UseGrep"), Binding::checkbox, {}},
                         {12, CFSTR("CaseSensitive"), Binding::checkbox, {}},
                         {13, CFSTR("ExcludeMatches"), Binding::checkbox, {}},
                         {14, CFSTR("ProcessLinesContaining_CopyToClipboard"), Binding::checkbox, {}},
                         {15, CFSTR("ProcessLinesContaining_CopyToNewWindow"), Binding::checkbox, {}},
                         {16, CFSTR("ProcessLinesContaining_ReportResults"), Binding::checkbox, {}}},
                        CFSTR("SearchString"), CFSTR("UseGrep")) {}

protected:
    enum : SInt32 { kSearchHistoryID = 19 };
    bool ShouldEnableOKButton() override {
        CFDictionaryRef s = Settings();
        // The search text is needed with grep on or off, so this does not go through
        // PatternIsComplete, which lets an empty pattern pass while its flag is off.
        if (!ts::HasText(s, CFSTR("SearchString")))
            return false;
        if (UserInteractionAllowed() != std::optional<bool>(true))
            return true;
        // Deleting the matched lines changes the document itself, so it counts as a result beside
        // the clipboard, the new window and the report.
        return ts::GetBool(s, CFSTR("ExcludeMatches")) ||
               ts::GetBool(s, CFSTR("ProcessLinesContaining_CopyToClipboard")) ||
               ts::GetBool(s, CFSTR("ProcessLinesContaining_CopyToNewWindow")) ||
               ts::GetBool(s, CFSTR("ProcessLinesContaining_ReportResults"));
    }
    OSStatus PrepareDialog(XTNibDialog* dialog) override {
        // The base class fills the grep-patterns pop-up; without this call it would stay empty in
        // this dialog.
        PatternDialog::PrepareDialog(dialog);
        // Cleared first so that preparing again replaces the list and does not add to it.
        fHistory.clear();
        if (CFindManager* find = CFindManager::Shared())
            for (const SearchHistoryEntry& entry : find->History().Entries())
                if (!entry.search.empty())
                    fHistory.push_back(entry);
        std::vector<ObjectRef<CFStringRef>> titles;
        for (const SearchHistoryEntry& entry : fHistory)
            titles.push_back(Adopt(CreateStringFromUnits(entry.search)));
        FillChoicePopup(dialog, kSearchHistoryID, CFSTR("Search History"), titles, CFSTR("No search history"));
        return noErr;
    }
    void OtherControlHit(SInt32 id, ControlRef control) override {
        if (id != kSearchHistoryID) {
            // The grep-patterns pop-up is the base class's business, and it ignores IDs that it
            // does not know.
            PatternDialog::OtherControlHit(id, control);
            return;
        }
        const SInt32 chosen = TakeChoice(control);
        if (chosen < 0 || chosen >= SInt32(fHistory.size()))
            return;
        const SearchHistoryEntry& entry = fHistory[size_t(chosen)];
        auto search = Adopt(CreateStringFromUnits(entry.search));
        ts::SetString(Settings(), CFSTR("SearchString"), search.Get());
        // An earlier search brings its own grep and case settings with it, so either can be turned
        // off as well as on. A saved grep pattern, in contrast, turns grep on and leaves the case
        // setting alone.
        ts::SetBool(Settings(), CFSTR("UseGrep"), entry.grep);
        ts::SetBool(Settings(), CFSTR("CaseSensitive"), entry.caseSensitive);
        ShowSettings();
    }

private:
    std::vector<SearchHistoryEntry> fHistory;
};

// Inside the dialog the add flag reads YES for removing.
CFMutableDictionaryRef CreateWithFlagNegated(CFDictionaryRef settings, CFStringRef key) {
    // Negating twice gives the first value back, so one function serves both directions. Adding is
    // true outside, becomes false inside and selects Add; on the way out it becomes true again. A
    // missing flag counts as whatever GetBool gives for it.
    CFMutableDictionaryRef copy = ts::CreateMutableCopy(settings);
    ts::SetBool(copy, key, !ts::GetBool(settings, key));
    return copy;
}

// The number lines dialog. It is not a PatternDialog, as there is no pattern to fill in; its one
// conversion is the negated add flag.
class NumberLinesController : public TextTransformDialogController {
public:
    NumberLinesController()
        : TextTransformDialogController(CFSTR("NumberLines"),
                                        {{10, CFSTR("AddLineNumbers"), Binding::popupFlag, kAddRemoveItems},
                                         {11, CFSTR("StartingLineNumber"), Binding::text, {}},
                                         {12, CFSTR("LineNumberIncrement"), Binding::text, {}},
                                         {13, CFSTR("SpaceAfterNumber"), Binding::checkbox, {}},
                                         {14, CFSTR("KeepLinesJustified"), Binding::checkbox, {}}}) {}

protected:
    bool ShouldEnableOKButton() override {
        CFDictionaryRef s = Settings();
        if (ts::GetBool(s, CFSTR("AddLineNumbers")))  // removing
            return true;
        // Asks the controls and not the settings for the length, so it goes by what stands in the
        // two fields now. IDs 11 and 12 are the starting number and the increment bound above, and
        // adding needs both.
        return GetControlTextLength(kSignature, 11) > 0 && GetControlTextLength(kSignature, 12) > 0;
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        return CreateWithFlagNegated(external, CFSTR("AddLineNumbers"));
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return CreateWithFlagNegated(internal, CFSTR("AddLineNumbers"));
    }
};

// The history pop-ups of Prefix/Suffix fill their field.
class PrefixSuffixController : public TextTransformDialogController {
public:
    PrefixSuffixController()
        : TextTransformDialogController(CFSTR("PrefixSuffix"),
                                        {{10, CFSTR("AddingPrefixOrSuffix"), Binding::popupFlag, kAddRemoveItems},
                                         {11, CFSTR("PrefixString"), Binding::text, {}},
                                         {12, CFSTR("SuffixString"), Binding::text, {}}}) {}

protected:
    enum : SInt32 { kPrefixHistoryID = 13, kSuffixHistoryID = 14 };
    bool ShouldEnableOKButton() override {
        // One filled field is enough, for adding as well as for removing. This matches
        // SendPrefixSuffixEvent, which sends nothing when both strings are empty.
        return GetControlTextLength(kSignature, 11) > 0 || GetControlTextLength(kSignature, 12) > 0;
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        return CreateWithFlagNegated(external, CFSTR("AddingPrefixOrSuffix"));
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return CreateWithFlagNegated(internal, CFSTR("AddingPrefixOrSuffix"));
    }
    OSStatus PrepareDialog(XTNibDialog* dialog) override {
        // Read anew each time the dialog is prepared, so entries added by the last run are there.
        // The lists then stay fixed, and the pop-up indexes with them.
        fPrefixes = History(kPrefixHistory);
        fSuffixes = History(kSuffixHistory);
        FillChoicePopup(dialog, kPrefixHistoryID, CFSTR("Prefix History"), fPrefixes, CFSTR("No history"));
        FillChoicePopup(dialog, kSuffixHistoryID, CFSTR("Suffix History"), fSuffixes, CFSTR("No history"));
        return noErr;
    }
    void OtherControlHit(SInt32 id, ControlRef control) override {
        const bool prefix = id == kPrefixHistoryID;
        if (!prefix && id != kSuffixHistoryID)
            return;
        // Picks list and setting by the same test, so a prefix from the history cannot land in the
        // suffix field.
        const auto& entries = prefix ? fPrefixes : fSuffixes;
        const SInt32 chosen = TakeChoice(control);
        if (chosen < 0 || chosen >= SInt32(entries.size()))
            return;
        ts::SetString(Settings(), prefix ? CFSTR("PrefixString") : CFSTR("SuffixString"), entries[size_t(chosen)].Get());
        ShowSettings();
    }

private:
    static std::vector<ObjectRef<CFStringRef>> History(CFStringRef key) {
        std::vector<ObjectRef<CFStringRef>> entries;
        auto value = Adopt(Prefs().CopyValue(key));
        // A preference can hold any property list type, so a missing value or one that is not an
        // array gives an empty history and no error.
        if (!value || CFGetTypeID(value.Get()) != CFArrayGetTypeID())
            return entries;
        CFArrayRef array = static_cast<CFArrayRef>(value.Get());
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            // Items that are not strings, and empty strings, are passed over. The entries have to
            // outlive the array, which is released when value goes out of scope, so they hold
            // references of their own.
            if (item && CFGetTypeID(item) == CFStringGetTypeID() && CFStringGetLength(static_cast<CFStringRef>(item)))
                entries.emplace_back(static_cast<CFStringRef>(item));
        }
        return entries;
    }
    std::vector<ObjectRef<CFStringRef>> fPrefixes, fSuffixes;
};

// --- Running -------------------------------------------------------------------

void SortWithSettings(CTextView* view, CFDictionaryRef settings) {
    // This and the four functions below take settings in the outside form. They are the shared
    // last step of a dialog and of the "again" command, so both send the same event for the same
    // settings.
    SendSortLinesEvent(view, SortLinesOptionsFromSettings(settings));
}
void ProcessDuplicatesWithSettings(CTextView* view, CFDictionaryRef settings) {
    SendProcessDuplicatesEvent(view, DuplicateLinesOptionsFromSettings(settings));
}
void LinesContainingWithSettings(CTextView* view, CFDictionaryRef settings) {
    // The search string travels beside the options, which have no field for it.
    SendLinesContainingEvent(view, ts::GetString(settings, CFSTR("SearchString")),
                             LinesContainingOptionsFromSettings(settings));
}
void NumberLinesWithSettings(CTextView* view, CFDictionaryRef settings) {
    SendLineNumbersEvent(view, LineNumberOptionsFromSettings(settings));
}
void PrefixSuffixWithSettings(CTextView* view, CFDictionaryRef settings) {
    // Turns the flag into the mode that SendPrefixSuffixEvent expects: 1 adds and 2 removes.
    SendPrefixSuffixEvent(ts::GetBool(settings, CFSTR("AddingPrefixOrSuffix")) ? 1 : 2, view,
                          ts::GetString(settings, CFSTR("PrefixString")), ts::GetString(settings, CFSTR("SuffixString")));
}

void SaveNumberLinesSettings(CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    prefs.SetShort(kNumberAdding, ts::GetBool(settings, CFSTR("AddLineNumbers")) ? 1 : 2);
    // The start is stored unsigned, and CreateNumberLinesSettingsFromPrefs casts it back, so a
    // start of -5 survives the round trip.
    prefs.SetUInt32(kNumberStart, UInt32(ts::GetInt(settings, CFSTR("StartingLineNumber"), 1)));
    prefs.SetShort(kNumberIncrement, SInt16(ts::GetInt(settings, CFSTR("LineNumberIncrement"), 1)));
    prefs.SetBoolean(kNumberSpace, ts::GetBool(settings, CFSTR("SpaceAfterNumber")));
    prefs.SetBoolean(kNumberJustified, ts::GetBool(settings, CFSTR("KeepLinesJustified")));
}

void SavePrefixSuffixSettings(CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    CFStringRef prefix = ts::GetString(settings, CFSTR("PrefixString"));
    CFStringRef suffix = ts::GetString(settings, CFSTR("SuffixString"));
    prefs.SetShort(kPrefixAdding, ts::GetBool(settings, CFSTR("AddingPrefixOrSuffix")) ? 1 : 2);
    // A missing string is stored as an empty one and the preference is not removed. Both
    // preferences are therefore written on each save, which is what ObeyLineCommand looks for
    // before it repeats the command without a dialog.
    prefs.SetCFString(kPrefixString, prefix ? prefix : CFSTR(""));
    prefs.SetCFString(kSuffixString, suffix ? suffix : CFSTR(""));
    // Both strings are offered to their histories, whether they were added or removed; a null or
    // empty one is ignored there.
    AddToPrefixSuffixHistory(kPrefixHistory, prefix);
    AddToPrefixSuffixHistory(kSuffixHistory, suffix);
}

// Opens the sheet and returns its status. The action gets the chosen settings in the outside form,
// together with the view to work on, which is why the lambda uses live and captures nothing.
// Saving comes before sending, so "again" repeats this choice even if sending the event raises.
OSStatus RunSortLinesDialog(CTextView* view) {
    auto settings = Adopt(CreateSortLinesSettingsFromPrefs());
    return RunTextDialogForView(new SortLinesController, view, settings.Get(), CFSTR("Sort"),
                          [](CTextView* live, CFDictionaryRef chosen) {
                              SaveSettingsToPrefs(SortLinesPrefs(), chosen);
                              SortWithSettings(live, chosen);
                          });
}

// Follows the same steps as RunSortLinesDialog, with the duplicates table. Loading and saving must
// name the same table, or the dialog would forget its settings.
OSStatus RunProcessDuplicatesDialog(CTextView* view) {
    auto settings = Adopt(CreateProcessDuplicatesSettingsFromPrefs());
    return RunTextDialogForView(new ProcessDuplicatesController, view, settings.Get(), CFSTR("Process"),
                          [](CTextView* live, CFDictionaryRef chosen) {
                              SaveSettingsToPrefs(ProcessDuplicatesPrefs(), chosen);
                              ProcessDuplicatesWithSettings(live, chosen);
                          });
}

OSStatus RunLinesContainingDialog(CTextView* view) {
    auto settings = Adopt(CreateLinesContainingSettingsFromPrefs());
    return RunTextDialogForView(new ProcessLinesContainingController, view, settings.Get(), CFSTR("Process"),
                          [](CTextView* live, CFDictionaryRef chosen) {
                              SaveSettingsToPrefs(LinesContainingPrefs(), chosen);
                              LinesContainingWithSettings(live, chosen);
                          });
}

OSStatus RunNumberLinesDialog(CTextView* view) {
    auto settings = Adopt(CreateNumberLinesSettingsFromPrefs());
    return RunTextDialogForView(new NumberLinesController, view, settings.Get(), CFSTR("Number"),
                          [](CTextView* live, CFDictionaryRef chosen) {
                              SaveNumberLinesSettings(chosen);
                              NumberLinesWithSettings(live, chosen);
                          });
}

// Passes no title for the default button, unlike the four functions above, since this dialog both
// adds and removes.
OSStatus RunPrefixSuffixDialog(CTextView* view) {
    auto settings = Adopt(CreatePrefixSuffixSettingsFromPrefs());
    return RunTextDialogForView(new PrefixSuffixController, view, settings.Get(), nullptr,
                          [](CTextView* live, CFDictionaryRef chosen) {
                              SavePrefixSuffixSettings(chosen);
                              PrefixSuffixWithSettings(live, chosen);
                          });
}

OSStatus AgainWithSavedSettings(CTextView* view, CFDictionaryRef (*fromPrefs)(), TextDialogAction action) {
    OSStatus result = noErr;
    // The settings are read inside the wrapped function, so an error raised by the preferences
    // takes the same path as one raised while sending the event.
    ShowTextCommandErrors([&] {
        auto settings = Adopt(fromPrefs());
        action(view, settings.Get());
    });
    return result;
}

}  // namespace

// --- Settings from the preferences ---------------------------------------------

CFDictionaryRef CreateSortLinesSettingsFromPrefs() { return CreateSettingsFromPrefs(SortLinesPrefs()); }
CFDictionaryRef CreateProcessDuplicatesSettingsFromPrefs() { return CreateSettingsFromPrefs(ProcessDuplicatesPrefs()); }
CFDictionaryRef CreateLinesContainingSettingsFromPrefs() { return CreateSettingsFromPrefs(LinesContainingPrefs()); }

CFDictionaryRef CreateNumberLinesSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    // Just a stored 1 means adding; a stored 2, or another number, reads as removing. The flag
    // here has its outside meaning, before NumberLinesController turns it round.
    ts::SetBool(settings.Get(), CFSTR("AddLineNumbers"), prefs.GetShort(kNumberAdding) == 1);
    ts::SetInt(settings.Get(), CFSTR("StartingLineNumber"), SInt32(prefs.GetUInt32(kNumberStart)));
    ts::SetInt(settings.Get(), CFSTR("LineNumberIncrement"), prefs.GetShort(kNumberIncrement));
    ts::SetBool(settings.Get(), CFSTR("SpaceAfterNumber"), prefs.GetBoolean(kNumberSpace));
    ts::SetBool(settings.Get(), CFSTR("KeepLinesJustified"), prefs.GetBoolean(kNumberJustified));
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

CFDictionaryRef CreatePrefixSuffixSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    ts::SetBool(settings.Get(), CFSTR("AddingPrefixOrSuffix"), prefs.GetShort(kPrefixAdding) == 1);
    auto prefix = Adopt(prefs.HasPref(kPrefixString) ? prefs.CopyString(kPrefixString, nullptr) : nullptr);
    auto suffix = Adopt(prefs.HasPref(kSuffixString) ? prefs.CopyString(kSuffixString, nullptr) : nullptr);
    // A preference that is missing becomes an empty string, so both fields have a value to show,
    // in contrast to the table-driven settings, which leave the key out.
    ts::SetString(settings.Get(), CFSTR("PrefixString"), prefix ? prefix.Get() : CFSTR(""));
    ts::SetString(settings.Get(), CFSTR("SuffixString"), suffix ? suffix.Get() : CFSTR(""));
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

// --- Options from settings -----------------------------------------------------

SortLinesOptions SortLinesOptionsFromSettings(CFDictionaryRef s) {
    // Expects the outside form, as the mode comes from the sub-pattern name. The patterns are read
    // even when usePattern is off; SendSortLinesEvent decides whether they are sent.
    SortLinesOptions options;
    options.sortNumerically = ts::GetBool(s, CFSTR("SortNumerically"));
    options.ignoreLeadingWhiteSpace = ts::GetBool(s, CFSTR("SortIgnoreLeadingWhiteSpace"));
    options.reverseOrder = ts::GetBool(s, CFSTR("SortReverseOrder"));
    options.usePattern = ts::GetBool(s, CFSTR("SortUsingPattern"));
    options.caseSensitive = ts::GetBool(s, CFSTR("SortCaseSensitive"));
    options.sortedLinesOnClipboard = ts::GetBool(s, CFSTR("SortLines_SortedLinesOnClipboard"));
    options.sortedLinesInNewWindow = ts::GetBool(s, CFSTR("SortLines_SortedLinesInNewWindow"));
    options.sortedLinesReplaceSelection = ts::GetBool(s, CFSTR("SortLines_SortedLinesReplaceSelection"));
    options.searchPattern = ts::GetString(s, CFSTR("SortPattern"));
    options.replacePattern = ts::GetString(s, CFSTR("SortSubPattern"));
    // A missing or unknown name gives 0 here, not 1, so the default that SortLinesPrefs applies to
    // stored values does not apply to a dictionary made elsewhere.
    options.subPatternMode = SubPatternModeOfName(ts::GetString(s, CFSTR("SortSubPatternType")));
    return options;
}

DuplicateLinesOptions DuplicateLinesOptionsFromSettings(CFDictionaryRef s) {
    DuplicateLinesOptions options;
    options.processAllMatches = ts::GetBool(s, CFSTR("ProcessAllMatches"));
    options.sortNumerically = ts::GetBool(s, CFSTR("MatchNumerically"));
    options.ignoreLeadingWhiteSpace = ts::GetBool(s, CFSTR("MatchIgnoreLeadingWhiteSpace"));
    options.usePattern = ts::GetBool(s, CFSTR("MatchUsingPattern"));
    options.caseSensitive = ts::GetBool(s, CFSTR("MatchCaseSensitive"));
    options.searchPattern = ts::GetString(s, CFSTR("MatchPattern"));
    options.replacePattern = ts::GetString(s, CFSTR("MatchSubPattern"));
    // Uses the same names as the sort settings, so AllSubPatterns gives 2 here too; just the key
    // differs.
    options.subPatternMode = SubPatternModeOfName(ts::GetString(s, CFSTR("MatchSubPatternType")));
    options.matchesOnClipboard = ts::GetBool(s, kDuplicateOutputs[0]);
    options.matchesInNewWindow = ts::GetBool(s, kDuplicateOutputs[1]);
    options.remainderInNewWindow = ts::GetBool(s, kDuplicateOutputs[3]);
    options.remainderOnClipboard = ts::GetBool(s, kDuplicateOutputs[4]);
    options.deleteDuplicateLines = ts::GetBool(s, kDuplicateOutputs[5]);
    return options;
}

LinesContainingOptions LinesContainingOptionsFromSettings(CFDictionaryRef s) {
    LinesContainingOptions options;
    options.useGrep = ts::GetBool(s, CFSTR("UseGrep"));
    options.caseSensitive = ts::GetBool(s, CFSTR("CaseSensitive"));
    options.deleteMatchedLines = ts::GetBool(s, CFSTR("ExcludeMatches"));
    options.copyToClipboard = ts::GetBool(s, CFSTR("ProcessLinesContaining_CopyToClipboard"));
    options.copyToNewWindow = ts::GetBool(s, CFSTR("ProcessLinesContaining_CopyToNewWindow"));
    options.reportResults = ts::GetBool(s, CFSTR("ProcessLinesContaining_ReportResults"));
    return options;
}

LineNumberOptions LineNumberOptionsFromSettings(CFDictionaryRef s) {
    LineNumberOptions options;
    options.adding = ts::GetBool(s, CFSTR("AddLineNumbers"));
    // The default of 1 is also the value that SendLineNumbersEvent leaves out, so settings without
    // a start or an increment produce an event without them.
    options.startingLineNumber = ts::GetInt(s, CFSTR("StartingLineNumber"), 1);
    options.lineNumberIncrement = ts::GetInt(s, CFSTR("LineNumberIncrement"), 1);
    options.spaceAfterNumber = ts::GetBool(s, CFSTR("SpaceAfterNumber"));
    options.keepJustified = ts::GetBool(s, CFSTR("KeepLinesJustified"));
    return options;
}

// --- The events ------------------------------------------------------------------

void SendSortLinesEvent(CTextView* view, const SortLinesOptions& options) {
    // Fills two records in the event: one says how to compare the lines, the other where the
    // result goes. The four-character keys are the interface to the receiver of the event and must
    // stay as they are. The target rule asks for several lines, as sorting has no use for one.
    SendLineCommandEvent(view, 'SrtL', LineCommandTargetRule::severalLines, [&](AppleEvent& event) {
        LineCommandRecord sort, output;
        sort.PutFlag('SoLS', options.ignoreLeadingWhiteSpace);
        sort.PutFlag('SoCS', options.caseSensitive);
        sort.PutFlag('SDNu', options.sortNumerically);
        sort.PutFlag('SrtR', options.reverseOrder);
        // The dialog keeps a typed pattern while its checkbox is off, so the pattern is sent just
        // when it is in use.
        if (options.usePattern) {
            sort.PutText('SePa', options.searchPattern);
            sort.PutEnum('SSSm', SubPatternModeCode(options.subPatternMode));
            // A replacement has a meaning in this one mode, so in the others a leftover text is
            // held back.
            if (options.subPatternMode == kKeyIsReplacement)
                sort.PutText('SSuP', options.replacePattern);
        }
        sort.PutInto(event, 'SlSO');
        output.PutFlag('RSel', options.sortedLinesReplaceSelection);
        output.PutFlag('SlPc', options.sortedLinesOnClipboard);
        output.PutFlag('SlNw', options.sortedLinesInNewWindow);
        output.PutInto(event, 'SlOO');
    });
}

void SendProcessDuplicatesEvent(CTextView* view, const DuplicateLinesOptions& options) {
    SendLineCommandEvent(view, 'PDuL', LineCommandTargetRule::severalLines, [&](AppleEvent& event) {
        LineCommandRecord matching, output;
        // This choice is sent as one of two codes and not as a flag, so a value is present in the
        // event in either case.
        matching.PutEnum('MMod', options.processAllMatches ? 'MAll' : 'Lev1');
        matching.PutFlag('MtLS', options.ignoreLeadingWhiteSpace);
        matching.PutFlag('MDCS', options.caseSensitive);
        matching.PutFlag('MDNu', options.sortNumerically);
        if (options.usePattern) {
            matching.PutText('SePa', options.searchPattern);
            matching.PutEnum('MSSm', SubPatternModeCode(options.subPatternMode));
            // The same rule as for sorting, with keys of this event's own: the search pattern
            // shares its key with the sort event, but the mode and the replacement do not.
            if (options.subPatternMode == kKeyIsReplacement)
                matching.PutText('MSuP', options.replacePattern);
        }
        matching.PutInto(event, 'PdDO', true);
        output.PutFlag('DlDP', options.deleteDuplicateLines);
        output.PutFlag('SlMc', options.matchesOnClipboard);
        output.PutFlag('SlMw', options.matchesInNewWindow);
        output.PutFlag('SlRc', options.remainderOnClipboard);
        output.PutFlag('SlRw', options.remainderInNewWindow);
        output.PutInto(event, 'SlOO');
    });
}

void SendLinesContainingEvent(CTextView* view, CFStringRef searchString, const LinesContainingOptions& options) {
    SendLineCommandEvent(view, 'ProC', LineCommandTargetRule::severalLines, [&](AppleEvent& event) {
        // The search string goes into the event itself, not into the output record, and is put
        // there whether or not grep is used.
        CAERecord::Over(event).PutCFStringOrEmpty('CntS', searchString, 0);
        LineCommandRecord output;
        const Boolean on = true;
        // Grep and case are put in just when they are on; an event without them means off. They
        // are parameters of the event itself, unlike the four flags below, which go into the
        // output record.
        if (options.useGrep)
            AEPutParamPtr(&event, 'LCGp', typeBoolean, &on, sizeof on);
        if (options.caseSensitive)
            AEPutParamPtr(&event, 'Case', typeBoolean, &on, sizeof on);
        output.PutFlag('SlPc', options.copyToClipboard);
        output.PutFlag('LCDm', options.deleteMatchedLines);
        output.PutFlag('SlNw', options.copyToNewWindow);
        output.PutFlag('LCRp', options.reportResults);
        output.PutInto(event, 'SlOO');
    });
}

void SendLineNumbersEvent(CTextView* view, const LineNumberOptions& options) {
    SendLineCommandEvent(view, options.adding ? kAEAddLineNumbers : kAERemoveLineNumbers,
                         LineCommandTargetRule::numberedLines, [&](AppleEvent& event) {
                             CAERecord& parameters = CAERecord::Over(event);
                             // A value of 1 is left out as the default. Starting at 10 with an
                             // increment of 1 sends just the starting number, and neither number
                             // is sent when removing.
                             if (options.adding && options.startingLineNumber != 1)
                                 parameters.PutSInt32(keyStartingNumber, SInt32(options.startingLineNumber), 0);
                             if (options.adding && options.lineNumberIncrement != 1)
                                 parameters.PutSInt32(keyNumberIncrement, SInt32(options.lineNumberIncrement), 0);
                             // Does not depend on adding, unlike the numbers above, so these two
                             // settings also go with a remove event.
                             if (options.spaceAfterNumber)
                                 parameters.PutBoolean(keySpaceAfterNumber, true, 0);
                             if (options.keepJustified)
                                 parameters.PutBoolean(keyJustifyNumbers, true, 0);
                         });
}

void SendPrefixSuffixEvent(SInt16 mode, CTextView* view, CFStringRef prefix, CFStringRef suffix) {
    // A null string and an empty one count the same from here on, and with neither text there is
    // nothing to add or remove, so no event is sent.
    const bool hasPrefix = prefix && CFStringGetLength(prefix) > 0;
    const bool hasSuffix = suffix && CFStringGetLength(suffix) > 0;
    if (!hasPrefix && !hasSuffix)
        return;
    // A mode other than 1 means removing; the callers in this code pass 2.
    const bool adding = mode == 1;
    // Six events cover the cases, picked by which strings have text and then by the direction. A
    // prefix with an empty suffix and mode 1 gives kAEAddPrefix; both strings with mode 2 give
    // kAERemovePrefixAndSuffix. The last line needs no test, because a call without either string
    // has already returned.
    const AEEventID id = hasPrefix && hasSuffix ? (adding ? kAEAddPrefixAndSuffix : kAERemovePrefixAndSuffix)
                         : hasPrefix            ? (adding ? kAEAddPrefix : kAERemovePrefix)
                                                : (adding ? kAEAddSuffix : kAERemoveSuffix);
    SendLineCommandEvent(view, id, LineCommandTargetRule::anySelection, [&](AppleEvent& event) {
        CAERecord& parameters = CAERecord::Over(event);
        // Uses the same two flags that chose the event, so the parameters always fit its kind.
        if (hasPrefix)
            parameters.PutCFString(keyPrefixString, prefix, 0);
        if (hasSuffix)
            parameters.PutCFString(keySuffixString, suffix, 0);
    });
}

void AddToPrefixSuffixHistory(CFStringRef historyKey, CFStringRef entry) {
    if (!entry || CFStringGetLength(entry) == 0)
        return;
    CPrefManager& prefs = Prefs();
    const SInt16 limit = prefs.GetShort(kHistoryLimit);
    auto stored = Adopt(prefs.CopyValue(historyKey));
    // A stored value that is missing or not an array starts a new history. Otherwise the work is
    // done on a copy, since the stored array is not to be changed in place.
    auto history = Adopt(stored && CFGetTypeID(stored.Get()) == CFArrayGetTypeID()
                             ? CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(stored.Get()))
                             : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (limit == 0) {
        // A limit of 0 switches the history off and also drops what was kept before; the empty
        // array is written below.
        CFArrayRemoveAllValues(history.Get());
    } else {
        // Runs from the end so that a removal does not shift the entries still to be visited. An
        // entry used again moves to the front: with a, b, c stored, adding c gives c, a, b, and a
        // limit of 2 then drops b.
        for (CFIndex i = CFArrayGetCount(history.Get()); i-- > 0;)
            if (CFEqual(CFArrayGetValueAtIndex(history.Get(), i), entry))
                CFArrayRemoveValueAtIndex(history.Get(), i);
        CFArrayInsertValueAtIndex(history.Get(), 0, entry);
        // The test for a positive limit keeps a negative one from emptying the array, since any
        // count is greater than it.
        while (limit > 0 && CFArrayGetCount(history.Get()) > limit)
            CFArrayRemoveValueAtIndex(history.Get(), CFArrayGetCount(history.Get()) - 1);
    }
    prefs.SetValue(historyKey, history.Get());
}

// --- The menu commands ---------------------------------------------------------

bool ObeysLineCommand(UInt32 command) {
    // Must name the same commands as ObeyLineCommand. One listed just here would be accepted and
    // then answered with paramErr; one listed just there would be passed over by a caller that
    // asks first.
    switch (command) {
    case kCmdSortLines: case kCmdSortLinesAgain: case kCmdNumberLines: case kCmdNumberLinesAgain:
    case kCmdPrefixSuffixLines: case kCmdPrefixSuffixLinesAgain: case kCmdProcessDuplicateLines:
    case kCmdProcessDuplicateLinesAgain: case kCmdProcessLinesContaining: case kCmdProcessLinesContainingAgain:
        return true;
    default: return false;
    }
}

// Each command comes as a pair: the plain one opens its dialog, the "again" one acts at once with
// the saved settings. Two of the "again" commands open the dialog after all when nothing usable
// has been saved.
OSStatus ObeyLineCommand(CTextView* view, UInt32 command) {
    if (!view)
        return paramErr;
    switch (command) {
    case kCmdSortLines: return RunSortLinesDialog(view);
    case kCmdSortLinesAgain: return AgainWithSavedSettings(view, CreateSortLinesSettingsFromPrefs, SortWithSettings);
    case kCmdProcessDuplicateLines: return RunProcessDuplicatesDialog(view);
    case kCmdProcessDuplicateLinesAgain:
        return AgainWithSavedSettings(view, CreateProcessDuplicatesSettingsFromPrefs, ProcessDuplicatesWithSettings);
    case kCmdProcessLinesContaining: return RunLinesContainingDialog(view);
    case kCmdProcessLinesContainingAgain:
        // Without a stored search pattern there is nothing to look for, so the dialog asks for
        // one. Sorting, duplicates and numbering have no such test, because they can work without
        // any text being stored.
        if (!Prefs().HasPref(CFSTR("ProcessLinesContaining_SearchPattern")))
            return RunLinesContainingDialog(view);
        return AgainWithSavedSettings(view, CreateLinesContainingSettingsFromPrefs, LinesContainingWithSettings);
    case kCmdNumberLines: return RunNumberLinesDialog(view);
    case kCmdNumberLinesAgain:
        return AgainWithSavedSettings(view, CreateNumberLinesSettingsFromPrefs, NumberLinesWithSettings);
    case kCmdPrefixSuffixLines: return RunPrefixSuffixDialog(view);
    case kCmdPrefixSuffixLinesAgain:
        // Both preferences must be there; SavePrefixSuffixSettings writes both, so one run of the
        // dialog is enough, even with one field left empty.
        if (!Prefs().HasPref(kPrefixString) || !Prefs().HasPref(kSuffixString))
            return RunPrefixSuffixDialog(view);
        return AgainWithSavedSettings(view, CreatePrefixSuffixSettingsFromPrefs, PrefixSuffixWithSettings);
    default: return paramErr;
    }
}

// Shows one of the dialogs to edit the given settings and hands the result to done. Unlike the
// menu commands it saves no preferences and sends no event, so what happens with the choice is up
// to the caller.
OSStatus RunLineCommandOptionsSheet(LineCommandDialog dialog, CWindow* parent, CFDictionaryRef settings,
                                    LineCommandOptionsDone done) {
    // A new LineCommandDialog value needs a case below, since the pointer stays null until a case
    // sets it and is used right after the switch.
    TextTransformDialogController* controller = nullptr;
    switch (dialog) {
    case LineCommandDialog::sortLines: controller = new SortLinesController; break;
    case LineCommandDialog::processDuplicates: controller = new ProcessDuplicatesController; break;
    case LineCommandDialog::linesContaining: controller = new ProcessLinesContainingController; break;
    case LineCommandDialog::numberLines: controller = new NumberLinesController; break;
    case LineCommandDialog::prefixSuffix: controller = new PrefixSuffixController; break;
    }
    return controller->Run(parent, settings, nullptr, false, [done](CFDictionaryRef chosen) {
        // After a cancel chosen is null and done is not called, so a caller must not wait for it;
        // an empty done is allowed.
        if (chosen && done)
            done(chosen);
    });
}
