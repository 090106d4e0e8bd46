#pragma once
// The JavaScript module's preferences, read from the host application's
// preferences each time a scan begins (an absent key gives the default).

#include "languages/XQLMInterface.h"

// "ShowAnonymousFunctions_JavaScript" for 'JScr', the ActionScript key for
// any other code; default true.
bool prefsAllowAnonymousFunctions(OSType language);
// "AllowPrototypeObjectExtend_JavaScript"; default false.
bool prefsAllowPrototypeObjectExtend();
