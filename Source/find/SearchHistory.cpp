/*
 * Keeps the list of past searches in memory and mirrors it into the application's preferences. The
 * constructor turns the stored array of dictionaries into entries; Add then updates an entry that
 * is already there or makes a fresh one, and either way Touch stamps its date and options. A
 * successful Add ends in SortAndSave, which reorders by date and stores the whole array anew. New
 * entries are appended at the back, so the code relies on that sort to bring the newest to the
 * front.
 */
#include "find/SearchHistory.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "foundation/ObjectRef.h"

#include <algorithm>

namespace {

const CFStringRef kHistoryKey = CFSTR("FindDialog_SearchReplaceHistory");

std::u16string Characters(CFStringRef text) {
    std::u16string characters(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(characters.size())), characters.data());
    return characters;
}

ObjectRef<CFStringRef> String(const std::u16string& text) {
    return Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), static_cast<CFIndex>(text.size())));
}

// Gives null both for a missing key and for a value of another type, so callers need one test. The
// result is borrowed from the dictionary: it must not be released and lasts only as long as the
// dictionary holds it.
template <class T> T Value(CFDictionaryRef dictionary, const char* key, CFTypeID type) {
    auto name = Adopt(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8));
    CFTypeRef value = CFDictionaryGetValue(dictionary, name.Get());
    return value && CFGetTypeID(value) == type ? static_cast<T>(value) : nullptr;
}

bool Flag(CFDictionaryRef dictionary, const char* key) {
    CFBooleanRef value = Value<CFBooleanRef>(dictionary, key, CFBooleanGetTypeID());
    return value && CFBooleanGetValue(value);
}

// Keys that are missing or of the wrong type leave the defaults standing: no replacement, date 0,
// flags false.
SearchHistoryEntry EntryFromDictionary(CFDictionaryRef dictionary) {
    SearchHistoryEntry entry;
    if (CFStringRef search = Value<CFStringRef>(dictionary, "SearchString", CFStringGetTypeID()))
        entry.search = Characters(search);
    if (CFStringRef replacement = Value<CFStringRef>(dictionary, "ReplaceString", CFStringGetTypeID()))
        entry.replacement = Characters(replacement);
    if (CFDateRef date = Value<CFDateRef>(dictionary, "SearchDate", CFDateGetTypeID()))
        entry.date = CFDateGetAbsoluteTime(date);
    entry.grep = Flag(dictionary, "GrepEnabled");
    entry.wrapAround = Flag(dictionary, "WrapAround");
    entry.caseSensitive = Flag(dictionary, "CaseSensitive");
    entry.entireWord = Flag(dictionary, "EntireWord");
    return entry;
}

void Put(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value) {
    CFDictionarySetValue(dictionary, key, value);
}

ObjectRef<CFMutableDictionaryRef> DictionaryFromEntry(const SearchHistoryEntry& entry) {
    auto dictionary = Adopt(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks));
    Put(dictionary, CFSTR("SearchString"), String(entry.search).Get());
    // Leaving the key out keeps "no replacement" apart from "an empty replacement" across a
    // reload. Add depends on the difference when a replacement arrives alone.
    if (entry.replacement)
        Put(dictionary, CFSTR("ReplaceString"), String(*entry.replacement).Get());
    Put(dictionary, CFSTR("SearchDate"), Adopt(CFDateCreate(kCFAllocatorDefault, entry.date)).Get());
    Put(dictionary, CFSTR("GrepEnabled"), entry.grep ? kCFBooleanTrue : kCFBooleanFalse);
    Put(dictionary, CFSTR("WrapAround"), entry.wrapAround ? kCFBooleanTrue : kCFBooleanFalse);
    Put(dictionary, CFSTR("CaseSensitive"), entry.caseSensitive ? kCFBooleanTrue : kCFBooleanFalse);
    Put(dictionary, CFSTR("EntireWord"), entry.entireWord ? kCFBooleanTrue : kCFBooleanFalse);
    return dictionary;
}

}  // namespace

