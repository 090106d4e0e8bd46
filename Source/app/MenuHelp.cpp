// The Help menu: the toolkit's Help menu at the end of the bar with the
// manager's own items, and the commands that show the help book's pages
// (Help/AppleHelp.h: the desktop opens the page's file) and the support page.

#include "app/CMenuManager.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Resources.h"
#include "CoreServices/LaunchServicesOpen.h"
#include "Help/AppleHelp.h"
#include "documents/DocumentConfirmations.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"

namespace {

constexpr SInt16 kHelpBookNameList = 201;
constexpr SInt16 kHelpBookNameIndex = 11;
constexpr SInt16 kHelpPagesList = 208;
constexpr SInt16 kHelpFrontPage = 2;

CFStringRef CopyHelpBookName() {
    return CFStringCreateFromStringListResourceWithAppName(nullptr, kHelpBookNameList, kHelpBookNameIndex);
}

// The book's page of the list item; fnfErr when the book or the page has no name.
OSStatus GoToHelpPage(SInt16 pageIndex) {
    auto book = Adopt(CopyHelpBookName());
    auto page = Adopt(CFStringCreateFromStringListResource(nullptr, kHelpPagesList, pageIndex));
    if (!book || CFStringGetLength(book) == 0 || !page || CFStringGetLength(page) == 0)
        return fnfErr;
    return AHGotoPage(book, page, nullptr);
}

// The support page of the "URLs" table (a prerelease's feedback page, with
// its version and build); coreFoundationUnknownErr when the table lacks it.
OSStatus OpenSupportPage() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef key = IsPrereleaseBuild() ? CFSTR("PROVIDE_BETA_FEEDBACK_QL") : CFSTR("SERVICE_AND_SUPPORT_QL");
    auto text = Adopt(CFBundleCopyLocalizedString(bundle, key, nullptr, CFSTR("URLs")));
    if (!text || CFStringCompare(text, key, 0) == kCFCompareEqualTo)
        return coreFoundationUnknownErr;
    if (IsPrereleaseBuild()) {
        auto version = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString")));
        text = Adopt(CFStringCreateWithFormat(nullptr, nullptr, text, version ? version : CFSTR(""),
                                              GetProductBuildNumberString()));
    }
    auto url = Adopt(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
    if (!url)
        return coreFoundationUnknownErr;
    return LSOpenCFURLRef(url, nullptr);
}

}  // namespace

OSStatus RegisterApplicationHelpBook() {
    auto book = Adopt(CopyHelpBookName());
    auto folder = Adopt(book ? CFBundleCopyResourceURL(CFBundleGetMainBundle(), book, nullptr, nullptr) : nullptr);
    if (!folder)
        return fnfErr;
    char path[4096] = {};
    if (!CFURLGetFileSystemRepresentation(folder, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return fnfErr;
    return AHRegisterHelpBookFolder(book, path);
}

bool CMenuManager::HandleHelpCommand(UInt32 command) {
    switch (command) {
    case kHICommandAppHelp:
    case kCommandHelpPage:
    case kCommandUserManual:  // the help book is this program's manual
        ShowErrorAlert(GoToHelpPage(kHelpFrontPage));
        return true;
    case kCommandTutorial:
        ShowErrorAlert(OpenTutorialHelpPage());
        return true;
    case kCommandServiceAndSupport:
        ShowErrorAlert(OpenSupportPage());
        return true;
    default:
        if (command < 22 || command > 38)
            return false;
        // A page the book does not name is not shown.
        if (auto page = Adopt(CFStringCreateFromStringListResource(nullptr, kHelpPagesList, SInt16(command - 21)));
            page && CFStringGetLength(page) > 0)
            ShowErrorAlert(GoToHelpPage(SInt16(command - 21)));
        return true;
    }
}

void CMenuManager::SetUpHelpMenu() {
    fHelpMenu = nullptr;
    fHelpMenuID = 0;
    MenuItemIndex first = 0;
    if (HMGetHelpMenu(&fHelpMenu, &first) != noErr || !fHelpMenu)
        return;
    fHelpMenuID = GetMenuID(fHelpMenu);
    fMenuBarMenus.push_back(fHelpMenuID);
    static const EventTypeSpec kEnable[] = {{kEventClassMenu, kEventMenuEnableItems}};
    InstallEventHandler(GetMenuEventTarget(fHelpMenu), MenuManagerEventHandler, 1, kEnable, nullptr, nullptr);
}

OSStatus CMenuManager::AppendHelpMenuItems() {
    if (!fHelpMenu)
        return resNotFound;
    struct Item {
        CFStringRef text;
        UInt32 command;
        MenuItemAttributes attributes;
    };
    static const Item kItems[] = {{CFSTR("User Manual"), kCommandUserManual, 0x108},
                                  {CFSTR("Tutorial"), kCommandTutorial, 0x100},
                                  {CFSTR(""), 0, kMenuItemAttrSeparator},
                                  {CFSTR("Service and Support"), kCommandServiceAndSupport, 0x100}};
    for (const Item& item : kItems)
        AppendMenuItemTextWithCFString(fHelpMenu, item.text, item.attributes, item.command, nullptr);
    return noErr;
}
