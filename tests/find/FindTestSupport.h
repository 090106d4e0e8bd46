#pragma once
// What the find window and results window tests share: the application
// object with the common handler of every event, as the program has; a
// document window; a string as UTF-8.

#include "../scripting/InertApplication.h"
#include "scripting/AEDispatcher.h"
#include "windows/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class DispatchingApplication : public InertApplication, public AEDispatcher {};

class DocumentWindow : public CWindow {
public:
    DocumentWindow() {
        QDRect bounds = {300, 300, 500, 700};
        EXPECT_EQ(noErr, Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds));
    }
};

inline std::string UTF8(CFStringRef text) {
    if (!text)
        return "(null)";
    std::string out(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8)) + 1, 0);
    CFStringGetCString(text, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8);
    out.resize(strlen(out.c_str()));
    return out;
}