SearchHistory::SearchHistory() {
    auto stored = Adopt(CFPreferencesCopyAppValue(kHistoryKey, kCFPreferencesCurrentApplication));
    // A preference can hold any property list type, so the type is checked before the cast.
    if (!stored || CFGetTypeID(stored.Get()) != CFArrayGetTypeID())
        return;
    auto array = static_cast<CFArrayRef>(stored.Get());
    for (CFIndex index = 0; index < CFArrayGetCount(array); ++index) {
        CFTypeRef element = CFArrayGetValueAtIndex(array, index);
        if (element && CFGetTypeID(element) == CFDictionaryGetTypeID())
            entries_.push_back(EntryFromDictionary(static_cast<CFDictionaryRef>(element)));
    }
}

void SearchHistory::Touch(SearchHistoryEntry& entry, OSType mode, const SearchParameters& current) {
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    // Pushes the date past every entry's, even if the clock stands still or was set back. With a
    // newest date of 500.000 and a clock reading 499.2, the result is 500.001.
    for (const SearchHistoryEntry& other : entries_)
        now = std::max(now, other.date + 0.001);
    entry.date = now;
    entry.grep = (mode == kSearchHistoryCurrentMode ? current.mode : mode) == kSearchModeGrep;
    entry.wrapAround = current.wrapAround;
    entry.caseSensitive = current.caseSensitive;
    entry.entireWord = current.entireWord;
}

void SearchHistory::AddEntry(std::u16string search, const std::u16string* replacement, OSType mode,
                             const SearchParameters& current) {
    // The list is sorted newest first after each change, so the last element is the oldest. Room
    // is made before the insertion: 16 entries become 15, then 16 again.
    if (entries_.size() >= kMaximumEntries)
        entries_.pop_back();
    SearchHistoryEntry entry;
    entry.search = std::move(search);
    if (replacement)
        entry.replacement = *replacement;
    Touch(entry, mode, current);
    entries_.push_back(std::move(entry));
}

OSErr SearchHistory::Add(const std::u16string* search, const std::u16string* replacement, OSType mode,
                         const SearchParameters& current) {
    if (!search && !replacement)
        return paramErr;
    if (search) {
        // Compares exact UTF-16 units, so "Foo" and "foo" are separate entries. The same search
        // can occur with several replacements; the first hit is then the newest of them.
        auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const SearchHistoryEntry& entry) { return entry.search == *search; });
        if (found == entries_.end()) {
            AddEntry(*search, replacement, mode, current);
        } else {
            // A null replacement leaves the one already remembered for this search.
            if (replacement)
                found->replacement = *replacement;
            Touch(*found, mode, current);
        }
    } else if (entries_.empty()) {
        // With no search to go with, the replacement is stored under an empty search string.
        AddEntry(std::u16string(), replacement, mode, current);
    } else if (SearchHistoryEntry& newest = entries_.front(); !newest.replacement) {
        // The newest search had no replacement yet, so it is completed in place instead of being
        // doubled.
        newest.replacement = *replacement;
        Touch(newest, mode, current);
    } else if (*newest.replacement == *replacement) {
        Touch(newest, mode, current);
    } else {
        // A different replacement gets its own entry, and the earlier pair survives. The search
        // text is copied before AddEntry runs, because removing or appending elements there can
        // invalidate the reference to the newest entry.
        AddEntry(std::u16string(newest.search), replacement, mode, current);
    }
    SortAndSave();
    return noErr;
}

void SearchHistory::Enumerate(const std::function<bool(const SearchHistoryEntry&)>& visitor) const {
    for (const SearchHistoryEntry& entry : entries_)
        if (!visitor(entry))
            return;
}

void SearchHistory::SortAndSave() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const SearchHistoryEntry& a, const SearchHistoryEntry& b) { return a.date > b.date; });
    auto array = Adopt(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    for (const SearchHistoryEntry& entry : entries_)
        CFArrayAppendValue(array, DictionaryFromEntry(entry).Get());
    CFPreferencesSetAppValue(kHistoryKey, array.Get(), kCFPreferencesCurrentApplication);
}
