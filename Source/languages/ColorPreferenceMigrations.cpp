/*
 * Carries old colour settings over to run kinds in two independent passes, one over the user
 * defaults and one over the scheme files in the support folder. The defaults pass looks up each
 * old key in a fixed table and is guarded by a stored format version. The file pass keeps no such
 * mark: a readable converted file beside the old one is what stops it from converting again. Key
 * conversion inside the files is left to ConvertColorSchemeDictionary.
 */
#include "languages/ColorPreferenceMigrations.h"

#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSFileManager.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSString-XQExtensions.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"

#include <utility>

namespace {

NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

NSString* Text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// The old per-element colour keys and the run kinds that replaced them.
const std::pair<const char*, const char*> kRunKindsOfOldColorKeys[] = {
    {"ForegroundColor", "com.orvane.xqlm.code"},
    {"KeywordsColor", "com.orvane.xqlm.keyword"},
    {"PredefinedNamesColor", "com.orvane.xqlm.predefined-symbol"},
    {"CommentsColor", "com.orvane.xqlm.comment"},
    {"StringColor", "com.orvane.xqlm.string"},
    {"NumericConstantColor", "com.orvane.xqlm.number"},
    {"CtagsIdentifierColor", "com.orvane.xqlm.indexed-symbol"},
    {"PythonDecoratorColor", "com.orvane.xqlm.Pyth.decorator"},
    {"HTMLTagColor", "com.orvane.xqlm.sgml-tag"},
    {"HTMLAnchorColor", "com.orvane.xqlm.html.anchor"},
    {"HTMLProcessingDirectiveColor", "com.orvane.xqlm.xml-pi"},
    {"HTMLImageColor", "com.orvane.xqlm.html.image"},
    {"HTMLAttributeNameColor", "com.orvane.xqlm.html.attribute-name"},
    {"HTMLAttributeValueColor", "com.orvane.xqlm.html.attribute-value"},
    {"VariablesColor", "com.orvane.xqlm.variable"},
};

}  // namespace

// A version that was never stored reads as 0, so the migration runs. Values are copied unchanged,
// and old keys without a value are skipped. A value already stored under a new colour key is
// overwritten when its old key has one.
void MigrateColorPreferencesToRunKinds() {
    NSUserDefaults* defaults = Defaults();
    if (defaults->integerForKey(NSSTR("ColorSchemeFormatVersion")) >= 3)
        return;
    NSMutableDictionary* converted = NSMutableDictionary::dictionary();
    for (auto [oldKey, runKind] : kRunKindsOfOldColorKeys)
        if (NSObject* value = defaults->objectForKey(Text(oldKey)))
            converted->setObject(value, RunKindColorKey(Text(runKind)));
    for (auto [key, value] : *converted)
        defaults->setObject(value, static_cast<NSString*>(key));
    // Written last: if the process ends during the copying, the version is still below 3 and the
    // next start repeats the work.
    defaults->setInteger(3, NSSTR("ColorSchemeFormatVersion"));
}

void ConvertOldColorSchemeFiles() {
    NSURL* folder = CPrefManager::SupportItemURL(NSSTR("Color Schemes"), true);
    NSArray* items = folder ? NSFileManager::defaultManager()->contentsOfDirectoryAtURL(
                                  folder, nullptr,
                                  NSDirectoryEnumerationSkipsSubdirectoryDescendants |
                                      NSDirectoryEnumerationSkipsHiddenFiles,
                                  nullptr)
                            : nullptr;
    if (!items)
        return;
    for (NSURL* item : NSArrayItems<NSURL>(items)) {
        NSString* name = item->lastPathComponent();
        // This comparison ignores case, so "factory defaults.xqcolors" is passed over too.
        if (name->localizedStandardCompare(NSSTR("Factory Defaults.xqcolors")) == NSOrderedSame ||
            !XQExtensions::hasPathExtension(name, NSSTR("xqcolors")))
            continue;
        // "Night.xqcolors" becomes "Night.xqColorScheme" in the same folder.
        NSURL* newURL = item->URLByDeletingPathExtension()->URLByAppendingPathExtension(NSSTR("xqColorScheme"));
        NSString* newPath = newURL->path();
        // A null dictionary can mean a missing file or an unreadable one. The existence test that
        // follows tells the two apart, so the order of these checks matters.
        if (NSDictionary::dictionaryWithContentsOfFile(newPath))
            continue;
        if (NSFileManager::defaultManager()->fileExistsAtPath(newPath)) {
            // Something the user has is there already; it is not replaced.
            NSLog(NSSTR("Warning: %@ cannot be read as a colour scheme; %@ is not converted over it."), newPath, name);
            continue;
        }
        NSDictionary* oldScheme = NSDictionary::dictionaryWithContentsOfFile(item->path());
        if (!oldScheme)
            oldScheme = NSDictionary::dictionary();
        NSObject* version = oldScheme->objectForKey(NSSTR("ColorSchemeFormatVersion"));
        // The version may be stored as a number or as text, so 2 and "2" both lead to conversion.
        // A missing version stays 0 and is converted as well.
        int versionNumber = 0;
        if (auto* number = dynamic_cast<NSNumber*>(version))
            versionNumber = number->intValue();
        else if (auto* string = dynamic_cast<NSString*>(version))
            versionNumber = string->intValue();
        if (versionNumber >= 3)
            continue;
        // Not consulted afterwards: a scheme whose keys all stay as they are still needs its copy
        // under the new extension.
        bool changed = false;
        NSDictionary* converted = ConvertColorSchemeDictionary(oldScheme, &changed);
        // The file is written atomically. A partly written one would be unreadable and would block
        // conversion on later runs through the existence test above.
        if (converted && !converted->writeToFile(newPath, true))
            NSLog(NSSTR("Warning: the converted colour scheme %@ could not be written."), newPath);
    }
}
