#pragma once
// What tests of scriptable windows and documents set up before their first
// object, as the application does at its start: the process's wildcard
// object accessor (made once, for the process's life) and the shared
// preferences; and the object model around windows and documents.

#include "../scripting/InertApplication.h"
#include "AppleEvents/AEEventHandlers.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/TAEServerEvent.h"
#include "windows/MAEWindowManager.h"

#include <memory>

namespace testsupport {

inline void MakeObjectAccessorAndPreferences() {
    static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
    (void)accessor;
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
}

// The program's object model around windows and documents, for the scope's
// life: an application that serves every event (those the program sends
// itself included), the window and document managers, the documents of the
// class makeDocument gives made for the files opened, and text read from
// files. The application before it is put back at the end, and its handler
// of every event removed.
class ScriptableDocuments {
public:
    explicit ScriptableDocuments(MAEDocManager::DocumentFactory makeDocument) {
        MakeObjectAccessorAndPreferences();
        fPrevious = AEValue::GetApplication();
        fApplication = SmartPtr<ServingApplication>(new ServingApplication);
        AEValue::SetApplication(fApplication.Get());
        fApplication->InstallHandler(typeWildCard, typeWildCard, 0);
        fWindows = std::make_unique<MAEWindowManager>();
        fDocuments = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        const OSType documentClass = makeDocument()->GetClass();
        fDocuments->RegisterDocumentType(documentClass, 'cwin', true, makeDocument);
    }
    ~ScriptableDocuments() {
        // Events still queued find no handler rather than the application gone.
        AERemoveEventHandler(typeWildCard, typeWildCard, AEValue::GetEventHandlerProc(), false);
        fDocuments.reset();
        fWindows.reset();
        AEValue::SetApplication(fPrevious.Get());
    }
    ScriptableDocuments(const ScriptableDocuments&) = delete;
    ScriptableDocuments& operator=(const ScriptableDocuments&) = delete;

    MAEDocManager& Documents() { return *fDocuments; }

private:
    class ServingApplication : public InertApplication, public AEDispatcher {};
    SmartPtr<AEValue> fPrevious;
    SmartPtr<ServingApplication> fApplication;
    std::unique_ptr<MAEWindowManager> fWindows;
    std::unique_ptr<MAEDocManager> fDocuments;
};

}  // namespace testsupport
