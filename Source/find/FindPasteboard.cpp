/*
 * Keeps the search string and its options in a property list file and moves them to and from a
 * settings record. Export builds an options dictionary from the record, writes the file and at
 * once marks it as seen. Import asks Synchronize whether the file changed, reads it, and merges it
 * into the record only when the text differs. The inode and time remembered in FindPasteboard tie
 * the two together, since they keep a process from importing its own write.
 */
#include "find/FindPasteboard.h"

#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPropertyList.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "find/FileDataReaders.h"
#include "find/SearchParameters.h"
#include "foundation/StringEscaping.h"
#include "scripting/CAERecord.h"

#include <cerrno>
#include <unistd.h>

namespace {

const CFStringRef kCaseInsensitiveKey = CFSTR("NSFindPanelCaseInsensitiveSearch");
const CFStringRef kSubstringMatchKey = CFSTR("NSFindPanelSubstringMatch");
const CFStringRef kSearchModeKey = CFSTR("com.orvane.search-options.search-mode");
// Any other number, 0 included, reads back as no full-word match.
constexpr SInt32 kFullWordMatch = 2;

// absent is the answer both for a missing key and for a value that cannot be read as a boolean,
// since valid is false in either case.
bool PreferenceOn(CFStringRef key, bool absent) {
    Boolean valid = false;
    const Boolean value = CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, &valid);
    return valid ? value : absent;
}

ObjectRef<CFNumberRef> Number(SInt32 value) { return Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value)); }

// False for a null dictionary, a missing key, a value of another type or a number that does not
// convert. The type is checked because a property list read from a file can hold any type under
// the key.
bool IntegerValue(CFDictionaryRef options, CFStringRef key, SInt32* value) {
    auto number = static_cast<CFNumberRef>(options ? CFDictionaryGetValue(options, key) : nullptr);
    return number && CFGetTypeID(number) == CFNumberGetTypeID() &&
           CFNumberGetValue(number, kCFNumberSInt32Type, value);
}

bool BooleanValue(CFDictionaryRef options, CFStringRef key, bool* value) {
    auto flag = static_cast<CFBooleanRef>(options ? CFDictionaryGetValue(options, key) : nullptr);
    if (!flag || CFGetTypeID(flag) != CFBooleanGetTypeID())
        return false;
    *value = CFBooleanGetValue(flag);
    return true;
}

}  // namespace

FindPasteboard::FindPasteboard() {
    const std::string folder = AEEventSocketFolder();
    if (!folder.empty())
        path_ = folder + "/find-pasteboard.plist";
}

// text must not be null, since the dictionary retains it; ExportFindPasteboard checks this before
// the call.
int FindPasteboard::Write(CFStringRef text, CFDictionaryRef options) {
    if (path_.empty())
        return ENOENT;
    auto contents = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(contents, CFSTR("Text"), text);
    if (options)
        CFDictionarySetValue(contents, CFSTR("Options"), options);
    auto data = Adopt(CFPropertyListCreateData(nullptr, contents.Get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    if (!data)
        return ENOMEM;
    // The returns before commit leave without putting the new contents in place, so a failed write
    // is not published.
    StAtomicFileReplacement replacement(path_, 0600);
    replacement.keepModeOnlyWhenOwnerReadsAndWrites();
    if (int err = replacement.begin())
        return err;
    if (int err = WriteFully(replacement.descriptor(), CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data))))
        return err;
    return replacement.commit();
}

bool FindPasteboard::Synchronize() {
    struct stat info {};
    // A missing file counts as no change and keeps what was seen before. lstat does not follow
    // links, so a symbolic link is not a regular file here.
    if (path_.empty() || lstat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The first sight of a file counts as a change. The inode is compared beside the time because
    // a replacement can bring a new file with the same time stamp.
    const bool changed = !seenAny_ || info.st_ino != seenFile_ || info.st_mtim.tv_sec != seenChange_.tv_sec ||
                         info.st_mtim.tv_nsec != seenChange_.tv_nsec;
    // Recorded at once, so a change is reported a single time: a second call with no write in
    // between returns false.
    seenAny_ = true;
    seenFile_ = info.st_ino;
    seenChange_ = info.st_mtim;
    return changed;
}

bool FindPasteboard::Read(ObjectRef<CFStringRef>* text, ObjectRef<CFDictionaryRef>* options) const {
    // Mode 0640 masked with 077 leaves 040 and is refused, while 0600 leaves 0 and passes. What
    // Synchronize remembers is not touched here.
    struct stat info {};
    // Only the user's own private file is read.
    if (path_.empty() || lstat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return false;
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path_.c_str()),
                                                             static_cast<CFIndex>(path_.size()), false));
    OSStatus err = noErr;
    auto data = Adopt(CopyDataFromURL(nullptr, url, 0, &err));
    auto contents = Adopt(data ? CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr) : nullptr);
    // A property list may have an array or a string at its top, so the type is checked before the
    // cast.
    if (!contents || CFGetTypeID(contents.Get()) != CFDictionaryGetTypeID())
        return false;
    auto dictionary = static_cast<CFDictionaryRef>(contents.Get());
    // Both values are borrowed from the dictionary; the ObjectRefs made from them hold references
    // that outlast contents. A value of the wrong type becomes null while the result is still
    // true, so the caller has to check the text itself.
    CFTypeRef storedText = CFDictionaryGetValue(dictionary, CFSTR("Text"));
    CFTypeRef storedOptions = CFDictionaryGetValue(dictionary, CFSTR("Options"));
    *text = ObjectRef<CFStringRef>(storedText && CFGetTypeID(storedText) == CFStringGetTypeID()
                                       ? static_cast<CFStringRef>(storedText) : nullptr);
    *options = ObjectRef<CFDictionaryRef>(storedOptions && CFGetTypeID(storedOptions) == CFDictionaryGetTypeID()
                                              ? static_cast<CFDictionaryRef>(storedOptions) : nullptr);
    return true;
}

