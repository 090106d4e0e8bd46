#pragma once
// An application at the top of the object model's specifiers that opens
// nothing: no file, no URL. Tests of windows and documents stand their
// objects under it (AEValue::SetApplication) and derive from it for more.

#include "scripting/MAEApplication.h"

class InertApplication : public MAEApplication {
public:
    bool OpenFile(AEFileRecord&, TAEServerEvent*, bool) override { return false; }
    bool HandlesURLScheme(CFStringRef) override { return false; }
    OSStatus OpenURL(TAEServerEvent*, CFStringRef, CFURLRef, UInt32) override { return unimpErr; }
};
