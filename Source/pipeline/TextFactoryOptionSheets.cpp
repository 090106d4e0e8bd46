/*
 * Translates three kinds of factory options between their stored form and the values of dialog
 * controls, and runs the sheets that edit them. In each sheet class CreateInternalized keeps the
 * original options and derives the control values, and CreateExternalized lays the edited values
 * over a copy of the original, so that keys without a control are carried along. RunSheet finally
 * puts an accepted result into the caller's own dictionary and then calls the callback.
 */
#include "pipeline/TextFactoryOptionSheets.h"

#include "CoreServices/Files.h"
#include "documents/FileReferenceRecords.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "transforms/TextTransformDialogController.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace ts = transformsettings;

namespace {

const CFStringRef kLineEndKey = CFSTR("LineEndType");
const CFStringRef kSaveModeKey = CFSTR("SaveMode");
// The dialogs' own keys.
const CFStringRef kLineEndIndex = CFSTR("LineEndIndex"), kAllFiles = CFSTR("AllFiles"), kSave = CFSTR("Save"),
                  kAsk = CFSTR("Ask");
// The order is shared: kFlagDefaults is matched by index, and FolderScanSheet binds its checkboxes
// by index. Insert or move a key in all three places.
const CFStringRef kFlags[] = {CFSTR("SearchRecursive"), CFSTR("SearchInvisibles"), CFSTR("SkipShielded"),
                              CFSTR("EnableFileFilter")};
const bool kFlagDefaults[] = {true, false, false, false};

// Replaces the dictionary's contents with the other's.
void ReplaceContents(CFMutableDictionaryRef target, CFDictionaryRef source) {
    // Emptied first so that keys missing from the source disappear too. The two must be different
    // dictionaries, or the source would be empty before it is read.
    CFDictionaryRemoveAllValues(target);
    const CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(target, keys[size_t(i)], values[size_t(i)]);
}

class LineEndingsSheet : public TextTransformDialogController {
public:
    // The popup's titles stand in the order of the indexes 0, 1 and 2 that the two line ending
    // converters use; change them together.
    LineEndingsSheet()
        : TextTransformDialogController(CFSTR("FactoryLineEndings"),
                                        {{10, kLineEndIndex, Binding::popupIndex, {CFSTR("CR"), CFSTR("LF"), CFSTR("CRLF")}}}) {}
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        // Retained because CreateExternalized needs the original as the base of its result.
        fOptions = ObjectRef<CFDictionaryRef>(external);
        return CreateLineEndingsDialogSettings(external);
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return CreateLineEndingsOptions(internal, fOptions.Get());
    }

private:
    ObjectRef<CFDictionaryRef> fOptions;
};

class FolderScanSheet : public TextTransformDialogController {
public:
    // Save and Ask are two controls for the single stored "SaveMode", and AllFiles is the opposite
    // of the stored "TextFilesOnly"; the two folder scan converters do the translation.
    FolderScanSheet()
        : TextTransformDialogController(CFSTR("FactoryFolderScanOptions"),
                                        {{10, kFlags[0], Binding::checkbox, {}},
                                         {11, kFlags[1], Binding::checkbox, {}},
                                         {12, kFlags[2], Binding::checkbox, {}},
                                         {13, kAllFiles, Binding::popupFlag, {CFSTR("Text files only"), CFSTR("All files")}},
                                         {14, kFlags[3], Binding::checkbox, {}},
                                         {15, kSave, Binding::popupFlag, {CFSTR("Do not save"), CFSTR("Save")}},
                                         {16, kAsk, Binding::checkbox, {}}}) {}
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        fOptions = ObjectRef<CFDictionaryRef>(external);
        return CreateFolderScanDialogSettings(external);
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        return CreateFolderScanOptions(internal, fOptions.Get());
    }

private:
    ObjectRef<CFDictionaryRef> fOptions;
};

const CFStringRef kScriptPath = CFSTR("ScriptPath"), kArguments = CFSTR("Arguments"), kUTF8 = CFSTR("UseUTF8ForIO");

