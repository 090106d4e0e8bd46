/*
 * Shows one colour well a row and a pop-up of colour schemes, and keeps what the user picks in the
 * user defaults. Wells and menu items only write defaults; the change notification then leads to
 * defaultsChanged, which compares the observed keys with the last snapshot and hands over to
 * schemeChanged or colorKeyChanged. A chosen scheme is laid under the user's settings as
 * registered defaults, while a single edited colour is a setting of its own and ends the scheme's
 * selection. Both paths finish by broadcasting the colours and putting the pop-up right. The rows
 * are made once in the constructor, and the pane, the saved sets and the broadcasts all work from
 * them.
 */
#include "prefs/window/XQTextColorsPreferenceModule.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSColor-XQTextForms.h"
#include "languages/ColorSchemes.h"
#include "languages/RunKinds.h"
#include "languages/XQLanguageMap.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQColorWell.h"
#include "prefs/window/XQFontWell.h"
#include "windows/XQSaveColorSetController.h"

#include <algorithm>
#include <cmath>

namespace {

NSString* const kSelectedColorSchemeKey = NSSTR("SelectedColorScheme");
NSString* const kUseCustomHighlightColorKey = NSSTR("UseCustomHighlightColor");
NSString* const kColorSettingsNotification = NSSTR("com.orvane.zendrel.DidChangeLanguageColorSettings");
NSString* const kCodeRunKind = NSSTR("com.orvane.xqlm.code");

// A null text gives an empty string.
std::string UTF8(NSString* text) { return text ? CFStringGetUTF8(text) : std::string(); }

// The pointer test settles two nulls as the same. One null against a value is a difference, and
// CFEqual is never reached with a null.
bool SameValue(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && CFEqual(a, b)); }

NSUserDefaults* Defaults() { return NSUserDefaults::standardUserDefaults(); }

// Matched by position with EditorColorKeys(): the constructor walks both with one index, so a key
// added there needs its title at the same place here.
const char* const kEditorColorTitles[] = {"Background",          "Spelling marks",       "Invisibles (spaces)",
                                          "Invisibles (others)", "Primary highlight",    "Secondary highlight",
                                          "Current line",        "Difference highlight"};

// The factory run colours: colour key -> colour text.
NSDictionary* FactoryRunColors() {
    NSDictionary* factory = XQLanguageMap::defaultLanguageColorPrefs();
    // Never null, so callers can loop over allKeys() without a test.
    return factory ? factory : NSDictionary::dictionary();
}

// A null scheme, such as one that could not be loaded, counts as having none.
bool HasHighlightColors(NSDictionary* scheme) {
    return scheme && (scheme->objectForKey(NSSTR("PrimaryHighlightColor")) ||
                      scheme->objectForKey(NSSTR("SecondaryHighlightColor")));
}

// The same colour as far as the colour panel can tell (8 bits a component).
bool SameColor(NSString* a, NSString* b) {
    // Equal texts are the same colour even when neither can be parsed. Otherwise a text that gives
    // no colour matches nothing.
    if (a->isEqualToString(b))
        return true;
    NSColor* left = NSColorXQExtensions::colorWithExternalRepresentation(a, 65536);
    NSColor* right = NSColorXQExtensions::colorWithExternalRepresentation(b, 65536);
    if (!left || !right)
        return false;
    CGFloat l[4], r[4];
    left->getRed(&l[0], &l[1], &l[2], &l[3]);
    right->getRed(&r[0], &r[1], &r[2], &r[3]);
    // Alpha counts like the other components. 0.500 and 0.503 differ by less than 1/255 (about
    // 0.0039) and pass; 0.500 and 0.505 do not.
    for (int i = 0; i < 4; ++i)
        if (std::abs(l[i] - r[i]) > 1.0 / 255)
            return false;
    return true;
}

