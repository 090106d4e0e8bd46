#pragma once
// XQPreferenceModule: one pane of the preferences window, and, on its class
// side, the factory defaults of every module.
//
// Which modules exist, in which order, with which class and interface, comes
// from the bundle resource "QLPreferencesConfiguration.plist": an array of
// dictionaries (Identifier, PrincipalClass, NibName, Name, Icon, HelpAnchor,
// HelpQueryString, Keywords, DefaultsDictionaryName, Disabled). A module's
// factory defaults are the resource "<name>.defaults" (a dictionary of
// preference key to value), with its class's own defaults over them.
//
// Classes and interfaces are found by name: the libraries that define module
// classes register them (registerModuleClass) and the builders of their
// views (registerInterface, what an interface file is elsewhere) before the
// first module is made. The base class is always there.
//
// Life: a module is made (+1) by preferenceModuleWithConfigurationDictionary
// and lives as long as the preferences window that made it; its view is built
// on first use and kept (retained) until the module goes. Main thread only.
//
// Failure: a configuration that names no class or no interface, or a module
// that cannot be made, is logged with the reason and gives nil; a missing
// defaults resource gives no file defaults.

#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"

#include <memory>

class XQPreferenceModule;

// A retained object that releases itself with its holder.
struct XQObjectReleaser {
    void operator()(const NSObject* object) const { object->release(); }
};
template <class T> using XQRetained = std::unique_ptr<T, XQObjectReleaser>;
// The object retained into a holder (nil gives an empty one).
template <class T> XQRetained<T> XQRetain(T* object) {
    if (object)
        object->retain();
    return XQRetained<T>(object);
}

// A module class as the configuration names it.
struct XQPreferenceModuleClass {
    const char* name = nullptr;
    // The class's own defaults over its file's (autoreleased), nil for none.
    NSDictionary* (*classDefaults)() = nullptr;
    // Its one-time class set-up, run before the class is first used.
    void (*initialize)() = nullptr;
    // A new module of the class (+1) for the configuration.
    XQPreferenceModule* (*make)(NSDictionary* configuration) = nullptr;
};

// Builds a module's view (+1) from its interface; the module is its owner.
using XQPreferenceModuleInterface = NSView* (*)(XQPreferenceModule* module);

class XQPreferenceModule : public NSObject {
public:
    // --- Class side -------------------------------------------------------

    // The resource's entries, then the class's over them (autoreleased); nil
    // when neither exists. A resource that is not a dictionary counts as missing.
    static NSDictionary* moduleDefaults(NSString* name, const NSDictionary* classDefaults = nullptr);
    // Adds the dictionary to the user defaults' registration domain; nil is ignored.
    static void registerDefaults(const NSDictionary* defaults);
    // Removes every key of the dictionary from the user's own defaults, so that
    // the registered value shows again; nil is ignored.
    static void resetToDefaults(const NSDictionary* defaults);
    // Registers the defaults the preference store reads beside the modules'
    // (XQInvisiblePreferences, XQExpertPreferences, XQDialogInitialStates,
    // HTMLDialogPreferences). A missing resource registers nothing.
    static void registerApplicationDefaults();

    // The module list resource, read once and kept; empty when missing.
    static NSArray* modulesConfigurationArray();
    // The module list read from the bundle again (autoreleased; empty when missing).
    static NSArray* readModulesConfigurationArray();
    // For every module that is not disabled, in order: its class's defaults
    // over its defaults resource are registered (resetToDefaultsForAllModules:
    // removed from the user's values). A class the program does not have is
    // logged and registers nothing.
    // Each module's stored values of a type other than its factory value's
    // are ignored then: logged and removed, so that the factory value applies.
    static void registerDefaultsForAllModules();
    // The same for one dictionary of defaults; how many were removed.
    static size_t ignoreMistypedValues(const NSDictionary* defaults);
    static void resetToDefaultsForAllModules();

    // Classes and interfaces by name. Registering a name again replaces it.
    static void registerModuleClass(const XQPreferenceModuleClass& moduleClass);
    // The class of that name, its set-up run first; null when there is none.
    static const XQPreferenceModuleClass* moduleClassNamed(NSString* name);
    static void registerInterface(NSString* nibName, XQPreferenceModuleInterface interface);

    // A new module (+1) of the configuration's class, nil when it cannot be
    // made (logged: "Couldn't determine class when loading preferences module
    // for config: %@" or "Nib name missing from preference module configuration.").
    static XQPreferenceModule* preferenceModuleWithConfigurationDictionary(NSDictionary* configuration);

    // --- Instance side ----------------------------------------------------

    // initWithConfigurationDictionary: (+1); the dictionary is copied.
    XQPreferenceModule(const XQPreferenceModuleClass& moduleClass, NSDictionary* configuration);
    const char* className() const override { return "XQPreferenceModule"; }

    NSDictionary* configuration() const { return fConfiguration.get(); }
    NSString* identifier() const;
    NSString* name() const;
    NSString* nibName() const;
    NSString* helpAnchorString() const;
    NSString* helpQueryString() const;
    NSArray* keywords() const;
    // DefaultsDictionaryName, else the identifier.
    NSString* defaultsDictionaryName() const;
    // The image named by Icon, 32 by 32 points; nil without one.
    NSImage* image() const;
    const XQPreferenceModuleClass& moduleClass() const { return fClass; }

    virtual bool isResizeable() const { return false; }
    virtual NSSize minSize() const { return NSMakeSize(0, 0); }
    virtual NSSize maxSize() const { return NSMakeSize(0, 0); }

    // True when one of the keywords contains every term that is not blank
    // (case-sensitive); never for a module without keywords.
    bool passesFilter(NSArray* terms) const;

    // The view, built from the interface on first use; nil when the module
    // names no registered interface (logged once).
    NSView* view();
    bool isViewLoaded() const { return fView != nullptr; }
    bool viewIsInstalled() const { return fViewIsInstalled; }

    // Observer nesting: installObservers answers true when the count was 0
    // before; removeObservers false at 0 or below, else true when it was 1.
    // A subclass calls the base first and adds or removes its own observers
    // only when it answers true.
    virtual bool installObservers();
    virtual bool removeObservers();

    // Told by the window around showing and hiding the view.
    virtual void moduleWillInstallView() {}
    virtual void moduleDidInstallView();
    virtual void moduleWillRemoveView() {}
    virtual void moduleDidRemoveView();

    // Asks on the module's window ("Discard custom settings?"), then resets
    // the module's defaults when the user restores them.
    virtual void resetToDefaults();
    // The actions of the module's buttons.
    void showModuleHelp();
    void resetToModuleDefaults() { resetToDefaults(); }

protected:
    ~XQPreferenceModule() override;
    // The interface has been loaded into the view.
    virtual void viewDidLoad() {}
    // Resets the module's defaults without asking (the sheet's answer).
    void resetModuleDefaultsNow();
    // The user chose "Restore Defaults" in the confirmation (default: the
    // module's defaults reset).
    virtual void didConfirmReset() { resetModuleDefaultsNow(); }

private:
    const XQPreferenceModuleClass& fClass;
    XQRetained<NSDictionary> fConfiguration;
    XQRetained<NSView> fView;
    long fObserverRegisterCount = 0;
    bool fDidRegisterObservers = false;
    bool fViewIsInstalled = false;
    bool fInterfaceMissingLogged = false;
};

// Stores the integer form of a wrap mode under the key: 3 for 'WrCh', 2 for
// 'WrWn', 1 for any other code.
void StoreWrapModePreference(NSString* key, OSType mode);
