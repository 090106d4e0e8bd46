#pragma once
// XQTextColorsPreferenceModule: the Text Colors pane. Every colour it shows
// is the value of a preference key and every edit a write to that key: the
// colour of each run kind of the general group ("com•orvane•xqlm•code", ...)
// and the eight editor colours ("BackgroundColor" ...). A colour scheme
// ("SelectedColorScheme" = {"name", "path"}) is applied by removing the
// user's explicit colours and registering the scheme's as the defaults; a
// colour edited afterwards keeps the scheme's other colours as explicit
// values and leaves the scheme ("Custom Settings"). The first item of the
// scheme pop-up reads "Default Settings" while every colour is the factory
// one, else "Custom Settings"; choosing it drops the scheme. Save stores the
// current colours as a scheme file and selects it; Restore Defaults selects
// the built-in "Zendrel Light".
//
// Every change is told to the program at once: the changed colour keys are
// broadcast by the preference store (which the language modules follow)
// and the editor colours are posted as
// "com.orvane.zendrel.DidChangeLanguageColorSettings" ({"runKind", "runColor"}),
// which every text view follows.
//
// Life: as its base; it watches the user defaults while its observers are
// installed (from the first showing of its view until it goes). Main thread.

#include "AppKit/NSButton.h"
#include "prefs/XQPreferenceModule.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <string>
#include <vector>

class XQTextColorsPreferenceModule : public XQPreferenceModule {
public:
    static const XQPreferenceModuleClass& Class();
    const char* className() const override { return "XQTextColorsPreferenceModule"; }

    // The eight editor colour keys, in order.
    static const std::vector<ObjectRef<NSString*>>& EditorColorKeys();
    // Ends with "Color" and is not "UseCustomHighlightColor".
    static bool isColorPreferenceKey(NSString* key);

    // One colour row: its title, its preference key, its run kind (nil for
    // an editor colour) and the colour text it had when the pane was made.
    struct Row {
        ObjectRef<NSString*> displayName, key, runKind, initialColor;
    };
    const std::vector<Row>& rows() const { return fRows; }

    NSArray* userSchemes() const { return fUserSchemes.Get(); }
    NSArray* factorySchemes() const { return fFactorySchemes.Get(); }
    NSString* factoryOrCustomTitle() const { return fFactoryOrCustomTitle.Get(); }
    bool usingFactoryColors() const;
    void updateFactoryOrCustomTitle();
    // The colour set: editor colours under their keys, run colours under
    // their run kinds, "UseCustomHighlightColor" (autoreleased).
    NSDictionary* colorDictionary() const;

    // The pop-up's choices and the save button.
    void didChooseDefaultsItem();
    void didChooseColorScheme(NSDictionary* record);
    void saveSet();
    // The save sheet while it is up, else null.
    class XQSaveColorSetController* activeSaveSheet() const { return fSaveSheet; }
    // The pop-up index for a new user scheme of that name (kNotFound: append).
    static constexpr NSInteger kNotFound = NSInteger(~0ULL >> 1);
    NSInteger indexToInsert(NSString* name) const;
    // A colour picked for a row's key.
    void setColorForKey(NSString* key, NSColor* color);

    // The pane's scheme pop-up (owned by the view) and its menu rebuilt.
    NSPopUpButton* schemeButton() const { return fSchemeButton; }
    void setSchemeButton(NSPopUpButton* button) { fSchemeButton = button; }
    void menuNeedsUpdate();

    bool installObservers() override;
    bool removeObservers() override;

    // The pane's interface (+1): the pop-up, the save button, a colour well a row.
    static NSView* BuildPane(XQPreferenceModule* module);

protected:
    explicit XQTextColorsPreferenceModule(NSDictionary* configuration);
    ~XQTextColorsPreferenceModule() override;
    void viewDidLoad() override;
    void didConfirmReset() override;

private:
    friend XQPreferenceModule* MakeTextColorsModule(NSDictionary*);
    void snapshot();
    void defaultsChanged();
    void schemeChanged(NSDictionary* record);
    void colorKeyChanged(NSString* key);
    void broadcastColors(bool allKeys, NSString* onlyKey);
    void selectPopUpItemTitled(NSString* title);
    NSDictionary* selectedScheme() const;

    std::vector<Row> fRows;
    ObjectRef<NSMutableArray*> fUserSchemes;
    ObjectRef<NSArray*> fFactorySchemes;
    ObjectRef<NSString*> fFactoryOrCustomTitle;
    NSPopUpButton* fSchemeButton = nullptr;  // a subview of the module's view
    class XQSaveColorSetController* fSaveSheet = nullptr;  // keeps itself while up
    std::vector<ObjectRef<NSString*>> fKeysToObserve;
    std::map<std::string, ObjectRef<CFTypeRef>> fLastValues;
    bool fObserving = false;
    bool fObservingColorChange = false;
};
