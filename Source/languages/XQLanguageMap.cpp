/*
 * Keeps the registered languages and answers lookups by code, display name and sorted position.
 * Registration turns a property list into a record and a module and enters them in four
 * containers: the ordered record array, the name table, the record table and the module table.
 * These must agree, so they are changed together under fMutex, and unloadModuleLocked takes a
 * language out of all four. Sorted queries wait for background loading first, while lookups by
 * code or name answer from what is registered so far.
 */
#include "languages/XQLanguageMap.h"
#include "languages/XQLanguageColorObserver.h"

#include "CoreFoundation/CFDateFormatter.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "languages/CCodelessLanguageModule.h"
#include "languages/CPlugInLanguageModule.h"

#include <algorithm>

NSString* const kXQLMDisplayName = NSSTR("XQLMDisplayName");
NSString* const kXQLMLanguageCode = NSSTR("XQLMLanguageCode");
NSString* const kXQLMVersionString = NSSTR("XQLMVersionString");
NSString* const kXQLMSuffixList = NSSTR("XQLMSuffixList");
NSString* const kXQLMModificationDate = NSSTR("XQLMModificationDate");

namespace {

NSString* CodeString(OSType code) { return NSStringFourCharCode::stringWithFourCharCode(code); }

// Retains and autoreleases, so a record handed out under the lock stays alive for the caller even
// if another thread unloads the language right afterwards.
template <class T> T* Kept(T* object) { return object ? static_cast<T*>(object->retain()->autorelease()) : nullptr; }

NSString* FormattedDate(NSDate* date) {
    if (!date)
        return nullptr;
    auto locale = Adopt(CFLocaleCopyCurrent());
    auto formatter =
        Adopt(CFDateFormatterCreate(nullptr, locale, kCFDateFormatterMediumStyle, kCFDateFormatterNoStyle));
    // The Create function returns a string this code owns; the autorelease below hands it on
    // without a leak.
    CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter,
                                                                   date->timeIntervalSinceReferenceDate());
    return text ? static_cast<NSString*>(const_cast<NSString*>(text)->autorelease()) : nullptr;
}

}  // namespace

XQLanguageMap::XQLanguageMap()
    : fLanguageProperties(Adopt(new NSMutableArray())), fLanguageToCodeMap(Adopt(new NSMutableDictionary())),
      fLanguagePropertyMap(Adopt(new NSMutableDictionary())), fMappingCache(Adopt(new NSMutableDictionary())) {}

XQLanguageMap::~XQLanguageMap() {
    // Loading works on this map in the background, so the members may not go before the group has
    // emptied. The group is null when loading never started.
    if (fLoadGroup) {
        dispatch_group_wait(fLoadGroup, DISPATCH_TIME_FOREVER);
        dispatch_release(fLoadGroup);
    }
}

XQLanguageMap* XQLanguageMap::sharedLanguageMap() {
    // Initialisation of a local static runs once even when several threads arrive together. Only a
    // pointer is static, so no destructor runs on the map at exit.
    static XQLanguageMap* const map = [] {
        auto* made = new XQLanguageMap();
        made->makeImmortal();
        return made;
    }();
    return map;
}

OSType XQLanguageMap::LanguageCodeOfPropertyList(const NSDictionary* propertyList) {
    auto* text = propertyList ? dynamic_cast<NSString*>(propertyList->objectForKey(NSSTR("XQLMLanguageCode"))) : nullptr;
    if (!text)
        return 0;
    // The buffer is larger than a code so that text that is too long shows itself: "Python" fills
    // 6 bytes and is refused, where a 4-byte buffer would have cut it to "Pyth". Empty text gives
    // 0 bytes and is refused too.
    UInt8 bytes[8] = {};
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, text->length()), kCFStringEncodingMacRoman, 0, false, bytes, sizeof bytes,
                     &used);
    if (used < 1 || used > 4)
        return 0;
    // Short codes are padded on the right: "C++" becomes 'C++ ', or 0x432B2B20, with the first
    // character in the highest byte.
    for (CFIndex i = used; i < 4; ++i)
        bytes[i] = ' ';
    return (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | OSType(bytes[3]);
}

NSString* XQLanguageMap::languageVersionString(CFBundleRef bundle) {
    if (!bundle)
        return nullptr;
    // Takes the first key that holds a string; a value of another type is passed over like a
    // missing one.
    auto read = [bundle](const char* first, const char* second) -> NSString* {
        for (const char* key : {first, second}) {
            auto name = Adopt(CFStringCreateWithUTF8(key));
            auto* value =
                dynamic_cast<NSString*>(bundle->objectForInfoDictionaryKey(const_cast<NSString*>(name.Get())));
            if (value)
                return value;
        }
        return nullptr;
    };
    NSString* version = read("com.orvane.MarketingVersion", "CFBundleShortVersionString");
    NSString* build = read("com.orvane.ProductBuildNumber", "CFBundleVersion");
    // A version "4.2" with build "118" gives "4.2 (118)".
    if (build)
        return NSString::stringWithFormat(NSSTR("%@ (%@)"), version, build);
    return version;
}

