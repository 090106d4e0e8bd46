#pragma once
// XQLanguageMap: the registry of the languages the application knows, one
// record per four-character language code ('null' means no language).
//
// What stands here is the registry itself: registering a language's property
// list as a record, replacing an older module of the same code, and the
// lookups by code and by display name. Finding and loading module bundles,
// and making the module objects that colour and index text, belong to the
// module host; records made here carry no module object yet.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <mutex>

// Keys of a language record.
extern NSString* const kXQLMDisplayName;       // the module's XQLMLanguageDisplayName
extern NSString* const kXQLMLanguageCode;      // the code as four characters
extern NSString* const kXQLMVersionString;     // version text, when one could be formed
extern NSString* const kXQLMSuffixList;        // the module's XQLMSuffixMap, when it has one
extern NSString* const kXQLMModificationDate;  // date of the module file

class XQLanguageMap : public NSObject {
public:
    // The one map (made on first use; any thread).
    static XQLanguageMap* sharedLanguageMap();
    const char* className() const override { return "XQLanguageMap"; }

    // Registers one language from its property list (XQLMLanguageCode,
    // XQLMLanguageDisplayName, XQLMSuffixMap). A code that is not 1 to 4 Mac
    // OS Roman characters is refused with "Invalid languageCode: %@". A code
    // already registered is replaced only by a strictly later date. The
    // version text comes from the bundle's Info.plist, else the date. Answers
    // whether the language was registered.
    bool addLanguagePropertyList(NSDictionary* propertyList, CFBundleRef bundle, NSDate* modificationDate,
                                 NSURL* location);
    // Removes the language of the code (nothing when it is not registered).
    void unloadModule(OSType code);

    NSUInteger count() const;
    // The record of the code (autoreleased), or nil.
    NSDictionary* propertiesForLanguageCode(OSType code) const;
    // The display name of the code (autoreleased), or nil for a code the map
    // does not know ('null' included).
    NSString* languageName(OSType code) const;
    NSDate* modificationDateForLanguageCode(OSType code) const;
    // The code of a display name; 0 when no language has that name.
    OSType languageCodeForLanguageName(NSString* name) const;
    // "version (build)" from the bundle's Info.plist, the version alone, or nil.
    static NSString* languageVersionString(CFBundleRef bundle);

    // The code of a property list's XQLMLanguageCode: 1 to 4 Mac OS Roman
    // characters padded with spaces; 0 for anything else.
    static OSType LanguageCodeOfPropertyList(const NSDictionary* propertyList);

protected:
    XQLanguageMap();
    ~XQLanguageMap() override;

private:
    void unloadModuleLocked(NSString* codeString);

    mutable std::mutex fMutex;
    ObjectRef<NSMutableArray*> fLanguageProperties;      // records, in registration order
    ObjectRef<NSMutableDictionary*> fLanguageToCodeMap;  // display name -> code string
    ObjectRef<NSMutableDictionary*> fLanguagePropertyMap;  // code string -> record
};
