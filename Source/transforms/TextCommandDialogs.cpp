/*
 * Runs the option dialogs and menu commands for Change Case, Rewrap, Zap Gremlins, Entab and Detab
 * on a text view. ObeyTextCommandDialog turns a command into either a direct event or a dialog
 * run, which loads settings from the preferences, shows a controller, stores what was chosen and
 * then sends the event. Change Case and Zap Gremlins translate the callers' option words to pop-up
 * positions and back, while the Choice tables link words, numbers and event codes. The Zap
 * Gremlins event is built from the preferences alone, so choices must be stored before it is sent.
 */
#include "transforms/TextCommandDialogs.h"

#include "CoreFoundation/CFString.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/DebugLog.h"
#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"
#include "transforms/ChangeCase.h"
#include "transforms/TextCommandSenders.h"
#include "transforms/TextTransformDialogController.h"
#include "transforms/ZapGremlins.h"

#include <algorithm>
#include <string>

namespace ts = transformsettings;
using Binding = TextTransformDialogController::Binding;

namespace {

// Raises when there is no shared manager, so callers can use the reference without a check but
// must run where a raise is handled.
CPrefManager& Prefs() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        RaiseOSErr(CODE_LOCATION, paramErr);
    return *prefs;
}

void RaiseIf(OSErr err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// Takes the high byte first, so the text reads in the order the code is written: for 'nInd' the
// shift by 24 gives n and the shift by 0 gives d. Used for log messages.
std::string CodeText(OSType code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// A word of one of the three vocabularies of a choice: the callers' option
// value, the dialog's number and the event's code.
struct Choice {
    // The three columns are searched independently by the functions below, so a value must be
    // unique within its column: the first match wins.
    CFStringRef option;
    SInt32 number;
    OSType code;
};

// A null option matches nothing and gives null, like an unknown word. The answer points into the
// caller's table, so nothing has to be released.
const Choice* ChoiceOfOption(const Choice* table, size_t count, CFStringRef option) {
    for (size_t i = 0; i < count; ++i)
        if (option && CFStringCompare(option, table[i].option, 0) == kCFCompareEqualTo)
            return &table[i];
    return nullptr;
}

const Choice* ChoiceOfNumber(const Choice* table, size_t count, SInt32 number) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].number == number)
            return &table[i];
    return nullptr;
}

const Choice* ChoiceOfCode(const Choice* table, size_t count, OSType code) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return &table[i];
    return nullptr;
}

// --- Change Case -------------------------------------------------------------

const CFStringRef kChangeCaseActionKey = CFSTR("ChangeCaseAction");
// Holds an event code, not an option word. CaseOptionOfStoredCode and CaseCodeOfOption translate
// between the two.
const CFStringRef kLastCaseActionPref = CFSTR("ChangeCaseDialogLastAction");
const CFStringRef kActionKey = CFSTR("action");

// The dialog's pop-up lists the choices in this order; "number" is the
// dialog's own number for each (4 is not used).
const Choice kCaseChoices[] = {
    {CFSTR("RaiseCase"), 0, kCaseUpper},
    {CFSTR("FormWords"), 1, kCaseCapitalizeWords},
    {CFSTR("LowerCase"), 2, kCaseLower},
    {CFSTR("FormSentences"), 3, kCaseCapitalizeSentences},
    {CFSTR("CapLines"), 5, kCaseCapitalizeLines},
};
constexpr size_t kCaseChoiceCount = std::size(kCaseChoices);

// The option value of a stored code, as the dialog shows it.
CFStringRef CaseOptionOfStoredCode(OSType code) {
    // The two older codes have no row in the table, so they are mapped to their present
    // equivalents before the lookup. Without this step they would be logged as unknown and shown
    // as upper case.
    if (code == kCaseOldSentences)
        code = kCaseCapitalizeSentences;
    else if (code == kCaseOldWords)
        code = kCaseCapitalizeWords;
    if (const Choice* choice = ChoiceOfCode(kCaseChoices, kCaseChoiceCount, code))
        return choice->option;
    SystemLog("_ActionFromEnum: no match for enum \u201C" + CodeText(code) + "\u201D");
    // An unknown code falls back to the first row, upper case, the same choice that
    // CaseCodeOfOption makes for an unknown word.
    return kCaseChoices[0].option;
}