CFDictionaryRef CreateFindPasteboardOptions(const AEDesc& settings) {
    const CAERecord& record = CAERecord::Over(settings);
    CFMutableDictionaryRef options = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    if (!options)
        return nullptr;
    // The record says case-sensitive and the key says insensitive, so the value is turned round:
    // 'Case' false is stored as true.
    const bool caseSensitive = record.GetBoolean('Case', false, kAEFlagQuiet);
    CFDictionarySetValue(options, kCaseInsensitiveKey, caseSensitive ? kCFBooleanFalse : kCFBooleanTrue);
    CFDictionarySetValue(options, kSubstringMatchKey,
                         Number(record.GetBoolean('Wrds', false, kAEFlagQuiet) ? kFullWordMatch : 0).Get());
    const bool grep = record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet) == kSearchModeGrep;
    CFDictionarySetValue(options, kSearchModeKey, Number(grep ? 1 : 0).Get());
    return options;
}

void ApplyFindPasteboardOptions(CFDictionaryRef options, AEDesc& record) {
    CAERecord& out = CAERecord::Over(record);
    bool caseInsensitive = false;
    if (BooleanValue(options, kCaseInsensitiveKey, &caseInsensitive))
        out.PutBoolean('Case', !caseInsensitive, 0);
    SInt32 match = 0, mode = 0;
    if (IntegerValue(options, kSubstringMatchKey, &match))
        out.PutBoolean('Wrds', match == kFullWordMatch, 0);
    // A missing mode, or a number other than 1, gives literal, so 'SMod' is written even for null
    // options.
    const bool grep = IntegerValue(options, kSearchModeKey, &mode) && mode == 1;
    out.PutEnum('SMod', grep ? kSearchModeGrep : kSearchModeLiteral, 0);
}

void ExportFindPasteboard(FindPasteboard& pasteboard, const AEDesc& settings) {
    if (!PreferenceOn(CFSTR("FindDialog_UsesFindScrap"), true) || !pasteboard.Exists())
        return;
    auto search = Adopt(CAERecord::Over(settings).CopyCFString(keyDirectObject, kAEFlagQuiet));
    if (!search)
        return;
    auto options = Adopt(CreateFindPasteboardOptions(settings));
    if (pasteboard.Write(search, options) == 0)
        pasteboard.Synchronize();  // our own write is no change to import
}

bool ImportFindPasteboard(FindPasteboard& pasteboard, AEDesc& settings, bool force) {
    if (!PreferenceOn(CFSTR("FindDialog_UsesFindScrap"), true) || !pasteboard.Exists())
        return false;
    // Synchronize stands first so that it also runs when forced; otherwise the next unforced call
    // would report the same change again.
    if (!pasteboard.Synchronize() && !force)
        return false;
    ObjectRef<CFStringRef> text;
    ObjectRef<CFDictionaryRef> options;
    if (!pasteboard.Read(&text, &options) || !text)
        return false;
    CAERecord& record = CAERecord::Over(settings);
    // Settings that have no search string are left as they are.
    auto current = Adopt(record.CopyCFString(keyDirectObject, kAEFlagQuiet));
    if (!current)
        return false;
    SInt32 mode = 0;
    const bool modeGiven = IntegerValue(options, kSearchModeKey, &mode);
    // Holds when the record is in grep mode, the pasteboard's mode is literal or missing, and the
    // preference asks to keep grep. The text must then be escaped, or its special characters would
    // act as grep syntax. The preference is looked up only when the other two hold.
    const bool escape = record.GetEnum('SMod', kSearchModeLiteral, kAEFlagQuiet) == kSearchModeGrep &&
                        (!modeGiven || mode == 0) &&
                        PreferenceOn(CFSTR("FindDialog_ImportFindScrapPreservesGrepSetting"), false);
    OSStatus err = noErr;
    auto escaped = Adopt(escape ? CFStringCreateByEscapingGrepCharacters(text, true, &err) : nullptr);
    if (escape && !escaped)
        return false;
    // Both forms are compared: after an escaped import the record holds the escaped text, and a
    // check of the plain text alone would import it again. Equal text ends the import even when
    // the options differ.
    if (CFEqual(current, text) || (escaped && CFEqual(current, escaped)))
        return false;
    // Up to here the record was only read, so each false return above leaves the settings
    // unchanged.
    CAETempRecord changes;
    ApplyFindPasteboardOptions(options, changes);
    // Has to follow ApplyFindPasteboardOptions, which has just written literal because the mode is
    // 0 or missing.
    if (escape)
        changes.PutEnum('SMod', kSearchModeGrep, 0);
    record.MergeParams(changes, true);
    record.PutCFString(keyDirectObject, escape ? escaped.Get() : text.Get(), 0);
    return true;
}