bool XQLanguageMap::addLanguagePropertyList(NSDictionary* propertyList, CFBundleRef bundle, NSDate* modificationDate,
                                            NSURL* location) {
    // Passes no entry function, which together with a null bundle lets a list with "Language
    // Features" become a codeless module.
    return addLanguagePropertyList(propertyList, bundle, nullptr, modificationDate, location);
}

bool XQLanguageMap::addLanguagePropertyList(NSDictionary* propertyList, CFBundleRef bundle, XQLMEntryPoint entry,
                                            NSDate* modificationDate, NSURL*) {
    if (!propertyList)
        return false;
    OSType code = LanguageCodeOfPropertyList(propertyList);
    if (code == 0) {
        NSLog(NSSTR("Invalid languageCode: %@"), propertyList->objectForKey(NSSTR("XQLMLanguageCode")));
        return false;
    }
    NSString* codeString = CodeString(code);
    // A missing date counts as the oldest possible, so an undated module can fill a free code but
    // does not displace a dated one.
    NSDate* date = modificationDate ? modificationDate : NSDate::distantPast();
    auto* displayName = dynamic_cast<NSString*>(propertyList->objectForKey(NSSTR("XQLMLanguageDisplayName")));
    NSString* version = languageVersionString(bundle);
    if (!version)
        version = FormattedDate(date);

    NSMutableDictionary* record = NSMutableDictionary::dictionary();
    if (displayName)
        record->setObject(displayName, kXQLMDisplayName);
    record->setObject(codeString, kXQLMLanguageCode);
    if (version)
        record->setObject(version, kXQLMVersionString);
    if (id suffixes = propertyList->objectForKey(NSSTR("XQLMSuffixMap")))
        record->setObject(suffixes, kXQLMSuffixList);
    record->setObject(date, kXQLMModificationDate);

    // The record is built before the lock is taken; from here on the containers change as one step
    // for other threads. The mutex is recursive, so a map lookup made on this thread during
    // SendInit can lock it again.
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (auto* existing = dynamic_cast<NSDictionary*>(fLanguagePropertyMap->objectForKey(codeString))) {
        auto* registered = dynamic_cast<NSDate*>(existing->objectForKey(kXQLMModificationDate));
        // An equal date is refused as well, so of two copies with the same date the one registered
        // first stays.
        if (registered && date->compare(registered) != NSOrderedDescending)
            return false;
        // Storing under the same code would replace the table entries but leave the old record in
        // the array and its display name in the name table. The replacement joins the end of the
        // registration order.
        unloadModuleLocked(codeString);
    }
    if (displayName)
        fLanguageToCodeMap->setObject(codeString, displayName);
    fLanguageProperties->addObject(record);
    fLanguagePropertyMap->setObject(record, codeString);
    // Creates an empty slot for the code; the reference stays valid while the module is built, as
    // std::map does not move its elements.
    auto& module = fModules[code];
    // An entry function or a bundle always leads to a plug-in module, even when the list has
    // "Language Features".
    if (!entry && !bundle && propertyList->objectForKey(NSSTR("Language Features")))
        module = std::make_unique<CCodelessLanguageModule>(propertyList);
    else
        module = std::make_unique<CPlugInLanguageModule>(code, entry, propertyList, bundle);
    // Sent last, so that lookups made during the init message already find the language.
    module->SendInit();
    return true;
}

// The caller must hold fMutex. An unknown code changes nothing.
void XQLanguageMap::unloadModuleLocked(NSString* codeString) {
    auto* record = dynamic_cast<NSDictionary*>(fLanguagePropertyMap->objectForKey(codeString));
    if (!record)
        return;
    // The name has to be read from the record while the record is still registered; a language
    // without a display name was never in this table.
    if (id name = record->objectForKey(kXQLMDisplayName))
        fLanguageToCodeMap->removeObjectForKey(name);
    for (NSUInteger i = 0; i < fLanguageProperties->count(); ++i) {
        auto* candidate = static_cast<NSDictionary*>(fLanguageProperties->objectAtIndex(i));
        if (codeString->isEqual(candidate->objectForKey(kXQLMLanguageCode))) {
            fLanguageProperties->removeObjectAtIndex(i);
            // One match is enough, since registration removes the old record of a code before
            // adding another.
            break;
        }
    }
    fLanguagePropertyMap->removeObjectForKey(codeString);
    // Destroys the module, so pointers obtained earlier from moduleForCode or modulesInOrder are
    // dead after this.
    fModules.erase(NSStringFourCharCode::fourCharCode(codeString));
}

