// The colours of a module's run kinds: what its property list proposes
// (XQLMRunColors), the user's colour preferences for the language,
// equivalences and wildcard kinds, with the HTML, PHP and Ruby modules and
// the code colour to fall back on.

#include "languages/CPlugInLanguageModule.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "foundation/StringEscaping.h"
#include "foundation/WildcardMatching.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"
#include "languages/XQLanguageMap.h"

#include <mutex>

namespace {

// Finds the colour a language module gives a run kind, from per-module tables that are filled at
// the first request. InitializeRunColors takes the property list's colours first, then the
// preferences over them, then the kinds that borrow another kind's colour. GetColorForRunKind goes
// from exact kind to wildcard pattern to another family's module and last to the default,
// remembering what patterns and the default gave. SetRunColor changes a colour already in the
// tables and empties that memory, so it has no effect before the first lookup.
NSString* const kCodeRunKind = NSSTR("com.orvane.xqlm.code");
NSString* const kEquivalencePrefix = NSSTR("==");

// The run kinds of the factory colours ("XQTextColorsPreferences.defaults"),
// whose defaults are registered once.
NSArray* StandardRunKinds() {
    static ObjectRef<NSArray*> kinds;
    static std::once_flag once;
    std::call_once(once, [] {
        NSMutableArray* list = NSMutableArray::array();
        NSString* path = NSBundle::mainBundle()->pathForResource(NSSTR("XQTextColorsPreferences"), NSSTR("defaults"));
        NSDictionary* colors = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        NSArray* keys = colors ? colors->allKeys() : nullptr;
        // Only keys with the "xqlm•" marker name run kinds and enter the list; the other entries
        // of the file are still registered as defaults below.
        for (NSUInteger i = 0; keys && i < keys->count(); ++i)
            if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
                if (key->rangeOfString(NSSTR("xqlm\u2022")).location != NSNotFound)
                    list->addObject(RunKindForColorKey(key));
        if (colors)
            NSUserDefaults::standardUserDefaults()->registerDefaults(colors);
        // Set even when the file is missing, so callers then get an empty array rather than null.
        kinds = list;
    });
    return kinds.Get();
}

// Decides which table a kind belongs to: wildcard kinds go to fPatternColors, the others to
// fExactColors. Storing and borrowing both go by this test, so a kind is looked for where it was
// put.
bool HasWildcards(NSString* runKind) { return NSStringTextUtils::containsWildcardCharacters(runKind); }

bool IsColorText(NSString* text) {
    using namespace NSStringZendrelColorStringChecking;
    return looksLikeValidRGBString(text) || looksLikeValidRGBAString(text) || looksLikeValidHSLString(text) ||
           looksLikeValidHSLAString(text) || hasExternalizedHexStringPrefixAndSuffix(text) || text->hasPrefix(NSSTR("#"));
}

// Null for missing, empty or unrecognised text, which callers take as "no colour". The range goes
// with the source of the text: 256 for the property list and SetRunColor, 65536 for the language's
// preferences.
NSColor* ParseColor(NSString* text, unsigned valueRange) {
    if (!text || text->length() == 0 || !IsColorText(text))
        return nullptr;
    return NSColorXQExtensions::colorWithExternalRepresentation(text, valueRange);
}

// The module of another family's run kinds.
CPlugInLanguageModule* FamilyModule(NSString* runKind, OSType own) {
    static const std::pair<NSString*, OSType> kFamilies[] = {
        {NSSTR("com.orvane.xqlm.html*"), 'HTML'},
        {NSSTR("com.orvane.xqlm.php*"), 'PHP '},
        {NSSTR("com.orvane.xqlm.ruby*"), 'Ruby'},
    };
    // The module's own family is passed over. A PHP kind asked of the HTML module goes to the PHP
    // module, where the PHP row is skipped and no other row fits, so the question is not handed
    // round in a circle.
    for (const auto& [pattern, code] : kFamilies)
        if (code != own && NSStringTextUtils::matchesNamePattern(runKind, pattern, true))
            return XQLanguageMap::sharedLanguageMap()->moduleForCode(code);
    return nullptr;
}

}  // namespace

// Replaces any colour the kind had, which is why the sources in InitializeRunColors are read from
// weakest to strongest.
void CPlugInLanguageModule::StoreRunColor(NSString* runKind, NSColor* color) {
    (HasWildcards(runKind) ? fPatternColors : fExactColors)->setObject(color, runKind);
}

