/*
 * Holds the search in one settings record, which the getters read afresh at each call. A changed
 * option or mode is written to the record first, then exported to the find pasteboard, then
 * broadcast with a small record of just what changed. An import runs the other way, from the
 * pasteboard into the record, and broadcasts the whole record. The constructor fills the record
 * before it makes the object the shared manager.
 */
#include "find/CFindManager.h"

#include "CoreFoundation/CFPreferences.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <optional>

const CFStringRef kFindManagerChangedSearchOption = CFSTR("FindManagerChangedSearchOption");
const CFStringRef kFindManagerUpdatedSearchState = CFSTR("FindManagerUpdatedSearchState");
const CFStringRef kUnsavedFileFilterID = CFSTR("8B982191-46A9-472E-9AEC-25761B77A89C");

namespace {

CFindManager* gSharedFindManager = nullptr;

// An absent preference reads as false, because no validity flag is asked for.
bool BooleanPreference(const char* name) {
    auto key = Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    return CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, nullptr);
}

// The preference Search_mode, a four-character code ('Ltrl' when absent or malformed).
OSType SearchModePreference() {
    auto value = Adopt(CFPreferencesCopyAppValue(CFSTR("Search_mode"), kCFPreferencesCurrentApplication));
    // A preference can hold a value of another property list type, so the type is checked before
    // the cast.
    if (value && CFGetTypeID(value.Get()) == CFStringGetTypeID()) {
        // Room for four characters and the terminator: a longer string makes the conversion fail,
        // and a shorter one leaves code[3] zero, so both fall back to literal.
        char code[5] = {};
        if (CFStringGetCString(static_cast<CFStringRef>(value.Get()), code, sizeof code, kCFStringEncodingMacRoman) &&
            code[3] != 0) {
            // The first character goes into the highest byte, so "Grep" gives 0x47726570, which
            // equals 'Grep'.
            const OSType mode = OSType(UInt8(code[0])) << 24 | OSType(UInt8(code[1])) << 16 |
                                OSType(UInt8(code[2])) << 8 | OSType(UInt8(code[3]));
            if (mode == kSearchModeGrep)
                return mode;
        }
    }
    return kSearchModeLiteral;
}

// Keeps a null string apart from an empty one: null gives no value, empty gives an empty string.
std::optional<std::u16string> Characters(CFStringRef text) {
    if (!text)
        return std::nullopt;
    std::u16string characters(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(characters.size())), characters.data());
    return characters;
}

}  // namespace

FindCommand FindCommandForRequestFlags(UInt32 flags) {
    const UInt32 what = flags & 0xFF;
    const bool extract = what & kFindRequestExtract, find = what & kFindRequestFind,
               replace = what & kFindRequestReplace;
    // All-matches is tested before multi-file, so it wins when both are set: 0x10101 gives
    // kFindCommandFindAll. Find also wins over replace here, so 0x10003 gives the same command.
    if (((flags >> 16) & 0xFF) == 1)
        return extract ? kFindCommandExtract : find ? kFindCommandFindAll : replace ? kFindCommandReplaceAll
                                                                                   : kFindCommandNone;
    if (((flags >> 8) & 0xFF) == 1)
        return extract ? kFindCommandMultiFileExtract : find ? kFindCommandMultiFileFind
                                                             : replace ? kFindCommandMultiFileReplace
                                                                       : kFindCommandNone;
    if (extract)
        return kFindCommandExtract;
    // Only a plain request combines the two: 0x3 gives kFindCommandReplaceAndFind.
    if (find && replace)
        return kFindCommandReplaceAndFind;
    return find ? kFindCommandFind : replace ? kFindCommandReplace : kFindCommandNone;
}

CFindManager::CFindManager(FindPasteboard pasteboard) : pasteboard_(std::move(pasteboard)) {
    settings_.PutCFString(keyDirectObject, CFSTR(""), 0);
    settings_.PutCFString('Repl', CFSTR(""), 0);
    settings_.PutBoolean('Wrap', BooleanPreference("Search_WrapAround"), 0);
    settings_.PutBoolean('Case', BooleanPreference("Search_CaseSensitive"), 0);
    settings_.PutBoolean('Wrds', BooleanPreference("Search_EntireWord"), 0);
    settings_.PutBoolean('Rvrs', BooleanPreference("Search_Backwards"), 0);
    ::ImportFindPasteboard(pasteboard_, *settings_.Ptr(), true);
    // Put after the forced import, so the preference replaces any mode the import left in the
    // record.
    settings_.PutEnum('SMod', SearchModePreference(), 0);
    gSharedFindManager = this;
}