OSType CaseCodeOfOption(CFStringRef option) {
    if (const Choice* choice = ChoiceOfOption(kCaseChoices, kCaseChoiceCount, option))
        return choice->code;
    SystemLog("_EnumFromAction: no match for string \u201C" + CFStringGetUTF8(option ? option : CFSTR("")) +
               "\u201D");
    return kCaseUpper;
}

// Callers see an option word under ChangeCaseAction, while the pop-up needs an index under
// "action". The two overrides translate on the way in and out. The titles must stay in the order
// of kCaseChoices, since the index is the row number.
class ChangeCaseController : public TextTransformDialogController {
public:
    ChangeCaseController()
        : TextTransformDialogController(CFSTR("ChangeCase"),
                                        {{10, kActionKey, Binding::popupIndex,
                                          {CFSTR("Make Upper Case"), CFSTR("Capitalize Words"),
                                           CFSTR("Make Lower Case"), CFSTR("Capitalize Sentences"),
                                           CFSTR("Capitalize Lines")}}}) {}

protected:
    // Inside, "action" is the pop-up's index of the choice.
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        // Starts from an empty dictionary, so any other entry the caller passed in is dropped.
        CFMutableDictionaryRef internal = ts::CreateMutable();
        const Choice* choice =
            ChoiceOfOption(kCaseChoices, kCaseChoiceCount, ts::GetString(external, kChangeCaseActionKey));
        // The pointer difference gives the row, not the number column, and the two differ:
        // CapLines is row 4 but has number 5. A missing or unknown word selects row 0.
        ts::SetInt(internal, kActionKey, choice ? SInt32(choice - kCaseChoices) : 0);
        return internal;
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        CFMutableDictionaryRef external = ts::CreateMutable();
        const SInt32 index = ts::GetInt(internal, kActionKey, 0);
        // The index is checked before it is used on the table; anything outside 0 to 4 is answered
        // as the first choice.
        const bool known = index >= 0 && index < SInt32(kCaseChoiceCount);
        ts::SetString(external, kChangeCaseActionKey, kCaseChoices[known ? index : 0].option);
        return external;
    }
};

// --- Rewrap ------------------------------------------------------------------

const CFStringRef kRewrapWidth = CFSTR("Rewrap_CharacterWidth");
const CFStringRef kRewrapRemoveSpaces = CFSTR("Rewrap_RemoveSpaces");
const CFStringRef kRewrapLeaveTrailingSpace = CFSTR("Rewrap_LeaveTrailingSpace");
const CFStringRef kRewrapParagraphFill = CFSTR("Rewrap_ParagraphFill");
const CFStringRef kRewrapIndentation = CFSTR("Rewrap_ParagraphIndentation");
const CFStringRef kRewrapRelative = CFSTR("Rewrap_RelativeToFirstLine");
// The limit is applied both when the width is read and when it is stored, so a larger value
// already in the preferences is cut down before it is shown.
constexpr UInt32 kWidestShownWidth = 65535;

// Here the numbers equal the row positions, 0 to 3, so the dialog can keep the pop-up index as the
// setting without translating it. Reordering the rows alone is harmless to the lookups, but each
// number must go on matching the title at that position in RewrapController.
const Choice kIndentChoices[] = {
    {CFSTR("None"), 0, 'nInd'},
    {CFSTR("First"), 1, 'Frst'},
    {CFSTR("Reverse"), 2, 'RevI'},
    {CFSTR("All"), 3, 'AllL'},
};

