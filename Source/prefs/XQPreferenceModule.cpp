/*
 * Turns a list of configuration dictionaries into preference panes and manages the factory values
 * behind them. Two process-wide tables, one of classes and one of view builders, are filled by
 * registration and searched by the names in a configuration, so registration has to come before
 * the lookups that depend on it. The class side walks the enabled configurations, merges the
 * defaults of each and registers them, or removes the user's values for the same keys. An instance
 * keeps a copy of its configuration, builds its view at the first request and goes back to the
 * merged defaults when the user confirms a reset.
 */
#include "prefs/XQPreferenceModule.h"

#include "AppKit/NSAlert.h"
#include "AppKit/NSWindow.h"
#include "AudioToolbox/AudioServices.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Help/AppleHelp.h"

#include <map>
#include <set>
#include <string>

namespace {

constexpr CGFloat kIconSide = 32;

// Declared ahead because kBaseClass needs its address while its body needs kBaseClass.
XQPreferenceModule* MakeBaseModule(NSDictionary* configuration);

// A module keeps a reference to its descriptor, not a copy, so this one has to exist as long as
// the modules made from it.
const XQPreferenceModuleClass kBaseClass = {"XQPreferenceModule", nullptr, nullptr, MakeBaseModule};

XQPreferenceModule* MakeBaseModule(NSDictionary* configuration) {
    return new XQPreferenceModule(kBaseClass, configuration);
}

// The table is created at the first call, already holding the base class, so registration works
// even during static initialization. Map entries keep their address when others are added, which
// the pointers from moduleClassNamed and the references in modules rely on.
std::map<std::string, XQPreferenceModuleClass>& ModuleClasses() {
    static std::map<std::string, XQPreferenceModuleClass> classes{{kBaseClass.name, kBaseClass}};
    return classes;
}

std::map<std::string, XQPreferenceModuleInterface>& Interfaces() {
    static std::map<std::string, XQPreferenceModuleInterface> interfaces;
    return interfaces;
}

// Null becomes the empty string, so the result can serve as a map key without a check.
std::string UTF8(const NSString* text) { return text ? CFStringGetUTF8(text) : std::string(); }

// A value of another type counts as absent: a Name stored as a number gives null.
NSString* StringValue(const NSDictionary* dictionary, const char* key) {
    auto* name = NSString::stringWithUTF8String(key);
    return dictionary ? dynamic_cast<NSString*>(dictionary->objectForKey(name)) : nullptr;
}

// A missing flag, or a value that is not an NSNumber, leaves the module enabled.
bool IsDisabled(const NSDictionary* configuration) {
    auto* flag = dynamic_cast<NSNumber*>(configuration->objectForKey(NSSTR("Disabled")));
    return flag && flag->boolValue();
}

NSString* DefaultsNameOf(const NSDictionary* configuration) {
    NSString* name = StringValue(configuration, "DefaultsDictionaryName");
    return name ? name : StringValue(configuration, "Identifier");
}

// The class a configuration names (the base without PrincipalClass), null when none.
const XQPreferenceModuleClass* ClassOf(const NSDictionary* configuration) {
    // Only an absent or non-string PrincipalClass falls back to the base; the name of an
    // unregistered class gives null. The lookup also runs the class's set-up if that is still
    // pending.
    NSString* name = StringValue(configuration, "PrincipalClass");
    return XQPreferenceModule::moduleClassNamed(name ? name : NSSTR("XQPreferenceModule"));
}

// Every enabled module's configuration dictionary, in order.
template <class Visit> void ForEachEnabledModule(Visit visit) {
    NSArray* modules = XQPreferenceModule::modulesConfigurationArray();
    for (NSUInteger i = 0; i < modules->count(); ++i) {
        auto* configuration = dynamic_cast<NSDictionary*>(modules->objectAtIndex(i));
        if (configuration && !IsDisabled(configuration))
            visit(configuration);
    }
}

// Asks classDefaults again on each use, so a reset covers the keys the class names at that moment.
NSDictionary* DefaultsOfModule(const NSDictionary* configuration, const XQPreferenceModuleClass& moduleClass) {
    NSDictionary* own = moduleClass.classDefaults ? moduleClass.classDefaults() : nullptr;
    return XQPreferenceModule::moduleDefaults(DefaultsNameOf(configuration), own);
}

NSString* ApplicationName() {
    auto* name = dynamic_cast<NSString*>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NSSTR("CFBundleName")));
    return name ? name : NSSTR("Quillet");
}

}  // namespace