// The built-in record of that name if it is listed, otherwise a record made here with the name
// alone and no path.
NSDictionary* ZendrelLightReference() {
    NSMutableDictionary* record = NSMutableDictionary::dictionary();
    NSArray* builtIn = ListBuiltInColorSchemes();
    for (NSUInteger i = 0; builtIn && i < builtIn->count(); ++i) {
        auto* each = dynamic_cast<NSDictionary*>(builtIn->objectAtIndex(i));
        auto* name = each ? dynamic_cast<NSString*>(each->objectForKey(NSSTR("name"))) : nullptr;
        if (name && name->isEqualToString(NSSTR("Zendrel Light")))
            return each;
    }
    record->setObject(NSSTR("Zendrel Light"), NSSTR("name"));
    return record;
}

}  // namespace

XQPreferenceModule* MakeTextColorsModule(NSDictionary* configuration) {
    return new XQTextColorsPreferenceModule(configuration);
}

// The record is a function static, so the reference stays good for the rest of the process and is
// ready when the constructor passes it to the base.
const XQPreferenceModuleClass& XQTextColorsPreferenceModule::Class() {
    static const XQPreferenceModuleClass kClass = {"XQTextColorsPreferenceModule", nullptr, nullptr,
                                                   MakeTextColorsModule};
    return kClass;
}

// The order is the order of the editor rows in the pane and must keep step with
// kEditorColorTitles.
const std::vector<ObjectRef<NSString*>>& XQTextColorsPreferenceModule::EditorColorKeys() {
    static const std::vector<ObjectRef<NSString*>> kKeys = {
        NSSTR("BackgroundColor"),        NSSTR("SpellingColor"),
        NSSTR("InvisibleSpacesColor"),   NSSTR("InvisibleOthersColor"),
        NSSTR("PrimaryHighlightColor"),  NSSTR("SecondaryHighlightColor"),
        NSSTR("InsertionPointLineHighlightColor"), NSSTR("DifferenceHighlightColor")};
    return kKeys;
}

// The custom highlight switch also ends in "Color" but holds a boolean, so it is taken out by
// name. A null key gives false.
bool XQTextColorsPreferenceModule::isColorPreferenceKey(NSString* key) {
    return key && key->hasSuffix(NSSTR("Color")) && !key->isEqualToString(kUseCustomHighlightColorKey);
}

XQTextColorsPreferenceModule::XQTextColorsPreferenceModule(NSDictionary* configuration)
    : XQPreferenceModule(Class(), configuration) {
    // The general group's runs, then the editor colours.
    NSArray* groups = XQLanguageMap::allLanguageColors();
    // Only the first group is read; a missing or oddly typed one leaves runs null and the loop
    // below does nothing.
    auto* general = groups && groups->count() > 0 ? dynamic_cast<NSDictionary*>(groups->objectAtIndex(0)) : nullptr;
    auto* runs = general ? dynamic_cast<NSArray*>(general->objectForKey(NSSTR("languageRuns"))) : nullptr;
    for (NSUInteger i = 0; runs && i < runs->count(); ++i) {
        auto* run = dynamic_cast<NSDictionary*>(runs->objectAtIndex(i));
        auto* kind = run ? dynamic_cast<NSString*>(run->objectForKey(NSSTR("runKind"))) : nullptr;
        // Without a run kind there is no defaults key to form, so the run gets no row.
        if (!kind)
            continue;
        auto* title = dynamic_cast<NSString*>(run->objectForKey(NSSTR("displayName")));
        NSString* key = RunKindColorKey(kind);
        // The colour in force when the module is made; setColorForKey compares later edits with
        // it. Null when nothing is stored as text.
        auto* stored = dynamic_cast<NSString*>(Defaults()->objectForKey(key));
        fRows.push_back({title ? title : kind, key, kind, stored});
    }
    // allKeys() promises no order, hence the sort: the rows then come out in the same order each
    // time.
    if (fRows.empty()) {
        // Without loaded languages: the factory run kinds, by name.
        NSArray* keys = FactoryRunColors()->allKeys()->sortedArrayUsingComparator(
            [](id a, id b) { return static_cast<NSString*>(a)->compare(static_cast<NSString*>(b)); });
        for (NSUInteger i = 0; i < keys->count(); ++i) {
            auto* key = static_cast<NSString*>(keys->objectAtIndex(i));
            NSString* kind = RunKindForColorKey(key);
            auto* stored = dynamic_cast<NSString*>(Defaults()->objectForKey(key));
            // The title is the part after the last dot: a kind "com.orvane.xqlm.code" would show
            // as "code".
            fRows.push_back({kind->pathExtension(), key, kind, stored});
        }
    }
    // Editor colours get a null run kind. That null is how colorDictionary, setColorForKey and
    // broadcastColors tell them from run colours.
    size_t title = 0;
    for (const auto& key : EditorColorKeys())
        fRows.push_back({NSString::stringWithUTF8String(kEditorColorTitles[title++]), key, nullptr,
                         dynamic_cast<NSString*>(Defaults()->objectForKey(key.Get()))});

    // A mutable copy, since saveSet adds newly written sets to it and sorts it.
    fUserSchemes = NSMutableArray::arrayWithArray(LoadColorSchemesFromSupportFolder());
    fFactorySchemes = ListBuiltInColorSchemes();
    // The scheme key must come first: defaultsChanged handles changes in this order and stops at
    // the scheme, so a colour changed at the same time is not handled ahead of it.
    fKeysToObserve.push_back(kSelectedColorSchemeKey);
    for (const Row& row : fRows)
        fKeysToObserve.push_back(row.key);
    updateFactoryOrCustomTitle();
}

