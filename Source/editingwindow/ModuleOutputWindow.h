#pragma once
// ModuleOutputWindow: where a language module's command shows what its tool
// printed: a new editing window in front holding an untitled document with
// the text, named after the document the tool ran on ("name output").
//
// Life: the window and its document are the window manager's once shown; the
// person closes them. Failure: the status of making the document or the
// window (nothing is shown then). Main thread.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

OSStatus ShowModuleOutputWindow(CFStringRef text, CFURLRef documentURL, CFStringRef fileName);
