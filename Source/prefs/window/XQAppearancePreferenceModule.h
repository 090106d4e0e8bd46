#pragma once
// XQAppearancePreferenceModule: the Appearance pane: the list font
// ("ListDisplayFont", XQFontPreferenceModule.h) and the sidebar. Its sidebar choice is
// stored as the two booleans "AutoShowFileList" and "AlwaysShowFileList":
// mode 0 shows the sidebar when a window has several documents (true,
// false), 1 always (false, true), 2 never (false, false). Reading: the first
// true gives 0, else the second 1, else 2. Writing goes through the
// preference store, which broadcasts both.
//
// Life: as its base (a module of the preferences window). Main thread only.

#include "prefs/window/XQFontPreferenceModule.h"

class XQAppearancePreferenceModule : public XQFontPreferenceModule {
public:
    static const XQPreferenceModuleClass& Class();
    const char* className() const override { return "XQAppearancePreferenceModule"; }

    NSInteger sidebarMode() const { return _sidebarMode; }
    void setSidebarMode(NSInteger mode);
    // The mode the two booleans stand for now.
    static NSInteger StoredSidebarMode();

    explicit XQAppearancePreferenceModule(NSDictionary* configuration);

protected:
    ~XQAppearancePreferenceModule() override = default;
    void viewDidLoad() override;

private:
    NSInteger _sidebarMode = 0;
};