XQTextColorsPreferenceModule::~XQTextColorsPreferenceModule() {
    // The observer block holds a plain pointer to this object, so it must not outlive it.
    if (fObserving)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Null when no scheme is selected or the stored value is not a dictionary.
NSDictionary* XQTextColorsPreferenceModule::selectedScheme() const {
    return dynamic_cast<NSDictionary*>(Defaults()->objectForKey(kSelectedColorSchemeKey));
}

// Unset keys count as factory. objectForKey also finds registered values, so a scheme whose
// colours differ from the factory's gives false even when the user has set nothing. The comparison
// is exact, without SameColor's tolerance.
bool XQTextColorsPreferenceModule::usingFactoryColors() const {
    NSDictionary* factory = FactoryRunColors();
    NSArray* keys = factory->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<NSString*>(keys->objectAtIndex(i));
        NSObject* now = Defaults()->objectForKey(key);
        if (now && !SameValue(now, factory->objectForKey(key)))
            return false;
    }
    NSDictionary* own = moduleDefaults(defaultsDictionaryName());
    for (const auto& key : EditorColorKeys()) {
        NSObject* now = Defaults()->objectForKey(key.Get());
        NSObject* factoryValue = own ? own->objectForKey(key.Get()) : nullptr;
        // An editor colour is judged only when the module's own defaults name a value for it.
        if (now && factoryValue && !SameValue(now, factoryValue))
            return false;
    }
    return true;
}

void XQTextColorsPreferenceModule::updateFactoryOrCustomTitle() {
    fFactoryOrCustomTitle = usingFactoryColors() ? NSSTR("Default Settings") : NSSTR("Custom Settings");
    // Item 0 is the one menuNeedsUpdate makes from this title. Before the button has a menu only
    // the string is kept, and the menu takes it when built.
    if (fSchemeButton && fSchemeButton->popUpCell()->menu() && fSchemeButton->popUpCell()->menu()->numberOfItems() > 0) {
        fSchemeButton->popUpCell()->menu()->itemAtIndex(0)->setTitle(fFactoryOrCustomTitle.Get());
        fSchemeButton->setNeedsDisplay(true);
    }
}

// Gathers the set that saveSet hands to the save sheet. Run colours go in under their run kind as
// HSLA text; editor colours go in under their defaults key with the value as stored. Rows without
// a value are left out.
NSDictionary* XQTextColorsPreferenceModule::colorDictionary() const {
    NSMutableDictionary* set = NSMutableDictionary::dictionary();
    CPrefManager* prefs = CPrefManager::Shared();
    for (const Row& row : fRows) {
        if (!row.runKind) {
            if (NSObject* value = Defaults()->objectForKey(row.key.Get()))
                set->setObject(value, row.key.Get());
            continue;
        }
        NSColor* color = prefs ? prefs->GetColor(row.key.Get()) : nullptr;
        if (color)
            set->setObject(NSColorXQExtensions::HSLAString(color), row.runKind.Get());
    }
    set->setObject(NSNumber::numberWithBool(prefs && prefs->GetBoolean(kUseCustomHighlightColorKey)),
                   kUseCustomHighlightColorKey);
    return set;
}

