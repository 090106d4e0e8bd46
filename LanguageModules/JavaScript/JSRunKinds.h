#pragma once
// The run kinds of the JavaScript module: its own kinds, exported under
// these names (the JSON range widening compares the kinds it reads back from
// the host by identity with them), and the shared kinds it uses.

#include "languages/CommonRunKinds.h"

#define JAVASCRIPT_EXPORT __attribute__((visibility("default")))
extern "C" {
JAVASCRIPT_EXPORT extern NSString* const kJsXQLMRegExp;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsError;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsBlockOpen;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsBlockClose;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsArrayOpen;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsArrayClose;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsColon;
JAVASCRIPT_EXPORT extern NSString* const kJsRunIsComma;
}

inline constexpr OSType kJavaScriptLanguageCode = 'JScr';
inline constexpr OSType kActionScriptLanguageCode = 'AScr';
inline constexpr OSType kJSONLanguageCode = 'JSON';
