/*
 * Builds font modules from small static records, each naming a class, a preference key and a
 * factory-font function. Templates turn a record into the plain functions that a module class
 * needs for its defaults, set-up and creation. Factory defaults are computed once per kind and
 * cached, while set-up drops a stored font that can no longer be made. An instance binds its well
 * to the key when the view loads, and has the key observed between installObservers and
 * removeObservers.
 */
#include "prefs/window/XQFontPreferenceModule.h"

#include "Foundation/NSUserDefaults.h"
#include "CoreFoundation/NSLog.h"
#include "Graphics/NSFont.h"
#include "prefs/window/XQFontWell.h"
#include "prefs/window/XQPrefsNotificationConverter.h"

#include <map>
#include <string>

namespace {

// The system font at the small size; where the platform names no family for
// it (as without a desktop), the first installed sans-serif family.
NSFont* SmallSystemFont() {
    NSFont* font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    // A font object alone is not enough here: one with an empty family name also goes to the
    // fallback list.
    if (font && CFStringGetLength(font->familyName()) > 0)
        return font;
    return XQFontPreferenceModule::FirstInstalledFont({"DejaVu Sans", "Liberation Sans", "Nimbus Sans"},
                                                      NSFont::smallSystemFontSize(), true);
}
NSFont* EditorFont() { return XQFontPreferenceModule::FirstInstalledFont({"Menlo", "DejaVu Sans Mono"}, 12, true); }
NSFont* PrintingFont() {
    return XQFontPreferenceModule::FirstInstalledFont({"Courier", "Courier New", "Liberation Mono"}, 10, true);
}

// The kind is a template argument, not a parameter, so each instantiation is a function of its own
// that needs no context and fits the class record's function pointers.
template <const XQFontModuleKind& (*Kind)()> NSDictionary* KindDefaults() {
    return XQFontPreferenceModule::ClassDefaults(Kind());
}
template <const XQFontModuleKind& (*Kind)()> void KindInitialize() {
    XQFontPreferenceModule::ValidateStoredFont(Kind().fontKey);
}
template <const XQFontModuleKind& (*Kind)(), const XQPreferenceModuleClass& (*Class)()>
XQPreferenceModule* MakeKind(NSDictionary* configuration) {
    return new XQFontPreferenceModule(Class(), Kind(), configuration);
}

}  // namespace

const XQFontModuleKind& XQFontPreferenceModule::EditorDefaultsKind() {
    // Built on the first call and kept for the process, so the reference each module holds in
    // fKind stays valid.
    static const XQFontModuleKind kKind = {"XQEditorDefaultsPreferenceModule", NSSTR("XQEditorFont"), EditorFont};
    return kKind;
}
const XQFontModuleKind& XQFontPreferenceModule::PrintingKind() {
    static const XQFontModuleKind kKind = {"XQPrintingPreferenceModule", NSSTR("XQPrintingFont"), PrintingFont};
    return kKind;
}
const XQFontModuleKind& XQFontPreferenceModule::AppearanceKind() {
    static const XQFontModuleKind kKind = {"XQAppearancePreferenceModule", NSSTR("ListDisplayFont"), SmallSystemFont};
    return kKind;
}

const XQPreferenceModuleClass& XQFontPreferenceModule::EditorDefaultsClass() {
    // The record can name its own accessor because MakeKind calls it only when a module is made,
    // after this initialisation has finished.
    static const XQPreferenceModuleClass kClass = {
        "XQEditorDefaultsPreferenceModule", KindDefaults<EditorDefaultsKind>, KindInitialize<EditorDefaultsKind>,
        MakeKind<EditorDefaultsKind, EditorDefaultsClass>};
    return kClass;
}
const XQPreferenceModuleClass& XQFontPreferenceModule::PrintingClass() {
    static const XQPreferenceModuleClass kClass = {"XQPrintingPreferenceModule", KindDefaults<PrintingKind>,
                                                   KindInitialize<PrintingKind>, MakeKind<PrintingKind, PrintingClass>};
    return kClass;
}

// Tries the families in order and takes the first that makes a font. For the editor list without
// Menlo but with DejaVu Sans Mono, the result is DejaVu Sans Mono at 12. When none match,
// fixedPitchLast decides between the user's fixed-pitch font and nil.
NSFont* XQFontPreferenceModule::FirstInstalledFont(std::initializer_list<const char*> families, CGFloat size,
                                                   bool fixedPitchLast) {
    for (const char* family : families)
        if (NSFont* font = NSFont::fontWithName(NSString::stringWithUTF8String(family), size))
            return font;
    return fixedPitchLast ? NSFont::userFixedPitchFontOfSize(size) : nullptr;
}

NSDictionary* XQFontPreferenceModule::ClassDefaults(const XQFontModuleKind& kind) {
    // Made once per kind and kept for the process.
    static std::map<std::string, NSDictionary*> made;
    // The class name is the cache key, so two kinds must not share one. A nil result is cached
    // too, and a kind without a default is not tried again.
    auto found = made.find(kind.className);
    if (found != made.end())
        return found->second;
    NSDictionary* defaults = nullptr;
    NSFont* font = kind.factoryFont ? kind.factoryFont() : nullptr;
    // A nil font transforms to nil, so such a kind gets no dictionary at all rather than an empty
    // one.
    if (NSDictionary* stored = XQFontFromFontDescriptorDataValueTransformer::reverseTransformedValue(font)) {
        NSMutableDictionary* dictionary = NSMutableDictionary::dictionary();
        dictionary->setObject(stored, kind.fontKey);
        defaults = dictionary;
        defaults->retain();  // kept
    }
    made[kind.className] = defaults;
    return defaults;
}

// Returns false both for a missing value and for a usable one; only a value that is present but
// makes no font is removed.
bool XQFontPreferenceModule::ValidateStoredFont(NSString* key) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    NSObject* value = defaults->objectForKey(key);
    if (!value || XQFontFromFontDescriptorDataValueTransformer::fontFromStoredValue(value))
        return false;
    NSLog(NSSTR("The stored font \"%@\" makes no font the system has; the factory font is used instead."), key);
    defaults->removeObjectForKey(key);
    defaults->synchronize();
    return true;
}

XQFontPreferenceModule::XQFontPreferenceModule(const XQPreferenceModuleClass& moduleClass, const XQFontModuleKind& kind,
                                               NSDictionary* configuration)
    : XQPreferenceModule(moduleClass, configuration), fKind(kind) {}

XQFontPreferenceModule::~XQFontPreferenceModule() = default;

void XQFontPreferenceModule::viewDidLoad() {
    // Setting the key binds the well and makes it read the current value at once. A module without
    // a well skips this.
    if (fFontWell)
        fFontWell->setFontUserDefaultsKey(fKind.fontKey);
}

bool XQFontPreferenceModule::installObservers() {
    // The key is observed only when the base reports success, and removeObservers follows the same
    // rule, which keeps the observe and stop calls paired.
    if (!XQPreferenceModule::installObservers())
        return false;
    XQPrefsNotificationConverter::sharedConverter()->observeKey(fKind.fontKey);
    return true;
}

bool XQFontPreferenceModule::removeObservers() {
    if (!XQPreferenceModule::removeObservers())
        return false;
    XQPrefsNotificationConverter::sharedConverter()->stopObservingKey(fKind.fontKey);
    return true;
}
