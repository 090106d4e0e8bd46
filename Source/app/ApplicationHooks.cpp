#include "app/ApplicationHooks.h"

#include "app/CMenuManager.h"
#include "app/DocumentWindows.h"
#include "app/ScrollerTickPanes.h"
#include "documents/DocumentWindowPlacement.h"
#include "documents/TextFileReader.h"
#include "find/FindAndMark.h"
#include "find/MultiFileSearch.h"
#include "find/TextSearchEvents.h"
#include "foundation/CColorPanel.h"
#include "foundation/CPrefManager.h"
#include "foundation/ProgressDisplay.h"
#include "foundation/ScrollerTickMarks.h"
#include "languages/LanguageHooks.h"
#include "textengine/TextStorageFiles.h"
#include "textengine/TextStorageFindAndMark.h"
#include "textview/CPrinter.h"
#include "windows/AEWindowRange.h"
#include "windows/WindowCommandStatus.h"
#include "windows/WindowPrinting.h"
#include "windows/XQProgressController.h"

namespace {

EventHandlerRef gWindowCommandHandler = nullptr;

void InstallWindowCommands() {
    SetWindowCommandStatus(CMenuManager::Get());
    if (gWindowCommandHandler)
        return;
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallApplicationEventHandler(CMenuManager::HandleWindowCommandEvent, GetEventTypeCount(kCommands), kCommands,
                                   nullptr, &gWindowCommandHandler);
}

void RemoveWindowCommands() {
    SetWindowCommandStatus(nullptr);
    if (gWindowCommandHandler)
        RemoveEventHandler(gWindowCommandHandler);
    gWindowCommandHandler = nullptr;
}

bool MenusInModalState() { return CMenuManager::Get()->GetModalStateCount() > 0; }

}  // namespace

void InstallApplicationHooks() {
    InstallLanguageHooks();
    XQProgressController::installAsProgressDisplayMaker();
    InstallTextStorageFileReader();
    InstallDocumentWindowPlacement();
    InstallWindowCommands();
    InstallWindowPrinting();
    SetWindowRangeSearch(DoMultiFileSearchEvent);
    SetTextStorageFindAndMark(FindAndMarkInTextStorage);
    InstallTextSearchEvents();
    InstallScrollerTickPaneReader();
    CColorPanel::SetModalStateTest(MenusInModalState);
}

void RemoveApplicationHooks() {
    CPrefManager::SetLanguageNameProvider(nullptr);
    CPrefManager::SetMigrationHook(nullptr);
    SetProgressDisplayMaker(nullptr);
    SetTextStorageFileReader(nullptr);
    SetDocumentWindowPlacement({});
    RemoveWindowCommands();
    SetWindowPrinting(nullptr);
    SetWindowRangeSearch(nullptr);
    SetTextStorageFindAndMark(nullptr);
    RemoveTextSearchEvents();
    SetScrollerTickPaneReader(nullptr);
    CColorPanel::SetModalStateTest(nullptr);
}