// Only the selection is removed here. While the observers are installed, the change brings
// schemeChanged with a null record, which restores the factory colours.
void XQTextColorsPreferenceModule::didChooseDefaultsItem() {
    if (selectedScheme())
        Defaults()->removeObjectForKey(kSelectedColorSchemeKey);
}

void XQTextColorsPreferenceModule::didChooseColorScheme(NSDictionary* record) {
    if (record)
        Defaults()->setObject(record, kSelectedColorSchemeKey);
}

// A reset is the choice of a scheme like any other: the record is stored and schemeChanged does
// the work.
void XQTextColorsPreferenceModule::didConfirmReset() { Defaults()->setObject(ZendrelLightReference(), kSelectedColorSchemeKey); }

NSInteger XQTextColorsPreferenceModule::indexToInsert(NSString* name) const {
    for (NSUInteger i = 0; i < fUserSchemes->count(); ++i) {
        auto* each = static_cast<NSDictionary*>(fUserSchemes->objectAtIndex(i));
        auto* eachName = dynamic_cast<NSString*>(each->objectForKey(NSSTR("name")));
        if (eachName && eachName->localizedStandardCompare(name) != NSOrderedAscending)
            return NSInteger(i) + 2;
    }
    return kNotFound;
}

void XQTextColorsPreferenceModule::saveSet() {
    NSDictionary* scheme = selectedScheme();
    NSString* initialName = scheme ? dynamic_cast<NSString*>(scheme->objectForKey(NSSTR("name"))) : nullptr;
    NSWindow* window = view() ? view()->window() : nullptr;
    if (fSaveSheet)
        return;  // one sheet at a time
    // Keeps the module alive until the sheet's handler has run; the release at the handler's end
    // balances it.
    retain();
    fSaveSheet = XQSaveColorSetController::beginSaveColorSetSheet(window, colorDictionary(), initialName, [this](NSURL* written) {
        // Cleared whether or not a file was written, so that the next save can open a sheet.
        fSaveSheet = nullptr;
        if (written) {
            // The copied path comes with a reference of its own, which CFAutorelease gives up
            // later.
            auto* path = const_cast<NSString*>(static_cast<const NSString*>(
                CFAutorelease(CFURLCopyFileSystemPath(written, kCFURLPOSIXPathStyle))));
            NSMutableDictionary* record = NSMutableDictionary::dictionary();
            // The scheme is named after its file: "Dusk.plist" gives "Dusk".
            record->setObject(path->lastPathComponent()->stringByDeletingPathExtension(), NSSTR("name"));
            record->setObject(path, NSSTR("path"));
            auto* name = static_cast<NSString*>(record->objectForKey(NSSTR("name")));
            bool known = false;
            for (NSUInteger i = 0; i < fUserSchemes->count(); ++i) {
                auto* each = dynamic_cast<NSString*>(
                    static_cast<NSDictionary*>(fUserSchemes->objectAtIndex(i))->objectForKey(NSSTR("name")));
                // A name that compares as the same is already in the menu, so saving over an
                // existing set adds no second item.
                known = known || (each && each->localizedStandardCompare(name) == NSOrderedSame);
            }
            if (!known) {
                fUserSchemes->addObject(record);
                fUserSchemes->sortUsingComparator([](id a, id b) {
                    auto* left = static_cast<NSString*>(static_cast<NSDictionary*>(a)->objectForKey(NSSTR("name")));
                    auto* right = static_cast<NSString*>(static_cast<NSDictionary*>(b)->objectForKey(NSSTR("name")));
                    return left->localizedStandardCompare(right);
                });
                // The menu is rebuilt before the record is stored, so that schemeChanged finds an
                // item with the new name to select.
                menuNeedsUpdate();
            }
            Defaults()->setObject(record, kSelectedColorSchemeKey);
        }
        release();
    });
}

