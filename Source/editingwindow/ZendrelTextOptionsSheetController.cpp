/*
 * Shows a popover for a text view's display and print options and hands back what differs after
 * editing. ShowTextOptionsSheet reads the current options into two records; runModalForWindow
 * keeps its own merge of them as the baseline and turns them into plain values, which the controls
 * built by buildSheet edit in place. OK compares those values with the baseline and passes two
 * records of differences to the completion, while Cancel passes null twice. The two option tables
 * drive reading, comparing and building alike.
 */
#include "editingwindow/ZendrelTextOptionsSheetController.h"

#include "AppKit/NSMenu.h"
#include "foundation/Exception.h"
#include "languages/XQLanguageMap.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

namespace {

using Values = ZendrelTextOptionsSheetController::Values;

// One row ties a record key to the field it fills and to the title of its check box. The pointer
// to member lets one loop read or write whichever field a row names, so a new option needs no code
// beyond its field and row.
struct BooleanOption {
    OSType code;
    bool Values::*member;
    CFStringRef title;
};

const BooleanOption kDisplayBooleans[] = {
    {kDisplayCurlyQuotes, &Values::smartQuotes, CFSTR("Use typographer's quotes")},
    {kDisplayAutoExpandTabs, &Values::autoExpandTabs, CFSTR("Auto-expand tabs")},
    {kDisplaySoftWrap, &Values::softWrapText, CFSTR("Soft wrap text")},
    {kDisplayLineNumbers, &Values::showLineNumbers, CFSTR("Show line numbers")},
    {kDisplayGutter, &Values::showGutter, CFSTR("Show gutter")},
    {'Stat', &Values::showToolbar, CFSTR("Show toolbar")},
    {'NavB', &Values::showNavigationBar, CFSTR("Show navigation bar")},
    {kDisplayPageGuide, &Values::showPageGuide, CFSTR("Show page guide")},
    {kDisplayTabStops, &Values::showTabStops, CFSTR("Show tab stops")},
    {kDisplayShowInvisibles, &Values::showInvisibles, CFSTR("Show invisibles")},
    {kDisplayShowSpaces, &Values::showSpaces, CFSTR("Show spaces")},
};

const BooleanOption kPrintBooleans[] = {
    {'Pfrm', &Values::framePrintArea, CFSTR("Frame print area")},
    {'Pln#', &Values::printLineNumbers, CFSTR("Print line numbers")},
    {'Pgut', &Values::printGutter, CFSTR("Print gutter")},
    {'Pclr', &Values::printSyntaxColoring, CFSTR("Print syntax colouring")},
    {'Phdr', &Values::printPageHeaders, CFSTR("Print page headers")},
    {'Ppth', &Values::printFullPath, CFSTR("Print full path")},
};

constexpr OSType kWrapStyles[] = {'WrPh', 'WrWn', 'WrCh'};
// The index is the tag passed to setSoftWrapMode and also the index into the arrays of titles and
// states, so the order of the three must agree in all of them.
const CFStringRef kWrapKeys[] = {CFSTR("softWrapToPageGuide"), CFSTR("softWrapToWindowWidth"),
                                 CFSTR("softWrapToCharacterWidth")};
constexpr AEEventID kAESetData = 'setd';
constexpr OSType kPrintDate = 'PrnD';
constexpr OSType kSaveDate = 'asmo';
constexpr int kWrapGroup = 1;
constexpr int kTimestampGroup = 2;

CFStringRef KeyOf(OSType code) {
    // Spells the code's bytes from high to low, so 'Pgut' becomes "Pgut"; the caller owns the
    // string.
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%c%c%c%c"), char(code >> 24), char(code >> 16),
                                    char(code >> 8), char(code));
}

bool HasItems(const CAERecord& record) {
    long count = 0;
    return AECountItems(record.Ptr(), &count) == noErr && count > 0;
}

}  // namespace

