#pragma once
// TextOptionsPanelController: the text options popover the navigation bar's
// gear opens. Ten check boxes (soft wrap, its style as a boolean, page
// guide, tab stops, line numbers, gutter, invisibles, spaces, typographer's
// quotes, automatic tab expansion) and three radio buttons for the soft-wrap
// style, filled from the view's display properties. Every change goes to the
// view at once, one property per change, through SetDisplayProperties;
// there is no OK button.
//
// Life: made by the opener (+1), shown with showPanelForTextView (which
// keeps the controller and the view's window alive until the fade-out
// ends), then released by the opener. The view is not retained: when it
// goes away the panel closes. A property the view refuses (its status) is
// logged; the check box then shows the view's value again. Main thread only.

#include "editingwindow/XQPopoverController.h"

#include <array>

class CAERecord;

class TextOptionsPanelController : public XQPopoverController {
public:
    // The option keys (the check boxes' keys) in their order, with the codes
    // of the display properties they set.
    struct Option {
        CFStringRef key;
        OSType code;
    };
    static const std::array<Option, 10>& options();
    // The wrap-style radio buttons' keys by tag (0 page guide, 1 window, 2 characters).
    static CFStringRef wrapStyleButtonKey(int tag);

    TextOptionsPanelController() = default;
    const char* className() const override { return "TextOptionsPanelController"; }

    void showPanelForTextView(CTextView* view, HIPoint where);
    // The value an option key holds now (false for an unknown key).
    bool option(CFStringRef key) const;
    // Applies the wrap style of the tag (above 2: nothing).
    void changeWrapMode(int tag);
    CTextView* textView() const { return _textView; }

private:
    void windowDidLoad(const CAERecord& properties);
    void applyOption(size_t index, bool on);
    void viewWentAway() override { _textView = nullptr; }

    CTextView* _textView = nullptr;  // not retained
    std::array<bool, 10> _options{};
};

// The localized format "TEXT_OPT_WRAP_CHAR" with the width (+1).
CFStringRef CopyWrapToCharacterWidthTitle(UInt32 width);