// Called by the wells. It only writes the defaults; broadcasting and leaving the scheme follow
// from the change notification. A key without a row is ignored.
void XQTextColorsPreferenceModule::setColorForKey(NSString* key, NSColor* color) {
    for (const Row& row : fRows) {
        if (!CFEqual(row.key.Get(), key))
            continue;
        NSString* text = XQStringToColorValueTransformer::reverseTransformedValue(color);
        // Back to the colour the row had when the pane was made: no setting of its own.
        if (row.runKind && row.initialColor && SameColor(text, row.initialColor.Get()))
            Defaults()->removeObjectForKey(key);
        else
            Defaults()->setObject(text, key);
        return;
    }
}

// Selects the first item with that title. With no match or a null title the selection stays, which
// is why callers select item 0 beforehand.
void XQTextColorsPreferenceModule::selectPopUpItemTitled(NSString* title) {
    NSMenu* menu = fSchemeButton ? fSchemeButton->popUpCell()->menu() : nullptr;
    for (NSInteger i = 0; menu && title && i < menu->numberOfItems(); ++i)
        if (!menu->itemAtIndex(i)->isSeparatorItem() && menu->itemAtIndex(i)->title()->isEqualToString(title)) {
            fSchemeButton->popUpCell()->selectItemAtIndex(i);
            fSchemeButton->setNeedsDisplay(true);
            return;
        }
}

void XQTextColorsPreferenceModule::menuNeedsUpdate() {
    if (!fSchemeButton)
        return;
    auto menu = Adopt(new NSMenu(NSSTR("Color Schemes")));
    // The items are enabled by hand, not by asking the target.
    menu->setAutoenablesItems(false);
    auto first = Adopt(new NSMenuItem(fFactoryOrCustomTitle.Get(), [](NSObject* target, NSObject*) {
        static_cast<XQTextColorsPreferenceModule*>(target)->didChooseDefaultsItem();
    }));
    first->setTarget(this);
    menu->addItem(first.Get());
    // The action captures nothing: the module arrives as the target and the scheme record as the
    // item's represented object. An item without a record passes null, which didChooseColorScheme
    // ignores.
    const NSControlAction choose = [](NSObject* target, NSObject* sender) {
        auto* item = dynamic_cast<NSMenuItem*>(sender);
        auto* record = item ? dynamic_cast<NSDictionary*>(item->representedObject()) : nullptr;
        static_cast<XQTextColorsPreferenceModule*>(target)->didChooseColorScheme(record);
    };
    for (NSArray* group : {fFactorySchemes.Get(), static_cast<NSArray*>(fUserSchemes.Get())}) {
        // AddColorSchemesToMenu does not report how many items it added, so the count from before
        // marks where the new ones start and they alone get the target.
        const NSInteger before = menu->numberOfItems();
        AddColorSchemesToMenu(group, menu.Get(), choose);
        for (NSInteger i = before; i < menu->numberOfItems(); ++i)
            menu->itemAtIndex(i)->setTarget(this);
    }
    fSchemeButton->popUpCell()->setMenu(menu.Get());
    NSDictionary* scheme = selectedScheme();
    auto* name = scheme ? dynamic_cast<NSString*>(scheme->objectForKey(NSSTR("name"))) : nullptr;
    // Item 0 stands unless the selected scheme's name is found in the menu.
    fSchemeButton->popUpCell()->selectItemAtIndex(0);
    selectPopUpItemTitled(name);
}

void XQTextColorsPreferenceModule::viewDidLoad() {
    // The title comes first because the menu's first item is made from it.
    updateFactoryOrCustomTitle();
    menuNeedsUpdate();
}

bool XQTextColorsPreferenceModule::installObservers() {
    if (!XQPreferenceModule::installObservers())
        return false;
    // Taken before subscribing: against an empty record the first notification would find each key
    // that has a value changed.
    snapshot();
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { defaultsChanged(); }, NSUserDefaultsDidChangeNotification, nullptr);
    fObserving = true;
    return true;
}