Values ZendrelTextOptionsSheetController::ValuesFromRecords(const CAERecord& display, const CAERecord& print,
                                                           OSType languageCode) {
    Values values;
    for (const BooleanOption& option : kDisplayBooleans)
        values.*option.member = display.GetBoolean(option.code, false, kAEFlagQuiet);
    // A record without a wrap mode shows as page guide, while a style other than these three
    // leaves all the flags false and no wrap button on.
    const OSType style = display.GetEnum(kDisplayWrapMode, 'WrPh', kAEFlagQuiet);
    values.softWrapToPageGuide = style == 'WrPh';
    values.softWrapToWindowWidth = style == 'WrWn';
    values.softWrapToCharacterWidth = style == 'WrCh';
    values.softWrapCharacterLimit = display.GetSInt32(kDisplayWrapColumn, 80, kAEFlagQuiet);
    for (const BooleanOption& option : kPrintBooleans)
        values.*option.member = print.GetBoolean(option.code, false, kAEFlagQuiet);
    values.timestampPrintDate = print.GetEnum('Pstp', 'null', kAEFlagQuiet) == kPrintDate;
    values.selectedLanguageMenuTag = languageCode;
    return values;
}

void ZendrelTextOptionsSheetController::CollectChanges(const Values& values, const CAERecord& display,
                                                       const CAERecord& print, OSType languageCode,
                                                       CAERecord* displayChanges, CAERecord* printChanges) {
    // Uses the same default as ValuesFromRecords, so an option that is missing from the baseline
    // and left off makes no entry.
    for (const BooleanOption& option : kDisplayBooleans)
        if (values.*option.member != display.GetBoolean(option.code, false, kAEFlagQuiet))
            displayChanges->PutBoolean(option.code, values.*option.member, 0);
    const OSType style = values.softWrapToPageGuide        ? 'WrPh'
                         : values.softWrapToWindowWidth    ? 'WrWn'
                         : values.softWrapToCharacterWidth ? 'WrCh'
                                                           : 'null';
    // The defaults for the wrap mode and column differ from those in ValuesFromRecords, so a
    // missing key counts as changed: without a wrap column the sheet shows 80, the baseline reads
    // 0 here, and OK writes 80 even if the field was not touched.
    if (style != display.GetEnum(kDisplayWrapMode, 'null', kAEFlagQuiet))
        displayChanges->PutEnum(kDisplayWrapMode, style, 0);
    if (values.softWrapCharacterLimit != display.GetSInt32(kDisplayWrapColumn, 0, kAEFlagQuiet))
        displayChanges->PutSInt32(kDisplayWrapColumn, values.softWrapCharacterLimit, 0);
    // Languages are compared by code but stored by name, the form in which runModalForWindow reads
    // 'SoLn'.
    if (values.selectedLanguageMenuTag != languageCode) {
        NSString* name = XQLanguageMap::sharedLanguageMap()->languageName(values.selectedLanguageMenuTag);
        displayChanges->PutCFStringOrEmpty('SoLn', name, 0);
    }
    for (const BooleanOption& option : kPrintBooleans)
        if (values.*option.member != print.GetBoolean(option.code, false, kAEFlagQuiet))
            printChanges->PutBoolean(option.code, values.*option.member, 0);
    const OSType stamp = values.timestampPrintDate ? kPrintDate : kSaveDate;
    if (stamp != print.GetEnum('Pstp', 'null', kAEFlagQuiet))
        printChanges->PutEnum('Pstp', stamp, 0);
}

