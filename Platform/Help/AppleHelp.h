#pragma once
// Apple Help: the help books of applications and the viewer that shows their
// pages. A help book here is a folder of HTML pages, registered under the
// book's name; going to a page has the desktop show the page's file
// (`xdg-open file://...` through Launch Services, CoreServices/LaunchServicesOpen.h,
// no shell involved).
//
// Failure: paramErr for a null name or folder; fnfErr for a folder that does
// not exist or a page that is not in the book (nothing is opened then);
// kAHBookNotFoundErr for a name never registered; what Launch Services
// answers when the page cannot be shown. Main thread.

#include "CoreFoundation/CFString.h"

enum : OSStatus {
    kAHInternalErr = -10790,
    kAHBookNotFoundErr = -10791,
};

// Registers the book's folder under its name (a name registered again takes the new folder).
OSStatus AHRegisterHelpBookFolder(CFStringRef bookName, const char* folderPath);
// Shows the page (a path inside the book; null: the book's "index.html"),
// at the anchor when one is given.
OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor);
// Ours: forgets every registered book (tests).
void AHForgetHelpBooks();
