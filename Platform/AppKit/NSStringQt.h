#pragma once
// Inside the platform layer: strings between the program's NSString (UTF-16)
// and Qt's QString, for the panels drawn with Qt widgets.

#include "CoreFoundation/CFString.h"

#include <QString>

// The string's text; empty for nil.
inline QString NSStringGetQString(const NSString* string) {
    return string ? QString::fromUtf16(reinterpret_cast<const char16_t*>(string->units()),
                                       static_cast<qsizetype>(string->length()))
                  : QString();
}

// A new string of the text, autoreleased.
inline NSString* NSStringCreateAutoreleased(const QString& text) {
    CFStringRef string =
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
    return static_cast<NSString*>(const_cast<NSObject*>(string->autorelease()));
}