void ZendrelTextOptionsSheetController::runModalForWindow(CWindow* window, const CAERecord& editOptions,
                                                          const CAERecord& printOptions, Completion completion) {
    _completion = std::move(completion);
    // The controller needs its own records because the sheet is answered later, when the caller's
    // temporary ones are gone.
    _editOptions.MergeParams(*editOptions.Ptr(), true);
    _printOptions.MergeParams(*printOptions.Ptr(), true);
    NSString* languageName = _editOptions.GetNSString('SoLn', kAEFlagQuiet);
    _languageCode = languageName ? XQLanguageMap::sharedLanguageMap()->languageCodeForLanguageName(languageName) : 0;
    // When no code is found, 'null' serves as both the baseline and the initial value, so an
    // untouched language menu makes no change.
    if (!_languageCode)
        _languageCode = 'null';
    _values = ValuesFromRecords(_editOptions, _printOptions, _languageCode);
    // The values come first because the controls take their states from them, and the controls
    // come before present because it measures the panel's fitting size.
    buildSheet();
    // Aims at the middle of the content's top edge: content 800 wide gives (400, 0).
    const Rect bounds = window ? window->GetContentBounds() : Rect{};
    present(window, CGPointMake((bounds.right - bounds.left) / 2.0, 0));
    // present sets the edge from the computed placement, so this override has to follow it.
    panel()->setCalloutEdge(0);
}

void ZendrelTextOptionsSheetController::buildSheet() {
    NSPopover* sheet = panel();
    auto bind = [this, sheet](const BooleanOption& option) {
        auto key = Adopt(KeyOf(option.code));
        bool Values::*member = option.member;
        sheet->addCheckBox(key.Get(), option.title, [this, member](bool on) { _values.*member = on; });
        sheet->setState(key.Get(), _values.*member);
    };
    sheet->addPage(CFSTR("display"), CFSTR("Display"));
    for (const BooleanOption& option : kDisplayBooleans)
        bind(option);
    const CFStringRef wrapTitles[] = {CFSTR("Wrap to page guide"), CFSTR("Wrap to window width"),
                                      CFSTR("Wrap to character width")};
    for (int tag = 0; tag <= 2; ++tag)
        sheet->addRadioButton(kWrapKeys[tag], wrapTitles[tag], kWrapGroup, [this, tag] { setSoftWrapMode(tag); });
    showWrapStyle();
    sheet->addTextField(CFSTR("softWrapCharacterLimit"), CFSTR("Characters:"), [this](CFStringRef text) {
        _values.softWrapCharacterLimit = SInt32(CFStringGetIntValue(text));
    });
    auto limit = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(_values.softWrapCharacterLimit)));
    sheet->setText(CFSTR("softWrapCharacterLimit"), limit.Get());
    sheet->addPopUp(CFSTR("language"), CFSTR("Language:"), [this, sheet](int index) {
        _values.selectedLanguageMenuTag = OSType(sheet->popUpItemTag(CFSTR("language"), index));
    });
    auto menu = Adopt(new NSMenu(NSSTR("")));
    XQLanguageMap::sharedLanguageMap()->updateLanguageMenu(menu.Get(), 0, [](NSMenuItem*) {});
    std::vector<NSPopover::PopUpItem> items;
    // Stays -1 when no item carries the current code. Separators take up places too, so the index
    // is the size of items before the push: after one language and a separator, the next language
    // is 2.
    int selected = -1;
    for (NSInteger i = 0; i < menu->numberOfItems(); ++i) {
        NSMenuItem* item = menu->itemAtIndex(i);
        if (item->isSeparatorItem()) {
            items.push_back({nullptr, 0, 0, NSPopover::PopUpItem::Kind::kSeparator});
            continue;
        }
        if (OSType(item->tag()) == _languageCode)
            selected = int(items.size());
        items.push_back({item->title(), int64_t(OSType(item->tag())), 0, NSPopover::PopUpItem::Kind::kItem});
    }
    sheet->setPopUpItems(CFSTR("language"), items);
    sheet->selectPopUpItem(CFSTR("language"), selected);

    sheet->addPage(CFSTR("print"), CFSTR("Printing"));
    for (const BooleanOption& option : kPrintBooleans)
        bind(option);
    sheet->addRadioButton(CFSTR("timestampSaveDate"), CFSTR("Time stamp: date saved"), kTimestampGroup,
                          [this] { setPrintHeaderTimestamp(false); });
    sheet->addRadioButton(CFSTR("timestampPrintDate"), CFSTR("Time stamp: date printed"), kTimestampGroup,
                          [this] { setPrintHeaderTimestamp(true); });
    sheet->setState(CFSTR("timestampPrintDate"), _values.timestampPrintDate);
    sheet->setState(CFSTR("timestampSaveDate"), !_values.timestampPrintDate);
    sheet->addButton(CFSTR("cancel"), CFSTR("Cancel"), [this] { cancel(); });
    sheet->addButton(CFSTR("ok"), CFSTR("OK"), [this] { ok(); });
}

