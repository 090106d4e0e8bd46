// CZendrelTextView: the contextual menu's submenu of the definitions that
// the tags index knows for the word under the click. The index itself
// belongs to the built-in languages above; the application installs it.

#include "textview/CZendrelTextView.h"

#include "CoreFoundation/CFBundle.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "HIToolbox/Menus.h"

namespace {

// Fills the contextual menu with the definitions of a word and later acts on the chosen one.
// Building and choosing are tied together by state on the view: AddDefinitionItems keeps the found
// array and hands out consecutive command numbers, and ChooseDefinitionItem subtracts the first
// number to get back an index. The lookups go through one table of callbacks shared by the views,
// and a missing callback means no items rather than an error.
constexpr UInt32 kFirstDefinitionCommand = 50004;
CFStringRef const kContextualTitles = CFSTR("ContextualMenuCommands");

// The table is built on first use, so it can be installed before this file's own statics would
// have been set up.
CZendrelTextView::DefinitionServices& Services() {
    static CZendrelTextView::DefinitionServices services;
    return services;
}

}  // namespace

void CZendrelTextView::SetDefinitionServices(const DefinitionServices& services) { Services() = services; }

OSStatus CZendrelTextView::AddDefinitionItems(MenuRef menu, CFStringRef word, SInt32 offset) {
    // Cleared before the first early return, so a build that adds nothing leaves a count of 0 and
    // a stale command is turned away.
    fDefinitions = {};
    fDefinitionItemCount = 0;
    fShowAllDefinitionsCommand = 0;
    const DefinitionServices& services = Services();
    CTextDocument* document = GetDocument();
    if (!services.findDefinitions || !services.copyMenuTitles || !document)
        return noErr;
    OSErr err = noErr;
    auto file = Adopt(document->CopyFileURL(&err));
    if (!file)
        return noErr;
    auto found = Adopt(services.findDefinitions(file.Get(), GetTextStorage()->GetLanguageCodeAtOffset(offset), word, &err));
    if (!found)
        return noErr;
    fDefinitionWord = ObjectRef<CFStringRef>(word);
    auto titles = Adopt(CFArrayGetCount(found.Get()) ? services.copyMenuTitles(found.Get(), &err) : nullptr);
    if (!titles || CFArrayGetCount(titles.Get()) == 0)
        return noErr;
    fDefinitions = found;
    // Commands are numbered by title but looked up by definition, so title i has to belong to
    // definition i.
    const CFIndex count = CFArrayGetCount(titles.Get());
    auto format = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("DEFINITIONS_HEAD"),
                                                    CFSTR("DEFINITIONS_HEAD"), kContextualTitles));
    auto title = Adopt(format ? CFStringCreateWithFormat(nullptr, nullptr, format.Get(), int(count)) : nullptr);
    if (!title)
        return coreFoundationUnknownErr;
    MenuRef submenu = nullptr;
    if (OSStatus status = AddContextualSubmenu(menu, title.Get(), kContextualTitles, &submenu))
        return status;
    // With two or more definitions the show-all item takes 50004 and the definitions start at
    // 50005; a single definition takes 50004 itself.
    if (count >= 2) {
        if (OSStatus status = AddContextualMenuCommand(submenu, CFSTR("SHOW_ALL"), kContextualTitles, 0, 0,
                                                       kFirstDefinitionCommand, false, nullptr))
            return status;
        if (OSStatus status = AddContextualMenuSeparator(submenu))
            return status;
        fShowAllDefinitionsCommand = kFirstDefinitionCommand;
        fDefinitionItemCount = 1;
    }
    fFirstDefinitionCommand = kFirstDefinitionCommand + fDefinitionItemCount;
    for (CFIndex i = 0; i < count; ++i) {
        auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles.Get(), i));
        if (OSStatus status = AddContextualMenuCommand(submenu, name, kContextualTitles, 0, 0,
                                                       kFirstDefinitionCommand + fDefinitionItemCount, false, nullptr))
            return status;
        ++fDefinitionItemCount;
    }
    return noErr;
}

OSStatus CZendrelTextView::ChooseDefinitionItem(UInt32 command) {
    const DefinitionServices& services = Services();
    // The range is half open: three definitions plus show-all accept 50004 to 50007.
    if (!fDefinitions || command < kFirstDefinitionCommand || command >= kFirstDefinitionCommand + fDefinitionItemCount)
        return noErr;
    if (command == fShowAllDefinitionsCommand)
        return services.showAll ? services.showAll(fDefinitions.Get(), fDefinitionWord.Get()) : OSStatus(noErr);
    if (!services.getLocation)
        return noErr;
    CFURLRef fileURL = nullptr;
    SInt32 line = 0;
    CFStringRef searchText = nullptr;
    // With show-all present, command 50006 gives index 1, the second definition.
    if (OSErr err = services.getLocation(fDefinitions.Get(), CFIndex(command - fFirstDefinitionCommand), &fileURL, &line,
                                         &searchText))
        return err;
    auto file = Adopt(fileURL);
    auto text = Adopt(searchText);
    // A known line wins over the search text, which is passed when the line is 0. A failed open is
    // logged and not returned.
    if (OSStatus status = OpenFileAsDocument(file.Get(), line, 0, line ? nullptr : text.Get()))
        LogErrorAtLocation(CODE_LOCATION, status);
    return noErr;
}
