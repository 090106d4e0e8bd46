#pragma once
// NSOpenPanel: the panel in which a person chooses one or more files or
// folders, here over the toolkit's file dialog. Every run is first offered to
// the modal-answers service: a responder (a test, a script) chooses in the
// person's place through the question's choosePath; on a platform without a
// display nobody can choose and the panel answers as cancelled; otherwise the
// toolkit's dialog is shown. Main thread only.
//
// Life: reference counted; openPanel gives an autoreleased panel, and a panel
// running as a sheet keeps itself and its window alive until its handler ran.

#include "CoreFoundation/CFURL.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

class NSButton;
class NSView;
class QFileDialog;
#include <string>
#include <vector>

enum : NSInteger {
    NSModalResponseCancel = 0,
    NSModalResponseOK = 1,
};
using NSOpenPanelResponse = NSInteger;

class NSOpenPanel : public NSObject {
public:
    static NSOpenPanel* openPanel();

    const char* className() const override { return "NSOpenPanel"; }

    void setAllowsMultipleSelection(bool allows) { fAllowsMultiple = allows; }
    void setCanChooseFiles(bool can) { fChoosesFiles = can; }
    void setCanChooseDirectories(bool can) { fChoosesDirectories = can; }
    // Packages are folders on this platform: kept for the callers' sake.
    void setTreatsFilePackagesAsDirectories(bool treats) { fPackagesAreFolders = treats; }
    bool allowsMultipleSelection() const { return fAllowsMultiple; }
    bool canChooseFiles() const { return fChoosesFiles; }
    bool canChooseDirectories() const { return fChoosesDirectories; }
    // The folder the panel opens in (a file's URL opens its folder); null: the
    // last one.
    void setDirectoryURL(CFURLRef url);
    // A view of options shown with the panel (retained; null: none). Its
    // check boxes and radio buttons (NSButton of the switch and radio types,
    // at any depth) are what a person sets there: the toolkit's dialog shows
    // each as its own control and clicks the button when that is changed; a
    // modal responder sees them as the question's options.
    void setAccessoryView(NSView* view);
    NSView* accessoryView() const { return fAccessoryView; }

    // The chosen items after an OK answer: the first (not owned, null for
    // none) and all of them as absolute paths.
    CFURLRef URL() const { return fURLs.empty() ? nullptr : fURLs.front(); }
    const std::vector<std::string>& paths() const { return fPaths; }

    // Runs the panel application-modally: NSModalResponseOK when something
    // was chosen, else NSModalResponseCancel.
    NSOpenPanelResponse runModal();
    // Runs it as a sheet on the window: returns at once and calls the handler
    // with the response on a later turn of the main loop.
    void beginSheetForWindowRef(WindowRef window, std::function<void(NSOpenPanelResponse)> handler);

    // Decides for each item whether it may be chosen (the panel delegate's
    // shouldEnableURL); null: every item of a kind the panel chooses.
    void setShouldEnableURL(std::function<bool(CFURLRef url)> shouldEnable) { fShouldEnable = std::move(shouldEnable); }

    // Whether the panel takes the path as a choice (exists, of a kind it
    // chooses, enabled).
    bool acceptsPath(const std::string& path) const;

protected:
    NSOpenPanel() = default;
    ~NSOpenPanel() override;

private:
    NSOpenPanelResponse Run(WindowRef parent);
    bool Choose(const std::string& path);
    void ClearChoice();
    // The accessory's check boxes and radio buttons, in view order.
    std::vector<NSButton*> AccessoryButtons() const;
    void AddAccessoryControls(QFileDialog& dialog) const;

    bool fAllowsMultiple = false;
    bool fChoosesFiles = true;
    bool fChoosesDirectories = false;
    bool fPackagesAreFolders = true;
    std::string fDirectory;
    std::vector<std::string> fPaths;
    std::vector<CFURLRef> fURLs;  // owned
    NSView* fAccessoryView = nullptr;  // owned
    std::function<bool(CFURLRef url)> fShouldEnable;
};