// True only for an existing regular file. stat follows symbolic links, so a link to a script
// passes, while a folder or a dangling link does not. Execute permission is not looked at.
bool NamesFile(CFStringRef path) {
    struct stat info {};
    return path && CFStringGetLength(path) > 0 && ::stat(CFStringGetUTF8(path).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

class UnixFilterSheet : public TextTransformDialogController {
public:
    UnixFilterSheet()
        : TextTransformDialogController(CFSTR("FactoryUnixFilter"), {{10, kScriptPath, Binding::text, {}},
                                                                     {11, kArguments, Binding::text, {}},
                                                                     {12, kUTF8, Binding::checkbox, {}}}) {}
    // The test runs on the current path setting, so OK depends on the path naming a file at that
    // moment.
    bool ShouldEnableOKButton() override { return NamesFile(ts::GetString(Settings(), kScriptPath)); }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        fOptions = ObjectRef<CFDictionaryRef>(external);
        return CreateUnixFilterDialogSettings(external);
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        CFMutableDictionaryRef made = CreateUnixFilterOptions(internal, fOptions.Get());
        // The file can still disappear, or its record fail, after OK was enabled. The result is
        // then a copy of the original options, without the edits to the arguments or the UTF-8
        // setting.
        return made ? made : CFDictionaryCreateCopy(nullptr, fOptions.Get());
    }

private:
    ObjectRef<CFDictionaryRef> fOptions;
};

OSStatus RunSheet(TextTransformDialogController* controller, CWindow* window, CFMutableDictionaryRef options,
                  void (*callback)(void*), void* userData) {
    // The lambda holds a copy of this reference, so the caller's dictionary lives as long as the
    // lambda does. userData is a bare pointer, which the caller must keep valid until the callback
    // has run.
    ObjectRef<CFMutableDictionaryRef> kept(options);
    return controller->Run(window, options, nullptr, false, [kept, callback, userData](CFDictionaryRef settings) {
        // Without settings the options stay untouched and the callback is not called.
        if (!settings)
            return;
        // Done before the callback, which can then read the new values from the caller's
        // dictionary.
        ReplaceContents(kept.Get(), settings);
        if (callback)
            callback(userData);
    });
}

}  // namespace

CFMutableDictionaryRef CreateLineEndingsDialogSettings(CFDictionaryRef options) {
    CFMutableDictionaryRef settings = ts::CreateMutable();
    // Stored types are four characters long, padded with spaces, and the padding takes part in the
    // comparison: "LF" without its two spaces falls through to index 0, the CR item, like any
    // unknown type.
    const std::string type = CFStringGetUTF8(CFDictionaryGetString(options, kLineEndKey, CFSTR("CR  ")));
    ts::SetInt(settings, kLineEndIndex, type == "LF  " ? 1 : type == "CRLF" ? 2 : 0);
    return settings;
}

CFMutableDictionaryRef CreateLineEndingsOptions(CFDictionaryRef settings, CFDictionaryRef options) {
    CFMutableDictionaryRef out = ts::CreateMutableCopy(options);
    static const CFStringRef kTypes[] = {CFSTR("CR  "), CFSTR("LF  "), CFSTR("CRLF")};
    const SInt32 index = ts::GetInt(settings, kLineEndIndex, 0);
    // An index outside 0 to 2 gives CR instead of reading past the table. "CRLF" becomes 2 on the
    // way in and "CRLF" again here.
    CFDictionarySetValue(out, kLineEndKey, kTypes[index >= 0 && index < 3 ? index : 0]);
    return out;
}

CFMutableDictionaryRef CreateFolderScanDialogSettings(CFDictionaryRef options) {
    CFMutableDictionaryRef settings = ts::CreateMutable();
    for (size_t i = 0; i < std::size(kFlags); ++i)
        ts::SetBool(settings, kFlags[i], CFDictionaryGetBoolean(options, kFlags[i], kFlagDefaults[i]));
    ts::SetBool(settings, kAllFiles, !CFDictionaryGetBoolean(options, CFSTR("TextFilesOnly"), true));
    CFStringRef mode = CFDictionaryGetString(options, kSaveModeKey, CFSTR("no  "));
    // A missing mode counts as "no  ", and one that is not four characters long as "yes ". So
    // "yes" with three letters turns Save on and Ask off, "ask " turns both on, and any other
    // four-character text except "no  " gives Save alone.
    const std::string text = mode && CFStringGetLength(mode) == 4 ? CFStringGetUTF8(mode) : std::string("yes ");
    ts::SetBool(settings, kSave, text != "no  ");
    ts::SetBool(settings, kAsk, text == "ask ");
    return settings;
}