class RewrapController : public TextTransformDialogController {
public:
    RewrapController()
        : TextTransformDialogController(
              CFSTR("Rewrap"),
              {{10, kRewrapWidth, Binding::text, {}},
               {11, kRewrapRemoveSpaces, Binding::checkbox, {}},
               {12, kRewrapLeaveTrailingSpace, Binding::checkbox, {}},
               {13, kRewrapParagraphFill, Binding::checkbox, {}},
               {14, kRewrapIndentation, Binding::popupIndex,
                {CFSTR("No indentation"), CFSTR("Indent the first line"), CFSTR("Reverse indent"),
                 CFSTR("Indent every line")}},
               {15, kRewrapRelative, Binding::checkbox, {}}}) {}

protected:
    // A missing width reads as 0, so it keeps OK off just as a 0 or a negative number does.
    bool ShouldEnableOKButton() override { return ts::GetInt(Settings(), kRewrapWidth, 0) > 0; }
    void UpdateDependentControls(XTNibDialog* dialog) override {
        // Item 12, leaving a trailing space, can be set only while item 11, removing spaces, is
        // checked. Disabling it does not change its stored value.
        dialog->SetControlEnabled(kSignature, 12, ts::GetBool(Settings(), kRewrapRemoveSpaces));
    }
};

CFDictionaryRef CreateRewrapSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    // Without a stored width the dialog starts at 72. A stored 100000 would be shown as 65535.
    const UInt32 width = std::min(prefs.HasPref(kRewrapWidth) ? prefs.GetUInt32(kRewrapWidth) : 72, kWidestShownWidth);
    ts::SetInt(settings.Get(), kRewrapWidth, SInt32(width));
    for (CFStringRef key : {kRewrapRemoveSpaces, kRewrapLeaveTrailingSpace, kRewrapParagraphFill, kRewrapRelative})
        ts::SetBool(settings.Get(), key, prefs.GetBoolean(key));
    // The preference holds a four-character code but the dialog works with a number. An absent or
    // unknown code ends up as 0, no indentation.
    const OSType indent = prefs.HasPref(kRewrapIndentation) ? prefs.GetOSType(kRewrapIndentation) : 'nInd';
    const Choice* choice = ChoiceOfCode(kIndentChoices, std::size(kIndentChoices), indent);
    ts::SetInt(settings.Get(), kRewrapIndentation, choice ? choice->number : 0);
    // Returns an immutable copy that the caller owns; the mutable original is released when
    // settings goes out of scope.
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

void SaveRewrapSettings(CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    const SInt32 width = ts::GetInt(settings, kRewrapWidth, 72);
    // The lower limit is applied while the value is still signed. A width of -5 becomes 1;
    // converted to unsigned first, it would turn into a huge number and be stored as 65535.
    prefs.SetUInt32(kRewrapWidth, std::min(UInt32(std::max<SInt32>(width, 1)), kWidestShownWidth));
    for (CFStringRef key : {kRewrapRemoveSpaces, kRewrapLeaveTrailingSpace, kRewrapParagraphFill, kRewrapRelative})
        prefs.SetBoolean(key, ts::GetBool(settings, key));
    // The reverse of the lookup in CreateRewrapSettingsFromPrefs: number to code, with no
    // indentation for a number that is not in the table.
    const Choice* choice =
        ChoiceOfNumber(kIndentChoices, std::size(kIndentChoices), ts::GetInt(settings, kRewrapIndentation, 0));
    prefs.SetOSType(kRewrapIndentation, choice ? choice->code : 'nInd');
}

// --- Zap Gremlins --------------------------------------------------------------