bool XQTextColorsPreferenceModule::removeObservers() {
    if (!XQPreferenceModule::removeObservers())
        return false;
    if (fObserving)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    fObserving = false;
    return true;
}

// Holds a reference to each value, so the old one is still there to compare after the defaults
// have replaced it. Keys without a value are recorded as null.
void XQTextColorsPreferenceModule::snapshot() {
    for (const auto& key : fKeysToObserve)
        fLastValues[UTF8(key.Get())] = ObjectRef<CFTypeRef>(Defaults()->objectForKey(key.Get()));
}

// The handlers below write defaults themselves and so cause the same notification; the flag turns
// those nested calls away.
void XQTextColorsPreferenceModule::defaultsChanged() {
    if (fObservingColorChange)
        return;
    fObservingColorChange = true;
    // The changes are collected before any handler runs, since the handlers alter the values being
    // compared.
    std::vector<ObjectRef<NSString*>> changed;
    for (const auto& key : fKeysToObserve)
        if (!SameValue(Defaults()->objectForKey(key.Get()), fLastValues[UTF8(key.Get())].Get()))
            changed.push_back(key);
    snapshot();
    for (const auto& key : changed) {
        if (CFEqual(key.Get(), kSelectedColorSchemeKey)) {
            schemeChanged(selectedScheme());
            break;  // the scheme sets every colour
        }
        colorKeyChanged(key.Get());
    }
    // Takes in what the handlers wrote, so that the next notification does not mistake it for a
    // change by the user.
    snapshot();
    fObservingColorChange = false;
}

// Rebuilds the colours from the bottom: the user's own values go, then the factory's are
// registered, then the scheme's over them. A null record stops at the factory colours.
void XQTextColorsPreferenceModule::schemeChanged(NSDictionary* record) {
    // The record comes out of the defaults, which are rewritten below, so a reference is held for
    // the whole method.
    ObjectRef<NSDictionary*> scheme = record;
    NSDictionary* factory = FactoryRunColors();
    NSArray* factoryKeys = factory->allKeys();
    // A set value hides a registered one. Left in place, the user's old colours would cover those
    // of the scheme.
    for (NSUInteger i = 0; i < factoryKeys->count(); ++i)
        Defaults()->removeObjectForKey(static_cast<NSString*>(factoryKeys->objectAtIndex(i)));
    if (scheme)
        Defaults()->removeObjectForKey(kUseCustomHighlightColorKey);
    NSMutableDictionary* editorFactory = NSMutableDictionary::dictionary();
    NSDictionary* own = moduleDefaults(defaultsDictionaryName());
    for (const auto& key : EditorColorKeys()) {
        Defaults()->removeObjectForKey(key.Get());
        if (NSObject* value = own ? own->objectForKey(key.Get()) : nullptr)
            editorFactory->setObject(value, key.Get());
    }
    // Registering replaces values key by key. Putting the factory colours back first means that a
    // colour the new scheme lacks falls to the factory's, not to that of the scheme before.
    Defaults()->registerDefaults(factory);
    Defaults()->registerDefaults(editorFactory);
    if (scheme) {
        NSDictionary* colours = LoadColorScheme(scheme.Get(), true, true);
        NSMutableDictionary* registered = NSMutableDictionary::dictionaryWithDictionary(ColorSchemeDefaults(colours));
        // The switch follows the scheme: on if it brings a primary or secondary highlight colour,
        // off if it brings neither or could not be loaded.
        registered->setObject(NSNumber::numberWithBool(HasHighlightColors(colours)), kUseCustomHighlightColorKey);
        Defaults()->registerDefaults(registered);
        if (!colours)
            NSLog(NSSTR("The colour scheme %@ cannot be read; the factory colours apply."), scheme->objectForKey(NSSTR("path")));
    }
    updateFactoryOrCustomTitle();
    auto* name = scheme ? dynamic_cast<NSString*>(scheme->objectForKey(NSSTR("name"))) : nullptr;
    if (fSchemeButton)
        fSchemeButton->popUpCell()->selectItemAtIndex(0);
    selectPopUpItemTitled(name);
    broadcastColors(true, nullptr);
}

