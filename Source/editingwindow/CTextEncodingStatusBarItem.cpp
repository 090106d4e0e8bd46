#include "editingwindow/CTextEncodingStatusBarItem.h"

#include "documents/CTextDocument.h"
#include "documents/TextEncodingMenus.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kEncodingMenuID = 146;
constexpr SInt16 kOtherEncodingList = 205;
constexpr SInt16 kOtherEncodingIndex = 8;
// The items choose an encoding, not a command. Left to carry the encodings'
// own numbers as commands, they would meet the commands of the same numbers
// when the shown menu's items are brought up to date (ISO Latin 3 is 515,
// Hide Palettes); one command of their own that nothing answers keeps them
// as they are. The choice is read from the item's text.
constexpr MenuCommand kEncodingChoiceCommand = 'TEch';

}  // namespace

CTextEncodingStatusBarItem::CTextEncodingStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                       CTextView* view)
    : CNamedPopupStatusItem(status, bar, view, 'TxtE', kEncodingMenuID, PopulateMenu, kMsgTextStatusBarTextEncodingPopupMsg, 11340,
                            CFSTR("STATUSBAR_ENCODING"), true) {
    if (CTextDocument* document = GetDocument())
        document->AddListener(this);
    UpdateName(false);
}

void CTextEncodingStatusBarItem::UpdateName(bool layout) {
    CTextDocument* document = GetDocument();
    CFStringRef name = nullptr;
    if (document && !CopyEncodingName(document->GetTextEncoding(), &name)) {
        LogErrorAtLocation(CODE_LOCATION, coreFoundationUnknownErr);
        name = nullptr;
    }
    SetText(name, layout);
}

void CTextEncodingStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message == kMsgDocumentDidChangeTextEncoding) {
        UpdateName(true);
        return;
    }
    CNamedPopupStatusItem::ListenToMessage(message, object, param);
}

OSStatus CTextEncodingStatusBarItem::PopulateMenu(CStatusBarPopupItem* popup, MenuRef menu, SInt16* popupItem,
                                                  void*) {
    CTextDocument* document = static_cast<CTextEncodingStatusBarItem*>(popup)->GetDocument();
    if (!document)
        return noErr;
    OSStatus err = noErr;
    const UInt32 current = document->GetTextEncoding();
    AppendEncodingMenuItems(menu, kEncodingChoiceCommand, current, nullptr, &err);
    if (err)
        return err;
    SInt16 currentItem = 0;
    if (FindEncodingMenuItem(menu, current, &currentItem))
        *popupItem = currentItem;
    auto other = Adopt(CFStringCreateFromStringListResource(nullptr, kOtherEncodingList, kOtherEncodingIndex));
    if (!other || CFStringGetLength(other) == 0)
        return noErr;
    if ((err = AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr)))
        return err;
    return AppendStatusMenuItem(menu, other, kOtherEncodingCommand, nullptr);
}
