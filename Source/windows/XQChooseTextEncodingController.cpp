/*
 * Lets the user pick a text encoding from a pop-up and hands the choice to a completion.
 * CollectOffers builds the list and settles the initial encoding; the constructor splits the
 * result into parallel vectors of codes and names. Their common order matters: SetUpDialog fills
 * the menu from the names, and EncodingAtPopupValue reads the choice back from the codes. Both
 * ways of ending, sheet and panel, go through Finish.
 */
#include "windows/XQChooseTextEncodingController.h"

#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <memory>

namespace {

struct MenuReleaser {
    void operator()(MenuRef menu) const { ReleaseMenu(menu); }
};

struct Offer {
    UInt32 encoding;
    ObjectRef<CFStringRef> name;
};

// The enabled encodings, the initial one first when the list leaves it out.
// An initial encoding the list has under another code (the converter's UTF-8
// for the list's UTF-8 without a mark) becomes the list's: *initial changes.
std::vector<Offer> CollectOffers(UInt32* initial) {
    std::vector<Offer> offers;
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    for (SInt32 i = 0; list && i < list->GetCount(); ++i) {
        const TextEncodingListEntry entry = list->GetItemAt(i);
        if (entry.isEnabled && entry.displayName)
            offers.push_back({UInt32(entry.encoding), ObjectRef<CFStringRef>(entry.displayName)});
    }
    const bool offered =
        std::any_of(offers.begin(), offers.end(), [&](const Offer& o) { return o.encoding == *initial; });
    CFStringRef copied = nullptr;
    // An initial encoding that is already offered, is the "none" value or has no name leaves the
    // list as it is.
    if (offered || *initial == kNoTextEncoding || !CopyEncodingName(TextEncoding(*initial), &copied))
        return offers;
    ObjectRef<CFStringRef> name = Adopt(copied);
    // Matching by name avoids two items that look the same but stand for different codes.
    const auto same = std::find_if(offers.begin(), offers.end(),
                                   [&](const Offer& o) { return CFEqual(o.name.Get(), name.Get()); });
    if (same != offers.end())
        *initial = same->encoding;
    else
        offers.insert(offers.begin(), Offer{*initial, std::move(name)});
    return offers;
}

}  // namespace

XQChooseTextEncodingController::XQChooseTextEncodingController(CFStringRef windowName, UInt32 initialEncoding,
                                                               Completion completion)
    : XTNibDialogController(CFSTR("ChooseTextEncoding"), windowName, kXTNibDialogDeleteWhenDone),
      fInitial(initialEncoding),
      fCompletion(std::move(completion)) {
    // May change fInitial to the list's own code, which SetUpDialog later searches for.
    for (Offer& offer : CollectOffers(&fInitial)) {
        fEncodings.push_back(offer.encoding);
        fNames.push_back(std::move(offer.name));
    }
}

OSStatus XQChooseTextEncodingController::RunSheet(CWindow* window, UInt32 initialEncoding, Completion completion) {
    // Tested before a controller exists, so there is nothing to delete on this path.
    if (!completion)
        return paramErr;
    if (!window || !window->GetWindowRef())
        return (new XQChooseTextEncodingController(CFSTR("Panel"), initialEncoding, std::move(completion)))->RunModal();
    return (new XQChooseTextEncodingController(CFSTR("Sheet"), initialEncoding, std::move(completion)))
        ->BeginSheetForWindow(window);
}

std::vector<UInt32> XQChooseTextEncodingController::OfferedEncodings(UInt32 initialEncoding) {
    std::vector<UInt32> encodings;
    for (const Offer& offer : CollectOffers(&initialEncoding))
        encodings.push_back(offer.encoding);
    return encodings;
}

OSStatus XQChooseTextEncodingController::SetUpDialog(XTNibDialog* dialog) {
    ControlRef popup = dialog->GetControl(kSignature, kPopupID);
    if (!popup)
        return errUnknownControl;
    MenuRef created = nullptr;
    if (OSStatus status = CreateNewMenu(0, 0, &created))
        return status;
    // Releases the creating reference on every return, early ones included; after success the menu
    // lives on through the pop-up's hold on it.
    const std::unique_ptr<OpaqueMenuRef, MenuReleaser> menu(created);
    // Ignoring metacharacters makes names with parentheses or slashes appear literally instead of
    // being read as item commands.
    for (const ObjectRef<CFStringRef>& name : fNames)
        if (OSStatus status = AppendMenuItemTextWithCFString(menu.get(), name.Get(), kMenuItemAttrIgnoreMeta, 0, nullptr))
            return status;
    if (OSStatus status = SetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof created, &created))
        return status;
    // The maximum goes first, because a control limits its value to its range.
    SetControl32BitMaximum(popup, SInt32(fEncodings.size()));
    const auto initial = std::find(fEncodings.begin(), fEncodings.end(), fInitial);
    // Values count from 1: index 2 becomes 3, and an initial encoding that is not offered selects
    // the first item.
    SetControl32BitValue(popup, initial == fEncodings.end() ? 1 : SInt32(initial - fEncodings.begin()) + 1);
    if (ControlRef ok = dialog->GetControl(kSignature, kOKButtonID))
        fEncodings.empty() ? DisableControl(ok) : EnableControl(ok);
    return noErr;
}

OSStatus XQChooseTextEncodingController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus XQChooseTextEncodingController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

UInt32 XQChooseTextEncodingController::EncodingAtPopupValue(SInt32 value) const {
    // With three encodings, values 1 to 3 give entries 0 to 2, while 0 or 4 gives kNoTextEncoding.
    return value >= 1 && size_t(value) <= fEncodings.size() ? fEncodings[size_t(value) - 1] : kNoTextEncoding;
}

void XQChooseTextEncodingController::Finish(const HICommand* command) {
    // Taken out of the member before the call, so a repeated or nested ending finds none and
    // returns. The explicit null is needed because a moved-from function has no specified state.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion)
        return;
    // Stays in place unless the command is OK and the pop-up can be read.
    UInt32 chosen = kNoTextEncoding;
    XTNibDialog* dialog = GetDialog();
    ControlRef popup = dialog ? dialog->GetControl(kSignature, kPopupID) : nullptr;
    if (command && command->commandID == kHICommandOK && popup)
        chosen = EncodingAtPopupValue(GetControl32BitValue(popup));
    completion(chosen);
}
