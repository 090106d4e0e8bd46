#pragma once
// XQFontPreferenceModule: a module with one font preference and a font well
// bound to it: the Appearance ("ListDisplayFont": the system font at the
// small size), Editor Defaults ("XQEditorFont": Menlo 12, else DejaVu Sans
// Mono, else the fixed-pitch font) and Printing ("XQPrintingFont": Courier
// 10, else Courier New, Liberation Mono or the fixed-pitch font; no default
// without any) modules.
//
// Class side: the factory font is the class's own default, made once; the
// class's set-up, run before its defaults are registered, removes a stored
// font that no longer makes a font (logged), so that the factory one shows.
// Instance side: while its observers are installed the module has the
// notification converter broadcast changes of its font key, which the
// converter would not pick up from the defaults resource.
//
// Life: as its base. Main thread only.

#include "prefs/XQPreferenceModule.h"

#include <initializer_list>

class NSFont;

class XQFontWell;

struct XQFontModuleKind {
    const char* className;
    NSString* fontKey;
    NSFont* (*factoryFont)();  // nil: no default
};

class XQFontPreferenceModule : public XQPreferenceModule {
public:
    XQFontPreferenceModule(const XQPreferenceModuleClass& moduleClass, const XQFontModuleKind& kind,
                           NSDictionary* configuration);
    const char* className() const override { return fKind.className; }

    NSString* fontKey() const { return fKind.fontKey; }
    XQFontWell* fontWell() const { return fFontWell; }
    void setFontWell(XQFontWell* well) { fFontWell = well; }

    bool installObservers() override;
    bool removeObservers() override;

    // The kinds and classes of the three font modules.
    static const XQFontModuleKind& EditorDefaultsKind();
    static const XQFontModuleKind& PrintingKind();
    static const XQFontModuleKind& AppearanceKind();
    static const XQPreferenceModuleClass& EditorDefaultsClass();
    static const XQPreferenceModuleClass& PrintingClass();

    // The class's own defaults ({key: stored factory font}, nil without one).
    static NSDictionary* ClassDefaults(const XQFontModuleKind& kind);
    // Removes the stored font of the key when it makes no font; true when removed.
    static bool ValidateStoredFont(NSString* key);

    // Linux stand-ins for the fonts the modules name.
    static NSFont* FirstInstalledFont(std::initializer_list<const char*> families, CGFloat size, bool fixedPitchLast);

protected:
    ~XQFontPreferenceModule() override;
    void viewDidLoad() override;

private:
    const XQFontModuleKind& fKind;
    XQFontWell* fFontWell = nullptr;  // a subview of the module's view
};
