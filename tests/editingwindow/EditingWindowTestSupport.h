#pragma once
// An editing window on the offscreen platform with text documents read from
// real files in a temporary folder, and the little the tests need around it:
// typing through the platform's key events, the messages the window sends,
// the standard events served to it.

#include "TestSupport.h"

#include "CoreFoundation/CFURL.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "editingwindow/CEditingTextView.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "foundation/CListener.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ewtest {

inline std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

inline std::string TextOf(CDocument* document) {
    CTextStorage* storage = document->GetTextStorage();
    auto text = Adopt(storage->CopyText(nullptr));
    return UTF8(text);
}

inline std::string NameOf(CDocument* document) { return UTF8(Adopt(document->CopyDisplayName())); }

// Every message the broadcaster sends, by name.
class MessageLog : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        names.push_back(UTF8(message));
        params.push_back(param);
    }
    int Count(const std::string& name) const {
        int count = 0;
        for (const std::string& each : names)
            count += each == name ? 1 : 0;
        return count;
    }
    void Clear() {
        names.clear();
        params.clear();
    }
    std::vector<std::string> names;
    std::vector<void*> params;
};

class EditingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        // The navigation bar shows while one of its switches is on, as the defaults have them.
        CPrefManager::Shared()->SetBoolean(CFSTR("NavbarShowDocumentNavigation"), true);
        fFolder = testsupport::MakeTemporaryFolder("ewin");
        fWindow = SmartPtr<CTolvarEditingWindow>(
            dynamic_cast<CTolvarEditingWindow*>(CTolvarEditingWindow::New(nullptr).Get()));
        ASSERT_TRUE(fWindow);
        fWindow->SetClosesWithLastDocument(false);
        fWindow->Show();
        SelectWindow(fWindow->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return fWindow->IsActive(); });
    }
    void TearDown() override {
        if (fWindow)
            fWindow->Close(kAESaveOptionDontSave, nullptr);
        AEDisposeDesc(&fEvent);
    }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = fFolder / name;
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteFile(path, bytes);
        return path;
    }

    // A document read from a new file of that name and text.
    SmartPtr<CZendrelTextDocument> Open(const std::string& name, const std::string& text = "text\n") {
        const std::filesystem::path path = Write(name, text);
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.string().size()), false));
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)url.Get());
        document->OpenFromFile(file, nullptr);
        return document;
    }

    SmartPtr<CZendrelTextDocument> Add(const std::string& name, const std::string& text = "text\n") {
        SmartPtr<CZendrelTextDocument> document = Open(name, text);
        fWindow->SetDocument(document.Get());
        Settle();
        return document;
    }

    // The names of the window's documents, most recently shown first.
    std::string ListOrder() {
        std::string order;
        for (const CTolvarEditingWindow::MDInfo& record : fWindow->GetDocumentRecords())
            order += (order.empty() ? "" : " ") + NameOf(record.document.Get());
        return order;
    }

    std::string Current() {
        SmartPtr<CDocument> current = fWindow->GetCurrentDocumentRef();
        return current ? NameOf(current.Get()) : "(none)";
    }

    void Change(CDocument* document, const char16_t* added) {
        CTextStorage* storage = document->GetTextStorage();
        const SInt32 end = storage->GetTextLength();
        storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(added),
                              SInt32(std::char_traits<char16_t>::length(added)));
        document->SetDirty(true);
    }

    // Typed into the window as the platform delivers keys.
    void Type(const std::string& text) {
        for (char c : text)
            PlatformDeliverKey(fWindow->GetWindowRef(), UniChar(c), 0, true);
        Settle();
    }

    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(15)); }

    // Serves the standard event (AEBuild format) to the window as its target;
    // the status, or the status raised.
    template <class... Args>
    OSStatus Serve(AEEventClass eventClass, AEEventID eventID, const char* format, Args... args) {
        return ServeTo(fWindow.Get(), eventClass, eventID, format, args...);
    }
    // The same with another object as the target.
    template <class... Args>
    OSStatus ServeTo(AEValue* value, AEEventClass eventClass, AEEventID eventID, const char* format, Args... args) {
        AEDisposeDesc(&fEvent);
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, eventClass, eventID, format, args...));
        MarkOptional(fOptionalKeywords);
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
        AEResolveState target;
        target.resolved = value;
        target.status = kAEValueStatusDeliver;
        try {
            return value->HandleEvent(*server, target, 0, nullptr);
        } catch (const Exception& e) {
            return e.GetError();
        }
    }

    // The event's parameters a script's sender names as optional.
    void MarkOptional(const std::vector<AEKeyword>& keywords) {
        if (keywords.empty())
            return;
        AEDescList list{typeNull, nullptr};
        EXPECT_EQ(noErr, AECreateList(nullptr, 0, false, &list));
        for (AEKeyword keyword : keywords)
            AEPutPtr(&list, 0, typeKeyword, &keyword, sizeof keyword);
        EXPECT_EQ(noErr, AEPutAttributeDesc(&fEvent, keyOptionalKeywordAttr, &list));
        AEDisposeDesc(&list);
    }

    std::vector<AEKeyword> fOptionalKeywords;  // of every event served
    std::filesystem::path fFolder;
    SmartPtr<CTolvarEditingWindow> fWindow;
    AEDispatcher fDispatcher;
    AppleEvent fEvent{typeNull, nullptr};
};

}  // namespace ewtest