void CPlugInLanguageModule::StoreRunColorText(NSString* runKind, NSString* text, unsigned valueRange, bool* bad) {
    // Text such as "==key" names another kind instead of a colour. The two signs are cut off and
    // the rest is kept as the kind to borrow from; the colour itself is looked up only when all
    // sources have been read.
    if (text->hasPrefix(kEquivalencePrefix)) {
        fEquivalences->setObject(RunKindForColorKey(text->substringFromIndex(2)), runKind);
        return;
    }
    if (NSColor* color = ParseColor(text, valueRange))
        StoreRunColor(runKind, color);
    else if (bad)
        *bad = true;
}

void CPlugInLanguageModule::InitializeRunColors() {
    // GetColorForRunKind takes a null fExactColors to mean that nothing is set up yet, so the four
    // tables are made together here.
    fExactColors = Adopt(new NSMutableDictionary());
    fPatternColors = Adopt(new NSMutableDictionary());
    fEquivalences = Adopt(new NSMutableDictionary());
    fResolvedColors = Adopt(new NSMutableDictionary());
    // Called before any preference is read, because its first call also registers the factory
    // defaults.
    NSArray* standard = StandardRunKinds();
    auto* proposed = fPropertyList ? dynamic_cast<NSDictionary*>(fPropertyList->objectForKey(NSSTR("XQLMRunColors")))
                                   : nullptr;
    NSArray* proposedKinds = proposed ? proposed->allKeys() : nullptr;
    bool headerLogged = false;
    for (NSUInteger i = 0; proposedKinds && i < proposedKinds->count(); ++i) {
        auto* kind = dynamic_cast<NSString*>(proposedKinds->objectAtIndex(i));
        auto* text = kind ? dynamic_cast<NSString*>(proposed->objectForKey(kind)) : nullptr;
        // A value that is not a string counts as unreadable too, and is logged with empty text.
        bool bad = !text;
        if (text)
            StoreRunColorText(kind, text, 256, &bad);
        if (bad && kind) {
            if (!headerLogged)
                NSLog(NSSTR("The language module at %@ contains one or more colors it cannot read, as "
                            "follows:"),
                      fPropertyList->objectForKey(NSSTR("XQLMLanguageDisplayName")));
            headerLogged = true;
            NSLog(NSSTR("    %@: %@"), kind, text ? text : NSSTR(""));
        }
    }
    fUsesLanguageScheme = RegisterLanguageSchemeDefaults(fLanguage);
    CPrefManager* prefs = CPrefManager::Shared();
    if (prefs)
        fDefaultColor = prefs->GetColorForLanguage(fLanguage, RunKindColorKey(kCodeRunKind));
    // The language's colour preference text of a kind (its own key first, else
    // the plain key); null when there is none.
    auto preference = [&](NSString* kind) -> ObjectRef<CFStringRef> {
        OSErr err = noErr;
        ObjectRef<CFStringRef> text;
        if (prefs)
            text = Adopt(prefs->CopyStringForLanguage(fLanguage, RunKindColorKey(kind), &err));
        if (text && text->length() == 0)
            text = nullptr;
        return text;
    };
    // Preferences overwrite what the property list proposed; a kind without preference text keeps
    // the proposed colour.
    for (NSUInteger i = 0; standard && i < standard->count(); ++i) {
        auto* kind = static_cast<NSString*>(standard->objectAtIndex(i));
        bool bad = false;
        const ObjectRef<CFStringRef> text = preference(kind);
        if (text)
            StoreRunColorText(kind, const_cast<NSString*>(text.Get()), 65536, &bad);
        if (bad)
            NSLog(NSSTR("Unreadable color for run kind: %@ => %@"), kind, text.Get());
    }
    // Kinds the module adds itself are not in the standard list, so their preferences are read
    // here. Unreadable text is passed over without a log entry and leaves the earlier colour
    // standing.
    for (NSUInteger i = 0; proposedKinds && i < proposedKinds->count(); ++i)
        if (auto* kind = dynamic_cast<NSString*>(proposedKinds->objectAtIndex(i)))
            if (const ObjectRef<CFStringRef> text = preference(kind))
                StoreRunColorText(kind, const_cast<NSString*>(text.Get()), 65536, nullptr);
    bool missingLogged = false;
    // Borrowing comes last so that the colour copied is the one left after the preferences. The
    // loop writes only to the colour tables, not to fEquivalences.
    NSArray* borrowers = fEquivalences->allKeys();
    for (NSUInteger i = 0; i < borrowers->count(); ++i) {
        auto* kind = static_cast<NSString*>(borrowers->objectAtIndex(i));
        auto* target = static_cast<NSString*>(fEquivalences->objectForKey(kind));
        // The target is looked up as a literal key: a wildcard target must be spelt exactly like a
        // stored pattern, and a plain target that only a pattern covers counts as missing.
        auto* color = dynamic_cast<NSColor*>((HasWildcards(target) ? fPatternColors : fExactColors)->objectForKey(target));
        if (color) {
            StoreRunColor(kind, color);
            continue;
        }
        if (!missingLogged)
            NSLog(NSSTR("The language module at %@ contains one or more missing run kind equivalences, as follows:"),
                  fPropertyList->objectForKey(NSSTR("XQLMLanguageDisplayName")));
        missingLogged = true;
        NSLog(NSSTR("    %@"), target);
    }
}