void ZendrelTextOptionsSheetController::showWrapStyle() {
    const bool states[] = {_values.softWrapToPageGuide, _values.softWrapToWindowWidth,
                           _values.softWrapToCharacterWidth};
    for (int tag = 0; tag <= 2; ++tag)
        panel()->setState(kWrapKeys[tag], states[tag]);
}

void ZendrelTextOptionsSheetController::setSoftWrapMode(int tag) {
    // For tags 0 to 2 exactly one flag ends up on, and CollectChanges turns that flag back into a
    // style code.
    _values.softWrapToPageGuide = tag == 0;
    _values.softWrapToWindowWidth = tag == 1;
    _values.softWrapToCharacterWidth = tag == 2;
    showWrapStyle();
}

void ZendrelTextOptionsSheetController::setPrintHeaderTimestamp(bool printDate) { _values.timestampPrintDate = printDate; }

void ZendrelTextOptionsSheetController::ok() { end(true); }
void ZendrelTextOptionsSheetController::cancel() { end(false); }

void ZendrelTextOptionsSheetController::end(bool accepted) {
    // The stored completion marks the sheet as unanswered. It is moved out and cleared before the
    // call, so a cancel that arrives during the call or the fade, for instance because the panel
    // lost key status, returns here and the first answer stands. The explicit null is needed since
    // a moved-from function object need not be empty.
    if (!_completion)
        return;
    Completion completion = std::move(_completion);
    _completion = nullptr;
    if (accepted) {
        CAETempRecord displayChanges;
        CAETempRecord printChanges;
        CollectChanges(_values, _editOptions, _printOptions, _languageCode, &displayChanges, &printChanges);
        completion(&displayChanges, &printChanges);
    } else {
        completion(nullptr, nullptr);
    }
    close();
}

void ShowTextOptionsSheet(CTextView* view) {
    CWindow* window = view ? view->CView::GetWindow() : nullptr;
    if (!window)
        return;
    CAETempRecord display;
    CAETempRecord print;
    view->GetDisplayProperties(&display);
    view->CopyPrintOptionsInto(&print);
    // The completion captures this reference, so the window still exists when the changes are
    // sent.
    SmartPtr<CWindow> held(window);
    auto* controller = new ZendrelTextOptionsSheetController;
    controller->followTextView(view);
    controller->runModalForWindow(window, display, print, [view, held](const CAERecord* changes,
                                                                        const CAERecord* printChanges) {
        if (!changes || !printChanges)
            return;
        try {
            // Display changes go to the window as a set-data event sent to the program itself,
            // print changes straight to the view; an empty record skips its step. If the event
            // fails, the print options are not set either.
            if (HasItems(*changes)) {
                CAEObjectSpecifier window;
                if (!held->MakeSpecifier(window, 0, nullptr, nullptr))
                    RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
                if (OSErr err = AESendToSelf(kAECoreSuite, kAESetData, kAENoReply, nullptr,
                                             "'----':obj {form:prop, want:type(prop), seld:type(pALL), from:@}, "
                                             "data:@",
                                             window.Ptr(), changes->Ptr()))
                    RaiseOSErr(CODE_LOCATION, err);
            }
            if (HasItems(*printChanges))
                view->SetPrintOptions(*printChanges->Ptr());
        } catch (Exception& exception) {
            // Shown here rather than passed on, so that end still reaches close after such a
            // failure.
            exception.Display();
        }
    });
    // Gives up the opener's reference; the one taken by present keeps the controller alive until
    // the fade ends.
    controller->release();
}