struct ZapPref {
    // Pairs the name a flag has in the preferences with its name in the dialog's settings. Loading
    // and saving both walk kZapFlags, so a flag added there is handled in both directions, but it
    // also needs a control in the dialog and a line in SendZapGremlinsEvent.
    CFStringRef preference;
    CFStringRef setting;
};
const ZapPref kZapFlags[] = {
    {CFSTR("ZapGremlins_EightBitCharacters"), CFSTR("Zap8Bit")},
    {CFSTR("ZapGremlins_NullCharacters"), CFSTR("ZapNulls")},
    {CFSTR("ZapGremlins_ZapControlCharacters"), CFSTR("ZapControls")},
    {CFSTR("ZapGremlins_ConvertToASCII"), CFSTR("ConvertToASCII")},
    {CFSTR("ZapGremlins_UseNamedEntities"), CFSTR("AllowNamedEntities")},
};
const CFStringRef kZapActionPref = CFSTR("ZapGremlins_Action");
const CFStringRef kZapReplacementPref = CFSTR("ZapGremlins_ZappedCharacterReplacement");
const CFStringRef kZapActionKey = CFSTR("ZapGremlinsAction");
const CFStringRef kZapReplacementKey = CFSTR("ReplacementChar");

// The numbers are the pop-up positions of item 13. The controller compares against them as plain
// 1, 2 and 3, so renumbering means changing those tests too.
const Choice kZapChoices[] = {
    {CFSTR("ZapDelete"), 0, kZapDelete},
    {CFSTR("ReplaceWithChar"), 1, kZapReplaceWithCharacter},
    {CFSTR("ReplaceWithCode"), 2, kZapReplaceWithCode},
    {CFSTR("ReplaceWithEntity"), 3, kZapReplaceWithEntity},
};
constexpr size_t kZapChoiceCount = std::size(kZapChoices);

// A flag that was never stored counts as on. The dialog and the event both read flags through this
// function, so they agree on that default.
bool StoredFlag(CPrefManager& prefs, CFStringRef key) { return prefs.GetBooleanWithDefault(key, true); }

class ZapGremlinsController : public TextTransformDialogController {
public:
    ZapGremlinsController()
        : TextTransformDialogController(CFSTR("ZapGremlins"),
                                        {{10, CFSTR("ZapNulls"), Binding::checkbox, {}},
                                         {11, CFSTR("ZapControls"), Binding::checkbox, {}},
                                         {12, CFSTR("Zap8Bit"), Binding::checkbox, {}},
                                         {13, kActionKey, Binding::popupIndex,
                                          {CFSTR("Delete"), CFSTR("Replace with character"),
                                           CFSTR("Replace with code"), CFSTR("Replace with HTML entity")}},
                                         {14, kZapReplacementKey, Binding::text, {}},
                                         {15, CFSTR("ConvertToASCII"), Binding::checkbox, {}},
                                         {16, CFSTR("AllowNamedEntities"), Binding::checkbox, {}}}) {}

protected:
    bool ShouldEnableOKButton() override {
        // Only action 1, replacing with a character, needs a replacement. The length is taken from
        // the text control itself, not from the settings.
        return ts::GetInt(Settings(), kActionKey, 0) != 1 || GetControlTextLength(kSignature, 14) > 0;
    }
    void UpdateDependentControls(XTNibDialog* dialog) override {
        const SInt32 action = ts::GetInt(Settings(), kActionKey, 0);
        // ASCII conversion applies only when replacing with a code, and named entities only when
        // replacing with an entity. SendZapGremlinsEvent follows the same two conditions.
        dialog->SetControlEnabled(kSignature, 15, action == 2);
        dialog->SetControlEnabled(kSignature, 16, action == 3);
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        // Unlike Change Case, this copies the caller's dictionary, because the flags and the
        // replacement are bound to controls under their own names. Only the action needs a
        // translated entry.
        CFMutableDictionaryRef internal = ts::CreateMutableCopy(external);
        const Choice* choice = ChoiceOfOption(kZapChoices, kZapChoiceCount, ts::GetString(external, kZapActionKey));
        ts::SetInt(internal, kActionKey, choice ? choice->number : 0);
        return internal;
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        CFMutableDictionaryRef external = ts::CreateMutableCopy(internal);
        const Choice* choice = ChoiceOfNumber(kZapChoices, kZapChoiceCount, ts::GetInt(internal, kActionKey, 0));
        // Overwrites the option word that came in with the copy, which would otherwise still name
        // the action selected when the dialog opened. The internal "action" entry stays in the
        // result beside it.
        ts::SetString(external, kZapActionKey, choice ? choice->option : kZapChoices[0].option);
        return external;
    }
};

