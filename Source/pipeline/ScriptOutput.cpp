/*
 * Moves the output settings of a script run between the preferences and a dictionary, and passes a
 * script's output to whichever writer has been installed. The dictionary is a snapshot: changes to
 * it reach the preferences only through StoreScriptOutputSettings. Output can be written only
 * after SetScriptOutputWriter has been called.
 */
#include "pipeline/ScriptOutput.h"

#include "CoreFoundation/CFNumber.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

const CFStringRef kRunScriptLastScriptFileKey = CFSTR("RunScriptPrefs_LastScriptFileSpec");
// This key and the next two serve both as dictionary keys and as preference names; other spelling
// would lose the values already stored.
const CFStringRef kScriptOutputWindowTypeKey = CFSTR("ScriptOutputPrefs_OutputWindowType");
const CFStringRef kScriptOutputClearBeforeWritingKey = CFSTR("ScriptOutputPrefs_ClearBeforeWriting");
const CFStringRef kScriptOutputSaveAfterWritingKey = CFSTR("ScriptOutputPrefs_SaveAfterWriting");
const CFStringRef kScriptOutputSharedLogWindow = CFSTR("UnixScriptOutputWindow");
const CFStringRef kScriptOutputUntitledWindow = CFSTR("UntitledWindow");
const CFStringRef kScriptOutputPerFileLogWindow = CFSTR("PerFileLogWindow");

namespace {

// Built on first use, so a writer can be installed even while other files' static objects are
// being constructed.
ScriptOutputWriter& Writer() {
    static ScriptOutputWriter writer;
    return writer;
}

}  // namespace

// The caller owns the result. Script and window type are left out when there is none, while both
// switches are always present, false without preferences.
CFDictionaryRef MakeScriptOutputSettings(CFURLRef script) {
    CFMutableDictionaryRef settings =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!settings)
        return nullptr;
    if (script)
        CFDictionarySetValue(settings, kRunScriptLastScriptFileKey, script);
    CPrefManager* prefs = CPrefManager::Shared();
    OSErr err = noErr;
    if (auto type = Adopt(prefs ? prefs->CopyString(kScriptOutputWindowTypeKey, &err) : nullptr))
        CFDictionarySetValue(settings, kScriptOutputWindowTypeKey, type);
    for (CFStringRef key : {kScriptOutputClearBeforeWritingKey, kScriptOutputSaveAfterWritingKey})
        CFDictionarySetValue(settings, key, prefs && prefs->GetBoolean(key) ? kCFBooleanTrue : kCFBooleanFalse);
    return settings;
}

// Only a real boolean counts: a number 1 reads as off, like a missing key.
bool ScriptOutputSettingIsOn(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() && CFBooleanGetValue(CFBooleanRef(value));
}

// A missing window type leaves the stored one alone, but a missing switch is stored as false. The
// script is not stored here.
void StoreScriptOutputSettings(CFDictionaryRef settings) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !settings)
        return;
    CFTypeRef type = CFDictionaryGetValue(settings, kScriptOutputWindowTypeKey);
    if (type && CFGetTypeID(type) == CFStringGetTypeID())
        prefs->SetString(kScriptOutputWindowTypeKey, (NSString*)type);
    for (CFStringRef key : {kScriptOutputClearBeforeWritingKey, kScriptOutputSaveAfterWritingKey})
        prefs->SetBoolean(key, ScriptOutputSettingIsOn(settings, key));
}

// An empty function takes the writer away again, after which writing answers unimpErr.
void SetScriptOutputWriter(ScriptOutputWriter writer) { Writer() = std::move(writer); }

OSStatus WriteScriptOutput(CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings) {
    if (!Writer())
        return unimpErr;
    return Writer()(text, script, name, settings);
}