CFMutableDictionaryRef CreateFolderScanOptions(CFDictionaryRef settings, CFDictionaryRef options) {
    CFMutableDictionaryRef out = ts::CreateMutableCopy(options);
    for (CFStringRef flag : kFlags)
        CFDictionarySetBoolean(out, flag, ts::GetBool(settings, flag));
    CFDictionarySetBoolean(out, CFSTR("TextFilesOnly"), !ts::GetBool(settings, kAllFiles));
    // Save is tested first: with Save off and Ask on the stored mode is "no  ", and the Ask
    // setting is not kept.
    CFDictionarySetValue(out, kSaveModeKey,
                         !ts::GetBool(settings, kSave) ? CFSTR("no  ")
                         : ts::GetBool(settings, kAsk) ? CFSTR("ask ")
                                                       : CFSTR("yes "));
    auto filter = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(out, CFSTR("FilterDictionary"), CFDictionaryGetTypeID()));
    // A filter with no terms is taken out of the copy. The lookup reads that copy, so it sees the
    // filter carried over from the original options, for which this dialog has no control.
    CFArrayRef terms = filter ? CFDictionaryGetArray(filter, CFSTR("FilterTerms")) : nullptr;
    if (!terms || CFArrayGetCount(terms) == 0)
        CFDictionaryRemoveValue(out, CFSTR("FilterDictionary"));
    return out;
}

CFMutableDictionaryRef CreateUnixFilterDialogSettings(CFDictionaryRef options) {
    CFMutableDictionaryRef settings = ts::CreateMutable();
    auto record = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(options, CFSTR("ScriptFile"), CFDictionaryGetTypeID()));
    FSRef script{};
    UInt8 path[4096];
    // The path is set only if the record resolves and its path fits the buffer. Otherwise the
    // other settings are still filled in, and the sheet opens without a path from the record.
    if (record && ResolveFileReferenceRecord(record, kFileReferenceVolumeMountingAllowed, &script) == noErr &&
        FSRefMakePath(&script, path, sizeof path) == noErr) {
        auto text = Adopt(CFStringCreateWithUTF8(reinterpret_cast<const char*>(path)));
        ts::SetString(settings, kScriptPath, text.Get());
    }
    ts::SetString(settings, kArguments, CFDictionaryGetString(options, kArguments, CFSTR("")));
    ts::SetBool(settings, kUTF8, CFDictionaryGetBoolean(options, kUTF8, true));
    return settings;
}

CFMutableDictionaryRef CreateUnixFilterOptions(CFDictionaryRef settings, CFDictionaryRef options) {
    CFStringRef path = ts::GetString(settings, kScriptPath);
    FSRef script{};
    // Checks the path again, since the file may have gone after the button was enabled. Null tells
    // UnixFilterSheet to fall back on the original options.
    if (!NamesFile(path) || _FSPathMakeRef(CFStringGetUTF8(path), 0, &script, nullptr) != noErr)
        return nullptr;
    OSErr err = noErr;
    // Made before the output dictionary, so that a failure can return with nothing left to
    // release.
    auto record = Adopt(CreateFileReferenceRecord(&script, 0, &err));
    if (!record)
        return nullptr;
    CFMutableDictionaryRef out = ts::CreateMutableCopy(options);
    CFStringRef arguments = ts::GetString(settings, kArguments);
    // A missing text is stored as an empty string, because null cannot serve as a dictionary value
    // here.
    CFDictionarySetValue(out, kArguments, arguments ? arguments : CFSTR(""));
    CFDictionarySetValue(out, CFSTR("ScriptFile"), record.Get());
    CFDictionarySetBoolean(out, kUTF8, ts::GetBool(settings, kUTF8));
    return out;
}

// The three entry points differ only in the sheet they create. The caller's dictionary is both the
// starting values and the place where RunSheet writes the accepted ones.
OSStatus RunUnixFilterSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*), void* userData) {
    return RunSheet(new UnixFilterSheet(), window, options, callback, userData);
}

OSStatus RunLineEndingsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*), void* userData) {
    return RunSheet(new LineEndingsSheet(), window, options, callback, userData);
}

OSStatus RunFolderScanOptionsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*),
                                   void* userData) {
    return RunSheet(new FolderScanSheet(), window, options, callback, userData);
}