void XQLanguageMap::unloadModule(OSType code) {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    unloadModuleLocked(CodeString(code));
}

NSUInteger XQLanguageMap::count() const {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fLanguageProperties->count();
}

NSDictionary* XQLanguageMap::propertiesForLanguageCode(OSType code) const {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return Kept(dynamic_cast<NSDictionary*>(fLanguagePropertyMap->objectForKey(CodeString(code))));
}

NSString* XQLanguageMap::languageName(OSType code) const {
    // The record comes back autoreleased, so it can be read here after the lock has been given up.
    NSDictionary* record = propertiesForLanguageCode(code);
    return record ? dynamic_cast<NSString*>(record->objectForKey(kXQLMDisplayName)) : nullptr;
}

NSDate* XQLanguageMap::modificationDateForLanguageCode(OSType code) const {
    NSDictionary* record = propertiesForLanguageCode(code);
    return record ? dynamic_cast<NSDate*>(record->objectForKey(kXQLMModificationDate)) : nullptr;
}

OSType XQLanguageMap::languageCodeForLanguageName(NSString* name) const {
    if (!name)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // The table holds code strings rather than numbers, hence the conversion. The name must match
    // exactly, including case.
    return NSStringFourCharCode::fourCharCode(dynamic_cast<NSString*>(fLanguageToCodeMap->objectForKey(name)));
}

// The lock covers the search, not the use of the result: the pointer is good until the language is
// unloaded or replaced.
CPlugInLanguageModule* XQLanguageMap::moduleForCode(OSType code) const {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto found = fModules.find(code);
    return found == fModules.end() ? nullptr : found->second.get();
}

std::vector<CPlugInLanguageModule*> XQLanguageMap::modulesInOrder() const {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::vector<CPlugInLanguageModule*> modules;
    // Walks the record array because fModules is sorted by code: with 'ObjC' registered before
    // 'C++ ', the table would give 'C++ ' first, the array keeps 'ObjC' first.
    for (NSUInteger i = 0; i < fLanguageProperties->count(); ++i) {
        auto* record = static_cast<NSDictionary*>(fLanguageProperties->objectAtIndex(i));
        auto* codeString = dynamic_cast<NSString*>(record->objectForKey(kXQLMLanguageCode));
        OSType code = NSStringFourCharCode::fourCharCode(codeString);
        if (auto found = fModules.find(code); found != fModules.end())
            modules.push_back(found->second.get());
    }
    return modules;
}

CPlugInLanguageModule* XQLanguageMap::moduleForFileName(NSString* name) {
    return moduleForCode(languageCodeForFileName(name));
}

NSArray* XQLanguageMap::propertiesInDisplayNameOrder() const {
    // Must come before the lock: registration needs fMutex, so waiting for the load while holding
    // it would never end.
    waitForLoad();
    std::vector<NSDictionary*> records;
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        for (NSUInteger i = 0; i < fLanguageProperties->count(); ++i)
            records.push_back(static_cast<NSDictionary*>(fLanguageProperties->objectAtIndex(i)));
    }
    auto nameOf = [](NSDictionary* record) {
        auto* name = dynamic_cast<NSString*>(record->objectForKey(kXQLMDisplayName));
        // Records without a display name compare as empty text and so sort to the front.
        return name ? name : NSString::string();
    };
    // The comparison reads digits as numbers, putting "Lang 2" before "Lang 10". The stable sort
    // keeps equal names in registration order.
    std::stable_sort(records.begin(), records.end(), [&](NSDictionary* a, NSDictionary* b) {
        return nameOf(a)->localizedStandardCompare(nameOf(b)) == NSOrderedAscending;
    });
    NSMutableArray* sorted = NSMutableArray::array();
    for (NSDictionary* record : records)
        sorted->addObject(record);
    return sorted;
}

NSString* XQLanguageMap::nameAtIndex(NSUInteger index) const {
    // The order is worked out afresh on each call, so an index is good only until a language is
    // added or removed.
    NSArray* sorted = propertiesInDisplayNameOrder();
    if (index >= sorted->count())
        return nullptr;
    auto* record = static_cast<NSDictionary*>(sorted->objectAtIndex(index));
    return dynamic_cast<NSString*>(record->objectForKey(kXQLMDisplayName));
}

OSType XQLanguageMap::languageCodeAtIndex(NSUInteger index) const {
    NSArray* sorted = propertiesInDisplayNameOrder();
    // The backslash stops the last two question marks and the closing quote from being read as a
    // trigraph where those are enabled; the value is still four question marks, 0x3F3F3F3F.
    if (index >= sorted->count())
        return '???\?';
    auto* record = static_cast<NSDictionary*>(sorted->objectAtIndex(index));
    auto* code = dynamic_cast<NSString*>(record->objectForKey(kXQLMLanguageCode));
    return code ? NSStringFourCharCode::fourCharCode(code) : OSType('???\?');
}
