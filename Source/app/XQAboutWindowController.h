#pragma once
// XQAboutWindowController: the About window. One at a time: showAboutBox
// makes the controller when none is open and brings its window to the
// front; closing the window lets the controller go, and the next
// showAboutBox builds a new one (reading the texts again; the credits
// template is read once per process).
//
// Texts: the title "About %s" and the name with the product name, the
// version line "version %@ (%@)" with the marketing version and the build
// number of the Info.plist, the copyright line "Copyright %@" with its
// NSHumanReadableCopyright, and the credits from the bundle's "About<name>"
// RTF resource read as plain text ("#coconspirator#" becomes the user's full
// name unless it is empty or already in the credits, "#pcreversion#" the
// PCRE library's version). Without the resource the credits are empty.
// Escape closes the window. Main thread only.

#include "AppKit/NSWindowController.h"
#include "foundation/ObjectRef.h"

class NSImage;

class XQAboutWindowController : public NSWindowController {
public:
    static void showAboutBox();
    // The open about window's controller, or null.
    static XQAboutWindowController* shared();

    XQAboutWindowController();
    const char* className() const override { return "XQAboutWindowController"; }

    CFStringRef aboutWindowTitle() const { return _aboutWindowTitle.Get(); }
    NSImage* appIcon() const { return _appIcon.Get(); }
    CFStringRef appName() const { return _appName.Get(); }
    CFStringRef versionString() const { return _versionString.Get(); }
    CFStringRef credits() const { return _credits.Get(); }
    CFStringRef copyright() const { return _copyright.Get(); }

    // The credits for the user of the full name (+1): the template with the
    // placeholders filled or removed.
    static CFStringRef CopyCredits(CFStringRef creditsTemplate, CFStringRef fullName, CFStringRef pcreVersion);
    // The plain text of an RTF document (+1): groups' control words dropped,
    // \par and \line as line feeds, \'hh (Windows-1252) and \uN characters.
    static CFStringRef CopyPlainTextOfRTF(const std::string& rtf);

    void windowWillClose(NSNotification*) override;
    void windowDidLoad() override;
    void cancel();

protected:
    ~XQAboutWindowController() override = default;
    NSWindow* loadWindow() override;

private:
    CFStringRef setupCredits();  // +1

    ObjectRef<CFStringRef> _aboutWindowTitle;
    ObjectRef<NSImage*> _appIcon;
    ObjectRef<CFStringRef> _appName;
    ObjectRef<CFStringRef> _versionString;
    ObjectRef<CFStringRef> _credits;
    ObjectRef<CFStringRef> _copyright;
};

// The user's full name from the account database (+1; empty when none).
CFStringRef CopyFullUserName();