// --- Class side --------------------------------------------------------------------------------

NSDictionary* XQPreferenceModule::moduleDefaults(NSString* name, const NSDictionary* classDefaults) {
    NSString* path = name ? NSBundle::mainBundle()->pathForResource(name, NSSTR("defaults")) : nullptr;
    NSDictionary* fileDefaults = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
    // Without class defaults the file's dictionary is returned as it is, null included.
    if (!classDefaults)
        return fileDefaults;
    NSMutableDictionary* merged = NSMutableDictionary::dictionary();
    if (fileDefaults)
        merged->addEntriesFromDictionary(fileDefaults);
    // Added second because a later entry replaces an earlier one: with 1 from the file and 2 from
    // the class under the same key, the result holds 2.
    merged->addEntriesFromDictionary(classDefaults);
    return merged;
}

// The registration domain is not saved and is searched last, so this has to run at each launch and
// does not override a value the user stored.
void XQPreferenceModule::registerDefaults(const NSDictionary* defaults) {
    if (defaults)
        NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

void XQPreferenceModule::registerApplicationDefaults() {
    for (NSString* name : {NSSTR("XQInvisiblePreferences"), NSSTR("XQExpertPreferences"),
                           NSSTR("XQDialogInitialStates"), NSSTR("HTMLDialogPreferences")})
        registerDefaults(moduleDefaults(name));
}

void XQPreferenceModule::resetToDefaults(const NSDictionary* defaults) {
    if (!defaults)
        return;
    NSUserDefaults* userDefaults = NSUserDefaults::standardUserDefaults();
    // Only the keys matter. Removing the user's value, instead of writing the factory one over it,
    // lets a later change of the registered default show through.
    for (auto [key, value] : *defaults) {
        (void)value;
        if (auto* name = dynamic_cast<NSString*>(key))
            userDefaults->removeObjectForKey(name);
    }
}

NSArray* XQPreferenceModule::readModulesConfigurationArray() {
    NSString* path = NSBundle::mainBundle()->pathForResource(NSSTR("QLPreferencesConfiguration"), NSSTR("plist"));
    NSArray* modules = path ? NSArray::arrayWithContentsOfFile(path) : nullptr;
    return modules ? modules : NSArray::array();
}

NSArray* XQPreferenceModule::modulesConfigurationArray() {
    // Retained because the array read is autoreleased and would otherwise go with its pool.
    static XQRetained<NSArray> kept = XQRetain(readModulesConfigurationArray());
    return kept.get();
}

namespace {

// A stored value (+1), released with the holder.
class StoredValue {
public:
    // Takes over the caller's reference without retaining, so it must be given the result of a
    // Copy call; null is allowed.
    explicit StoredValue(CFPropertyListRef value) : fValue(value) {}
    ~StoredValue() {
        if (fValue)
            CFRelease(fValue);
    }
    // A copy would release the same reference twice.
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;
    CFPropertyListRef Get() const { return fValue; }

private:
    CFPropertyListRef fValue;
};

// Numbers and booleans are one kind of value; every other type its own.
CFTypeID ValueKind(CFTypeRef value) {
    // A flag may be stored as true or as 1; treating both as numbers keeps either from being taken
    // for a mistyped value.
    const CFTypeID type = CFGetTypeID(value);
    return type == CFBooleanGetTypeID() ? CFNumberGetTypeID() : type;
}

const char* KindName(CFTypeRef value) {
    const CFTypeID kind = ValueKind(value);
    if (kind == CFNumberGetTypeID())
        return "number";
    if (kind == CFStringGetTypeID())
        return "string";
    if (kind == CFDictionaryGetTypeID())
        return "dictionary";
    if (kind == CFArrayGetTypeID())
        return "array";
    if (kind == CFDataGetTypeID())
        return "data";
    return "value of another type";
}

}  // namespace

size_t XQPreferenceModule::ignoreMistypedValues(const NSDictionary* defaults) {
    if (!defaults)
        return 0;
    size_t ignored = 0;
    for (auto [key, factory] : *defaults) {
        auto* name = dynamic_cast<NSString*>(key);
        if (!name || !factory)
            continue;
        // Only the kind is compared, not the content: where the factory value is the number 3, a
        // stored string "3" is removed, while a stored 7 or true stays.
        const StoredValue stored(CFPreferencesCopyAppValue(name, kCFPreferencesCurrentApplication));
        if (!stored.Get() || ValueKind(stored.Get()) == ValueKind(factory))
            continue;
        NSLog(NSSTR("The stored preference \"%@\" is a %s where a %s belongs; it is ignored and the factory value "
                    "applies."),
              name, KindName(stored.Get()), KindName(factory));
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(name);
        ++ignored;
    }
    return ignored;
}

void XQPreferenceModule::registerDefaultsForAllModules() {
    ForEachEnabledModule([](NSDictionary* configuration) {
        if (const XQPreferenceModuleClass* moduleClass = ClassOf(configuration)) {
            NSDictionary* defaults = DefaultsOfModule(configuration, *moduleClass);
            registerDefaults(defaults);
            // Comes after the registration, so that once a mistyped value is removed the factory
            // value is already there to be read.
            ignoreMistypedValues(defaults);
        } else {
            // An unknown class does not stop the walk; the modules after it are still registered.
            NSLog(NSSTR("Couldn't determine class when loading preferences module for config: %@"), configuration);
        }
    });
}

// Disabled modules keep the user's values, since the walk passes over them.
void XQPreferenceModule::resetToDefaultsForAllModules() {
    ForEachEnabledModule([](NSDictionary* configuration) {
        if (const XQPreferenceModuleClass* moduleClass = ClassOf(configuration))
            resetToDefaults(DefaultsOfModule(configuration, *moduleClass));
    });
}

void XQPreferenceModule::registerModuleClass(const XQPreferenceModuleClass& moduleClass) {
    // A descriptor without a name or a maker is dropped, so make can be called later without a
    // check. A known name is overwritten in place, so pointers already handed out show the new
    // contents.
    if (moduleClass.name && moduleClass.make)
        ModuleClasses()[moduleClass.name] = moduleClass;
}

const XQPreferenceModuleClass* XQPreferenceModule::moduleClassNamed(NSString* name) {
    auto found = ModuleClasses().find(UTF8(name));
    if (found == ModuleClasses().end())
        return nullptr;
    static std::set<std::string> initialized;
    // The name enters the set before initialize runs, so a lookup of the same class from inside
    // the set-up returns at once instead of running it again.
    if (found->second.initialize && initialized.insert(found->first).second)
        found->second.initialize();
    return &found->second;
}

void XQPreferenceModule::registerInterface(NSString* nibName, XQPreferenceModuleInterface interface) {
    // A null name is dropped; filed under the empty string, the builder would be found by modules
    // that have no NibName.
    if (nibName && interface)
        Interfaces()[UTF8(nibName)] = interface;
}

XQPreferenceModule* XQPreferenceModule::preferenceModuleWithConfigurationDictionary(NSDictionary* configuration) {
    const XQPreferenceModuleClass* moduleClass = configuration ? ClassOf(configuration) : nullptr;
    if (!moduleClass) {
        NSLog(NSSTR("Couldn't determine class when loading preferences module for config: %@"), configuration);
        return nullptr;
    }
    // Only the presence of the name is tested here; whether a builder is registered under it turns
    // out in view().
    if (!StringValue(configuration, "NibName")) {
        NSLog(NSSTR("Nib name missing from preference module configuration."));
        return nullptr;
    }
    return moduleClass->make(configuration);
}

// --- Instance side -----------------------------------------------------------------------------

XQPreferenceModule::XQPreferenceModule(const XQPreferenceModuleClass& moduleClass, NSDictionary* configuration)
    : fClass(moduleClass),
      fConfiguration(static_cast<NSDictionary*>((configuration ? configuration : NSDictionary::dictionary())->copy())) {}

// Balances the single installObservers call that moduleDidInstallView makes.
XQPreferenceModule::~XQPreferenceModule() {
    if (fDidRegisterObservers)
        removeObservers();
}

NSString* XQPreferenceModule::identifier() const { return StringValue(configuration(), "Identifier"); }
NSString* XQPreferenceModule::name() const { return StringValue(configuration(), "Name"); }
NSString* XQPreferenceModule::nibName() const { return StringValue(configuration(), "NibName"); }
NSString* XQPreferenceModule::helpAnchorString() const { return StringValue(configuration(), "HelpAnchor"); }
NSString* XQPreferenceModule::helpQueryString() const { return StringValue(configuration(), "HelpQueryString"); }
NSArray* XQPreferenceModule::keywords() const {
    return dynamic_cast<NSArray*>(configuration()->objectForKey(NSSTR("Keywords")));
}
NSString* XQPreferenceModule::defaultsDictionaryName() const { return DefaultsNameOf(configuration()); }

NSImage* XQPreferenceModule::image() const {
    NSString* icon = StringValue(configuration(), "Icon");
    NSImage* named = icon ? NSImage::imageNamed(icon) : nullptr;
    if (!named)
        return nullptr;
    // imageNamed hands out a shared image, so the size is set on a copy; resizing the original
    // would change it for its other users.
    auto* sized = static_cast<NSImage*>(named->copy()->autorelease());
    sized->setSize(NSMakeSize(kIconSide, kIconSide));
    return sized;
}

bool XQPreferenceModule::passesFilter(NSArray* terms) const {
    NSArray* words = keywords();
    if (!words)
        return false;
    NSCharacterSet* blank = NSCharacterSet::whitespaceCharacterSet();
    // The terms must all meet in one keyword: "tab" and "width" match the keyword "tab width", but
    // not the separate keywords "tab" and "width".
    for (NSUInteger k = 0; k < words->count(); ++k) {
        auto* keyword = dynamic_cast<NSString*>(words->objectAtIndex(k));
        if (!keyword)
            continue;
        // Stays true when no term counts, so an empty filter passes a module that has at least one
        // string keyword.
        bool containsAll = true;
        for (NSUInteger t = 0; t < terms->count() && containsAll; ++t) {
            auto* term = dynamic_cast<NSString*>(terms->objectAtIndex(t));
            // Trimming only decides whether the term is blank; the search uses it untrimmed, so "
            // tab" needs the space in the keyword too.
            if (term && term->stringByTrimmingCharactersInSet(blank)->length() != 0)
                containsAll = keyword->containsString(term);
        }
        if (containsAll)
            return true;
    }
    return false;
}

NSView* XQPreferenceModule::view() {
    if (fView)
        return fView.get();
    auto found = Interfaces().find(UTF8(nibName()));
    if (found == Interfaces().end()) {
        // The lookup is repeated on later calls, so an interface registered in the meantime is
        // still found; only the message is limited to once.
        if (!fInterfaceMissingLogged)
            NSLog(NSSTR("No interface named %@ for the preferences module %@."), nibName(), identifier());
        fInterfaceMissingLogged = true;
        return nullptr;
    }
    // The builder's reference passes to fView without another retain. It is stored before
    // viewDidLoad runs, so a subclass can call view() there without building a second one.
    fView.reset(found->second(this));
    if (fView)
        viewDidLoad();
    return fView.get();
}

// Two nested calls answer true (0 to 1) and false (1 to 2); the matching removals answer false (2
// to 1) and true (1 to 0), so only the outer pair does real work.
bool XQPreferenceModule::installObservers() { return fObserverRegisterCount++ == 0; }

bool XQPreferenceModule::removeObservers() {
    // Keeps an unmatched removal from driving the count to -1, where the next install would answer
    // false.
    if (fObserverRegisterCount <= 0)
        return false;
    return fObserverRegisterCount-- == 1;
}

void XQPreferenceModule::moduleDidInstallView() {
    fViewIsInstalled = true;
    // Observers go in at the first showing and stay while the view is hidden; the flag keeps later
    // showings from raising the count again.
    if (!fDidRegisterObservers) {
        fDidRegisterObservers = true;
        installObservers();
    }
}

void XQPreferenceModule::moduleDidRemoveView() { fViewIsInstalled = false; }

void XQPreferenceModule::resetToDefaults() {
    // Reads fView instead of calling view(), so that asking for a reset does not build the
    // interface.
    NSWindow* window = fView ? fView->window() : nullptr;
    NSString* message = NSString::stringWithFormat(
        NSSTR("%@ will restore your settings for \u201C%@\u201D to factory defaults."), ApplicationName(),
        name() ? name() : NSSTR(""));
    auto alert = XQRetained<NSAlert>(new NSAlert);
    alert->setMessageText(NSSTR("Discard custom settings?"));
    alert->setInformativeText(message);
    // The button added first is the one that answers NSAlertFirstButtonReturn; swapping the two
    // would make Cancel reset the settings.
    alert->addButtonWithTitle(NSSTR("Restore Defaults"));
    alert->addButtonWithTitle(NSSTR("Cancel"));
    // A sheet answers after this method has returned, so the module holds itself until then. The
    // modal path runs the same lambda, which keeps the retain balanced there too.
    retain();
    auto ended = [this](NSModalResponse answer) {
        if (answer == NSAlertFirstButtonReturn)
            didConfirmReset();
        // Has to come last, since it may destroy the module.
        release();
    };
    if (window)
        alert->beginSheetModalForWindow(window->windowRef(), ended);
    else
        ended(alert->runModal());
}

void XQPreferenceModule::resetModuleDefaultsNow() {
    // The argument selects the static overload, which removes the keys without asking. Without a
    // defaults name nothing is reset, the class's own defaults included.
    if (NSString* defaultsName = defaultsDictionaryName())
        resetToDefaults(moduleDefaults(defaultsName, fClass.classDefaults ? fClass.classDefaults() : nullptr));
}

void XQPreferenceModule::showModuleHelp() {
    auto* book = dynamic_cast<NSString*>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NSSTR("CFBundleHelpBookName")));
    // The anchors of the panes are on the book's preferences page.
    if (NSString* anchor = helpAnchorString(); anchor && book && AHGotoPage(book, NSSTR("preferences.html"), anchor) == noErr)
        return;
    // The common answer when the anchor or the book is missing or the page cannot be opened.
    AudioServicesPlayAlertSound(kSystemSoundID_UserPreferredAlert);
}

void StoreWrapModePreference(NSString* key, OSType mode) {
    // These numbers are what is saved, so changing one would give preferences already stored
    // another meaning.
    NSInteger stored = mode == 'WrCh' ? 3 : mode == 'WrWn' ? 2 : 1;
    NSUserDefaults::standardUserDefaults()->setInteger(stored, key);
}