void SaveZapGremlinsSettings(CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    for (const ZapPref& flag : kZapFlags)
        prefs.SetBoolean(flag.preference, ts::GetBool(settings, flag.setting));
    // CreateExternalized has already turned the pop-up index back into a word, so the word is the
    // entry to read here.
    CFStringRef option = ts::GetString(settings, kZapActionKey);
    const Choice* choice = ChoiceOfOption(kZapChoices, kZapChoiceCount, option);
    if (!choice)
        SystemLog("_EnumFromAction: no match for string \u201C" + CFStringGetUTF8(option ? option : CFSTR("")) +
                   "\u201D");
    // An unknown word is stored as replace with code, the choice that loading falls back to for an
    // unknown code.
    prefs.SetOSType(kZapActionPref, choice ? choice->code : kZapReplaceWithCode);
    CFStringRef replacement = ts::GetString(settings, kZapReplacementKey);
    prefs.SetCFString(kZapReplacementPref, replacement ? replacement : CFSTR(""));
}

// --- Entab and Detab --------------------------------------------------------------

const CFStringRef kTabWidthKey = CFSTR("TabWidth");
// Entab and Detab each remember their own width, so changing one leaves the other alone.
CFStringRef TabWidthPref(bool entab) {
    return entab ? CFSTR("TabConversion_EntabWidth") : CFSTR("TabConversion_DetabWidth");
}

class EntabDetabController : public TextTransformDialogController {
public:
    EntabDetabController()
        : TextTransformDialogController(CFSTR("EntabDetab"), {{10, kTabWidthKey, Binding::text, {}}}) {}

protected:
    // A width that is missing from the settings also reads as 0 and keeps OK off.
    bool ShouldEnableOKButton() override { return ts::GetInt(Settings(), kTabWidthKey, 0) != 0; }
};

// --- Running ----------------------------------------------------------------------

OSStatus SendChangeCaseWithSettings(CTextView* view, CFDictionaryRef settings) {
    const OSType code = CaseCodeOfOption(ts::GetString(settings, kChangeCaseActionKey));
    // The choice is stored before the event is sent, so Change Case Again repeats it even if this
    // event fails. The direct commands such as Make Upper Case skip this function and leave the
    // remembered action as it was.
    Prefs().SetOSType(kLastCaseActionPref, code);
    return SendChangeCaseEvent(view, code);
}

}  // namespace

// --- Settings from the preferences ------------------------------------------------

CFDictionaryRef CreateChangeCaseSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    const OSType stored = prefs.HasPref(kLastCaseActionPref) ? prefs.GetOSType(kLastCaseActionPref) : kCaseUpper;
    auto settings = Adopt(ts::CreateMutable());
    ts::SetString(settings.Get(), kChangeCaseActionKey, CaseOptionOfStoredCode(stored));
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

// An action never stored and one that is not recognized are treated differently: the first shows
// as delete, the second is logged and shows as row 2, replace with code.
CFDictionaryRef CreateZapGremlinsSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    for (const ZapPref& flag : kZapFlags)
        ts::SetBool(settings.Get(), flag.setting, StoredFlag(prefs, flag.preference));
    const OSType code = prefs.HasPref(kZapActionPref) ? prefs.GetOSType(kZapActionPref) : kZapDelete;
    const Choice* choice = ChoiceOfCode(kZapChoices, kZapChoiceCount, code);
    if (!choice) {
        SystemLog("_ActionFromEnum: no match for enum \u201C" + CodeText(code) + "\u201D");
        choice = &kZapChoices[2];
    }
    ts::SetString(settings.Get(), kZapActionKey, choice->option);
    // The copy is adopted so that it is released here after it has been put in the settings. With
    // no stored replacement the entry is still present, as an empty string.
    auto replacement = Adopt(prefs.HasPref(kZapReplacementPref) ? prefs.CopyString(kZapReplacementPref, nullptr)
                                                                 : nullptr);
    ts::SetString(settings.Get(), kZapReplacementKey, replacement ? replacement.Get() : CFSTR(""));
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