NSColor* CPlugInLanguageModule::GetColorForRunKind(NSString* runKind) {
    if (!fExactColors)
        InitializeRunColors();
    if (runKind) {
        // An exact colour is tried before the remembered ones, so a pattern or default answer
        // cannot hide it.
        if (auto* color = dynamic_cast<NSColor*>(fExactColors->objectForKey(runKind)))
            return color;
        if (auto* color = dynamic_cast<NSColor*>(fResolvedColors->objectForKey(runKind)))
            return color;
        NSArray* patterns = fPatternColors->allKeys();
        // The first matching pattern in the dictionary's key order wins, and that order is not
        // defined; overlapping patterns should not be relied on to rank each other.
        for (NSUInteger i = 0; i < patterns->count(); ++i) {
            auto* pattern = static_cast<NSString*>(patterns->objectAtIndex(i));
            if (NSStringTextUtils::matchesNamePattern(runKind, pattern, true)) {
                auto* color = static_cast<NSColor*>(fPatternColors->objectForKey(pattern));
                // Remembered under the concrete kind, which saves the pattern search the next
                // time.
                fResolvedColors->setObject(color, runKind);
                return color;
            }
        }
        // The other module's answer is not remembered here: its SetRunColor empties only its own
        // memory, and a copy in this module would go stale.
        if (CPlugInLanguageModule* family = FamilyModule(runKind, fLanguage))
            if (family != this)
                return family->GetColorForRunKind(runKind);
    }
    // A null kind also ends here, but is not stored, as it cannot serve as a key.
    NSColor* fallback = fDefaultColor ? fDefaultColor.Get() : NSColorXQExtensions::RGBBlackColor();
    if (runKind)
        fResolvedColors->setObject(fallback, runKind);
    return fallback;
}

void CPlugInLanguageModule::SetRunColor(NSString* runKind, NSObject* text) {
    // Only kinds with an exact colour can be changed. Wildcard kinds, and kinds coloured by a
    // pattern or the default, are left alone.
    if (!fExactColors || !runKind || !fExactColors->objectForKey(runKind))
        return;
    auto* string = dynamic_cast<NSString*>(text);
    NSColor* color = nullptr;
    // Missing or empty text means going back to the general preference colour of the kind, not the
    // language's own.
    if (!string || string->length() == 0) {
        CPrefManager* prefs = CPrefManager::Shared();
        color = prefs ? prefs->GetColor(RunKindColorKey(runKind)) : nullptr;
    } else {
        color = ParseColor(string, 256);
    }
    if (!color)
        return;
    StoreRunColor(runKind, color);
    // The code colour is also the fallback of GetColorForRunKind, so both must change together.
    if (runKind->isEqualToString(kCodeRunKind))
        fDefaultColor = color;
    // Borrowers hold a copy of the colour, not a link to it, so each kind that names this one
    // directly is given the new colour too.
    NSArray* borrowers = fEquivalences->allKeysForObject(runKind);
    for (NSUInteger i = 0; borrowers && i < borrowers->count(); ++i)
        StoreRunColor(static_cast<NSString*>(borrowers->objectAtIndex(i)), color);
    // Remembered answers may come from the old default or from a borrower's old pattern colour, so
    // all of them are dropped and found again on demand.
    fResolvedColors->removeAllObjects();
}
