#pragma once
// The display name of a language by its four-character code, from the
// provider installed with CPrefManager::SetLanguageNameProvider (autoreleased;
// nil for the null language, without a provider, or for an unnamed one). Any thread.

#include "CoreFoundation/CFBase.h"

class NSString;

NSString* LanguageDisplayName(OSType language);