// --- The events -------------------------------------------------------------------

OSStatus SendChangeCaseEvent(CTextView* view, OSType action) {
    // The raises inside the lambda come back to the caller as a status. SendZapGremlinsEvent and
    // SendTabConversionEvent have no such wrapper and let them through.
    return RunTextCommand([&] {
        SmartPtr<CAEText> text = TextCommandTextObject(view);
        if (!text)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        RaiseIf(SendTextCommandEvent(kAEChangeCase, TargetsSelection(view), text.Get(), [&](CAERecord& event) {
            event.PutEnum(keyCaseAction, action, 0);
            // Asks for the result to replace the selection; without a value here the outcome would
            // be left to the receiver's default.
            event.PutBoolean('RSel', true, 0);
        }));
    });
}

// Takes every option from the preferences, so a caller with new choices has to store them first.
// Raises on failure and returns no status.
void SendZapGremlinsEvent(CTextView* view) {
    CPrefManager& prefs = Prefs();
    const OSType action = prefs.HasPref(kZapActionPref) ? prefs.GetOSType(kZapActionPref) : kZapDelete;
    ObjectRef<CFStringRef> replacement;
    // The replacement is read only for the action that uses it. If it was never stored, the
    // command stops here, before the text is looked up.
    if (action == kZapReplaceWithCharacter) {
        if (!prefs.HasPref(kZapReplacementPref))
            RaiseOSErr(CODE_LOCATION, kPrefNotFoundErr);
        replacement = Adopt(prefs.CopyString(kZapReplacementPref, nullptr));
    }
    SmartPtr<CAEText> text = TextCommandTextObject(view);
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    RaiseIf(SendTextCommandEvent(kAEZapGremlins, TargetsSelection(view), text.Get(), [&](CAERecord& event) {
        event.PutEnum(keyZapAction, action, 0);
        // Flags are put only when they are on, so the event never carries an explicit false.
        if (StoredFlag(prefs, CFSTR("ZapGremlins_EightBitCharacters")))
            event.PutBoolean(keyZapNonASCII, true, 0);
        // Control characters take precedence: the null flag is looked at only when they are off,
        // so an event never carries both.
        const bool controls = StoredFlag(prefs, CFSTR("ZapGremlins_ZapControlCharacters"));
        if (controls)
            event.PutBoolean(keyZapControls, true, 0);
        else if (StoredFlag(prefs, CFSTR("ZapGremlins_NullCharacters")))
            event.PutBoolean(keyZapNulls, true, 0);
        // This option and the next may be stored as on while another action is selected. Testing
        // the action keeps them out of events where the dialog would show them disabled.
        if (action == kZapReplaceWithEntity && StoredFlag(prefs, CFSTR("ZapGremlins_UseNamedEntities")))
            event.PutBoolean(keyZapNamedEntities, true, 0);
        if (action == kZapReplaceWithCode && StoredFlag(prefs, CFSTR("ZapGremlins_ConvertToASCII")))
            event.PutBoolean(keyZapUseASCIIEquivalent, true, 0);
        if (action == kZapReplaceWithCharacter) {
            // Only the first UTF-16 unit is sent: a stored "-x" replaces with "-". When there is
            // no first unit, a zero unit is sent in its place.
            const UniChar first = replacement && CFStringGetLength(replacement.Get()) > 0
                                      ? CFStringGetCharacterAtIndex(replacement.Get(), 0)
                                      : UniChar(0);
            auto one = Adopt(CFStringCreateWithCharacters(nullptr, &first, 1));
            event.PutCFString(keyZapReplacement, one.Get(), 0);
        }
    }));
}

