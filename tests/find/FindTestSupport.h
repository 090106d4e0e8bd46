#pragma once
// What the find window and results window tests share: the application
// object with the common handler of every event, as the program has; a
// document window and a file shown in it; a string as UTF-8.

#include "../scripting/InertApplication.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileRecord.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

// The file read into the document, registered, and shown in the window
// (opened) by a text view of its own, which the window's view manager owns.
inline CTextView* ShowFileInWindow(CTextDocument* document, MAEDocManager& documents,
                                   const std::filesystem::path& path, CWindow* window) {
    {
        testsupport::FileURL url(path);
        AEFileRecord file((NSURL*)(CFURLRef)url);
        document->OpenFromFile(file, nullptr);
    }
    documents.RegisterDocument(document);
    EXPECT_TRUE(window->Open(nullptr));
    window->ShowDocument(document, false);
    auto* view = new CTextView(window, document->GetTextStorage(), document, true, false);
    view->SetFrame(Rect(0, 0, 200, 400));
    view->InitPEView();
    window->GetViewManager()->AddView(view, nullptr, nullptr, true);
    return view;
}