CFindManager::~CFindManager() {
    // A manager made later has taken over the shared place, and destroying an older one must not
    // clear it.
    if (gSharedFindManager == this)
        gSharedFindManager = nullptr;
}

CFindManager* CFindManager::Shared() { return gSharedFindManager; }

bool CFindManager::GetBooleanOption(OSType key) const { return settings_.GetBoolean(key, false, kAEFlagQuiet); }

bool CFindManager::SetBooleanOption(OSType key, bool value) {
    const bool previous = GetBooleanOption(key);
    // An unchanged value is neither exported nor broadcast. An absent key reads as false, so
    // setting it to false stores nothing.
    if (previous == value)
        return previous;
    // A StdException from any of these steps is logged here, and the caller still gets the
    // previous value.
    try {
        settings_.PutBoolean(key, value, 0);
        ExportFindPasteboard(pasteboard_, *settings_.Ptr());
        CAETempRecord changes;
        changes.PutBoolean(key, value, 0);
        Broadcast(kFindManagerChangedSearchOption, changes);
    } catch (const StdException& error) {
        error.LogAlways();
    }
    return previous;
}

OSType CFindManager::GetSearchMode() const { return settings_.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet); }

OSType CFindManager::SetSearchMode(OSType mode) {
    const OSType previous = GetSearchMode();
    // An absent 'SMod' reads as literal, so setting literal then ends here without a broadcast.
    if (previous == mode)
        return previous;
    try {
        settings_.PutEnum('SMod', mode, 0);
        ExportFindPasteboard(pasteboard_, *settings_.Ptr());
        CAETempRecord changes;
        changes.PutEnum('SMod', mode, 0);
        Broadcast(kFindManagerChangedSearchOption, changes);
    } catch (const StdException& error) {
        error.LogAlways();
    }
    return previous;
}

OSErr CFindManager::SetSearchStrings(CFStringRef search, CFStringRef replacement, OSType mode,
                                     bool exportPasteboard) {
    // Collects only what this call stores, so listeners can tell a kept string from a changed one.
    // Values are not compared with the old ones: storing the same string again still broadcasts.
    CAETempRecord changes;
    if (search) {
        settings_.PutCFString(keyDirectObject, search, 0);
        changes.PutCFString(keyDirectObject, search, 0);
    }
    if (replacement) {
        settings_.PutCFString('Repl', replacement, 0);
        changes.PutCFString('Repl', replacement, 0);
    }
    if (mode != kSearchHistoryCurrentMode) {
        if (mode != kSearchModeGrep && mode != kSearchModeLiteral)
            return paramErr;
        settings_.PutEnum('SMod', mode, 0);
        changes.PutEnum('SMod', mode, 0);
    }
    if (exportPasteboard)
        ExportFindPasteboard(pasteboard_, *settings_.Ptr());
    Broadcast(kFindManagerUpdatedSearchState, changes);
    return noErr;
}

OSErr CFindManager::CopySearchStrings(CFStringRef* search, CFStringRef* replacement, OSType* mode) const {
    *search = settings_.CopyCFString(keyDirectObject, kAEFlagQuiet);
    // Every output is set on failure too, so the caller has no string to release.
    if (!*search) {
        *replacement = nullptr;
        *mode = 0;
        return coreFoundationUnknownErr;
    }
    *replacement = settings_.CopyCFString('Repl', kAEFlagQuiet);
    // A copy, not the constant itself, so the caller releases the replacement in either case.
    if (!*replacement)
        *replacement = CFStringCreateCopy(nullptr, CFSTR(""));
    *mode = GetSearchMode();
    return noErr;
}

SearchParameters CFindManager::CurrentParameters() const {
    SearchParameters parameters;
    parameters.ReadFromRecord(*settings_.Ptr(), true);
    return parameters;
}

OSErr CFindManager::AddToSearchHistory(CFStringRef search, CFStringRef replacement, OSType mode) {
    // These locals own the characters behind the pointers given to Add, which last only until this
    // method returns.
    const std::optional<std::u16string> s = Characters(search), r = Characters(replacement);
    return history_.Add(s ? &*s : nullptr, r ? &*r : nullptr, mode, CurrentParameters());
}

void CFindManager::ImportFindPasteboard(bool force) {
    try {
        if (::ImportFindPasteboard(pasteboard_, *settings_.Ptr(), force))
            Broadcast(kFindManagerUpdatedSearchState, settings_);
    } catch (const StdException& error) {
        error.LogAlways();
    }
}

void CFindManager::Broadcast(CFStringRef message, const CAERecord& changes) {
    // The cast only fits the broadcaster's parameter type. Listeners must treat the record as
    // read-only: after an import it is the manager's own settings record.
    BroadcastMessageWithPointer(message, const_cast<AEDesc*>(changes.Ptr()));
}