// Without a scheme just the one key is broadcast. With one, the user is leaving it: if it defines
// colours A, B and C and A was edited, B and C are written as the user's settings and the
// selection is dropped.
void XQTextColorsPreferenceModule::colorKeyChanged(NSString* key) {
    if (NSDictionary* scheme = selectedScheme()) {
        // Leaving the scheme keeps what the user sees: its other colours become the user's.
        NSDictionary* colours = LoadColorScheme(scheme, true, false);
        NSDictionary* asDefaults = ColorSchemeDefaults(colours);
        NSArray* keys = asDefaults ? asDefaults->allKeys() : nullptr;
        for (NSUInteger i = 0; keys && i < keys->count(); ++i) {
            auto* each = static_cast<NSString*>(keys->objectAtIndex(i));
            // The edited key already holds the user's new colour; writing the scheme's value would
            // undo the edit.
            if (!each->isEqualToString(key))
                Defaults()->setObject(asDefaults->objectForKey(each), each);
        }
        if (HasHighlightColors(colours))
            Defaults()->setBool(true, kUseCustomHighlightColorKey);
        // This must happen under defaultsChanged's flag. Otherwise the removal would lead to
        // schemeChanged with null, which would wipe the colours just written.
        Defaults()->removeObjectForKey(kSelectedColorSchemeKey);
        broadcastColors(true, nullptr);
    } else {
        broadcastColors(false, key);
    }
    updateFactoryOrCustomTitle();
    if (fSchemeButton) {
        // With no scheme selected any more, the pop-up shows the default or custom title in item
        // 0.
        fSchemeButton->popUpCell()->selectItemAtIndex(0);
        fSchemeButton->setNeedsDisplay(true);
    }
    if (view())
        view()->setNeedsDisplay(true);
}

// The program hears the colours: the store broadcasts each key (the language
// modules and views follow), the editor colours are posted for the views.
void XQTextColorsPreferenceModule::broadcastColors(bool allKeys, NSString* onlyKey) {
    for (const Row& row : fRows) {
        if (!allKeys && !CFEqual(row.key.Get(), onlyKey))
            continue;
        NSObject* value = Defaults()->objectForKey(row.key.Get());
        CPrefManager::BroadcastPrefChange(row.key.Get(), value);
        // Run colours end with the store's broadcast. Only editor colours go on to the
        // notification.
        if (row.runKind || !isColorPreferenceKey(row.key.Get()))
            continue;
        auto* text = dynamic_cast<NSString*>(value);
        NSColor* color = text ? NSColorXQExtensions::colorWithExternalRepresentation(text, 65536) : nullptr;
        NSMutableDictionary* info = NSMutableDictionary::dictionary();
        info->setObject(row.key.Get(), NSSTR("runKind"));
        // A dictionary cannot hold a null, so NSNull stands for a colour that is unset or
        // unreadable.
        info->setObject(color ? static_cast<NSObject*>(color) : NSNull::null(), NSSTR("runColor"));
        NSNotificationCenter::defaultCenter()->postNotificationName(kColorSettingsNotification, this, info);
    }
    // The highlight switch has no row, so the loop misses it. Here its key serves both as the
    // "runKind" and as the name under which the boolean is found.
    if (allKeys) {
        CPrefManager* prefs = CPrefManager::Shared();
        const bool custom = prefs && prefs->GetBoolean(kUseCustomHighlightColorKey);
        NSMutableDictionary* info = NSMutableDictionary::dictionary();
        info->setObject(kUseCustomHighlightColorKey, NSSTR("runKind"));
        info->setObject(NSNumber::numberWithBool(custom), kUseCustomHighlightColorKey);
        NSNotificationCenter::defaultCenter()->postNotificationName(kColorSettingsNotification, this, info);
    }
}

// --- The pane ------------------------------------------------------------------

