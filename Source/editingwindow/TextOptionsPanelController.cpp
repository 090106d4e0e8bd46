/*
 * Fills a popover with a text view's display options and writes each change straight back to that
 * view. showPanelForTextView reads the view's properties into a record, windowDidLoad builds the
 * controls from it, and the controls' callbacks lead to applyOption or changeWrapMode. The options
 * table, the titles and _options share one index, so an entry added or moved in one has to be
 * added or moved in the others.
 */
#include "editingwindow/TextOptionsPanelController.h"

#include "CoreFoundation/CFBundle.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"

namespace {

constexpr int kWrapStyleGroup = 1;
// The position is the radio button's tag, so the order has to match the keys in wrapStyleButtonKey
// and the titles in windowDidLoad.
constexpr OSType kWrapStyles[] = {'WrPh', 'WrWn', 'WrCh'};

// The check boxes' titles, by option (nil: the option has no check box; the
// style is chosen with the radio buttons).
const CFStringRef kOptionTitles[] = {
    CFSTR("Soft wrap text"),        nullptr,
    CFSTR("Show page guide"),       CFSTR("Show tab stops"),
    CFSTR("Show line numbers"),     CFSTR("Show gutter"),
    CFSTR("Show invisibles"),       CFSTR("Show spaces"),
    CFSTR("Use typographer's quotes"), CFSTR("Auto-expand tabs"),
};

// The entry as a boolean: false when it is absent or of another type.
bool BooleanEntry(const CAERecord& record, OSType code) {
    // HasKey gives the type of the entry, not just whether it is there; an absent entry matches
    // none of the three types below.
    const DescType type = record.HasKey(code);
    return (type == typeBoolean || type == typeTrue || type == typeFalse) && record.GetBoolean(code, false, kAEFlagQuiet);
}

}  // namespace

const std::array<TextOptionsPanelController::Option, 10>& TextOptionsPanelController::options() {
    static const std::array<Option, 10> table = {{
        {CFSTR("EditorSoftWrap"), kDisplaySoftWrap},
        {CFSTR("SoftWrapStyle"), kDisplayWrapMode},
        {CFSTR("EditingWindowShowPageGuide"), kDisplayPageGuide},
        {CFSTR("EditingWindowShowTabStops"), kDisplayTabStops},
        {CFSTR("EditingWindowShowLineNumbers"), kDisplayLineNumbers},
        {CFSTR("EditingWindowShowGutter"), kDisplayGutter},
        {CFSTR("EditorShowInvisibleCharacters"), kDisplayShowInvisibles},
        {CFSTR("EditorShowSpaces"), kDisplayShowSpaces},
        {CFSTR("EditorUseTypographersQuotes"), kDisplayCurlyQuotes},
        {CFSTR("EditorAutoExpandTabs"), kDisplayAutoExpandTabs},
    }};
    return table;
}

CFStringRef TextOptionsPanelController::wrapStyleButtonKey(int tag) {
    static const CFStringRef keys[] = {CFSTR("WrapToPageGuide"), CFSTR("WrapToWindowWidth"),
                                       CFSTR("WrapToCharacterWidth")};
    return tag >= 0 && tag <= 2 ? keys[tag] : nullptr;
}

CFStringRef CopyWrapToCharacterWidthTitle(UInt32 width) {
    auto format = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("TEXT_OPT_WRAP_CHAR"),
                                                    CFSTR("TEXT_OPT_WRAP_CHAR"), nullptr));
    // The width goes through a variadic call, so the localized format must take an unsigned long.
    // The caller owns the result.
    return CFStringCreateWithFormat(nullptr, nullptr, format.Get(), static_cast<unsigned long>(width));
}

void TextOptionsPanelController::showPanelForTextView(CTextView* view, HIPoint where) {
    if (!view)
        return;
    // Set before the controls are built, because their callbacks act on _textView.
    _textView = view;
    watchTextView(view);
    CAETempRecord properties;
    view->GetDisplayProperties(&properties);
    // The controls get their states before the popover is presented, so it opens with the view's
    // current values.
    windowDidLoad(properties);
    present(view->CView::GetWindow(), where);
}

void TextOptionsPanelController::windowDidLoad(const CAERecord& properties) {
    NSPopover* popover = panel();
    for (size_t i = 0; i < options().size(); ++i) {
        _options[i] = BooleanEntry(properties, options()[i].code);
        // The wrap style, at index 1, has no title and is skipped here; its radio buttons are made
        // below.
        if (!kOptionTitles[i])
            continue;
        popover->addCheckBox(options()[i].key, kOptionTitles[i], [this, i](bool on) { applyOption(i, on); });
        popover->setState(options()[i].key, _options[i]);
    }
    const UInt32 width = UInt32(properties.GetSInt32(kDisplayWrapColumn, 0, kAEFlagQuiet));
    auto characterTitle = Adopt(CopyWrapToCharacterWidthTitle(width));
    const CFStringRef titles[] = {CFSTR("Wrap to page guide"), CFSTR("Wrap to window width"), characterTitle.Get()};
    // When the record has no wrap style, the fallback 'null' equals none of the three codes and no
    // radio button is set.
    const OSType style = properties.GetEnum(kDisplayWrapMode, 'null', kAEFlagQuiet);
    for (int tag = 0; tag <= 2; ++tag) {
        popover->addRadioButton(wrapStyleButtonKey(tag), titles[tag], kWrapStyleGroup,
                                [this, tag] { changeWrapMode(tag); });
        popover->setState(wrapStyleButtonKey(tag), style == kWrapStyles[tag]);
    }
}

bool TextOptionsPanelController::option(CFStringRef key) const {
    // Keys are compared by content, so a caller may pass an equal string of its own; an unknown
    // key gives false.
    for (size_t i = 0; i < options().size(); ++i)
        if (CFEqual(options()[i].key, key))
            return _options[i];
    return false;
}

void TextOptionsPanelController::applyOption(size_t index, bool on) {
    // Stored before the view is asked, and kept as it is when there is no view.
    _options[index] = on;
    if (!_textView)
        return;
    CAETempRecord change;
    // The record holds only this one option, so the view's other properties are not part of the
    // change.
    change.PutBoolean(options()[index].code, on, 0);
    if (const OSErr err = _textView->SetDisplayProperties(&change)) {
        LogErrorAtLocation(CODE_LOCATION, err);
        // The view refused, so its real value is read back into both _options and the check box.
        // If turning on the page guide (index 2) fails while the view still reports it off,
        // _options[2] returns to false and the box is unchecked again.
        CAETempRecord now;
        _textView->GetDisplayProperties(&now);
        _options[index] = BooleanEntry(now, options()[index].code);
        panel()->setState(options()[index].key, _options[index]);
    }
}

void TextOptionsPanelController::changeWrapMode(int tag) {
    // The range check protects the index into kWrapStyles, which has entries 0 to 2.
    if (tag < 0 || tag > 2 || !_textView)
        return;
    CAETempRecord change;
    change.PutEnum(kDisplayWrapMode, kWrapStyles[tag], 0);
    if (const OSErr err = _textView->SetDisplayProperties(&change))
        LogErrorAtLocation(CODE_LOCATION, err);
}