void SendTabConversionEvent(bool entab, CTextView* view, int width) {
    SmartPtr<CAEText> text = TextCommandTextObject(view);
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // Putting the width in the event means that HandleEntabDetabEvent uses it instead of looking
    // up the tab width of the target.
    RaiseIf(SendTextCommandEvent(entab ? kAEEntab : kAEDetab, TargetsSelection(view), text.Get(),
                                 [&](CAERecord& event) { event.PutSInt16(keyTabWidth, SInt16(width), 0); }));
}

void ConvertTabsWithStoredWidth(CTextView* view, bool entab) {
    UInt32 width = Prefs().GetUInt32(TabWidthPref(entab));
    // A stored 0 stands for no width of its own, and the view's current tab width is used. The 0
    // itself is not overwritten, so a later change to the view's width takes effect.
    if (width == 0)
        width = UInt32(view->GetTabWidth());
    SendTabConversionEvent(entab, view, int(width));
}

// --- The dialogs -------------------------------------------------------------------

OSStatus RunChangeCaseDialog(CTextView* view) {
    // The settings come with one reference, which Adopt releases when this function returns. The
    // callback works on the view it is handed, live, and not on the argument view.
    auto settings = Adopt(CreateChangeCaseSettingsFromPrefs());
    return RunTextDialogForView(new ChangeCaseController, view, settings.Get(), CFSTR("Change"),
                                [](CTextView* live, CFDictionaryRef chosen) {
                                    RaiseIf(OSErr(SendChangeCaseWithSettings(live, chosen)));
                                });
}

OSStatus RunRewrapDialog(CTextView* view) {
    auto settings = Adopt(CreateRewrapSettingsFromPrefs());
    return RunTextDialogForView(new RewrapController, view, settings.Get(), CFSTR("Rewrap"),
                                [](CTextView* live, CFDictionaryRef chosen) {
                                    // The settings are stored before the text is looked up, so
                                    // they are remembered even when there is no text object and
                                    // the command fails. SendRewrapEvent is given none of the
                                    // chosen values.
                                    SaveRewrapSettings(chosen);
                                    SmartPtr<CAEText> text = TextCommandTextObject(live);
                                    if (!text)
                                        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
                                    RaiseIf(SendRewrapEvent(text.Get(), false));
                                });
}

OSStatus RunZapGremlinsDialog(CTextView* view) {
    auto settings = Adopt(CreateZapGremlinsSettingsFromPrefs());
    return RunTextDialogForView(new ZapGremlinsController, view, settings.Get(), CFSTR("Zap"),
                                [](CTextView* live, CFDictionaryRef chosen) {
                                    // The order matters: SendZapGremlinsEvent reads the action,
                                    // the flags and the replacement back from the preferences, so
                                    // sending first would use the previous choices.
                                    SaveZapGremlinsSettings(chosen);
                                    SendZapGremlinsEvent(live);
                                });
}

OSStatus RunEntabDetabDialog(CTextView* view, bool entab) {
    auto settings = Adopt(ts::CreateMutable());
    // Shows the stored width as it is. With 0 the OK button stays off until a width is entered,
    // whereas the command without a dialog falls back to the view's width.
    ts::SetInt(settings.Get(), kTabWidthKey, SInt32(Prefs().GetUInt32(TabWidthPref(entab))));
    return RunTextDialogForView(new EntabDetabController, view, settings.Get(), entab ? CFSTR("Entab") : CFSTR("Detab"),
                                [entab](CTextView* live, CFDictionaryRef chosen) {
                                    const SInt32 width = ts::GetInt(chosen, kTabWidthKey, 0);
                                    // The preference is chosen by entab, which the callback
                                    // captures by value so that it does not depend on this
                                    // function's arguments still existing. The width is also
                                    // passed on directly, so the event does not read it back.
                                    Prefs().SetUInt32(TabWidthPref(entab), UInt32(width));
                                    SendTabConversionEvent(entab, live, int(width));
                                });
}

