#include "pipeline/TextFactoryReplaceAllController.h"

#include "HIToolbox/CarbonEvents.h"
#include "find/GrepPattern.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/StringEscaping.h"

#include <string>

namespace {

const CFStringRef kSearchKey = CFSTR("SearchString"), kReplaceKey = CFSTR("ReplaceString"),
                  kUseGrepKey = CFSTR("UseGrep");

// The value as a plain string (a string, or the empty string).
CFStringRef PlainString(CFDictionaryRef dictionary, CFStringRef key) {
    CFStringRef value = transformsettings::GetString(dictionary, key);
    return value ? value : CFSTR("");
}

void ConvertStrings(CFMutableDictionaryRef dictionary, bool adding) {
    for (CFStringRef key : {kSearchKey, kReplaceKey}) {
        CFStringRef text = PlainString(dictionary, key);
        NSString* converted = adding ? NSStringTextUtils::stringByAddingBackslashEscapes((NSString*)text, false)
                                     : NSStringTextUtils::stringByReplacingBackslashEscapes((NSString*)text, false);
        CFDictionarySetValue(dictionary, key, converted ? (CFStringRef)converted : text);
    }
}

}  // namespace

TextFactoryReplaceAllController::TextFactoryReplaceAllController()
    : TextTransformDialogController(CFSTR("TextFactoryReplaceAll"),
                                    {{10, kSearchKey, Binding::text, {}},
                                     {11, kReplaceKey, Binding::text, {}},
                                     {12, kUseGrepKey, Binding::checkbox, {}}}) {}

CFMutableDictionaryRef TextFactoryReplaceAllController::CreateInternalForm(CFDictionaryRef stored) {
    CFMutableDictionaryRef internal = transformsettings::CreateMutableCopy(stored);
    if (!transformsettings::GetBool(internal, kUseGrepKey))
        ConvertStrings(internal, true);
    return internal;
}

CFDictionaryRef TextFactoryReplaceAllController::CreateStoredForm(CFDictionaryRef internal) {
    CFMutableDictionaryRef stored = transformsettings::CreateMutableCopy(internal);
    for (CFStringRef key : {kSearchKey, kReplaceKey})
        CFDictionarySetValue(stored, key, PlainString(stored, key));
    if (!transformsettings::GetBool(stored, kUseGrepKey))
        ConvertStrings(stored, false);
    return stored;
}

OSStatus TextFactoryReplaceAllController::ValidatePattern(CFDictionaryRef internal) {
    if (!transformsettings::GetBool(internal, kUseGrepKey))
        return noErr;
    CFStringRef pattern = PlainString(internal, kSearchKey);
    std::u16string units(size_t(CFStringGetLength(pattern)), u'\0');
    CFStringGetCharacters(pattern, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    RECntx compiled;
    const OSStatus status = GrepPatternCompile(false, false, units, &compiled);
    GrepPatternDispose(&compiled);
    return status;
}

bool TextFactoryReplaceAllController::ShouldEnableOKButton() {
    return transformsettings::HasText(Settings(), kSearchKey);
}

CFMutableDictionaryRef TextFactoryReplaceAllController::CreateInternalized(CFDictionaryRef external) {
    return CreateInternalForm(external);
}

CFDictionaryRef TextFactoryReplaceAllController::CreateExternalized(CFDictionaryRef internal) {
    return CreateStoredForm(internal);
}

OSStatus TextFactoryReplaceAllController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (command && command->commandID == kHICommandOK)
        if (OSStatus invalid = ValidatePattern(Settings())) {
            ShowErrorAlert(invalid);
            return noErr;  // the dialog stays open
        }
    return TextTransformDialogController::HandleCommand(dialog, command);
}

OSStatus RunReplaceAllOptionsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*),
                                   void* userData) {
    auto* controller = new TextFactoryReplaceAllController();
    ObjectRef<CFMutableDictionaryRef> kept(options);
    return controller->Run(window, options, nullptr, false, [kept, callback, userData](CFDictionaryRef settings) {
        if (!settings)
            return;
        CFDictionaryRemoveAllValues(kept.Get());
        const CFIndex count = CFDictionaryGetCount(settings);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(settings, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i)
            CFDictionarySetValue(kept.Get(), keys[size_t(i)], values[size_t(i)]);
        if (callback)
            callback(userData);
    });
}