namespace {

constexpr CGFloat kMargin = 20, kRow = 24, kColumn = 300, kWell = 44;

// Lays itself out once, in the constructor, from the module's rows. The buttons and wells call
// back through a plain module pointer, so the module must outlive their use.
class TextColorsPane : public NSView {
public:
    explicit TextColorsPane(XQTextColorsPreferenceModule* module) : NSView(NSMakeRect(0, 0, 640, 400)) {
        CGFloat y = kMargin;
        auto label = Adopt(NSTextField::labelWithString(NSSTR("Color scheme:"), NSMakeRect(kMargin, y + 3, 110, kRow)));
        addSubview(label.Get());
        auto popUp = Adopt(new NSPopUpButton(NSMakeRect(kMargin + 110, y, 240, kRow), false));
        popUp->setIdentifier(NSSTR("SchemePopUp"));
        addSubview(popUp.Get());
        // The pop-up is still empty here; the module fills it in menuNeedsUpdate, which does
        // nothing until it has the button.
        module->setSchemeButton(popUp.Get());
        auto save = Adopt(new NSButton(NSMakeRect(kMargin + 360, y - 1, 140, 26)));
        save->setTitle(NSSTR("Save Scheme…"));
        save->setBezelStyle(NSBezelStyleRounded);
        save->cell()->setBordered(true);
        save->setTarget(module);
        save->setAction([](NSObject* target, NSObject*) { static_cast<XQTextColorsPreferenceModule*>(target)->saveSet(); });
        addSubview(save.Get());
        y += kRow + 16;
        const auto& rows = module->rows();
        // Rounded up, so an odd row goes to the first column: 9 rows split into 5 and 4.
        const size_t perColumn = (rows.size() + 1) / 2;
        CGFloat bottom = y;
        for (size_t i = 0; i < rows.size(); ++i) {
            // With 9 rows, row 5 is the first of the second column: x is 20 + 300 = 320 and its y
            // is 60, level with row 0. Rows are 28 apart.
            const CGFloat x = kMargin + (i < perColumn ? 0 : kColumn);
            const CGFloat rowY = y + CGFloat(i < perColumn ? i : i - perColumn) * (kRow + 4);
            auto well = Adopt(new XQColorWell(NSMakeRect(x, rowY, kWell, kRow), rows[i].key.Get()));
            well->setIdentifier(rows[i].key.Get());
            well->setChangeHandler([module](XQColorWell* changed, NSColor* color) {
                module->setColorForKey(changed->key(), color);
            });
            addSubview(well.Get());
            auto title = Adopt(NSTextField::labelWithString(rows[i].displayName.Get(),
                                                            NSMakeRect(x + kWell + 8, rowY + 3, kColumn - kWell - 16, kRow)));
            addSubview(title.Get());
            // Tracks the end of the longer column; without rows it stays at y. For 9 rows the last
            // in the first column starts at 172, which gives 200.
            bottom = std::max(bottom, rowY + kRow + 4);
        }
        auto restore = Adopt(new NSButton(NSMakeRect(640 - kMargin - 140, bottom + 12, 140, 26)));
        restore->setTitle(NSSTR("Restore Defaults"));
        restore->setBezelStyle(NSBezelStyleRounded);
        restore->cell()->setBordered(true);
        restore->setTarget(module);
        restore->setAction([](NSObject* target, NSObject*) {
            static_cast<XQPreferenceModule*>(target)->resetToModuleDefaults();
        });
        addSubview(restore.Get());
        AddModuleHelpButton(this, module, NSMakePoint(kMargin, bottom + 12));
        // The height is known only now. For 9 rows it is 200 + 12 + 26 + 20 = 258, replacing the
        // provisional 400.
        setFrame(NSMakeRect(0, 0, 640, bottom + 12 + 26 + kMargin));
    }
    const char* className() const override { return "TextColorsPane"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(bounds());
    }

protected:
    ~TextColorsPane() override = default;
};

}  // namespace

// Returns a new view that the caller owns, or null when the module is of another class.
NSView* XQTextColorsPreferenceModule::BuildPane(XQPreferenceModule* module) {
    auto* colors = dynamic_cast<XQTextColorsPreferenceModule*>(module);
    return colors ? new TextColorsPane(colors) : nullptr;
}