OSStatus RunTextCommandOptionsSheet(TextCommandDialog dialog, CWindow* parent, CFDictionaryRef settings,
                                    TextCommandOptionsDone done) {
    // Rewrap has no case here; only the other three dialogs are offered as sheets.
    TextTransformDialogController* controller = nullptr;
    switch (dialog) {
    case TextCommandDialog::changeCase: controller = new ChangeCaseController; break;
    case TextCommandDialog::zapGremlins: controller = new ZapGremlinsController; break;
    case TextCommandDialog::entabDetab: controller = new EntabDetabController; break;
    }
    // Only collects options: nothing is stored in the preferences and no event is sent, both are
    // up to done. A null dictionary ends the sheet without calling it. done is copied into the
    // callback so that it outlives this call.
    return controller->Run(parent, settings, nullptr, false, [done](CFDictionaryRef chosen) {
        if (chosen && done)
            done(chosen);
    });
}

// --- The menu commands ----------------------------------------------------------------

bool ObeysTextCommandDialog(UInt32 command) {
    // The tests rely on the command numbers within each range being consecutive. A command added
    // inside one of them is claimed here, so it needs a case in ObeyTextCommandDialog or it ends
    // in paramErr.
    return (command >= kCmdChangeCaseDialog && command <= kCmdChangeCaseAgain) ||
           (command >= kCmdZapGremlinsDialog && command <= kCmdDetab) ||
           (command >= kCmdMakeUpperCase && command <= kCmdCapitalizeLines) || command == kCmdHardWrapDialog;
}

OSStatus ObeyTextCommandDialog(CTextView* view, UInt32 command) {
    if (!view)
        return paramErr;
    switch (command) {
    case kCmdChangeCaseDialog: return RunChangeCaseDialog(view);
    case kCmdChangeCaseAgain: {
        CPrefManager& prefs = Prefs();
        // Sends the stored code as it is, without the translation of older codes that the dialog
        // does. With nothing stored yet it makes upper case.
        return SendChangeCaseEvent(view, prefs.HasPref(kLastCaseActionPref) ? prefs.GetOSType(kLastCaseActionPref)
                                                                            : kCaseUpper);
    }
    case kCmdMakeUpperCase: return SendChangeCaseEvent(view, kCaseUpper);
    case kCmdMakeLowerCase: return SendChangeCaseEvent(view, kCaseLower);
    case kCmdCapitalizeWords: return SendChangeCaseEvent(view, kCaseCapitalizeWords);
    case kCmdCapitalizeSentences: return SendChangeCaseEvent(view, kCaseCapitalizeSentences);
    case kCmdCapitalizeLines: return SendChangeCaseEvent(view, kCaseCapitalizeLines);
    case kCmdHardWrapDialog: return RunRewrapDialog(view);
    case kCmdZapGremlinsDialog: return RunZapGremlinsDialog(view);
    // The two commands without a dialog use functions that raise and return nothing, so
    // ShowTextCommandErrors is what gives this function a status to return.
    case kCmdZapGremlins: return ShowTextCommandErrors([&] { SendZapGremlinsEvent(view); });
    case kCmdEntabDialog:
    // Both commands share one dialog; the comparison chooses the direction, and with it the title
    // and the stored width.
    case kCmdDetabDialog: return RunEntabDetabDialog(view, command == kCmdEntabDialog);
    case kCmdEntab:
    case kCmdDetab: return ShowTextCommandErrors([&] { ConvertTabsWithStoredWidth(view, command == kCmdEntab); });
    default: return paramErr;
    }
}
